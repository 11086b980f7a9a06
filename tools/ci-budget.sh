#!/usr/bin/env bash
# The CI budget: what a run of tools/test.sh would cost a two-core machine,
# from the logs the run leaves in its build folder.
#   build: the summed time of every edge of the current build graph (the
#          last build of each object, library and program): its processor
#          time from cpu-times.log where the rule launcher logged one, else
#          its wall-clock time from the ninja log; over two cores;
#   tests: the summed time of every test of the last ctest run
#          (Testing/Temporary/LastTest.log): its processor time where the
#          test program logged one (its own and that of the processes it
#          waited for: tests/main/TestProcessorTime.h), else its wall-clock
#          time, a test that holds several processors counted once for each,
#          up to two; over two cores.
# Processor time, not wall-clock time, decides: a machine busy with other work
# stretches every test's wall time, not the work the tests do. What a test spends waiting with
# its processors idle (on the clock, on peers) is left out; such tests keep
# their waits short themselves.
# Prints both with the ten costliest edges and the ten slowest tests (read to
# the end: a reader that stops early would end a pipefail script on SIGPIPE), and
# fails when their sum passes MB2_CI_BUDGET_MINUTES (default 60).
# The figure is a cold-cache one only when the build compiled everything
# (a fresh build folder with an empty cache, as on a new CI machine, or
# CCACHE_DISABLE=1); objects taken from the cache count at their read time.
#   ci-budget.sh BUILD_FOLDER
set -euo pipefail
build="${1:?usage: ci-budget.sh BUILD_FOLDER}"
budget_minutes="${MB2_CI_BUDGET_MINUTES:-60}"
ninja_log="$build/.ninja_log"
test_log="$build/Testing/Temporary/LastTest.log"
for f in "$ninja_log" "$test_log"; do
  [ -f "$f" ] || { echo "ci-budget: no $f (build and run the tests first)" >&2; exit 2; }
done

# Ninja logs one line per output: start and end in ms, mtime, output, command
# hash. A later line for an output replaces an earlier one (a rebuild), and
# an edge with several outputs logs each with the same times: count it once.
# The log also keeps the lines of outputs the build no longer makes (objects
# of files since moved into unity batches, renamed or deleted) until ninja
# compacts it: only the outputs of the current build graph count, or a build
# folder that has lived through such changes reports thousands of seconds
# that a fresh clone would never spend.
outputs=$(mktemp)
trap 'rm -f "$outputs"' EXIT
if ! ninja -C "$build" -t targets all 2>/dev/null | sed 's/: [^:]*$//' > "$outputs"; then
  echo "ci-budget: cannot list the build graph of $build (ninja -t targets)" >&2
  exit 2
fi
# cpu-times.log (tools/cpu-time.sh, the build's rule launcher): the
# processor time of each compile, link and archive with its output, the last
# line of an output the one that counts (a "+" line adds to it). An edge it
# has no line for (a custom command) counts its ninja wall time.
cpu_log="$build/cpu-times.log"
[ -f "$cpu_log" ] || cpu_log=/dev/null
# One line an edge of the current graph: its time in ms, whether that is
# processor time, and its first output.
current_edges() {
  awk -F'\t' 'FILENAME == ARGV[1] { current[$0] = 1; next }
    FILENAME == ARGV[2] { if (sub(/^\+/, "", $2)) cpu[$2] += $1; else cpu[$2] = $1; next }
    !/^#/ && ($4 in current) { last[$4] = $1 " " $2 " " $5 }
    END {
      for (o in last) {
        key = last[o]
        split(key, f, " ")
        if (!(key in first)) { first[key] = o; ms[key] = f[2] - f[1]; timed[key] = 0 }
        if ((o in cpu) && !timed[key]) { ms[key] = cpu[o]; timed[key] = 1 }
      }
      for (key in first) print ms[key] "\t" timed[key] "\t" first[key]
    }' "$outputs" "$cpu_log" "$ninja_log"
}
edges=$(current_edges)
build_ms=$(awk -F'\t' '{ sum += $1 } END { printf "%d\n", sum }' <<< "$edges")
cpu_edges=$(awk -F'\t' '$2 == 1 { n++ } END { printf "%d\n", n }' <<< "$edges")
all_edges=$(awk 'END { print NR }' <<< "$edges")
echo "ci-budget: the ten costliest build edges (s; * wall-clock, the rest processor time):"
awk -F'\t' '{ printf "%10.1f%s %s\n", $1 / 1000, $2 == 1 ? " " : "*", $3 }' <<< "$edges" |
  sort -rn | awk 'NR <= 10'

# The processors a test holds (its PROCESSORS property: games or peers run
# side by side), up to two: on two cores such a test keeps both busy for
# its time, and ctest starts nothing beside it. Without python3 or the
# listing, every test counts once. Listing the tests rewrites LastTest.log
# (with no tests): the run's log is read from a copy and put back.
processors=$(mktemp)
run_log=$(mktemp)
trap 'rm -f "$outputs" "$processors" "$run_log"' EXIT
cp -p "$test_log" "$run_log"
(cd "$build" && ctest --show-only=json-v1 2>/dev/null | python3 -c '
import json, sys
for t in json.load(sys.stdin)["tests"]:
    p = [q["value"] for q in t.get("properties", []) if q["name"] == "PROCESSORS"]
    if p and int(p[0]) > 1: print(t["name"], min(int(p[0]), 2))
' > "$processors" 2>/dev/null) || : > "$processors"
cp -p "$run_log" "$test_log"
test_log="$run_log"

# LastTest.log: "N/M Test: name" opens a test's record, its output holds the
# program's "mb2-test-processor-ms: N" (the last one counts: a test may print
# a program's it ran), "Test time = X sec" gives its wall time and closes it.
# One line a test: seconds counted, 1 when they are processor time, the
# processors held, wall seconds, name.
test_times() {
  awk 'FILENAME == ARGV[1] { held[$1] = $2; next }
    /^[0-9]+\/[0-9]+ Test: / { name = $3; cpu = -1 }
    /^mb2-test-processor-ms: [0-9]+$/ { cpu = $2 / 1000 }
    /^Test time = / {
      h = (name in held) ? held[name] : 1
      if (cpu >= 0) printf "%.3f 1 %d %.3f %s\n", cpu, h, $4, name
      else printf "%.3f 0 %d %.3f %s\n", $4 * h, h, $4, name
    }' "$processors" "$test_log"
}
test_ms=$(test_times | awk '{ sum += $1 } END { printf "%d\n", sum * 1000 }')
wall_ms=$(test_times | awk '{ sum += $4 * $3 } END { printf "%d\n", sum * 1000 }')
cpu_tests=$(test_times | awk '$2 == 1 { n++ } END { print n + 0 }')
tests=$(grep -c '^[0-9]*/[0-9]* Test: ' "$test_log" || true)
# A CTest test of a GoogleTest program runs a whole suite: the programs'
# own counts say how many tests ran in all.
gtests=$(awk '/^\[==========\] [0-9]+ tests? from [0-9]+ test suites? ran/ { n += $2 } END { print n + 0 }' "$test_log")
echo "ci-budget: the ten costliest tests (s; * wall-clock, the rest processor time; xN: holds N processors; wall s):"
test_times | awk '{ printf "%10.1f%s %s %8.1f %s\n", $1, $2 == 1 ? " " : "*", ($3 > 1 ? "x" $3 : "  "), $4, $5 }' |
  sort -rn | awk 'NR <= 10'

estimate_s=$(( (build_ms + test_ms) / 2000 ))
printf 'ci-budget: summed build %d s (%d of %d edges by processor time), summed tests %d s (%d of %d CTest tests by processor time; in them the test programs ran %d tests; their wall-clock sum %d s): two-core estimate %d min %02d s (budget %d min)\n' \
  $((build_ms / 1000)) "$cpu_edges" "$all_edges" $((test_ms / 1000)) "$cpu_tests" "$tests" "$gtests" \
  $((wall_ms / 1000)) $((estimate_s / 60)) $((estimate_s % 60)) "$budget_minutes"
if [ "$estimate_s" -gt $((budget_minutes * 60)) ]; then
  echo "ci-budget: the two-core estimate passes the budget of $budget_minutes minutes" >&2
  exit 1
fi
