#!/usr/bin/env bash
# Builds the game in Release and starts it from the working folder given (default: this folder).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/tools/install-deps.sh"
cmake -S "$root" -B "$root/build/release" -G Ninja -DCMAKE_BUILD_TYPE=Release -DMB2_BUILD_TESTS=OFF >/dev/null
cmake --build "$root/build/release" -j "${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}" --target mythbinder2
cd "${MB2_GAME_DIR:-$root}"
exec "$root/build/release/src/app/mythbinder2" "$@"
