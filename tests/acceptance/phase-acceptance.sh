#!/usr/bin/env bash
# The phase acceptance: one script run twice under the same X server, each run
# in a fresh user folder, then the two runs compared byte for byte: their
# recorded replays ("movie.zrv" as the script kept it, else as the run left
# it), the running game's sums after every step and every frame either
# captured.
#   phase-acceptance.sh OUT [--replaycheck TOOL GAME [--holds ID]...] PROGRAM ARG...
#     (the word @RUN@ in an argument becomes the run's output folder; an
#     argument @1:X or @2:X is X in that run alone)
# With --replaycheck, the replay checker TOOL re-runs the first run's replay
# headless in the game folder GAME: every step of the recorded game (the
# first game of the run: a savegame load records nothing, so "movie.zrv"
# ends where the first load began) must give the sum the running game had;
# the replay must hold a command of each id given by --holds.
set -euo pipefail
out="$1"
shift
replaycheck=""
game=""
holds=()
if [ "${1:-}" = --replaycheck ]; then
  replaycheck="$2"
  game="$3"
  shift 3
  while [ "${1:-}" = --holds ]; do
    holds+=("$2")
    shift 2
  done
fi
# Both runs at once, each on an X server of its own (the game waits while
# its window is not the active one) and in its own user folder: their clocks
# are pinned, so running side by side changes nothing they record.
run() {
  local folder status=0
  folder="$(mktemp -d)"
  mkdir -p "$out/run$1"
  local args=() arg
  for arg in "${@:2}"; do
    case "$arg" in
      @[12]:*) if [ "${arg:1:1}" = "$1" ]; then args+=("${arg:3}"); fi ;;
      *) args+=("${arg//@RUN@/$out/run$1}") ;;
    esac
  done
  XDG_DOCUMENTS_DIR="$folder" XDG_RUNTIME_DIR="$folder" xvfb-run -a -s "-screen 0 1280x1024x24" "${args[@]}" \
    > "$out/run$1.log" 2>&1 || status=$?
  # The last recording, where the script kept none itself.
  if [ ! -f "$out/run$1/movie.zrv" ] && [ -f "$folder/Mythbinder2/Diag/movie.zrv" ]; then
    cp "$folder/Mythbinder2/Diag/movie.zrv" "$out/run$1/"
  fi
  if [ "$status" -ne 0 ] && [ -f "$folder/Mythbinder2/Diag/log.txt" ]; then
    echo "--- the game's log (run $1)" >> "$out/run$1.log"
    cat "$folder/Mythbinder2/Diag/log.txt" >> "$out/run$1.log"
  fi
  rm -rf "$folder"
  return "$status"
}
# Two servers started at once may pick the same display: xvfb-run -a then
# moves the one that lost to the next free one.
run 1 "$@" &
first=$!
run 2 "$@" &
second=$!
status=0
wait "$first" || status=$?
wait "$second" || status=$?
for n in 1 2; do
  echo "--- run $n"
  cat "$out/run$n.log"
done
[ "$status" -eq 0 ] || exit "$status"
# The frames too: each a function of the script and the pinned clocks.
frames=()
for png in "$out"/run1/*.png; do frames+=("$(basename "$png")"); done
files=(checksums.txt "${frames[@]}")
[ ! -f "$out/run1/movie.zrv" ] || files+=(movie.zrv)
for file in "${files[@]}"; do
  if ! cmp "$out/run1/$file" "$out/run2/$file"; then
    echo "phase-acceptance: the two runs' $file differ" >&2
    exit 1
  fi
done
echo "phase-acceptance: both runs recorded the same game ($(wc -l < "$out/run1/checksums.txt") steps) and drew the same ${#frames[@]} frames"
[ -n "$replaycheck" ] || exit 0
[ -f "$out/run1/movie.zrv" ] || { echo "phase-acceptance: the run recorded no replay" >&2; exit 1; }
export LC_ALL=C  # sort and join in one order
# The recorded game's sums: the steps before the first load (a loaded game
# goes on from its savegame's step, not past the last one).
awk 'NR > 1 && $1 <= last { exit } { print; last = $1 }' "$out/run1/checksums.txt" | sort > "$out/recorded-sums.txt"
(cd "$game" && "$replaycheck" run "$out/run1/movie.zrv" "$out/replay.run" --user-folder "$out/replaycheck")
awk 'NR > 2 { print $1, $3 }' "$out/replay.run" | sort > "$out/replay-sums.txt"
recorded="$(wc -l < "$out/recorded-sums.txt")"
common="$(join "$out/recorded-sums.txt" "$out/replay-sums.txt" | wc -l)"
differ="$(join "$out/recorded-sums.txt" "$out/replay-sums.txt" | awk '$2 != $3' | wc -l)"
if [ "$recorded" -eq 0 ] || [ "$common" -ne "$recorded" ] || [ "$differ" -ne 0 ]; then
  echo "phase-acceptance: of the $recorded steps of the recorded game, the replay re-ran $common, $differ with other sums" >&2
  join "$out/recorded-sums.txt" "$out/replay-sums.txt" | awk '$2 != $3' | sort -n | head -5 >&2
  exit 1
fi
echo "phase-acceptance: the replay re-runs without an interface with the sums of all $recorded steps the game recorded"
"$replaycheck" commands "$out/run1/movie.zrv" > "$out/replay-commands.txt"
echo "phase-acceptance: the replay's commands (id count): $(tr '\n' ' ' < "$out/replay-commands.txt")"
for id in "${holds[@]}"; do
  if ! awk -v id="$id" '$1 == id { found = 1 } END { exit !found }' "$out/replay-commands.txt"; then
    echo "phase-acceptance: the replay holds no command $id" >&2
    exit 1
  fi
done
