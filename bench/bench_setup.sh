# Sourced by the benchmarks' run scripts: the setup they share.
#   bench_build=BUILD_DIR; . bench_setup.sh
# sets build (BUILD_DIR made absolute) and scratch, the folder the runs keep their prefixes and drives
# in: BUILD_DIR/bench-run unless CORVANA_BENCH_ROOT names another (a prefix takes about 700 MB; a
# tmpfs folder such as /dev/shm/... keeps a full disk out of the figures). Then:
#   bench_needs PATH...      stops unless BUILD_DIR holds each PATH (bench/queue_bench.exe, ...)
#   bench_prefix NAME        sets prefix (scratch/NAME-prefix), drives (scratch/NAME-drives) and
#                            WINEPREFIX, and makes the prefix once, without drive Z:
#   map_drive LETTER [DIR]   maps LETTER: to DIR, by default to drives/LETTER (kept between runs)
#   bench_wine EXE ARG...    runs BUILD_DIR/EXE in the prefix, ends the prefix's server, and gives
#                            the program's exit status
# Scripts that drive the real monitor leave the prefix, the drives and the display to the test harness
# (tests/harness/corvharness.py), which makes them below scratch as well.
build=$(cd "$bench_build" && pwd)
scratch=${CORVANA_BENCH_ROOT:-$build/bench-run}
mkdir -p "$scratch"

bench_needs() {
  for need in "$@"; do
    if [ ! -f "$build/$need" ]; then
      echo "$build/$need is missing: build it first (tools/build, or cmake --build $build)" >&2
      exit 2
    fi
  done
}

bench_prefix() {
  prefix=$scratch/$1-prefix
  drives=$scratch/$1-drives
  mkdir -p "$drives"
  export WINEPREFIX=$prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml,winemenubuilder.exe="
  if [ ! -d "$prefix/dosdevices" ]; then
    wineboot -i >/dev/null 2>&1 || true
    wineserver -w
  fi
  # Drive Z: would let the programs see the whole host; only the mapped drives stay.
  rm -f "$prefix/dosdevices/z:"
}

map_drive() {
  target=${2:-$drives/$1}
  mkdir -p "$target"
  rm -f "$prefix/dosdevices/$1:"
  ln -s "$target" "$prefix/dosdevices/$1:"
}

bench_wine() {
  exe=$build/$1
  shift
  status=0
  wine "$exe" "$@" || status=$?
  wineserver -k || true
  return $status
}
