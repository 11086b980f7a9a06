#!/usr/bin/env bash
# A short key press through the X server (run under xvfb-test.sh): in a
# running skirmish, `xdotool key ctrl+o` presses and releases Ctrl and O
# within a few milliseconds, all between two frames of the game; the game
# still takes one screenshot, and only one.
#   xdotool-screenshot.sh OUT PROGRAM ARGS...
set -euo pipefail
out="$1"
shift
command -v xdotool > /dev/null || { echo "xdotool is not installed (tools/install-deps.sh)" >&2; exit 77; }

# shellcheck source=xdotool-lib.sh
source "$(dirname "$0")/xdotool-lib.sh"

add wait:menu=1:3000 click:pg_menu_main_singleplayer_btn wait:menu=6:3000
add click:pg_menu_singleplayer_skirmish_btn wait:menu=7:3000 click:pg_menu_skirmishsetup_ok_btn wait:menu=8:3000
add click:pg_skirmish_prepare_host_start_game_btn wait:visible=gui_load_screen_load_state:6000 key:Return
add wait:hidden=gui_load_screen:6000 frames:5 wait:screenshots=0:0 mark:game
# One screenshot, and no second one in the frames that follow.
add wait:screenshots=1:3000 frames:10 wait:screenshots=1:0
"$@" "${steps[@]}" &
game=$!
trap 'kill "$game" 2> /dev/null || true' EXIT

await "$out/game.mark"
window="$(xdotool search --sync --name '^Mythbinder 2$' | head -n 1)"
xdotool windowfocus --sync "$window"
xdotool key --delay 5 ctrl+o
status=0
wait "$game" || status=$?
trap - EXIT
exit "$status"
