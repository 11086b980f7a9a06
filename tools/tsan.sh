#!/usr/bin/env bash
# Builds the tests with ThreadSanitizer and runs those that exercise threads
# (or the CTest regex given): tools/tsan.sh [regex]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/tools/install-deps.sh"
cmake -S "$root" -B "$root/build/tsan" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMB2_TSAN=ON >/dev/null
cmake --build "$root/build/tsan" -j "$(nproc)"
cd "$root/build/tsan"
ctest --output-on-failure -j "$(nproc)" -R "${1:-Thread|Task|Worker|Net}"
