#!/usr/bin/env bash
# The game worked from outside the process, as a player would, through the X
# server (run under xvfb-test.sh). The acceptance program publishes the
# widget's centre, xdotool clicks it, the program waits for the first
# condition, xdotool types the key, the program waits for the second.
#   xdotool-click.sh OUT WIDGET KEY PROGRAM ARGS... -- CONDITION1 CONDITION2
set -euo pipefail
out="$1" widget="$2" key="$3"
shift 3
command -v xdotool > /dev/null || { echo "xdotool is not installed (tools/install-deps.sh)" >&2; exit 77; }
program=()
while [ "$1" != "--" ]; do program+=("$1"); shift; done
shift
first="$1" second="$2"

"${program[@]}" "publish:$widget" "wait:$first:3000" mark:first "wait:$second:3000" &
game=$!
trap 'kill "$game" 2> /dev/null || true' EXIT

# shellcheck source=xdotool-lib.sh
source "$(dirname "$0")/xdotool-lib.sh"

await "$out/$widget.pos"
read -r x y < "$out/$widget.pos"
window="$(xdotool search --sync --name '^Mythbinder 2$' | head -n 1)"
xdotool windowfocus --sync "$window"
xdotool mousemove --window "$window" "$x" "$y"
sleep 0.2
xdotool click 1
await "$out/first.mark"
xdotool key "$key"
status=0
wait "$game" || status=$?
trap - EXIT
exit "$status"
