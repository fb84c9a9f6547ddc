# Runs run_one_primer_test.cmake (WRAPPER) with the given PROGRAM, NAME,
# TEST_TIMEOUT and WAIT_LIMIT and passes only when the wrapper fails and says
# EXPECTED: a refusal for another reason, or none, fails.
foreach(variable IN ITEMS WRAPPER PROGRAM NAME TEST_TIMEOUT WAIT_LIMIT EXPECTED)
  if(NOT DEFINED ${variable} OR "${${variable}}" STREQUAL "")
    message(FATAL_ERROR "expect_refusal.cmake needs -D ${variable}=...")
  endif()
endforeach()

# The wrapper bounds the program by WAIT_LIMIT; this bound only keeps a broken
# wrapper from holding up ctest.
math(EXPR limit "${WAIT_LIMIT} + 10")
execute_process(
  COMMAND "${CMAKE_COMMAND}" -D "PROGRAM=${PROGRAM}" -D "NAME=${NAME}" -D "TEST_TIMEOUT=${TEST_TIMEOUT}"
          -D "WAIT_LIMIT=${WAIT_LIMIT}" -P "${WRAPPER}"
  OUTPUT_VARIABLE out
  ERROR_VARIABLE err
  RESULT_VARIABLE status
  TIMEOUT ${limit})
message("${out}${err}")

if(status STREQUAL "0")
  message(FATAL_ERROR "the wrapper passed a program it must refuse ('${EXPECTED}')")
endif()
string(FIND "${err}" "${EXPECTED}" at)
if(at EQUAL -1)
  message(FATAL_ERROR "the wrapper refused the program (status '${status}'), but not with '${EXPECTED}'")
endif()
