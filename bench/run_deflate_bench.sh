#!/bin/sh
# Runs the encoder benchmark under Wine (or, given BENCH, another benchmark over the same corpus).
#   bench/run_deflate_bench.sh [BUILD_DIR] [REPEATS] [BENCH]
# Builds the corpus once into BUILD_DIR/bench-corpus (make_deflate_corpus.py), maps it as drive T: of
# the corpus benchmarks' prefix (see bench_setup.sh) and runs BUILD_DIR/bench/BENCH.exe (deflate_bench).
set -e
here=$(cd "$(dirname "$0")" && pwd)
bench_build=${1:-build}
. "$here/bench_setup.sh"
repeats=${2:-5}
bench=${3:-deflate_bench}
bench_needs "bench/$bench.exe"
corpus=$build/bench-corpus
[ -d "$corpus/text" ] || python3 "$here/make_deflate_corpus.py" "$corpus"
bench_prefix corpus
map_drive t "$corpus"
bench_wine "bench/$bench.exe" 'T:' "$repeats"
