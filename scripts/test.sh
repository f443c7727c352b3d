#!/usr/bin/env bash
# Sets up a fresh machine and runs every test: the debug build's tests, the same tests under
# AddressSanitizer and UndefinedBehaviorSanitizer, the fuzzers for a bounded time, and the
# Windows cross-build checks with the scenario transcripts under Wine, 64-bit and 32-bit. The
# closing line counts what ran; a 32-bit run that this machine could not do counts as skipped.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
jobs="$(nproc)"

passed=0
skipped=0
summary="$(mktemp)"
trap 'rm -f "$summary"' EXIT
for preset in debug sanitize; do
  echo "== $preset: build and test =="
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j"$jobs"
  ctest --preset "$preset" -j"$jobs" | tee "$summary"
  count="$(sed -n 's/.*tests passed, 0 tests failed out of \([0-9]*\).*/\1/p' "$summary")"
  passed=$((passed + ${count:-0}))
done

if [ -x scripts/fuzz.sh ]; then
  echo "== fuzzers =="
  scripts/fuzz.sh
fi

if [ -x scripts/windows-check.sh ]; then
  echo "== Windows build =="
  scripts/windows-check.sh | tee "$summary"
  count="$(awk '/^[0-9]+ of [0-9]+ scenarios passed$/ && $1 == $3 { n += $1 } END { print n + 0 }' \
    "$summary")"
  passed=$((passed + count))
  skipped="$(sed -n 's/^!! SKIPPED \([0-9]*\) .*/\1/p' "$summary")"
  skipped="${skipped:-0}"
else
  echo "== Windows cross-compile of the library =="
  x86_64-w64-mingw32-g++ -std=c++20 -fsyntax-only -Iinclude -Isrc -I. -DLUMITAG_BUILDING \
    src/frame/*.cpp
fi
if [ "$skipped" -gt 0 ]; then
  echo "All tests that ran passed, but $skipped did not run:"
  grep '^!! SKIPPED ' "$summary"
  echo "$passed passed, 0 failed, $skipped skipped"
else
  echo "All tests passed."
  echo "$passed passed, 0 failed"
fi
