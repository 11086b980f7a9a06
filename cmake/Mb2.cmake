# Project-wide compile settings and helpers shared by every folder.

# Determinism: no contraction of a*b+c into FMA, no fast-math; SSE2 math only.
add_compile_options(-ffp-contract=off -fno-fast-math)
if(CMAKE_SYSTEM_PROCESSOR MATCHES "x86_64|AMD64|i.86")
  add_compile_options(-msse2 -mfpmath=sse)
endif()
add_compile_options(-Wall -Wextra)
if(MB2_WERROR)
  add_compile_options(-Werror)
endif()
if(MB2_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()
# The address sanitizer's options for the drawing tests' programs (label gl)
# and the processes they start. Mesa allocates and frees blocks of hundreds of
# kilobytes inside its draw calls; held in the default 256 MB quarantine, each
# came back as fresh memory, and page faults, memset and the allocator took
# about half of a drawing test's processor time. 16 MB still holds a freed
# block for thousands of frees, so a use after free in our code is caught.
set(MB2_GL_ASAN_OPTIONS "quarantine_size_mb=16")
if(MB2_BUILD_FUZZ)
  # Coverage for libFuzzer in every library; the fuzzer's main comes with each target.
  # A sanitizer's report ends the run: libFuzzer keeps the input as a crash.
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined
                      -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()
if(MB2_TSAN)
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
endif()
# lld links the large test programs in about half the time of the default
# linker; taken when the machine has it, nothing else changes.
option(MB2_USE_LLD "Link with lld when it is installed" ON)
if(MB2_USE_LLD)
  include(CheckLinkerFlag)
  check_linker_flag(CXX "-fuse-ld=lld" MB2_HAVE_LLD)
  if(MB2_HAVE_LLD)
    add_link_options(-fuse-ld=lld)
  endif()
endif()

# Unity builds: a target's sources are compiled in batches, one translation
# unit per batch, so that the headers they share (the standard library's,
# the project's own) are parsed and their inline code generated once a batch
# rather than once a file; on a cold cache and two cores that is most of the
# build. The cost: file-local names (anonymous namespaces, statics, macros) of
# files that share a batch must not collide. Rename the local name, or, where
# a file cannot share (it defines macros others must not see), keep it out
# with SKIP_UNITY_BUILD_INCLUSION and a comment why. MB2_UNITY=OFF builds file
# by file (the batches' collisions are the only difference).
option(MB2_UNITY "Unity-build the libraries and the test programs" ON)
# Libraries are edited more often than test programs are, and a batch is
# rebuilt whole when one of its files changes: smaller batches than the tests'.
set(MB2_LIBRARY_UNITY_BATCH 8)
function(mb2_unity name batch)
  if(MB2_UNITY)
    set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${batch}
                          UNITY_BUILD_MODE BATCH)
  endif()
endfunction()

# mb2_runs(<target> <program>...): <target> starts these programs when it
# runs (a test starting a tool or the game), so they are built before it
# links. Not add_dependencies: the Ninja generator holds every compile of a
# target back until its target dependencies are built, and a tool links only
# after every library below it, so on two cores a test program's batches
# waited at the end of a cold build for a link they never read.
function(mb2_runs target)
  foreach(program IN LISTS ARGN)
    set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS $<TARGET_FILE:${program}>)
  endforeach()
endfunction()

# mb2_library(<name> <folder> [DEPS ...]): a static library of every source in a folder.
function(mb2_library name folder)
  cmake_parse_arguments(ARG "" "" "DEPS;EXCLUDE" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS
       ${folder}/*.cpp ${folder}/*.c ${folder}/*.h)
  foreach(ex IN LISTS ARG_EXCLUDE)
    list(FILTER srcs EXCLUDE REGEX "${ex}")
  endforeach()
  add_library(${name} STATIC ${srcs})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  mb2_unity(${name} ${MB2_LIBRARY_UNITY_BATCH})
  mb2_unlinked_sections(${name})
endfunction()

# Every function and object of a game library in a section of its own, so that
# the game's link can drop (and list) each one the game never reaches.
function(mb2_unlinked_sections name)
  if(MB2_UNLINKED_LISTING)
    target_compile_options(${name} PRIVATE -ffunction-sections -fdata-sections)
  endif()
endfunction()

# The compile settings every test program shares; the precompiled header of
# the test programs is built with the same ones, or the compiler refuses it.
function(mb2_test_compile_settings name)
  target_compile_options(${name} PRIVATE -O0 -Wno-subobject-linkage)
  # The null and alignment checks guard every member access and reference
  # binding: in the test bodies' and GoogleTest's code a third of all the
  # instructions emitted and nearly all of the sanitizer's data (a test batch
  # compiles in about a sixth less time without them). The libraries keep
  # them; in test code a null access still stops the program with the address
  # sanitizer's report, and x86-64 reads misaligned values correctly.
  if(MB2_SANITIZE)
    target_compile_options(${name} PRIVATE -fno-sanitize=null,alignment)
  endif()
  # ccache caches a file compiled over a precompiled header only when told
  # that the header's macros and time stamps may be trusted (no test uses
  # __DATE__ or __TIME__).
  if(CCACHE_PROGRAM)
    set_target_properties(${name} PROPERTIES CXX_COMPILER_LAUNCHER
                          "env;CCACHE_SLOPPINESS=pch_defines,time_macros;${CCACHE_PROGRAM}")
  endif()
endfunction()

# mb2_test_pch(): the precompiled header that every mb2_test program reuses:
# GoogleTest, GoogleMock and the standard headers most tests include. Project
# headers stay out of it, so that a change to one rebuilds only the programs
# that include it.
function(mb2_test_pch)
  set(src ${CMAKE_CURRENT_BINARY_DIR}/mb2_test_pch.cpp)
  file(CONFIGURE OUTPUT ${src} CONTENT "// The precompiled header's own translation unit.\n")
  add_library(mb2_test_pch OBJECT ${src})
  mb2_test_compile_settings(mb2_test_pch)
  target_link_libraries(mb2_test_pch PRIVATE GTest::gtest GTest::gmock)
  target_precompile_headers(mb2_test_pch PRIVATE
    <gtest/gtest.h> <gmock/gmock.h>
    <algorithm> <array> <chrono> <cmath> <cstdint> <cstring> <filesystem> <fstream> <functional>
    <map> <memory> <set> <sstream> <stdexcept> <string> <utility> <vector>)
endfunction()

# mb2_test(<name> <folder> [DEPS ...]): one GoogleTest binary of every test source in a folder.
# COST <n> makes CTest start the program's tests early (long-running ones).
# TIMEOUT <s> replaces the run's default limit for the program's tests (the
# real-time network games, whose pace follows the machine's load).
# LABELS <l>... gives the program's tests CTest labels (gl: they draw with OpenGL).
# UNITY_BATCH <n>: files a batch at most (default 16), the batches evened out.
# PROCESSORS <test> <n>...: the named tests start n busy processes at once
# (or threads): each runs apart, and CTest's scheduler counts it as n
# processors, so that a run on two cores does not start others beside it.
function(mb2_test name folder)
  cmake_parse_arguments(ARG "" "COST;TIMEOUT;UNITY_BATCH" "DEPS;LABELS;PROCESSORS" ${ARGN})
  if(NOT ARG_COST)
    set(ARG_COST 0)
  endif()
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${folder}/*.cpp)
  add_executable(${name} ${srcs})
  # Test programs are most of a clean build: they are built in batches of
  # files (unity) and without optimisation; they run in seconds either way.
  # File-local helpers therefore need names unique within their test folder.
  # Most of a batch's time is code generation for what its files share (the
  # inline code of the kit and of the library headers, the standard library's
  # and GoogleTest's templates), so batches of 16 cost about a third less
  # than two of 8 while a clean build still has dozens to spread over cores.
  # UNITY_BATCH 32 puts a folder of 17 to 32 files in one batch instead of
  # two: about half the time (the interface's tests: 108 s against 227 s).
  if(NOT ARG_UNITY_BATCH)
    set(ARG_UNITY_BATCH 16)
  endif()
  # The batches a folder needs, of even sizes: 34 files in batches of 32 made
  # one batch of 32 (the build's costliest object) and one of 2.
  list(LENGTH srcs file_count)
  if(file_count GREATER ARG_UNITY_BATCH)
    math(EXPR batches "(${file_count} + ${ARG_UNITY_BATCH} - 1) / ${ARG_UNITY_BATCH}")
    math(EXPR ARG_UNITY_BATCH "(${file_count} + ${batches} - 1) / ${batches}")
  endif()
  mb2_unity(${name} ${ARG_UNITY_BATCH})
  mb2_test_compile_settings(${name})
  # GoogleTest and the standard headers are parsed once for all programs.
  if(TARGET mb2_test_pch)
    target_precompile_headers(${name} REUSE_FROM mb2_test_pch)
  endif()
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} mb2_test_support GTest::gtest GTest::gmock mb2_test_main)
  # CTest starts a program once per suite, hundreds of times a run. A
  # sanitizer build of a large program has millions of relative relocations
  # (the sanitizers' data for every global and check), which a position-
  # independent executable applies at every start: half of a short test's
  # time. Linked at a fixed address, the program has none to apply.
  target_link_options(${name} PRIVATE -no-pie)
  set(sanitizer_env "UBSAN_OPTIONS=print_stacktrace=1")
  if("gl" IN_LIST ARG_LABELS)
    # The GL driver's worker threads outlive the tests (its libraries stay
    # loaded), and the leak checker's stop-the-world tracer can crash on them
    # at exit on a busy machine.
    set(sanitizer_env "ASAN_OPTIONS=detect_leaks=0:${MB2_GL_ASAN_OPTIONS}")
  endif()
  # CTest runs a suite in one process (cmake/Mb2TestSuites.cmake), listed
  # after each link; the tests a PROCESSORS pair names run apart.
  set(alone "")
  set(pairs ${ARG_PROCESSORS})
  while(pairs)
    list(POP_FRONT pairs test processors)
    if(NOT processors)
      message(FATAL_ERROR "mb2_test(${name}): PROCESSORS takes pairs of a test and a count")
    endif()
    list(APPEND alone "${test}=${processors}")
  endwhile()
  string(REPLACE ";" "," alone "${alone}")
  string(REPLACE ";" "," labels "${ARG_LABELS}")
  # A suite runs many tests: its limit is the program's, at least ten minutes.
  set(suite_timeout 600)
  if(ARG_TIMEOUT AND ARG_TIMEOUT GREATER suite_timeout)
    set(suite_timeout ${ARG_TIMEOUT})
  endif()
  set(suites_file ${CMAKE_CURRENT_BINARY_DIR}/${name}_suites.cmake)
  add_custom_command(TARGET ${name} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:${name}> -DOUTPUT=${suites_file}
            -DWORKDIR=${CMAKE_CURRENT_BINARY_DIR} -DLABELS=${labels} -DCOST=${ARG_COST}
            -DTIMEOUT=${suite_timeout} -DENVIRONMENT=${sanitizer_env} -DALONE=${alone}
            -P ${PROJECT_SOURCE_DIR}/cmake/Mb2TestSuites.cmake
    BYPRODUCTS ${suites_file}
    VERBATIM)
  set(include_file ${CMAKE_CURRENT_BINARY_DIR}/${name}_include.cmake)
  file(WRITE ${include_file}
       "if(EXISTS [==[${suites_file}]==])\n"
       "  include([==[${suites_file}]==])\n"
       "else()\n"
       "  add_test(${name}_NOT_BUILT ${name}_NOT_BUILT)\n"
       "endif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include_file})
endfunction()
