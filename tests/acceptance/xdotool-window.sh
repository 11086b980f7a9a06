#!/usr/bin/env bash
# The window through the X server (run under xvfb-test.sh): it is of a fixed
# size. Sized to 800 x 600 and to 1920 x 1080 from outside (xdotool, as a
# window manager that ignores the size hints would), it takes its 1024 x 768
# back, with the back buffer and the input's client size, and a real click
# still lands on the single-player button.
#   xdotool-window.sh OUT PROGRAM ARGS...
set -euo pipefail
out="$1"
shift
command -v xdotool > /dev/null || { echo "xdotool is not installed (tools/install-deps.sh)" >&2; exit 77; }

# shellcheck source=xdotool-lib.sh
source "$(dirname "$0")/xdotool-lib.sh"

single=pg_menu_main_singleplayer_btn
add wait:menu=1:3000 wait:window=1024x768:0 mark:menu wait:file=resized:6000 wait:window=1024x768:300
clickable $single
add wait:menu=6:3000 key:Escape wait:menu=1:3000
"$@" "${steps[@]}" &
game=$!
trap 'kill "$game" 2> /dev/null || true' EXIT

# The client size as the X server has it, once it is the wanted one (10 s at most).
await_size() {
  for _ in $(seq 100); do
    if xdotool getwindowgeometry "$window" | grep -q "Geometry: $1\$"; then return 0; fi
    sleep 0.1
  done
  echo "the window stayed $(xdotool getwindowgeometry "$window" | sed -n 's/.*Geometry: //p'), not $1" >&2
  exit 1
}

await "$out/menu.mark"
window="$(xdotool search --sync --name '^Mythbinder 2$' | head -n 1)"
xdotool windowfocus --sync "$window"
for size in "800 600" "1920 1080"; do
  # shellcheck disable=SC2086
  xdotool windowsize "$window" $size
  # The X server took the new size (its requests are handled in order); the
  # game puts its own back.
  await_size 1024x768
done
touch "$out/resized"
click $single
status=0
wait "$game" || status=$?
trap - EXIT
exit "$status"
