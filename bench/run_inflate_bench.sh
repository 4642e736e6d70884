#!/bin/sh
# Runs the decoder benchmark under Wine, over the encoder benchmark's corpus and prefix.
#   bench/run_inflate_bench.sh [BUILD_DIR] [ROUNDS]
exec "$(dirname "$0")/run_deflate_bench.sh" "${1:-build}" "${2:-7}" inflate_bench
