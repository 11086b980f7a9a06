#!/usr/bin/env bash
# The LAN acceptance: a host, a client and, when the script names one, a
# third player, each a game process on an X server of its own, in a user and
# runtime folder of its own, on loopback only. The host hosts the four-place
# map, the client finds the session in its browser and joins, the host closes
# the other places and starts; both run the game and their per-step sums must
# agree on every step both saw, and with the re-run of the host's replay.
#   lan-acceptance.sh OUT GAME REPLAYCHECK PROGRAM ARG...   (REPLAYCHECK: the
#                                                          replay checker, or -)
#     HOST:, CLIENT: and THIRD: arguments go to that process only, GAME: ones
#     to the two that play; @ROLE@ becomes its output folder, @GAME@ the game
#     folder.
# The processes wait for each other through signals in OUT (wait:signal=NAME).
# With MB2_ACCEPTANCE_LOBBY=1 a chat server (ngircd) runs beside them on
# another free loopback port, as the Internet lobby of all of them (plain
# text: loopback only); the signal stop-lobby ends it (lobby-stopped once it
# takes no connections), start-lobby starts it again on its port
# (lobby-started once it takes them).
set -euo pipefail
out="$1"
game="$2"
replaycheck="$3"
shift 3
rm -rf "$out"
mkdir -p "$out"
unset WAYLAND_DISPLAY SDL_VIDEODRIVER
export MB2_DISPLAY_DEVICE=gl
# A port nobody holds now on loopback, for the game's sessions and the search.
port="$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')"
lobby=""
if [ "${MB2_ACCEPTANCE_LOBBY:-0}" = 1 ]; then
  ngircd="$(command -v ngircd || true)"
  [ -n "$ngircd" ] || ngircd=/usr/sbin/ngircd
  [ -x "$ngircd" ] || { echo "ngircd is not installed (tools/install-deps.sh)" >&2; exit 77; }
  lobby_port="$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')"
  lobby_folder="$(mktemp -d)"
  chmod 755 "$lobby_folder"
  {
    echo "[Global]"
    echo "  Name = mb2.test"
    echo "  Listen = 127.0.0.1"
    echo "  Ports = $lobby_port"
    echo "  Password = kq4tz"
    echo "  MotdPhrase = Mythbinder 2 test lobby"
    if [ "$(id -u)" -eq 0 ]; then echo "  ServerUID = 65534"; echo "  ServerGID = 65534"; fi
    echo "[Limits]"
    echo "  MaxConnectionsIP = 0"
    echo "  MaxListSize = 0"
    echo "  MaxNickLength = 9"
    echo "[Options]"
    echo "  PAM = no"
    echo "  Ident = no"
    echo "  DNS = no"
  } > "$lobby_folder/ngircd.conf"
  chmod 644 "$lobby_folder/ngircd.conf"
  start_lobby() {
    "$ngircd" --nodaemon --config "$lobby_folder/ngircd.conf" >> "$out/ngircd.log" 2>&1 &
    echo $! > "$lobby_folder/pid"
    for _ in $(seq 100); do
      (exec 3<> "/dev/tcp/127.0.0.1/$lobby_port") 2> /dev/null && return 0
      sleep 0.1
    done
  }
  # Waits for the signal NAME; false when a process failed meanwhile.
  lobby_wait() {
    while [ ! -e "$out/$1.signal" ]; do
      [ ! -e "$out/failed.signal" ] || return 1
      sleep 0.2
    done
  }
  start_lobby
  (
    lobby_wait stop-lobby || exit 0
    kill "$(cat "$lobby_folder/pid")"
    while (exec 3<> "/dev/tcp/127.0.0.1/$lobby_port") 2> /dev/null; do sleep 0.1; done
    : > "$out/lobby-stopped.signal"
    lobby_wait start-lobby || exit 0
    start_lobby
    : > "$out/lobby-started.signal"
  ) &
  lobby_watch=$!
  trap 'kill "$lobby_watch" 2> /dev/null || true; kill "$(cat "$lobby_folder/pid")" 2> /dev/null || true
        rm -rf "$lobby_folder"' EXIT
  lobby="mtm_host=\"127.0.0.1\" mtm_port=\"$lobby_port\" mtm_tls=\"0\""
fi
run() {
  local role="$1" name="$2" folder status=0
  shift 2
  folder="$(mktemp -d)"
  mkdir -p "$out/$role" "$folder/Mythbinder2"
  # The world drawn without shadow map, grass and sky dome and with the
  # plainest water, at less than half the cost of a frame: these runs are
  # about the session and the lockstep; the phase script draws it in full.
  cat > "$folder/Mythbinder2/config.xml" <<CONFIG
<?xml version="1.0" encoding="utf-8" ?>
<application fullscreen="0" screenwidth="640" screenheight="480">
  <meta forcechecksettings="0" forcecheckdriver="0"/>
  <network net_port="$port" net_search_hosts="127.0.0.1:$port" net_bind_address="127.0.0.1"/>
  <pregame mtm_online_name="$name" $lobby/>
  <vismain optionshadowmap="0" optionenablegrass="0" optionenableskydome="0" optionwaterquality="0"/>
</application>
CONFIG
  local args=()
  for a in "$@"; do
    case "$a" in
      HOST:*) [ "$role" = host ] && args+=("${a#HOST:}") ;;
      CLIENT:*) [ "$role" = client ] && args+=("${a#CLIENT:}") ;;
      THIRD:*) [ "$role" = third ] && args+=("${a#THIRD:}") ;;
      GAME:*) [ "$role" != third ] && args+=("${a#GAME:}") ;;
      *) a="${a//@ROLE@/$out/$role}"; args+=("${a//@GAME@/$game}") ;;
    esac
  done
  XDG_DOCUMENTS_DIR="$folder" XDG_RUNTIME_DIR="$folder" xvfb-run -a -s "-screen 0 1280x1024x24" "${args[@]}" \
    > "$out/$role.log" 2>&1 || status=$?
  # The replay the game recorded (written whole after every step).
  [ -f "$folder/Mythbinder2/Diag/movie.zrv" ] && cp "$folder/Mythbinder2/Diag/movie.zrv" "$out/$role/"
  # The game's own log, for a look after a run that passed as well.
  [ -f "$folder/Mythbinder2/Diag/log.txt" ] && cp "$folder/Mythbinder2/Diag/log.txt" "$out/$role/"
  if [ "$status" -ne 0 ]; then
    # A failed process lets the other stop waiting for it.
    : > "$out/failed.signal"
    if [ -f "$folder/Mythbinder2/Diag/log.txt" ]; then
      echo "--- the game's log ($role)" >> "$out/$role.log"
      cat "$folder/Mythbinder2/Diag/log.txt" >> "$out/$role.log"
    fi
  fi
  rm -rf "$folder"
  return "$status"
}
command -v xvfb-run > /dev/null || { echo "xvfb-run is not installed (tools/install-deps.sh)" >&2; exit 77; }
roles=(host client)
for a in "$@"; do
  case "$a" in THIRD:*) roles+=(third); break ;; esac
done
# MB2_ACCEPTANCE_THIRD_NAME (set, also empty): the third's online name.
declare -A names=([host]=Host [client]=Guest [third]="${MB2_ACCEPTANCE_THIRD_NAME-Third}")
pids=()
for role in "${roles[@]}"; do
  run "$role" "${names[$role]}" "$@" &
  pids+=($!)
done
status=0
for pid in "${pids[@]}"; do wait "$pid" || status=$?; done
for role in "${roles[@]}"; do
  echo "--- $role"
  cat "$out/$role.log"
done
[ "$status" -eq 0 ] || exit "$status"
# Through the lobby: never a second channel list asked for while one is open
# (a new connection has none open).
if [ -n "$lobby" ]; then
  for role in "${roles[@]}"; do
    if ! awk '/LIST sent/ { if (open) bad = 1; open = 1 } /LIST answered|Connecting to the chat server/ { open = 0 }
              END { exit bad }' \
        "$out/$role/log.txt"; then
      echo "lan-acceptance: $role asked for a channel list while one was open" >&2
      exit 1
    fi
  done
fi
# The steps both recorded (a frame may pass more than one): equal sums, and
# enough of them (MB2_ACCEPTANCE_MIN_STEPS, 100 unless a shorter game sets it).
min_steps="${MB2_ACCEPTANCE_MIN_STEPS:-100}"
common="$(join <(sort "$out/host/checksums.txt") <(sort "$out/client/checksums.txt") | wc -l)"
differ="$(join <(sort "$out/host/checksums.txt") <(sort "$out/client/checksums.txt") | awk '$2 != $3' | wc -l)"
if [ "$differ" -ne 0 ] || [ "$common" -lt "$min_steps" ]; then
  echo "lan-acceptance: $differ of the $common steps both peers saw differ" >&2
  exit 1
fi
echo "lan-acceptance: host and client agree on the sums of the $common steps both saw"
# The host's replay re-run headless in the game folder: its sums on every
# step the host's frames saw are the host's (REPLAYCHECK "-": not checked).
[ "$replaycheck" != - ] || exit 0
[ -f "$out/host/movie.zrv" ] || { echo "lan-acceptance: the host recorded no replay" >&2; exit 1; }
(cd "$game" && "$replaycheck" run "$out/host/movie.zrv" "$out/host/replay.run" --user-folder "$out/replaycheck")
awk 'NR > 2 { print $1, $3 }' "$out/host/replay.run" | sort > "$out/host/replay-sums.txt"
common="$(join "$out/host/replay-sums.txt" <(sort "$out/host/checksums.txt") | wc -l)"
differ="$(join "$out/host/replay-sums.txt" <(sort "$out/host/checksums.txt") | awk '$2 != $3' | wc -l)"
if [ "$differ" -ne 0 ] || [ "$common" -lt "$min_steps" ]; then
  echo "lan-acceptance: $differ of the $common steps of the host's replay differ from the game" >&2
  exit 1
fi
echo "lan-acceptance: the host's replay re-runs with the game's sums on the $common steps the host saw"
