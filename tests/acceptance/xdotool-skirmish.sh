#!/usr/bin/env bash
# The way into the skirmish set-up worked from outside the process through the
# X server (run under xvfb-test.sh): real clicks on the single-player and
# skirmish buttons, then BackSpace and Escape back to the main menu. (The
# set-up's avatar panel offers no name edit: its new-avatar tab is disabled
# in a skirmish.)
#   xdotool-skirmish.sh OUT PROGRAM ARGS...
set -euo pipefail
out="$1"
shift
command -v xdotool > /dev/null || { echo "xdotool is not installed (tools/install-deps.sh)" >&2; exit 77; }

"$@" publish:pg_menu_main_singleplayer_btn wait:menu=6:3000 \
  publish:pg_menu_singleplayer_skirmish_btn wait:menu=7:3000 \
  mark:setup wait:menu=6:3000 mark:back wait:menu=1:3000 &
game=$!
trap 'kill "$game" 2> /dev/null || true' EXIT

# shellcheck source=xdotool-lib.sh
source "$(dirname "$0")/xdotool-lib.sh"

window=""
click() {
  await "$out/$1.pos"
  read -r x y < "$out/$1.pos"
  if [ -z "$window" ]; then
    window="$(xdotool search --sync --name '^Mythbinder 2$' | head -n 1)"
    xdotool windowfocus --sync "$window"
  fi
  xdotool mousemove --window "$window" "$x" "$y"
  sleep 0.2
  xdotool click 1
}

click pg_menu_main_singleplayer_btn
click pg_menu_singleplayer_skirmish_btn
await "$out/setup.mark"
xdotool key BackSpace
await "$out/back.mark"
xdotool key Escape
status=0
wait "$game" || status=$?
trap - EXIT
exit "$status"
