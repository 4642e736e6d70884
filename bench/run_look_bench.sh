#!/bin/sh
# Runs the look-by-comparison benchmark under Wine: a look over 100,000 unchanged files against a bare
# walk of the same tree, then the memory of looks over 1,000,000 synthetic files.
#   bench/run_look_bench.sh [BUILD_DIR] [REPEATS]
# Uses the queueing benchmark's 100,000 files (see make_bench_files.py), mapped as drive V: so that the
# look is one of a whole drive; the records go to T:\LOOK.
set -e
here=$(cd "$(dirname "$0")" && pwd)
bench_build=${1:-build}
. "$here/bench_setup.sh"
repeats=${2:-5}
bench_needs bench/look_bench.exe
bench_prefix engine
map_drive t
map_drive u
python3 "$here/make_bench_files.py" queue "$drives/u/Queue"
map_drive v "$drives/u/Queue"
mkdir -p "$drives/t/LOOK"
bench_wine bench/look_bench.exe walk 'V:\' 'T:\LOOK' "$repeats"
for kind in first unchanged replaced; do
  bench_wine bench/look_bench.exe memory $kind 'T:\LOOK'
done
