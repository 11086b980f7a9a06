# shellcheck shell=bash disable=SC2154
# Shared by the xdotool scripts (sourced; they set $out and $game, the game
# program's pid). Nothing here sleeps on a guess: each step waits for a file
# that the program writes once its own state says so.

# Waits up to 60 s for a file that the game program writes; fails when the
# program ended first.
await() {
  for _ in $(seq 600); do
    [ -f "$1" ] && return 0
    kill -0 "$game" 2> /dev/null || { wait "$game" || true; echo "the game ended before $1" >&2; exit 1; }
    sleep 0.1
  done
  echo "timed out waiting for $1" >&2
  exit 1
}

# The program's steps, gathered before it starts.
steps=()
add() { steps+=("$@"); }
# The steps that go with `click WIDGET` below: publish the centre, then tell
# when the pointer is over the widget.
clickable() { add "publish:$1" "wait:hover=$1:3000" "mark:$1.hover"; }

window=""
# The pointer to the widget's published centre through the X server (the
# first time the game's window is focused), and once the program has seen it
# there, a real click of the left button.
click() {
  point "$1"
  await "$out/$1.hover.mark"
  xdotool click 1
}

# Only the pointer to the widget's centre.
point() {
  await "$out/$1.pos"
  local x y
  read -r x y < "$out/$1.pos"
  if [ -z "$window" ]; then
    window="$(xdotool search --sync --name '^Mythbinder 2$' | head -n 1)"
    xdotool windowfocus --sync "$window"
  fi
  xdotool mousemove --window "$window" "$x" "$y"
}
