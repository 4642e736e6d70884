#!/bin/sh
# Runs the idle-monitor benchmark: BUILD_DIR/bin/corvand.exe under Wine and Xvfb, left alone for a
# minute, its CPU time and private bytes read from inside Wine by BUILD_DIR/bench/idle_monitor_bench.exe.
#   bench/run_idle_monitor_bench.sh [BUILD_DIR] [REPEATS]
# Uses DISPLAY when set, else an Xvfb of its own. The prefix and drives live in the scratch folder of
# bench_prefix.sh (BUILD_DIR/bench-run, or CORVANA_BENCH_ROOT), under idle/.
set -e
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-build}" && pwd)
repeats=${2:-3}
scratch=${CORVANA_BENCH_ROOT:-$build/bench-run}
export CORVANA_TEST_ROOT=$scratch/idle CORVANA_BIN=$build/bin
export PYTHONPATH=$here/../tests/harness${PYTHONPATH:+:$PYTHONPATH}
exec python3 -u "$here/idle_monitor_bench.py" "$build/bench/idle_monitor_bench.exe" --repeats "$repeats"
