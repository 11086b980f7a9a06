#!/usr/bin/env bash
# The phase acceptance: one script run twice under the same X server, each run
# in a fresh user folder, then the two runs compared: their recorded replays
# ("movie.zrv", kept by the script) byte for byte and the running game's sums
# after every step.
#   phase-acceptance.sh OUT PROGRAM ARG...   (the word @RUN@ in an argument
#                                             becomes the run's output folder)
set -euo pipefail
out="$1"
shift
for run in 1 2; do
  folder="$(mktemp -d)"
  mkdir -p "$out/run$run"
  args=("${@//@RUN@/$out/run$run}")
  status=0
  XDG_DOCUMENTS_DIR="$folder" XDG_RUNTIME_DIR="$folder" "${args[@]}" || status=$?
  if [ "$status" -ne 0 ]; then
    if [ -f "$folder/Mythbinder2/Diag/log.txt" ]; then
      echo "--- the game's log (run $run)" >&2
      cat "$folder/Mythbinder2/Diag/log.txt" >&2
    fi
    rm -rf "$folder"
    exit "$status"
  fi
  rm -rf "$folder"
done
for file in movie.zrv checksums.txt; do
  if ! cmp "$out/run1/$file" "$out/run2/$file"; then
    echo "phase-acceptance: the two runs' $file differ" >&2
    exit 1
  fi
done
echo "phase-acceptance: both runs recorded the same game ($(wc -l < "$out/run1/checksums.txt") steps)"
