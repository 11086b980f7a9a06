#!/usr/bin/env bash
# Builds the developer programs in Release (optimised, no sanitizers) into
# build/tools and prints where they are:
#   mb2_skirmish, mb2_replaycheck, mb2_scenario, mb2_peer, mb2_renderscene.
# (The peer and the skirmish are built over the test kit's content writers,
# so this configuration has the tests switched on; only the tools are built.)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/tools/install-deps.sh"
export CCACHE_BASEDIR="$root" CCACHE_NOHASHDIR=1
build="$root/build/tools"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DMB2_BUILD_TESTS=ON >/dev/null
cmake --build "$build" -j "${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}" \
      --target mb2_skirmish_run mb2_replaycheck_tool mb2_scenario_run mb2_peer mb2_renderscene_run
for tool in tools/skirmish/mb2_skirmish tools/replaycheck/mb2_replaycheck tools/scenario/mb2_scenario_run \
            tools/peer/mb2_peer tools/renderscene/mb2_renderscene; do
  echo "$build/$tool"
done
