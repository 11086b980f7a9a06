#!/usr/bin/env bash
# The game binary on an X server (Xvfb through xvfb-run): SDL's x11 driver and
# a GLX context. Three frames, exit 0, the llvmpipe adapter in the log.
set -euo pipefail
game="$1"
devgame="$2"
folder="$(mktemp -d)"
trap 'rm -rf "$folder"' EXIT
cd "$folder"
# The device reads its post-effect files when it is made: those of the dev
# game folder.
cp -r "$devgame/shader" "$folder/"
# A windowed start. The adapter is new to the folder, so the hardware check
# asks whether to apply its settings: MB2_NATIVE_DIALOGS=off answers that
# (and any other box) without a dialog, in the log, since on a server with
# fonts a dialog would wait for an answer nobody gives.
mkdir -p "$folder/Mythbinder2"
cat > "$folder/Mythbinder2/config.xml" << 'EOF'
<?xml version="1.0" encoding="utf-8" ?>
<config>
    <application fullscreen="0" screenwidth="1024" screenheight="768" />
    <meta forcechecksettings="0" forcecheckdriver="0" />
</config>
EOF
unset WAYLAND_DISPLAY SDL_VIDEODRIVER
XDG_DOCUMENTS_DIR="$folder" XDG_RUNTIME_DIR="$folder" MB2_MAX_FRAMES=3 MB2_DISPLAY_DEVICE=gl MB2_NATIVE_DIALOGS=off \
  xvfb-run -a -s "-screen 0 1280x1024x24" "$game"
log="$folder/Mythbinder2/Diag/log.txt"
for line in "Device description = llvmpipe" "on x11 (GLX)" "Engine color space is linear." \
            "answered Cancel without a dialog: Your graphics adapter has changed."; do
  if ! grep -qF "$line" "$log"; then
    echo "missing from the log: $line" >&2
    cat "$log" >&2
    exit 1
  fi
done
