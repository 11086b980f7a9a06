#!/usr/bin/env bash
# Builds the game in Release and starts it. Without MB2_GAME_DIR it first
# stages the dev game folder build/game (tools/devdata: the layouts, texts,
# cursors and scripts of data/ plus generated fonts, images and game data)
# and runs the game there; with MB2_GAME_DIR it runs in that folder as it is.
# The benchmarks' content kit is configured too: the skirmish tool that stages
# the skirmish's content and map is built on it.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/tools/install-deps.sh"
cmake -S "$root" -B "$root/build/release" -G Ninja -DCMAKE_BUILD_TYPE=Release -DMB2_BUILD_TESTS=OFF -DMB2_BUILD_BENCH=ON >/dev/null
targets=(mythbinder2)
[ -z "${MB2_GAME_DIR:-}" ] && targets+=(mb2_devdata_run)
cmake --build "$root/build/release" -j "${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}" --target "${targets[@]}"
if [ -z "${MB2_GAME_DIR:-}" ]; then
  "$root/build/release/tools/devdata/devdata" --data "$root/data" --game "$root/build/game" \
    --fontbake "$root/build/release/tools/fontbake/fontbake"
fi
cd "${MB2_GAME_DIR:-$root/build/game}"
exec "$root/build/release/src/app/mythbinder2" "$@"
