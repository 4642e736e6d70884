# Sourced by the monitor benchmarks' run scripts: the scratch folder and a Wine prefix of their own.
#   bench_build=BUILD_DIR bench_name=NAME; . bench_prefix.sh
# sets build, scratch, prefix (scratch/NAME-prefix), drives (scratch/NAME-drives) and WINEPREFIX.
# The scratch folder is BUILD_DIR/bench-run unless CORVANA_BENCH_ROOT names another (a prefix takes
# about 700 MB; a tmpfs folder such as /dev/shm/... keeps a full disk out of the figures).
build=$(cd "$bench_build" && pwd)
scratch=${CORVANA_BENCH_ROOT:-$build/bench-run}
prefix=$scratch/$bench_name-prefix
drives=$scratch/$bench_name-drives
mkdir -p "$scratch" "$drives"
export WINEPREFIX=$prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml,winemenubuilder.exe="
if [ ! -d "$prefix/dosdevices" ]; then
  wineboot -i >/dev/null 2>&1 || true
  wineserver -w
fi
# Drive Z: would let the engine see the whole host; only the mapped test drives stay.
rm -f "$prefix/dosdevices/z:"

# map_drive LETTER: maps LETTER: to drives/LETTER (kept between runs).
map_drive() {
  mkdir -p "$drives/$1"
  rm -f "$prefix/dosdevices/$1:"
  ln -s "$drives/$1" "$prefix/dosdevices/$1:"
}
