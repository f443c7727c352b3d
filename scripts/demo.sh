#!/usr/bin/env bash
# Sets up a fresh machine, builds the release library and the host program, and runs the demo:
# the host program calls the library against the built-in simulated field of tags.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake --preset release >/dev/null
cmake --build --preset release -j"$(nproc)" --target lumitag lumitag_host

demo=build/demo
rm -rf "$demo" && mkdir -p "$demo"
cp build/release/liblumitag.so build/release/tools/lumitag tools/error.ini "$demo/"
cp tools/demo/Lumitag.ini "$demo/"
cd "$demo"
echo "== Lumitag demo: host program against the simulated field =="
./lumitag --script ../../tools/demo/demo.script
echo
echo "== The library's log ($demo/Lumitag.log) =="
cat Lumitag.log | tr -d '\r'
