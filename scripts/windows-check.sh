#!/usr/bin/env bash
# The Windows build, checked from Linux: builds Lumitag.dll for x86_64 and i686 with MinGW-w64,
# checks both export tables (names and ordinals), the version resource and that nothing but
# system DLLs is needed, and runs the scenario transcripts with the x86_64 host program and DLL
# under Wine, then with the i686 host program and DLL under 32-bit Wine, whose i386 loader runs
# in the qemu-user emulator (scripts/wine32-setup.sh). Installs what it needs when missing.
#
# When this machine refuses a step of the 32-bit setup (no root, no binfmt_misc, no packages),
# the 32-bit run is skipped, not failed: the script says which step and why, prints
# "SKIPPED N scenario transcripts ..." and exits 0. LUMITAG_REQUIRE_WINE32=1 makes that skip a
# failure. Transcripts that run and differ always fail.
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

echo "== 32-bit Wine through qemu-user =="
# The emulator's guest address space. 32-bit Wine needs the 2 GiB below 0x80000000 (its shared
# user data sits at 0x7ffe0000) and a little above for its own Unix libraries. It reserves all
# the rest at start, in pieces down to 64 KiB that the emulator places slowly: with 0xffff0000
# every 32-bit process spends a minute and a half on that, with 0x84000000 a few seconds.
# 0x80800000 is about the least that starts.
export QEMU_RESERVED_VA="${QEMU_RESERVED_VA:-0x84000000}"
wine32_skipped=""
wine32_setup="$(scripts/wine32-setup.sh)" || status=$?
echo "$wine32_setup"
case "${status:-0}" in
  0) ;;
  3) wine32_skipped="$(tail -n 1 <<<"$wine32_setup")" ;; # a step this machine refused
  *) echo "FAIL scripts/wine32-setup.sh exited with $status"; exit 1 ;;
esac

echo "== scenario transcripts under Wine =="
wine=/usr/lib/wine/wine64
wine_home="$(mktemp -d)"
export WINEPREFIX="$wine_home/prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
cleanup() {
  WINEPREFIX="$WINEPREFIX" /usr/lib/wine/wineserver -k 2>/dev/null || true
  rm -rf "$wine_home"
}
trap cleanup EXIT
# The transcripts with the host and DLL of one build under one Wine loader, on all cores at once,
# each worker in a copy of the prefix (each 32-bit process keeps a core busy in the emulator).
transcripts() {
  /usr/lib/wine/wineserver -w # the prefix at rest before it is copied
  python3 tests/scenarios/run_scenarios.py --wine "$1" --wine-prefix "$WINEPREFIX" \
    --jobs "$(nproc)" --timeout 300 \
    --host "build/$2/tools/lumitag.exe" --library "build/$2/Lumitag.dll"
}
# A fresh prefix; its first start takes about ten seconds, half a minute or more when 32-bit
# Wine is there too: the prefix then gets its 32-bit half, set up by 32-bit programs under the
# emulator.
"$wine" wineboot --init >/dev/null 2>&1 || true
transcripts "$wine" windows-x64

echo "== scenario transcripts with the i686 DLL under 32-bit Wine =="
scenarios=(tests/scenarios/*.scenario)
wine32=/usr/lib/wine/wine
# A program of Wine's own first: if 32-bit Wine cannot start one here, the machine refuses it.
if [ -z "$wine32_skipped" ] &&
   ! probe="$(timeout 300 "$wine32" 'C:\windows\syswow64\cmd.exe' /c echo started 2>&1)"; then
  wine32_skipped="32-bit Wine: starting a 32-bit program refused: $(tail -n 3 <<<"$probe" | paste -sd ' ')"
fi
if [ -n "$wine32_skipped" ]; then
  echo "!! SKIPPED ${#scenarios[@]} scenario transcripts with the i686 DLL: $wine32_skipped"
  [ "${LUMITAG_REQUIRE_WINE32:-0}" = 1 ] && { echo "FAIL LUMITAG_REQUIRE_WINE32=1"; exit 1; }
  exit 0
fi
transcripts "$wine32" windows-x86
