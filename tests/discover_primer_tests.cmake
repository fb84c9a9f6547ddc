# Writes one ctest entry per test of primer_first_run, from the program's own
# listing (`--list --format terse`), so that the entries follow the test table:
# a renamed or deleted test leaves no entry behind that would select nothing.
# Run after each link of the program, as cmake -P with PROGRAM and OUTPUT set,
# and WRAPPER (run_one_primer_test.cmake), TEST_TIMEOUT, WAIT_LIMIT and
# CTEST_TIMEOUT for the entries (see tests/CMakeLists.txt).
execute_process(
  COMMAND "${PROGRAM}" --list --format terse
  OUTPUT_VARIABLE listing
  ERROR_VARIABLE errors
  RESULT_VARIABLE status
  # Listing takes milliseconds; the bound only keeps a broken program from
  # holding up the build.
  TIMEOUT 60)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "listing the tests of ${PROGRAM} failed (${status}): ${errors}")
endif()

string(REPLACE "\n" ";" lines "${listing}")
set(entries "")
set(count 0)
foreach(line IN LISTS lines)
  if(line MATCHES "^([A-Za-z0-9_]+): test$")
    set(name "${CMAKE_MATCH_1}")
    math(EXPR count "${count} + 1")
    # Each entry runs through the wrapper, which passes it only when the
    # program ran exactly this test, the test passed and the program exited 0.
    string(APPEND entries
      "add_test([=[primer_first_run.${name}]=] [=[${CMAKE_COMMAND}]=] -D [=[PROGRAM=${PROGRAM}]=] -D [=[NAME=${name}]=]\n"
      "  -D TEST_TIMEOUT=${TEST_TIMEOUT} -D WAIT_LIMIT=${WAIT_LIMIT} -P [=[${WRAPPER}]=])\n"
      "set_tests_properties([=[primer_first_run.${name}]=] PROPERTIES LABELS integration TIMEOUT ${CTEST_TIMEOUT})\n")
  elseif(NOT line STREQUAL "")
    message(FATAL_ERROR "unexpected line in the listing of ${PROGRAM}: '${line}'")
  endif()
endforeach()
if(count EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} lists no tests")
endif()
file(WRITE "${OUTPUT}" "${entries}")
