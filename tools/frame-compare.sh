#!/usr/bin/env bash
# The running game's frame, an older commit beside this tree, in one run:
# both built in Release in folders of their own (the older one in a git
# worktree under /tmp), then the dev skirmish over the player's base under
# Xvfb at 1024 x 768 on llvmpipe, the two builds run by turns, each run
# timing 60 frames once the game has settled (from outside the process,
# between two marks of the driver script). Prints one row a run (frames a
# second, processor time a frame of the process and of its main thread,
# the load average when the run began) and the new-to-old ratios of the
# medians.
#
#   tools/frame-compare.sh [--old COMMIT] [--rounds N] [--settings plainest,default] [--no-build]
#
# A kind of settings is plainest, default, recommended (what the tree's
# hardware database recommends for the adapter description ADAPTER, as a
# player who answered OK to the prompt at the first start has them from the
# next start on) or first (as that first start runs); a pair
# OLD:NEW runs the older build with the one and this tree with the other
# (plainest:recommended).
#
# Environment: LP_NUM_THREADS (2), JOBS (build jobs, 4), FRAME_COMPARE_DIR
# (/tmp/mb2-frame-compare: the older worktree, builds and run folders; a
# src-old there that already exists, a worktree or a link to one, is used as
# it is), CPUS (processors the game is pinned to by taskset, e.g. 0-5; none
# by default), ADAPTER ("llvmpipe (LLVM 15.0.6, 256 bits)").
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
old=13c4a3d4
rounds=3
settings=plainest,default
build=1
while [ $# -gt 0 ]; do
  case "$1" in
    --old) old="$2"; shift 2 ;;
    --rounds) rounds="$2"; shift 2 ;;
    --settings) settings="$2"; shift 2 ;;
    --no-build) build=0; shift ;;
    *) echo "unknown argument $1" >&2; exit 2 ;;
  esac
done
work="${FRAME_COMPARE_DIR:-/tmp/mb2-frame-compare}"
export LP_NUM_THREADS="${LP_NUM_THREADS:-2}"
jobs="${JOBS:-4}"
cpus="${CPUS:-}"
adapter="${ADAPTER:-llvmpipe (LLVM 15.0.6, 256 bits)}"
command -v xvfb-run > /dev/null || { echo "xvfb-run is not installed (tools/install-deps.sh)" >&2; exit 1; }
mkdir -p "$work"

# Source folders: old, new.
oldsrc="$work/src-old"
if [ ! -d "$oldsrc" ]; then
  git -C "$root" worktree add --detach "$oldsrc" "$old" > /dev/null
fi
declare -A src=([old]="$oldsrc" [new]="$root")
declare -A out=([old]="$work/build-old" [new]="$work/build-new")

if [ "$build" = 1 ]; then
  for b in old new; do
    echo "building $b (${src[$b]}) in ${out[$b]}" >&2
    (cd "${src[$b]}" && CCACHE_BASEDIR="${src[$b]}" CCACHE_NOHASHDIR=1 \
      cmake -S . -B "${out[$b]}" -G Ninja -DCMAKE_BUILD_TYPE=Release > /dev/null &&
      CCACHE_BASEDIR="${src[$b]}" CCACHE_NOHASHDIR=1 cmake --build "${out[$b]}" -j "$jobs" --target mb2_acceptance > /dev/null)
  done
fi

# The user's config.xml for a run: the plainest settings are the options'
# lowest (shadows and grass off, textures low, no anisotropy, range of sight
# medium, shader 1.1, water normal, sky and auto exposure off); the default
# settings are what a fresh user folder gets; the recommended ones are the
# "gfxpattern" entries of the tree's base/data/hwdb.xml that match the adapter
# description (each a key of its section, as the hardware check sets them);
# first: those of them the first start after the prompt runs with (the keys of
# section "Application", the shader limit among them, count from the next).
write_config() {
  local file="$1" kind="$2" tree="$3"
  mkdir -p "$(dirname "$file")"
  {
    echo '<?xml version="1.0" encoding="utf-8" ?>'
    if [ "$kind" = plainest ]; then
      echo '<application fullscreen="0" screenwidth="1024" screenheight="768" maxshader="257">'
      echo '  <meta forcechecksettings="0" forcecheckdriver="0"/>'
      echo '  <vismain optionshadowmap="0" optionenablegrass="0" optiontexturesizebias="-2"' \
        'optionterraintextureanisotropy="0" filtermaxdistance="100" optionwaterquality="0"' \
        'optionenableskydome="0" optionenableautoexposure="0"/>'
    elif [ "$kind" = recommended ] || [ "$kind" = first ]; then
      python3 - "$tree/data/base/data/hwdb.xml" "$adapter" "$kind" <<'PY'
import re, sys, xml.etree.ElementTree as et
sections = {"application": {"fullscreen": "0", "screenwidth": "1024", "screenheight": "768"}}
for e in et.parse(sys.argv[1]).getroot().iter("gfxpattern"):
    section = e.get("section", "").lower()
    if re.search(e.get("pattern", ""), sys.argv[2], re.I) and not (sys.argv[3] == "first" and section == "application"):
        sections.setdefault(section, {})[e.get("option", "").lower()] = e.get("value", "")
app = sections.pop("application")
print("<application " + " ".join('%s="%s"' % kv for kv in app.items()) + ">")
print('  <meta forcechecksettings="0" forcecheckdriver="0"/>')
for name, keys in sections.items():
    print("  <%s %s/>" % (name, " ".join('%s="%s"' % kv for kv in keys.items())))
PY
    else
      echo '<application fullscreen="0" screenwidth="1024" screenheight="768">'
      echo '  <meta forcechecksettings="0" forcecheckdriver="0"/>'
    fi
    echo '</application>'
  } > "$file"
}

# Timed from outside between two marks, so that a build older than the
# harness's own timing step is timed the same way.
steps=(key:Space wait:menu=1 click:pg_menu_main_singleplayer_btn wait:menu=6
       click:pg_menu_singleplayer_skirmish_btn wait:menu=7 click:pg_menu_skirmishsetup_ok_btn wait:menu=8
       click:pg_skirmish_prepare_host_start_game_btn wait:visible=gui_load_screen_load_state
       key:Return wait:hidden=gui_load_screen frames:40 mark:perf-begin frames:60 mark:perf-end capture:frame frames:1)

# Processor time in ms: the whole process's (utime + stime of /proc/PID/stat)
# and its main thread's.
cpu_ms() {
  local pid="$1" tick
  tick="$(getconf CLK_TCK)"
  awk -v t="$tick" '{sub(/.*\) /, ""); printf "%.0f", ($12 + $13) * 1000 / t}' "/proc/$pid/stat"
  printf ' '
  awk -v t="$tick" '{sub(/.*\) /, ""); printf "%.0f\n", ($12 + $13) * 1000 / t}' "/proc/$pid/task/$pid/stat"
}

# The game's process of a run: the one whose command line names its folder.
find_pid() {
  local dir="$1" p
  for p in /proc/[0-9]*; do
    if { tr '\0' ' ' < "$p/cmdline"; } 2> /dev/null | grep -q "^[^ ]*mb2_acceptance .*$dir/out"; then
      echo "${p#/proc/}"
      return 0
    fi
  done
  return 1
}

# One run: prints "fps cpu main load" (or "failed load").
run_one() {
  local b="$1" kind="$2" n="$3"
  local dir="$work/run-$kind-$b-$n"
  rm -rf "$dir"
  mkdir -p "$dir/docs" "$dir/out"
  write_config "$dir/docs/Mythbinder2/config.xml" "$kind" "${src[$b]}"
  local pin=()
  [ -z "$cpus" ] || pin=(taskset -c "$cpus")
  local load
  load="$(cut -d' ' -f1 /proc/loadavg)"
  (unset WAYLAND_DISPLAY SDL_VIDEODRIVER
   export XDG_DOCUMENTS_DIR="$dir/docs" XDG_RUNTIME_DIR="$dir/docs" MB2_DISPLAY_DEVICE=gl ALSOFT_DRIVERS=null
   exec timeout 600 xvfb-run -a -s "-screen 0 1280x1024x24" "${pin[@]}" "${out[$b]}/tests/acceptance/mb2_acceptance" \
     --out "$dir/out" --game "${out[$b]}/tests/acceptance/game" --size 1024x768 "${steps[@]}") \
    > "$dir/log.txt" 2>&1 &
  local runner=$! pid="" begin="" end="" t0 t1
  while kill -0 "$runner" 2> /dev/null; do
    [ -n "$pid" ] || pid="$(find_pid "$dir" || true)"
    if [ -z "$begin" ] && [ -n "$pid" ] && [ -f "$dir/out/perf-begin.mark" ]; then
      begin="$(cpu_ms "$pid")" t0="$(date +%s%N)"
    fi
    if [ -n "$begin" ] && [ -z "$end" ] && [ -f "$dir/out/perf-end.mark" ]; then
      end="$(cpu_ms "$pid")" t1="$(date +%s%N)"
    fi
    sleep 0.01
  done
  wait "$runner" || true
  if [ -n "$begin" ] && [ -n "$end" ]; then
    read -r p0 m0 <<< "$begin"
    read -r p1 m1 <<< "$end"
    awk -v w="$(( (t1 - t0) / 1000 ))" -v p="$((p1 - p0))" -v m="$((m1 - m0))" -v l="$load" \
      'BEGIN {printf "%.2f %.1f %.1f %s\n", 60e6 / w, p / 60, m / 60, l}'
  else
    echo "failed $load"
  fi
}

median() { sort -g | awk '{v[NR]=$1} END {if (NR == 0) print "-"; else if (NR % 2) print v[(NR+1)/2]; else print (v[NR/2]+v[NR/2+1])/2}'; }

printf '| settings | build | frames a second | CPU a frame (ms) | main thread (ms) | load |\n'
printf '|---|---|---|---|---|---|\n'
declare -A results
IFS=, read -r -a kinds <<< "$settings"
for kind in "${kinds[@]}"; do
  for n in $(seq 1 "$rounds"); do
    # By turns, the first build of a round alternating too.
    order=(old new)
    [ $((n % 2)) -eq 0 ] && order=(new old)
    for b in "${order[@]}"; do
      # OLD:NEW: each build its own kind.
      own="$kind"
      if [[ "$kind" == *:* ]]; then
        if [ "$b" = old ]; then own="${kind%%:*}"; else own="${kind#*:}"; fi
      fi
      r="$(run_one "$b" "$own" "$n")"
      results["$kind/$b"]+="$r"$'\n'
      read -r fps cpu main load <<< "$r"
      if [ "$fps" = failed ]; then
        printf '| %s | %s | failed (see %s) | | | %s |\n' "$own" "$b" "$work/run-$own-$b-$n" "$cpu"
      else
        printf '| %s | %s | %s | %s | %s | %s |\n' "$own" "$b" "$fps" "$cpu" "$main" "$load"
      fi
    done
  done
done

echo
printf '| settings | frames a second, old -> new | CPU a frame, old -> new | main thread, old -> new | CPU new/old |\n'
printf '|---|---|---|---|---|\n'
for kind in "${kinds[@]}"; do
  col() { printf '%s' "${results[$kind/$1]}" | awk -v c="$2" '$1 != "failed" && NF >= 4 {print $c}' | median; }
  of=$(col old 1) nf=$(col new 1) oc=$(col old 2) nc=$(col new 2) om=$(col old 3) nm=$(col new 3)
  ratio=$(awk -v a="$oc" -v b="$nc" 'BEGIN {if (a > 0) printf "%.2f", b / a; else print "-"}')
  printf '| %s | %s -> %s | %s -> %s ms | %s -> %s ms | %s |\n' "$kind" "$of" "$nf" "$oc" "$nc" "$om" "$nm" "$ratio"
done
echo "medians of $rounds runs a build; load: the one-minute load average as each run began; $(nproc) processors"
