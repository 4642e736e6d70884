#!/bin/sh
# Runs the restore benchmark (every member of one archive extracted against a CopyFileA loop) under Wine.
#   bench/run_extract_bench.sh [BUILD_DIR] [FILES] [ROUNDS]
#   bench/run_extract_bench.sh [BUILD_DIR] list [ROUNDS]     the listing alone (see extract_bench.cpp)
# Works on drive U: of the zip benchmarks' prefix (see bench_setup.sh); the source files are kept
# between runs, the archive and the targets made anew.
set -e
here=$(cd "$(dirname "$0")" && pwd)
bench_build=${1:-build}
. "$here/bench_setup.sh"
bench_needs bench/extract_bench.exe
bench_prefix zip
map_drive u
status=0
if [ "${2:-}" = list ]; then
  bench_wine bench/extract_bench.exe 'U:\List' list "${3:-5}" || status=$?
else
  bench_wine bench/extract_bench.exe "U:\\Extract${2:-1015}" "${2:-1015}" "${3:-5}" || status=$?
fi
exit $status
