#!/usr/bin/env bash
# Builds everything with AddressSanitizer and UndefinedBehaviorSanitizer and runs every test.
# (Benchmarks are built in Release by tools/bench.sh.)
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh
# Let clones in other folders share the compiler cache.
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
build=${MB2_TEST_BUILD_DIR:-build/test}
# -g1: line tables for sanitizer reports at a fraction of the compile time of full debug info.
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DMB2_SANITIZE=ON -DMB2_WERROR=ON \
      -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g1" >/dev/null
cmake --build "$build" -j "${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}"
cd "$build"
ctest --output-on-failure -j "${CTEST_PARALLEL_LEVEL:-$(nproc)}" --timeout 300 "$@"
