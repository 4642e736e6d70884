#!/bin/sh
# Runs the queueing benchmark (AddFile at 10,000 and 100,000 paths, private bytes) under Wine.
#   bench/run_queue_bench.sh [BUILD_DIR] [REPEATS]
# Makes 100,000 empty source files once on drive U: of the engine benchmarks' prefix (see
# bench_setup.sh) and runs BUILD_DIR/bench/queue_bench.exe; nothing is written to the backup drive T:.
set -e
here=$(cd "$(dirname "$0")" && pwd)
bench_build=${1:-build}
. "$here/bench_setup.sh"
repeats=${2:-5}
bench_needs bench/queue_bench.exe
bench_prefix engine
map_drive t
map_drive u
python3 "$here/make_bench_files.py" queue "$drives/u/Queue"
bench_wine bench/queue_bench.exe 'U:\Queue' 'T:\BACKUP' "$repeats"
