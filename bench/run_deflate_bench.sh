#!/bin/sh
# Runs the encoder benchmark under Wine (or, given BENCH, another benchmark over the same corpus).
#   bench/run_deflate_bench.sh [BUILD_DIR] [REPEATS] [BENCH]
# Builds the corpus once into BUILD_DIR/bench-corpus (make_deflate_corpus.py), maps it as drive T: of
# a Wine prefix of its own (BUILD_DIR/bench-prefix) and runs BUILD_DIR/bench/BENCH.exe (deflate_bench).
set -e
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-build}" && pwd)
repeats=${2:-5}
bench=${3:-deflate_bench}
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
wine "$build/bench/$bench.exe" 'T:' "$repeats"
wineserver -k || true
