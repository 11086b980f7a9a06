#!/usr/bin/env bash
# Runs a command under xvfb-run on a 1280 x 1024 x 24 screen, in a fresh user
# and runtime folder, after emptying the output folder (the first argument).
#   xvfb-test.sh OUT COMMAND...
set -euo pipefail
out="$1"
shift
command -v xvfb-run > /dev/null || { echo "xvfb-run is not installed (tools/install-deps.sh)" >&2; exit 77; }
folder="$(mktemp -d)"
trap 'rm -rf "$folder"' EXIT
rm -rf "$out"
mkdir -p "$out"
unset WAYLAND_DISPLAY SDL_VIDEODRIVER
export XDG_DOCUMENTS_DIR="$folder" XDG_RUNTIME_DIR="$folder" MB2_DISPLAY_DEVICE=gl
status=0
xvfb-run -a -s "-screen 0 1280x1024x24" "$@" || status=$?
if [ "$status" -ne 0 ] && [ -f "$folder/Mythbinder2/Diag/log.txt" ]; then
  echo "--- the game's log" >&2
  cat "$folder/Mythbinder2/Diag/log.txt" >&2
fi
exit "$status"
