#!/usr/bin/env bash
# The game binary on an X server (Xvfb through xvfb-run): SDL's x11 driver and
# a GLX context. Three frames, exit 0, the llvmpipe adapter in the log.
set -euo pipefail
game="$1"
folder="$(mktemp -d)"
trap 'rm -rf "$folder"' EXIT
cd "$folder"
unset WAYLAND_DISPLAY SDL_VIDEODRIVER
XDG_DOCUMENTS_DIR="$folder" XDG_RUNTIME_DIR="$folder" MB2_MAX_FRAMES=3 MB2_DISPLAY_DEVICE=gl \
  xvfb-run -a -s "-screen 0 1280x1024x24" "$game"
log="$folder/Mythbinder2/Diag/log.txt"
for line in "Device description = llvmpipe" "on x11 (GLX)" "Engine color space is linear."; do
  if ! grep -qF "$line" "$log"; then
    echo "missing from the log: $line" >&2
    cat "$log" >&2
    exit 1
  fi
done
