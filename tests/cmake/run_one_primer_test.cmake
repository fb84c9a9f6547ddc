# Runs one test of primer_first_run for ctest and passes only when the program
# ran exactly that test, the test passed and the program exited 0. A pass
# regular expression alone cannot say this: ctest then ignores the exit
# status, so a program that prints a passing summary and dies of a sanitizer
# report would pass, and a filter that selects nothing prints "0 passed;
# 0 failed" and exits 0.
#
#   cmake -D PROGRAM=<program> -D NAME=<test> -D TEST_TIMEOUT=<s> -D WAIT_LIMIT=<s>
#         [-D EMULATOR=<program>] -P run_one_primer_test.cmake
#
# EMULATOR, when given, runs the program (a Windows program under wine).
# TEST_TIMEOUT goes to the program as --test-timeout, so a hook that hangs
# is killed by the program itself with its process group and the test fails
# with its own message. WAIT_LIMIT bounds the program as a whole, should it
# hang outside a test; it lies above TEST_TIMEOUT and below ctest's TIMEOUT,
# so that this script, not ctest, reports the hang.
foreach(variable IN ITEMS PROGRAM NAME TEST_TIMEOUT WAIT_LIMIT)
  if(NOT DEFINED ${variable} OR "${${variable}}" STREQUAL "")
    message(FATAL_ERROR "run_one_primer_test.cmake needs -D ${variable}=...")
  endif()
endforeach()

if(NOT DEFINED EMULATOR OR EMULATOR STREQUAL "")
  execute_process(
    COMMAND "${PROGRAM}" --exact "${NAME}" --test-timeout "${TEST_TIMEOUT}" --color never
    OUTPUT_VARIABLE out
    ERROR_VARIABLE err
    RESULT_VARIABLE status
    TIMEOUT ${WAIT_LIMIT})
else()
  # Through files, so that the wait ends with the program: an emulator that
  # starts services of its own (wine's, when its server had ended) hands them
  # the program's output, and a pipe would stay open as long as they run.
  set(output_base "${CMAKE_CURRENT_BINARY_DIR}/primer_first_run.${NAME}")
  execute_process(
    COMMAND ${EMULATOR} "${PROGRAM}" --exact "${NAME}" --test-timeout "${TEST_TIMEOUT}" --color never
    OUTPUT_FILE "${output_base}.out"
    ERROR_FILE "${output_base}.err"
    RESULT_VARIABLE status
    TIMEOUT ${WAIT_LIMIT})
  file(READ "${output_base}.out" out)
  file(READ "${output_base}.err" err)
  file(REMOVE "${output_base}.out" "${output_base}.err")
  string(REPLACE "\r\n" "\n" out "${out}")
endif()

# What the program said stays in ctest's log, on failure and on success.
message("${out}")
if(NOT err STREQUAL "")
  message("--- standard error:\n${err}")
endif()

# Problems go one to a line; a list would split the quoted summary at its
# semicolons.
set(problems "")
if(NOT status MATCHES "^[0-9]+$")
  string(APPEND problems "\n  the program did not exit normally: ${status}")
elseif(NOT status EQUAL 0)
  string(APPEND problems "\n  the program exited with status ${status}, not 0")
endif()

# The verdict lines of the pretty report, "test NAME ... VERDICT": exactly one,
# for this test, and ok.
string(REGEX MATCHALL "(^|\n)test [^\n]* \\.\\.\\. [^\n]*" verdicts "${out}")
list(LENGTH verdicts verdict_count)
string(REGEX REPLACE "[][\\\\^$.|?*+()]" "\\\\\\0" name_pattern "${NAME}")
if(NOT verdict_count EQUAL 1)
  string(APPEND problems "\n  the program reported ${verdict_count} tests, not exactly the one named ${NAME}")
elseif(NOT verdicts MATCHES "^\n?test ${name_pattern} \\.\\.\\. ok$")
  string(STRIP "${verdicts}" verdict)
  string(APPEND problems "\n  the program's verdict line is '${verdict}', not 'test ${NAME} ... ok'")
endif()

# The summary; [;] keeps CMake from splitting the expression at the semicolons.
if(NOT out MATCHES "(^|\n)test result: ok\\. 1 passed[;] 0 failed[;] 0 ignored[;]")
  string(APPEND problems "\n  the summary is not 'test result: ok. 1 passed; 0 failed; 0 ignored; ...'")
endif()

if(NOT problems STREQUAL "")
  message(FATAL_ERROR "primer_first_run.${NAME} FAILED:${problems}")
endif()
