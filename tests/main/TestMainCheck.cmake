# The tests' main still reports leaks and exits with the tests' result:
#   cmake -DPROGRAM=<mb2_test_main_leaks> -P TestMainCheck.cmake
# A leaking test that passes fails the program, with the leak checker's
# report; a passing test exits with 0; a failing one does not.
function(run_case filter expect_zero expect_text)
  execute_process(COMMAND ${PROGRAM} --gtest_filter=${filter}
                  RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(expect_zero AND NOT code EQUAL 0)
    message(FATAL_ERROR "${filter}: exit code ${code}, expected 0\n${out}${err}")
  endif()
  if(NOT expect_zero AND code EQUAL 0)
    message(FATAL_ERROR "${filter}: exit code 0, expected a failure\n${out}${err}")
  endif()
  if(expect_text AND NOT "${out}${err}" MATCHES "${expect_text}")
    message(FATAL_ERROR "${filter}: no \"${expect_text}\" in the output\n${out}${err}")
  endif()
endfunction()
run_case(TestMainLeaks.LosesBlocks FALSE "PASSED  ] 1 test.*LeakSanitizer: detected memory leaks")
run_case(TestMainLeaks.Passes TRUE "PASSED  ] 1 test")
run_case(TestMainLeaks.Fails FALSE "FAILED  ] 1 test")
