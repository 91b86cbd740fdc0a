#!/bin/sh
# Builds and runs the libFuzzer target for scan checking and contour tracing.
# Usage: bench/fuzz.sh [seconds] [build dir]   (default 120 s, build-fuzz)
# Needs clang with the fuzzer runtime (Debian: clang, libclang-rt-14-dev).
set -eu
seconds=${1:-120}
root=$(cd "$(dirname "$0")/.." && pwd)
out=${2:-$root/build-fuzz}
mkdir -p "$out/corpus"
clang++ -std=c++20 -O1 -g -fno-omit-frame-pointer \
  -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all \
  -I"$root" \
  "$root/bench/fuzz/fuzz_trace.cpp" \
  "$root"/image/piece_store.cpp "$root"/image/raster.cpp "$root"/image/scan.cpp "$root"/image/scan_writer.cpp "$root"/image/trace.cpp \
  "$root/base/console.cpp" "$root/base/runlog.cpp" "$root/base/rounding.cpp" \
  -o "$out/fuzz_trace"
cd "$out"
./fuzz_trace -max_total_time="$seconds" -max_len=8192 -print_final_stats=1 corpus
