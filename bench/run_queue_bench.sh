#!/bin/sh
# Runs the queueing benchmark (AddFile at 10,000 and 100,000 paths, private bytes) under Wine.
#   bench/run_queue_bench.sh [BUILD_DIR] [REPEATS]
# Makes 100,000 empty source files once on drive U: of the engine benchmarks' prefix (see
# bench_prefix.sh) and runs BUILD_DIR/bench/queue_bench.exe; nothing is written to the backup drive T:.
set -e
here=$(cd "$(dirname "$0")" && pwd)
bench_build=${1:-build} bench_name=engine
. "$here/bench_prefix.sh"
repeats=${2:-5}
map_drive t
map_drive u
python3 "$here/make_bench_files.py" queue "$drives/u/Queue"
status=0
wine "$build/bench/queue_bench.exe" 'U:\Queue' 'T:\BACKUP' "$repeats" || status=$?
wineserver -k || true
exit $status
