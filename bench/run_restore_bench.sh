#!/bin/sh
# Runs the folder restore benchmark (from one archive and from the backup tree, against a CopyFileW
# loop) under Wine.
#   bench/run_restore_bench.sh [BUILD_DIR] [FILES] [ROUNDS]
# Works on drive U: of the engine benchmarks' prefix (see bench_setup.sh); the source files are kept
# between runs, the backup tree made anew.
set -e
here=$(cd "$(dirname "$0")" && pwd)
bench_build=${1:-build}
. "$here/bench_setup.sh"
bench_needs bench/restore_bench.exe bench/zip.dll
bench_prefix engine
map_drive u
# Run from the drive, zip.dll beside it: the prefix has no drive for the build folder, and the
# restore loads the library from the program's own folder.
mkdir -p "$drives/u/bin"
cp "$build/bench/restore_bench.exe" "$build/bench/zip.dll" "$drives/u/bin/"
status=0
wine 'U:\bin\restore_bench.exe' "U:\\Restore${2:-1015}" "${2:-1015}" "${3:-5}" || status=$?
wineserver -k || true
exit $status
