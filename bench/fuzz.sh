#!/bin/sh
# Builds and runs a libFuzzer target: trace (scan check and contour trace,
# the default), import (any bytes through decode, threshold and trace, every
# page of a multi-page TIFF) or list (a --files-from list and a folder tree
# of files, FIFOs, links and unreadable folders through the scan list).
# Usage: bench/fuzz.sh [seconds] [build dir] [trace|import|list]
#        (default 120 s, build-fuzz, trace)
# Needs clang with the fuzzer runtime (Debian: clang, libclang-rt-14-dev).
# Runs with a memory limit (-rss_limit_mb, 2048 MB unless FUZZ_RSS_MB says).
set -eu
seconds=${1:-120}
root=$(cd "$(dirname "$0")/.." && pwd)
out=${2:-$root/build-fuzz}
target=${3:-trace}
rss=${FUZZ_RSS_MB:-2048}
cxx=${FUZZ_CXX:-clang++}
flags="-std=c++20 -O1 -g -fno-omit-frame-pointer -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all"
image="$root/image/bitmap.cpp $root/image/grey_plane.cpp $root/image/limits.cpp $root/image/piece_store.cpp $root/image/raster.cpp $root/image/scan.cpp $root/image/scan_writer.cpp $root/image/trace.cpp $root/image/trace_budget.cpp"
base="$root/base/console.cpp $root/base/runlog.cpp $root/base/rounding.cpp $root/base/format.cpp"
mkdir -p "$out/corpus-$target"
case "$target" in
  trace)
    # shellcheck disable=SC2086
    $cxx $flags -I"$root" "$root/bench/fuzz/fuzz_trace.cpp" $image $base -o "$out/fuzz_trace"
    ;;
  import)
    # shellcheck disable=SC2086
    $cxx $flags -I"$root" $(pkg-config --cflags lept) "$root/bench/fuzz/fuzz_import.cpp" \
      "$root"/reading/import/*.cpp $image $base $(pkg-config --libs lept libpng libtiff-4) -ljpeg \
      -o "$out/fuzz_import"
    # Seeds: small pictures of every format the import takes.
    for f in "$root"/bench/fuzz/seeds/*; do [ -f "$f" ] && cp "$f" "$out/corpus-$target/"; done
    ;;
  list)
    # shellcheck disable=SC2086
    $cxx $flags -I"$root" "$root/bench/fuzz/fuzz_list.cpp" "$root/reading/scan_list.cpp" \
      "$root/reading/json_text.cpp" -o "$out/fuzz_list"
    ;;
  *)
    echo "usage: $0 [seconds] [build dir] [trace|import|list]" >&2
    exit 2
    ;;
esac
cd "$out"
# FUZZ_SEED and FUZZ_RUNS (both or neither) make a run repeatable: that
# many inputs from that seed, within the seconds given.
repeat=""
if [ -n "${FUZZ_RUNS:-}" ]; then repeat="-seed=${FUZZ_SEED:-1} -runs=$FUZZ_RUNS"; fi
# shellcheck disable=SC2086
./fuzz_"$target" -max_total_time="$seconds" -max_len=65536 -rss_limit_mb="$rss" \
  -malloc_limit_mb="$rss" -print_final_stats=1 $repeat "corpus-$target"
