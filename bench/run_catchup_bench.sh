#!/bin/sh
# Runs the catch-up scan benchmark (100,000 files already backed up) under Wine.
#   bench/run_catchup_bench.sh [BUILD_DIR] [REPEATS]
# Uses the queueing benchmark's files on drive U: and makes, once, a current copy of each below
# T:\BACKUP\U (see bench_setup.sh and make_bench_files.py).
set -e
here=$(cd "$(dirname "$0")" && pwd)
bench_build=${1:-build}
. "$here/bench_setup.sh"
repeats=${2:-5}
bench_needs bench/catchup_bench.exe
bench_prefix engine
map_drive t
map_drive u
python3 "$here/make_bench_files.py" queue "$drives/u/Queue"
python3 "$here/make_bench_files.py" queue "$drives/t/BACKUP/U/Queue"
bench_wine bench/catchup_bench.exe 'U:\Queue' 'T:\BACKUP' "$repeats"
