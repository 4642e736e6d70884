#!/bin/sh
# Runs the idle-monitor benchmark: BUILD_DIR/bin/corvand.exe under Wine and Xvfb, left alone for a
# minute, its CPU time and private bytes read from inside Wine by BUILD_DIR/bench/idle_monitor_bench.exe.
#   bench/run_idle_monitor_bench.sh [BUILD_DIR] [REPEATS]
# Uses DISPLAY when set, else an Xvfb of its own. The test harness makes the prefix and the drives, in
# the scratch folder of bench_setup.sh under idle/.
set -e
here=$(cd "$(dirname "$0")" && pwd)
bench_build=${1:-build}
. "$here/bench_setup.sh"
repeats=${2:-3}
bench_needs bin/corvand.exe bench/idle_monitor_bench.exe
export CORVANA_TEST_ROOT=$scratch/idle CORVANA_BIN=$build/bin
export PYTHONPATH=$here/../tests/harness${PYTHONPATH:+:$PYTHONPATH}
exec python3 -u "$here/idle_monitor_bench.py" "$build/bench/idle_monitor_bench.exe" --repeats "$repeats"
