# Writes one ctest entry per test of primer_first_run, from the program's own
# listing (`--list --format terse`), so that the entries follow the test table:
# a renamed or deleted test leaves no entry behind that would select nothing.
# Run after each link of the program, as cmake -P with PROGRAM and OUTPUT set.
execute_process(
  COMMAND "${PROGRAM}" --list --format terse
  OUTPUT_VARIABLE listing
  ERROR_VARIABLE errors
  RESULT_VARIABLE status)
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
    # --exact with a name the table lacks would run nothing and exit 0, so an
    # entry passes only on the summary of exactly one passed test.
    string(APPEND entries
      "add_test([=[primer_first_run.${name}]=] [=[${PROGRAM}]=] --exact [=[${name}]=])\n"
      "set_tests_properties([=[primer_first_run.${name}]=] PROPERTIES LABELS integration\n"
      "  PASS_REGULAR_EXPRESSION [=[test result: ok\\. 1 passed; 0 failed]=])\n")
  elseif(NOT line STREQUAL "")
    message(FATAL_ERROR "unexpected line in the listing of ${PROGRAM}: '${line}'")
  endif()
endforeach()
if(count EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} lists no tests")
endif()
file(WRITE "${OUTPUT}" "${entries}")
