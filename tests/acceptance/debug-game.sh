#!/usr/bin/env bash
# Runs a command in a game folder of its own with the developers' marker
# file "dbg.dat": OUT/game mirrors the dev game folder (real folders, each
# file a link to the dev folder's), then gets the marker. The shared folder
# must not hold it: the other runs' pictures would show debug labels.
#   debug-game.sh OUT GAME COMMAND...   (the command's --game names OUT/game)
set -euo pipefail
out="$1"
game="$2"
shift 2
# Folders stay real folders: the game's folder listings do not follow links.
mkdir -p "$out/game"
cp -rs "$(cd "$game" && pwd)/." "$out/game"
: > "$out/game/dbg.dat"
exec "$@"
