#!/usr/bin/env bash
# Builds the benchmarks in Release and runs them (all, or those named: tools/bench.sh BaseStreamBench).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/tools/install-deps.sh"
cmake -S "$root" -B "$root/build/bench" -G Ninja -DCMAKE_BUILD_TYPE=Release -DMB2_BUILD_TESTS=OFF -DMB2_BUILD_BENCH=ON >/dev/null
cmake --build "$root/build/bench" -j "${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}"
names=("$@")
[ ${#names[@]} -gt 0 ] || names=($(cd "$root/bench" && ls *.cpp | sed 's/\.cpp$//'))
for n in "${names[@]}"; do "$root/build/bench/bench/mb2_bench_$n"; done
