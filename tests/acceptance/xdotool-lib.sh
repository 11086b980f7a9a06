# Shared by the xdotool scripts (sourced): waits up to 60 s for a file that
# the game program writes; fails when the program (pid in $game) ended first.
await() {
  for _ in $(seq 600); do
    [ -f "$1" ] && return 0
    kill -0 "$game" 2> /dev/null || { wait "$game" || true; echo "the game ended before $1" >&2; exit 1; }
    sleep 0.1
  done
  echo "timed out waiting for $1" >&2
  exit 1
}
