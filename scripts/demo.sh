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
cp tools/demo/Lumitag.ini tools/demo/field.json "$demo/"
cd "$demo"
# The simulated field of three labelled items; every change the demo makes lands in this file.
export LUMITAG_FIELD="$PWD/field.json"
echo "== Lumitag demo: host program against the simulated field ($demo/field.json) =="
./lumitag --script ../../tools/demo/demo.script
echo
echo "== The library's log ($demo/Lumitag.log) =="
tr -d '\r' < Lumitag.log
echo
echo "== The third tag in the field file after the demo wrote its new label =="
python3 -c 'import json,sys; t=json.load(open("field.json"))["tags"][2]; b=bytes.fromhex(t["blocks"]); print("uid", t["uid"], "afi", t["afi"], "eas", t["eas"]); [print("block %2d:" % i, b[4*i:4*i+4].hex(" ").upper()) for i in range(28)]'
