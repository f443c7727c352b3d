#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (AddressSanitizer and UndefinedBehaviorSanitizer) and
# runs each from its corpus for a bounded time, about a minute in all
# (LUMITAG_FUZZ_SECONDS overrides). Any finding fails the script; the input that caused it is
# left in build/fuzz/findings. The corpus in the repository is only read: new inputs go to a
# scratch directory.
set -euo pipefail
cd "$(dirname "$0")/.."
total_seconds="${LUMITAG_FUZZ_SECONDS:-60}"
build=build/fuzz
findings="$build/findings"

CC=clang CXX=clang++ cmake -S . -B "$build" -G "Unix Makefiles" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DLUMITAG_FUZZERS=ON -DLUMITAG_TESTS=OFF -DLUMITAG_BENCHMARKS=OFF >/dev/null

targets=()
for source in fuzz/*_fuzzer.cpp; do targets+=("$(basename "$source" .cpp)"); done
cmake --build "$build" -j4 --target "${targets[@]}"

seconds=$(( total_seconds / ${#targets[@]} ))
[ "$seconds" -ge 1 ] || seconds=1
rm -rf "$findings" && mkdir -p "$findings"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
for target in "${targets[@]}"; do
  corpus="fuzz/corpus/${target%_fuzzer}"
  mkdir -p "$scratch/$target"
  echo "== $target: ${seconds}s from $corpus =="
  "$build/fuzz/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$findings/" "$scratch/$target" "$corpus"
done
echo "Fuzzers found nothing."
