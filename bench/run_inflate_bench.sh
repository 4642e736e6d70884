#!/bin/sh
# Runs the decoder benchmark under Wine.
#   bench/run_inflate_bench.sh [BUILD_DIR] [ROUNDS]
# Uses the encoder benchmark's corpus (BUILD_DIR/bench-corpus, made once by make_deflate_corpus.py),
# mapped as drive T: of a Wine prefix of its own (BUILD_DIR/bench-prefix), and runs
# BUILD_DIR/bench/inflate_bench.exe.
set -e
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-build}" && pwd)
rounds=${2:-7}
corpus=$build/bench-corpus
prefix=$build/bench-prefix
[ -d "$corpus/text" ] || python3 "$here/make_deflate_corpus.py" "$corpus"
export WINEPREFIX=$prefix WINEDEBUG=-all
if [ ! -d "$prefix/dosdevices" ]; then
  wineboot -i >/dev/null 2>&1 || true
  wineserver -w
fi
rm -f "$prefix/dosdevices/t:"
ln -s "$corpus" "$prefix/dosdevices/t:"
wine "$build/bench/inflate_bench.exe" 'T:' "$rounds"
wineserver -k || true
