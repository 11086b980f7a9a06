#!/usr/bin/env bash
# Builds everything with AddressSanitizer and UndefinedBehaviorSanitizer and runs every test.
# (Benchmarks are built in Release by tools/bench.sh.)
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh
# Let clones in other folders share the compiler cache.
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
build=${MB2_TEST_BUILD_DIR:-build/test}
started=$SECONDS
# -g1: line tables for sanitizer reports at a fraction of the compile time of full debug info.
# -Og, not -O1: under the sanitizers the libraries compile in about a fifth less
# processor time and the tools in 40 % less (the tests build at -O0 anyway),
# for a simulation about a tenth slower: a cold build is most of a run.
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DMB2_SANITIZE=ON -DMB2_WERROR=ON \
      -DCMAKE_CXX_FLAGS_DEBUG="-Og -g1" -DMB2_UNLINKED_LISTING=ON >/dev/null
configured=$SECONDS
cmake --build "$build" -j "${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}"
built=$SECONDS
# Headless OpenGL on llvmpipe: two rasteriser threads per test process (the
# run starts several at once), the shader cache in the build tree, a private
# runtime folder for EGL when the session has none, and GL tests fail rather
# than skip when OpenGL cannot start.
export LP_NUM_THREADS=2 MB2_REQUIRE_GL=1
# Game runs in tests never reach a sound card: OpenAL Soft's null back end
# (tests that listen use its loopback device).
export ALSOFT_DRIVERS=null
# A platform dialog (SDL's message box, shown wherever X core fonts are
# installed) would wait for a click nobody gives: under this the box prints
# its question and the process ends at once, failing its test.
export MB2_NATIVE_DIALOGS=fail
case "$build" in
  /*) export MESA_SHADER_CACHE_DIR="$build/mesa-shader-cache" ;;
  *) export MESA_SHADER_CACHE_DIR="$PWD/$build/mesa-shader-cache" ;;
esac
if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
  XDG_RUNTIME_DIR="$(mktemp -d)"
  export XDG_RUNTIME_DIR
  trap 'rm -rf "$XDG_RUNTIME_DIR"' EXIT
fi
status=0
(cd "$build" && ctest --output-on-failure -j "${CTEST_PARALLEL_LEVEL:-$(nproc)}" --timeout 300 "$@") || status=$?
tested=$SECONDS
log="$build/Testing/Temporary/LastTest.log"
# Every test that compared a stored golden (its "mb2-golden:" lines in the
# log) runs again with fewer processor features: llvmpipe then compiles its
# shaders as for a processor without them (sse4.1: no AVX, so 128-bit
# vectors and no fused multiply-add) and rounds as such a processor does. A
# golden that only the processor that took it reproduces fails here. The
# pass has a shader cache of its own: llvmpipe's cache key leaves the
# processor's features out. MB2_REDUCED_CPU_CAPS= (empty) leaves it out.
caps=${MB2_REDUCED_CPU_CAPS-sse4.1}
goldens() { awk '/^[0-9]+\/[0-9]+ Test: / { name = $3 } /^mb2-golden: / { print name }' "$1" | sort -u; }
margins() {
  awk -v pass="$2" '/^mb2-golden: / {
      n++; if (!($2 in seen)) { seen[$2] = 1; g++ }
      if ($4 + 0 > largest) { largest = $4 + 0; at = $2 }
      if ($7 > 0 && $5 / $7 > share) { share = $5 / $7; most = $5 " of " $7 " allowed (" $2 ")" }
      if ($8 > 0 && $6 / $8 > outshare) { outshare = $6 / $8; outmost = $6 " of " $8 " allowed (" $2 ")" }
      if ($9 != "match") bad++
    }
    END {
      if (n == 0) exit
      printf "test.sh: goldens %s: %d compared %d times, %d mismatches; largest difference %d (%s), most pixels past 2: %s, past 8: %s\n",
        pass, g, n, bad, largest, at == "" ? "none" : at, most == "" ? "none" : most, outmost == "" ? "none" : outmost
    }' "$1"
}
margins "$log" "with all processor features"
reduced_s=0
if [ -n "$caps" ] && [ "$status" -eq 0 ] && [ -n "$(goldens "$log")" ]; then
  first_log=$(mktemp)
  cp "$log" "$first_log"
  tests=$(goldens "$first_log" | sed 's/[][\.*^$+?(){}|/]/\\&/g' | paste -sd '|')
  (cd "$build" && GALLIUM_OVERRIDE_CPU_CAPS="$caps" MESA_SHADER_CACHE_DIR="$MESA_SHADER_CACHE_DIR-$caps" \
    ctest --output-on-failure -j "${CTEST_PARALLEL_LEVEL:-$(nproc)}" --timeout 300 -R "^($tests)\$") || status=$?
  margins "$log" "with GALLIUM_OVERRIDE_CPU_CAPS=$caps"
  # The budget counts both passes.
  cat "$log" >> "$first_log"
  mv "$first_log" "$log"
  reduced_s=$((SECONDS - tested))
fi
echo "test.sh: wall times on $(nproc) processors: configure $((configured - started)) s," \
     "build $((built - configured)) s, tests $((tested - built)) s, goldens with fewer processor features $reduced_s s"
# The two-core budget (tools/ci-budget.sh); a failing test run fails first.
budget=0
tools/ci-budget.sh "$build" || budget=$?
# A run past the budget fails. The estimate counts processor time, which
# other work on the machine does not inflate; MB2_CI_BUDGET_ENFORCE=0 reports
# it without failing.
[ "${MB2_CI_BUDGET_ENFORCE:-1}" = 1 ] || budget=0
[ "$status" -ne 0 ] || status=$budget
exit "$status"
