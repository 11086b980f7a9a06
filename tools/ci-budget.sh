#!/usr/bin/env bash
# The CI budget: what a run of tools/test.sh would cost a two-core machine,
# from the logs the run leaves in its build folder.
#   build: the summed time of every edge of the current build graph (the
#          last build of each object, library and program): its processor
#          time from cpu-times.log where the rule launcher logged one, else
#          its wall-clock time from the ninja log; over two cores;
#   tests: the summed time of every test of the last ctest run
#          (Testing/Temporary/LastTest.log), over two cores.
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

# LastTest.log: "N/M Test: name" opens a test's record, "Test time = X sec"
# gives its time.
test_ms=$(awk '/^[0-9]+\/[0-9]+ Test: / { n++ } /^Test time = / { sum += $4 }
  END { printf "%d\n", sum * 1000 }' "$test_log")
tests=$(grep -c '^[0-9]*/[0-9]* Test: ' "$test_log" || true)
echo "ci-budget: the ten slowest tests (s):"
awk '/^[0-9]+\/[0-9]+ Test: / { name = $3 } /^Test time = / { printf "%10.1f  %s\n", $4, name }' \
  "$test_log" | sort -rn | awk 'NR <= 10'

estimate_s=$(( (build_ms + test_ms) / 2000 ))
printf 'ci-budget: summed build %d s (%d of %d edges by processor time), summed tests %d s (%d tests): two-core estimate %d min %02d s (budget %d min)\n' \
  $((build_ms / 1000)) "$cpu_edges" "$all_edges" $((test_ms / 1000)) "$tests" $((estimate_s / 60)) \
  $((estimate_s % 60)) "$budget_minutes"
if [ "$estimate_s" -gt $((budget_minutes * 60)) ]; then
  echo "ci-budget: the two-core estimate passes the budget of $budget_minutes minutes" >&2
  exit 1
fi
