#!/usr/bin/env bash
# Runs the file list benchmark (the dialog over 47,000 pending files) under Wine, on a virtual display.
#   bench/run_file_list_bench.sh [BUILD_DIR] [REPEATS]
# Uses the queueing benchmark's source files on drive U: of the engine benchmarks' prefix (see
# bench_setup.sh); nothing is written to the backup drive T:.
set -e
here=$(cd "$(dirname "$0")" && pwd)
bench_build=${1:-build}
. "$here/bench_setup.sh"
repeats=${2:-5}
bench_needs bench/file_list_bench.exe
bench_prefix engine
map_drive t
map_drive u
python3 "$here/make_bench_files.py" queue "$drives/u/Queue"
xvfb_pid=""
if [ -z "${DISPLAY:-}" ]; then
  exec 3< <(Xvfb -displayfd 1 -screen 0 1280x1024x24 -nolisten tcp 2>/dev/null & echo "pid $!")
  read -r _ xvfb_pid <&3
  read -r display <&3
  export DISPLAY=":$display"
fi
status=0
bench_wine bench/file_list_bench.exe 'U:\Queue' 'T:\BACKUP' "$repeats" || status=$?
[ -n "$xvfb_pid" ] && kill "$xvfb_pid"
exit $status
