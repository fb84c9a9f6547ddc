# Writes one ctest entry per test of primer_first_run, from the program's own
# listing (`--list --format terse`), so that the entries follow the test table:
# a renamed or deleted test leaves no entry behind that would select nothing.
# Run after each link of the program, as cmake -P with PROGRAM and OUTPUT set,
# and WRAPPER (run_one_primer_test.cmake), TEST_TIMEOUT, WAIT_LIMIT and
# CTEST_TIMEOUT for the entries (see tests/CMakeLists.txt); with MEMCHECK_YIX,
# VALGRIND, MEMCHECK_OPTIONS and LAUNCHER_VARIABLE, a second entry per test
# that runs it with valgrind in front of MEMCHECK_YIX. With EMULATOR (a
# program for another system, such as Windows under wine), the program is
# listed and each entry run through it.
#
# Listing takes milliseconds; the bound only keeps a broken program from
# holding up the build, or ctest. An emulator's first start may set up its
# own state first (wine's prefix: tens of seconds on a loaded machine).
set(emulator_entry "")
set(listing_bound 60)
if(DEFINED EMULATOR AND NOT EMULATOR STREQUAL "")
  set(emulator_entry " -D [=[EMULATOR=${EMULATOR}]=]")
  set(listing_bound 120)
endif()
if(emulator_entry STREQUAL "")
  execute_process(
    COMMAND "${PROGRAM}" --list --format terse
    OUTPUT_VARIABLE listing
    ERROR_VARIABLE errors
    RESULT_VARIABLE status
    TIMEOUT ${listing_bound})
else()
  # Through files, so that the wait ends with the program: an emulator that
  # starts services of its own on its first run (wine's) hands them the
  # program's output, and a pipe would stay open as long as they run.
  execute_process(
    COMMAND ${EMULATOR} "${PROGRAM}" --list --format terse
    OUTPUT_FILE "${OUTPUT}.listing"
    ERROR_FILE "${OUTPUT}.errors"
    RESULT_VARIABLE status
    TIMEOUT ${listing_bound})
  file(READ "${OUTPUT}.listing" listing)
  file(READ "${OUTPUT}.errors" errors)
  string(REPLACE "\r\n" "\n" listing "${listing}")
  file(REMOVE "${OUTPUT}.listing" "${OUTPUT}.errors")
endif()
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
      "  -D TEST_TIMEOUT=${TEST_TIMEOUT} -D WAIT_LIMIT=${WAIT_LIMIT}${emulator_entry} -P [=[${WRAPPER}]=])\n"
      "set_tests_properties([=[primer_first_run.${name}]=] PROPERTIES LABELS integration TIMEOUT ${CTEST_TIMEOUT})\n")
    if(DEFINED MEMCHECK_YIX AND VALGRIND)
      string(APPEND entries
        "add_test([=[valgrind.primer_first_run.${name}]=] [=[${CMAKE_COMMAND}]=] -D [=[PROGRAM=${PROGRAM}]=]\n"
        "  -D [=[NAME=${name}]=] -D TEST_TIMEOUT=${TEST_TIMEOUT} -D WAIT_LIMIT=${WAIT_LIMIT} -P [=[${WRAPPER}]=])\n"
        "set_tests_properties([=[valgrind.primer_first_run.${name}]=] PROPERTIES LABELS valgrind\n"
        "  TIMEOUT ${CTEST_TIMEOUT}\n"
        "  ENVIRONMENT [=[QOR_BIN_EXE_yix=${MEMCHECK_YIX};${LAUNCHER_VARIABLE}=${VALGRIND} ${MEMCHECK_OPTIONS}]=])\n")
    endif()
  elseif(NOT line STREQUAL "")
    message(FATAL_ERROR "unexpected line in the listing of ${PROGRAM}: '${line}'")
  endif()
endforeach()
if(count EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} lists no tests")
endif()
if(DEFINED MEMCHECK_YIX AND NOT VALGRIND)
  string(APPEND entries
    "add_test(valgrind_NOT_FOUND [=[${CMAKE_COMMAND}]=] -E echo\n"
    "  [=[valgrind is not installed: apt-get install valgrind, then configure again (scripts/configure)]=])\n"
    "set_tests_properties(valgrind_NOT_FOUND PROPERTIES LABELS valgrind TIMEOUT 10 WILL_FAIL TRUE)\n")
endif()
file(WRITE "${OUTPUT}" "${entries}")
