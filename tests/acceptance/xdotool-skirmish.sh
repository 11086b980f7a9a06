#!/usr/bin/env bash
# The skirmish set-up worked from outside the process through the X server
# (run under xvfb-test.sh): real clicks on the single-player and skirmish
# buttons, then the avatar widget's new-avatar tab and its name edit, where
# `xdotool type "Bob_1."` leaves "Bob_1" (the edit refuses the full stop),
# then BackSpace and Escape back to the main menu.
# The set-up shows its avatar widget in the template view, which offers no
# new-avatar tab; the program switches it to the campaign view (the one view
# with that tab) for the typing and back before BackSpace.
#   xdotool-skirmish.sh OUT PROGRAM ARGS...
set -euo pipefail
out="$1"
shift
command -v xdotool > /dev/null || { echo "xdotool is not installed (tools/install-deps.sh)" >&2; exit 77; }

# shellcheck source=xdotool-lib.sh
source "$(dirname "$0")/xdotool-lib.sh"

single=pg_menu_main_singleplayer_btn
skirmish=pg_menu_singleplayer_skirmish_btn
avatar=pg_skirmish_createloadavatar_widget
tab=dlg_create_load_avatar_new_avatar_btn
edit=dlg_create_load_avatar_name_edit
# The intro video takes the pointer until it has played and gone.
add wait:menu=1:3000
clickable $single
add wait:menu=6:3000
clickable $skirmish
add wait:menu=7:3000 "avatar-view:$avatar=0"
clickable $tab
add "wait:visible=$edit:3000"
clickable $edit
add "wait:focus=$edit:3000" mark:focused
# The pointer back on the tab comes through the X server after the typed
# keys; on a busy machine the last keys may still be on their way then, so
# the text has some frames to come in (the full stop must stay out of it).
add "wait:hover=$tab:3000" "wait:text=$edit=Bob_1:90"
add "avatar-view:$avatar=1" "wait:hidden=$edit:0" mark:setup wait:menu=6:3000 mark:back wait:menu=1:3000
"$@" "${steps[@]}" &
game=$!
trap 'kill "$game" 2> /dev/null || true' EXIT

click $single
click $skirmish
click $tab
click $edit
await "$out/focused.mark"
# Keys a little apart, the shifted underscore on its own: on a busy machine
# a digit typed hard on the shift's release came through shifted.
xdotool type --delay 40 "Bob"
xdotool key --delay 40 underscore
sleep 0.2
xdotool type --delay 40 "1."
point $tab
await "$out/setup.mark"
xdotool key BackSpace
await "$out/back.mark"
xdotool key Escape
status=0
wait "$game" || status=$?
trap - EXIT
exit "$status"
