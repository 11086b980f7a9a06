#!/usr/bin/env bash
# The first start's question in SDL's own X11 box, which SDL shows from a
# forked child of the game (Xvfb needs X core fonts for it: without them no
# box can be shown, and the test is skipped). SIGTERM ends the game with its
# box open, the box with it; a game killed with kill -9 while its box is
# open leaves no box behind, and the next start runs at once instead of
# leaving with 255 (another instance running).
#   box-ends-with-the-game.sh GAME DEVGAME
set -euo pipefail
game="$1"
devgame="$2"
command -v xvfb-run > /dev/null || { echo "xvfb-run is not installed (tools/install-deps.sh)" >&2; exit 77; }
if [ -z "${MB2_BOX_TEST_SERVER:-}" ]; then
  exec env MB2_BOX_TEST_SERVER=1 xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$@"
fi
folder="$(mktemp -d)"
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill -9 "$p" 2> /dev/null || true; done
  rm -rf "$folder"
}
trap cleanup EXIT
cd "$folder"
cp -r "$devgame/shader" "$folder/"
unset WAYLAND_DISPLAY SDL_VIDEODRIVER
# The box is what this test is about.
unset MB2_NATIVE_DIALOGS
export XDG_DOCUMENTS_DIR="$folder" XDG_RUNTIME_DIR="$folder" MB2_DISPLAY_DEVICE=gl

# Starts the game in a fresh user folder (the adapter is new to it, so the
# hardware check asks) and waits for its box: the game's child process.
game_pid=""
box_pid=""
start_asking() {
  rm -rf "$folder/Mythbinder2"
  mkdir -p "$folder/Mythbinder2"
  printf '<?xml version="1.0" encoding="utf-8" ?>\n<config>\n  <application fullscreen="0" screenwidth="800" screenheight="600"/>\n</config>\n' \
    > "$folder/Mythbinder2/config.xml"
  "$game" > "$folder/game.out" 2>&1 &
  game_pid=$!
  pids+=("$game_pid")
  box_pid=""
  for _ in $(seq 1 600); do
    box_pid="$(pgrep -P "$game_pid" | head -n 1 || true)"
    [ -n "$box_pid" ] && break
    if ! kill -0 "$game_pid" 2> /dev/null; then break; fi
    grep -qs "No dialog could ask" "$folder/Mythbinder2/Diag/log.txt" && break
    sleep 0.1
  done
  if [ -z "$box_pid" ]; then
    if grep -qs "No dialog could ask" "$folder/Mythbinder2/Diag/log.txt"; then
      echo "SDL could show no box on this X server (no X core fonts: install xfonts-base); skipped" >&2
      exit 77
    fi
    echo "the game showed no box within 60 s" >&2
    cat "$folder/game.out" >&2
    exit 1
  fi
  pids+=("$box_pid")
}

# True once the process is gone (or a zombie nobody has reaped yet).
gone_within() {
  local pid="$1" tenths="$2" state
  for _ in $(seq 1 "$tenths"); do
    state="$(awk '{ print $3 }' "/proc/$pid/stat" 2> /dev/null || true)"
    if [ -z "$state" ] || [ "$state" = Z ] || [ "$state" = X ]; then return 0; fi
    sleep 0.1
  done
  return 1
}

start_asking
kill -TERM "$game_pid"
gone_within "$game_pid" 200 || { echo "SIGTERM did not end the game with its box open" >&2; exit 1; }
wait "$game_pid" 2> /dev/null || true
gone_within "$box_pid" 100 || { echo "the box outlived the game ended by SIGTERM" >&2; exit 1; }

start_asking
kill -9 "$game_pid"
wait "$game_pid" 2> /dev/null || true
# At once: the next start, its boxes answered without a dialog, runs three frames.
# Its leaks are left to run-game-on-x11.sh: with the user folder the killed
# game left (its meta keys not yet stored), LeakSanitizer's own tracer often
# crashes at this start's exit while it walks the threads' dynamic TLS, which
# would fail the run for no fault of the game.
status=0
ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" MB2_NATIVE_DIALOGS=off MB2_MAX_FRAMES=3 \
  "$game" > "$folder/next.out" 2>&1 || status=$?
if [ "$status" -ne 0 ]; then
  echo "the start after kill -9 ended with $status (255: the killed game's box kept the lock)" >&2
  cat "$folder/next.out" >&2
  exit 1
fi
gone_within "$box_pid" 100 || { echo "the box outlived the game killed with kill -9" >&2; exit 1; }
echo "box-ends-with-the-game: SIGTERM and kill -9 with the box open: the game, its box and its lock gone"
