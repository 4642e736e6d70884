#!/bin/sh
# Runs the drain benchmark (10,000 files of 1 to 8 KB, one BackupAll into a fresh tree) under Wine.
#   bench/run_drain_bench.sh [BUILD_DIR] [REPEATS]
# Makes the source files once on drive U: of the engine benchmarks' prefix (see bench_setup.sh),
# empties the backup drive T: and runs BUILD_DIR/bench/drain_bench.exe, then empties T: again.
set -e
here=$(cd "$(dirname "$0")" && pwd)
bench_build=${1:-build}
. "$here/bench_setup.sh"
repeats=${2:-5}
bench_needs bench/drain_bench.exe
bench_prefix engine
map_drive t
map_drive u
python3 "$here/make_bench_files.py" drain "$drives/u/Drain"
rm -rf "$drives/t"/*
status=0
bench_wine bench/drain_bench.exe 'U:\Drain' 'T:\BACKUP' "$repeats" || status=$?
rm -rf "$drives/t"/*
exit $status
