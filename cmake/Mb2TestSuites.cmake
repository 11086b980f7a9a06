# Writes CTest's tests of one GoogleTest program from its listing: one CTest
# test a suite, which runs the program once over the suite's tests, and one
# test apart for each test named in ALONE. Run after each link of the program.
#
# A process a test cost most of a short test's time (the sanitizers' start
# and leak scan, the program's own start): a suite in one process spends it
# once for all its tests.
#
#   -D PROGRAM=<program> -D OUTPUT=<ctest file> -D WORKDIR=<folder>
#   -D LABELS=<a,b> -D COST=<n> -D TIMEOUT=<s> -D ENVIRONMENT=<VAR=value>
#   -D ALONE=<test=processors,...>   (whole test names, no patterns)
cmake_minimum_required(VERSION 3.25)

foreach(var PROGRAM OUTPUT WORKDIR COST TIMEOUT)
  if(NOT DEFINED ${var} OR "${${var}}" STREQUAL "")
    message(FATAL_ERROR "Mb2TestSuites: ${var} is not set")
  endif()
endforeach()
string(REPLACE "," ";" labels "${LABELS}")
string(REPLACE "," ";" alone_pairs "${ALONE}")

execute_process(COMMAND "${PROGRAM}" --gtest_list_tests
                WORKING_DIRECTORY "${WORKDIR}" TIMEOUT 120
                OUTPUT_VARIABLE listing ERROR_VARIABLE listing_error RESULT_VARIABLE listing_result)
if(NOT listing_result EQUAL 0)
  message(FATAL_ERROR "Mb2TestSuites: listing the tests of ${PROGRAM} failed (${listing_result}):\n"
                      "${listing}${listing_error}")
endif()

# Bracket arguments keep names with "/" intact in the file.
function(quoted out text)
  set(${out} "[==[${text}]==]" PARENT_SCOPE)
endfunction()

set(alone_names "")
set(alone_processors "")
foreach(pair IN LISTS alone_pairs)
  string(REGEX MATCH "^(.+)=([0-9]+)$" matched "${pair}")
  if(NOT matched)
    message(FATAL_ERROR "Mb2TestSuites: ALONE takes test=processors, not '${pair}'")
  endif()
  list(APPEND alone_names "${CMAKE_MATCH_1}")
  list(APPEND alone_processors "${CMAKE_MATCH_2}")
endforeach()

# One bracket argument a value: LABELS keeps its list, ENVIRONMENT its "=".
set(property_text " WORKING_DIRECTORY [==[${WORKDIR}]==] COST ${COST} TIMEOUT ${TIMEOUT}")
if(labels)
  string(APPEND property_text " LABELS [==[${labels}]==]")
endif()
if(ENVIRONMENT)
  string(APPEND property_text " ENVIRONMENT [==[${ENVIRONMENT}]==]")
endif()

set(script "")
set(suite "")
set(suite_tests 0)
set(suite_excluded "")
set(found_alone "")
quoted(program_text "${PROGRAM}")

macro(close_suite)
  if(NOT suite STREQUAL "" AND suite_tests GREATER 0)
    set(filter "${suite}.*")
    if(suite_excluded)
      string(REPLACE ";" ":" excluded_text "${suite_excluded}")
      string(APPEND filter ":-${excluded_text}")
    endif()
    quoted(name_text "${suite}")
    quoted(filter_text "--gtest_filter=${filter}")
    string(APPEND script "add_test(${name_text} ${program_text} ${filter_text})\n"
                         "set_tests_properties(${name_text} PROPERTIES${property_text})\n")
  endif()
  set(suite_tests 0)
  set(suite_excluded "")
endmacro()

# Suites are lines ending in "." (a typed suite's comment after it); their
# tests follow indented (a parameter's comment after the name).
string(REPLACE ";" "," listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
foreach(line IN LISTS lines)
  if(line MATCHES "^([^ ]+)\\.( .*)?$")
    close_suite()
    set(suite "${CMAKE_MATCH_1}")
  elseif(line MATCHES "^  ([^ ]+)( .*)?$" AND NOT suite STREQUAL "")
    set(test "${suite}.${CMAKE_MATCH_1}")
    list(FIND alone_names "${test}" alone_index)
    if(suite MATCHES "(^|/)DISABLED_" OR CMAKE_MATCH_1 MATCHES "^DISABLED_")
      # Listed as disabled, as CTest shows them; the suite's run skips it.
      quoted(name_text "${test}")
      string(APPEND script "add_test(${name_text} ${program_text})\n"
                           "set_tests_properties(${name_text} PROPERTIES DISABLED TRUE)\n")
    elseif(alone_index GREATER -1)
      list(GET alone_processors ${alone_index} processors)
      list(APPEND suite_excluded "${test}")
      list(APPEND found_alone "${test}")
      quoted(name_text "${test}")
      quoted(filter_text "--gtest_filter=${test}")
      string(APPEND script "add_test(${name_text} ${program_text} ${filter_text})\n"
                           "set_tests_properties(${name_text} PROPERTIES${property_text}"
                           " PROCESSORS ${processors})\n")
    else()
      math(EXPR suite_tests "${suite_tests} + 1")
    endif()
  endif()
endforeach()
close_suite()

foreach(name IN LISTS alone_names)
  if(NOT name IN_LIST found_alone)
    message(FATAL_ERROR "Mb2TestSuites: ${PROGRAM} has no test ${name} to run apart")
  endif()
endforeach()
file(WRITE "${OUTPUT}" "${script}")
