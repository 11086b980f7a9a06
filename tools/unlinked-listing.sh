#!/usr/bin/env bash
# A link launcher: runs the link and writes to OUT what the linker dropped
# (--print-gc-sections, which the linker prints on its standard output) as
# "dropped FILE:(NAME)" lines, followed by "kept SYMBOL" for every function the
# linked program still holds (an overload dropped beside a kept one is no
# unreached name); every other line of the link's output passes on.
#   unlinked-listing.sh OUT COMMAND...
out="$1"
shift
"$@" > "$out.part"
status=$?
message="removing unused section "
grep -vF "$message" "$out.part" || true
if [ "$status" -eq 0 ]; then
  program=""
  previous=""
  for word in "$@"; do
    [ "$previous" = -o ] && program="$word"
    previous="$word"
  done
  {
    grep -F "$message" "$out.part" | sed "s/^.*$message/dropped /" || true
    [ -n "$program" ] && nm --defined-only "$program" | awk '$2 ~ /^[TtWw]$/ { print "kept " $3 }'
  } > "$out"
fi
rm -f "$out.part"
exit "$status"
