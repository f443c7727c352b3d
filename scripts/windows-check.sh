#!/usr/bin/env bash
# The Windows build, checked from Linux: builds Lumitag.dll for x86_64 and i686 with MinGW-w64,
# checks both export tables (names and ordinals), the version resource and that nothing but
# system DLLs is needed, and runs the scenario transcripts with the x86_64 host program and DLL
# under Wine. These machines cannot execute 32-bit code: the i686 DLL is built and checked, not
# run. Installs what it needs when missing.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs="${JOBS:-4}"

scripts/setup.sh wine wine64

for preset in windows-x64 windows-x86; do
  echo "== $preset: build =="
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j"$jobs"
done

echo "== export tables =="
# What the Linux build of the same sources exports, the DLLs must export too.
linux=()
[ -f build/debug/liblumitag.so ] && linux=(--linux-library build/debug/liblumitag.so)
scripts/check-exports.py build/windows-x64/Lumitag.dll --objdump x86_64-w64-mingw32-objdump \
  --version 1.14.0.0 --require-all "${linux[@]}"
scripts/check-exports.py build/windows-x86/Lumitag.dll --objdump i686-w64-mingw32-objdump \
  --version 1.14.0.0 --stdcall-objects build/windows-x86/CMakeFiles/lumitag_core.dir --require-all "${linux[@]}"

echo "== host program: system DLLs only =="
imports="$(x86_64-w64-mingw32-objdump -p build/windows-x64/tools/lumitag.exe | sed -n 's/.*DLL Name: //p')"
echo "lumitag.exe imports: $(echo $imports)"
if echo "$imports" | grep -viqE '^(kernel32|msvcrt|user32|advapi32|shlwapi|ucrtbase|api-ms-win-.*)\.dll$'; then
  echo "FAIL lumitag.exe needs a DLL that Windows does not ship"
  exit 1
fi

echo "== scenario transcripts under Wine =="
wine=/usr/lib/wine/wine64
wine_home="$(mktemp -d)"
export WINEPREFIX="$wine_home/prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
cleanup() {
  WINEPREFIX="$WINEPREFIX" /usr/lib/wine/wineserver -k 2>/dev/null || true
  rm -rf "$wine_home"
}
trap cleanup EXIT
# A fresh prefix; its first start takes about ten seconds.
"$wine" wineboot --init >/dev/null 2>&1 || true
python3 tests/scenarios/run_scenarios.py --wine "$wine" \
  --host build/windows-x64/tools/lumitag.exe --library build/windows-x64/Lumitag.dll
