#!/usr/bin/env bash
# A build rule launcher: runs the command and appends the processor time it
# and its children spent (user + system, in ms) with the output it made to
# LOG, one tab-separated line a command. ninja's own log keeps wall-clock
# times, which on a machine shared with other builds overstate the
# compiler's work; tools/ci-budget.sh prefers these.
#   cpu-time.sh LOG COMMAND...
# The output: the word after -o (compiles, links); an archive's is the word
# after ar's operation, and ranlib's line, marked "+", adds to the ar line
# before it (one edge runs both).
log="$1"
shift
output=""
mark=""
case "${1##*/}" in
  *ar) [ $# -ge 3 ] && output="$3" ;;
  *ranlib) [ $# -ge 2 ] && output="$2" && mark="+" ;;
  *)
    previous=""
    for word in "$@"; do
      [ "$previous" = -o ] && output="$word"
      previous="$word"
    done
    ;;
esac
# The time keyword reports the children's processor time; the command's own
# output and errors keep their streams.
TIMEFORMAT='%3U %3S'
exec 3>&1 4>&2
times=$( { time "$@" 1>&3 2>&4 3>&- 4>&-; } 2>&1 )
status=$?
exec 3>&- 4>&-
if [ -n "$output" ]; then
  read -r user system <<< "$times"
  # Whole milliseconds without a process: drop the decimal point.
  ms=$(( 10#${user/./} + 10#${system/./} ))
  printf '%d\t%s%s\n' "$ms" "$mark" "$output" >> "$log"
fi
exit "$status"
