#!/usr/bin/env bash
# Tessaro's one entry point for people and CI.
#   ./tessaro.sh run     install what is missing, build, read the bundled sample deck
#   ./tessaro.sh test    install what is missing, build normal + sanitizer builds, run all
#                        tests, then 1500 fixed-seed runs of the import fuzz target
#   ./tessaro.sh window  install, build, start the window in data/ (needs a display)
#   ./tessaro.sh build   install and build only
#   ./tessaro.sh fuzz [SECONDS]  install, run the import fuzz target (default 600 s)
#   ./tessaro.sh cluster-test  install Slurm and munge, build, run an array job of
#                        shards on a one-node cluster of this machine (as root)
set -euo pipefail
cd "$(dirname "$0")"
ROOT=$(pwd)

PACKAGES=(cmake g++ ninja-build pkg-config libgtest-dev qt6-base-dev
          libcli11-dev nlohmann-json3-dev libpng-dev libjpeg-dev libtiff-dev libleptonica-dev
          libssl-dev clang libclang-rt-dev libeigen3-dev)
# Only the tests need these: the emulators that run decks Tessaro read
# (tests/emulators/) and GNU parallel, which runs shards in one of them;
# without them those tests are skipped.
TEST_PACKAGES=(simh hercules parallel)
# Only for cluster-test: a one-node Slurm cluster with munge authentication.
CLUSTER_PACKAGES=(slurm-wlm munge)

install_missing() {  # install_missing [EXTRA_PACKAGE...]
  local missing=()
  for p in "${PACKAGES[@]}" "$@"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
      missing+=("$p")
    fi
  done
  if [ ${#missing[@]} -gt 0 ]; then
    echo "tessaro: installing ${missing[*]}"
    local sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}" >/dev/null
  fi
}

JOBS=$(nproc 2>/dev/null || echo 2)

# SECONDS of the import fuzz target (bench/fuzz.sh), under a memory limit;
# a failure shows the end of its log and ends the script.
FUZZ_RSS_MB=1024
fuzz_import() {
  local seconds=$1
  echo "== import fuzz target, $seconds s, $FUZZ_RSS_MB MB memory limit =="
  mkdir -p build-fuzz
  if ! FUZZ_RSS_MB=$FUZZ_RSS_MB "$ROOT/bench/fuzz.sh" "$seconds" "$ROOT/build-fuzz" import \
       >build-fuzz/fuzz-output.txt 2>&1; then
    tail -n 60 build-fuzz/fuzz-output.txt >&2
    echo "tessaro: the import fuzz target failed (build-fuzz/fuzz-output.txt)" >&2
    exit 1
  fi
  grep -E "stat::number_of_executed_units|stat::peak_rss_mb" build-fuzz/fuzz-output.txt || true
}

# A compiler cache, when the machine has one, makes a rebuild of unchanged
# sources (a fresh clone, the second build type) nearly free.
LAUNCHER=()
if command -v ccache >/dev/null 2>&1; then
  LAUNCHER=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi

build() {  # build DIR [cmake options...]; the compiler's output is shown only on failure
  local dir=$1; shift
  echo "tessaro: building $dir"
  mkdir -p "$dir"
  if ! { cmake -S "$ROOT" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${LAUNCHER[@]}" "$@" &&
         cmake --build "$dir" -j "$JOBS"; } >"$dir/build-output.txt" 2>&1; then
    cat "$dir/build-output.txt" >&2
    echo "tessaro: the build in $dir failed" >&2
    exit 1
  fi
}

# Runs a build's tests on every core. After a failure, the failed tests run
# once more, one at a time, so that their whole output ends the log (the
# parallel run's output of a failure can be long scrolled past); the step
# fails either way.
run_tests() {
  local dir=$1
  if ! (cd "$dir" && ctest --output-on-failure -j "$JOBS"); then
    echo "== the failed tests of $dir once more, one at a time =="
    (cd "$dir" && ctest --rerun-failed --output-on-failure -j 1) || true
    echo "tessaro: tests failed in $dir" >&2
    exit 1
  fi
}

cmd=${1:-run}
case "$cmd" in
  run)
    install_missing
    build build
    cd data
    exec "$ROOT/build/bin/tessaro-read" samples/*.bmp
    ;;
  test)
    install_missing "${TEST_PACKAGES[@]}"
    # The test builds stop at any warning; a user's build (run, window) does not.
    build build -DTESSARO_WARNINGS_AS_ERRORS=ON
    build build-asan -DTESSARO_SANITIZE=ON -DTESSARO_WARNINGS_AS_ERRORS=ON
    echo "== normal build =="
    run_tests build
    echo "== address + undefined-behaviour sanitizer build =="
    ASAN_OPTIONS=detect_leaks=1 run_tests build-asan
    # A fixed seed and a count of runs: the same inputs on every machine, so
    # the test step never fails by chance; ./tessaro.sh fuzz searches anew.
    FUZZ_SEED=1 FUZZ_RUNS=1500 fuzz_import 120
    ;;
  fuzz)
    install_missing
    fuzz_import "${2:-600}"
    ;;
  window)
    install_missing
    build build
    cd data
    exec "$ROOT/build/bin/tessaro"
    ;;
  build)
    install_missing
    build build
    ;;
  cluster-test)
    install_missing "${CLUSTER_PACKAGES[@]}"
    build build
    exec bash "$ROOT/tests/cluster/slurm_run.sh" "$ROOT/build/bin" "$ROOT"
    ;;
  *)
    echo "usage: $0 run|test|window|build|fuzz [SECONDS]|cluster-test" >&2
    exit 2
    ;;
esac
