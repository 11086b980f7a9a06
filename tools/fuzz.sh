#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs one of them for a while:
#   tools/fuzz.sh <Name> [seconds=60] [extra libFuzzer flags...]
# The corpus is kept in build/fuzz/corpus/<Name>; crash, leak and timeout
# inputs go to build/fuzz/artifacts/<Name>/ (an absolute prefix: some targets
# change the working folder to their scratch folder, which goes at exit).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/tools/install-deps.sh"
name=${1:?usage: tools/fuzz.sh <Name> [seconds]}
secs=${2:-60}
shift $(( $# >= 2 ? 2 : 1 ))
CC=clang CXX=clang++ cmake -S "$root" -B "$root/build/fuzz" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DMB2_BUILD_TESTS=OFF -DMB2_BUILD_FUZZ=ON >/dev/null
cmake --build "$root/build/fuzz" -j "${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}" --target "mb2_fuzz_$name"
corpus="$root/build/fuzz/corpus/$name"
mkdir -p "$corpus"
artifacts="$root/build/fuzz/artifacts/$name/"
mkdir -p "$artifacts"
seeds=()
[ -d "$root/fuzz/seeds/$name" ] && seeds=("$root/fuzz/seeds/$name")
# A sanitizer's report is a failure (the build does not recover from one
# either); keep what the caller set beside it.
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"
# Scratch files of the targets go to memory where the machine has it: small
# inputs written to a busy disk would spend most of their time there.
if [ -z "${MB2_FUZZ_SCRATCH_DIR:-}" ] && [ -d /dev/shm ] && [ -w /dev/shm ]; then
  MB2_FUZZ_SCRATCH_DIR="$(mktemp -d /dev/shm/mb2-fuzz.XXXXXX)"
  export MB2_FUZZ_SCRATCH_DIR
  trap 'rm -rf "$MB2_FUZZ_SCRATCH_DIR"' EXIT
fi
# The sound file target writes its seeds with the sound writer (no binary
# files are kept in the tree).
if [ "$name" = SndSoundFileFuzz ]; then
  export MB2_FUZZ_SEED_DIR="$root/build/fuzz/seeds/$name"
  seeds+=("$MB2_FUZZ_SEED_DIR")
fi
# Every target runs with a limit on its resident memory as well as on one
# allocation (libFuzzer's own lets 2 GB pass): an input of a few kilobytes
# that costs hundreds of megabytes, in one buffer or in many, is a finding.
# The image readers refuse a picture that the file's pixel data cannot hold
# before its buffers exist (a claimed 8192 x 8192 picture is 256 MB, its
# coefficients 128 to 384 MB more), and stay far below 200 MB.
rss=512
case "$name" in DspPngFuzz | DspJpegFuzz) rss=200 ;; esac
limits=(-rss_limit_mb="$rss" -malloc_limit_mb="$rss")
# The address sanitizer's quarantine keeps 256 MB of freed blocks resident
# by default, which the limit would count as the target's own: 16 MB still
# holds a freed block for thousands of frees, so a use after free is caught.
export ASAN_OPTIONS="quarantine_size_mb=16${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
# The dev game folder's layouts are dialog files too.
[ "$name" = UiDialogFileFuzz ] && seeds+=("$root/data/base/ui/dialogs" "$root/data/addon2/ui/dialogs")
"$root/build/fuzz/fuzz/mb2_fuzz_$name" -max_total_time="$secs" -print_final_stats=1 -artifact_prefix="$artifacts" "${limits[@]}" "$@" "$corpus" "${seeds[@]}"
