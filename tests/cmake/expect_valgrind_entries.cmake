# Runs discover_primer_tests.cmake (DISCOVERY) on PROGRAM, a stand-in that
# lists the two tests first_test and second_test, with the memcheck settings
# of a build that has valgrind, and passes only when each test got a
# valgrind.* entry and every valgrind.* entry runs the stand-in yix with
# valgrind and the memcheck options in front, through the launcher variable.
# An entry without them would run yix bare and pass, checking nothing.
#
#   cmake -D DISCOVERY=<script> -D PROGRAM=<stand-in> -D OUTPUT=<file>
#         -D MEMCHECK_OPTIONS=<options> -D LAUNCHER_VARIABLE=<name> -P expect_valgrind_entries.cmake
cmake_minimum_required(VERSION 3.25)
foreach(variable IN ITEMS DISCOVERY PROGRAM OUTPUT MEMCHECK_OPTIONS LAUNCHER_VARIABLE)
  if(NOT DEFINED ${variable} OR "${${variable}}" STREQUAL "")
    message(FATAL_ERROR "expect_valgrind_entries.cmake needs -D ${variable}=...")
  endif()
endforeach()

# Neither is run: the discovery only writes them into the entries.
set(valgrind /stand-in/bin/valgrind)
set(yix /stand-in/bin/yix_dynamic)
file(REMOVE "${OUTPUT}")
execute_process(
  COMMAND "${CMAKE_COMMAND}" -D "PROGRAM=${PROGRAM}" -D "OUTPUT=${OUTPUT}" -D WRAPPER=/stand-in/wrapper.cmake
          -D TEST_TIMEOUT=30 -D WAIT_LIMIT=60 -D CTEST_TIMEOUT=90 -D "MEMCHECK_YIX=${yix}" -D "VALGRIND=${valgrind}"
          "-DMEMCHECK_OPTIONS=${MEMCHECK_OPTIONS}" -D "LAUNCHER_VARIABLE=${LAUNCHER_VARIABLE}" -P "${DISCOVERY}"
  OUTPUT_VARIABLE out
  ERROR_VARIABLE err
  RESULT_VARIABLE status
  TIMEOUT 60)
if(NOT status STREQUAL "0")
  message(FATAL_ERROR "the discovery failed (${status}): ${out}${err}")
endif()

# The written entries, read as ctest reads them: these two stand in for
# ctest's commands and keep what each entry says.
function(add_test name)
  set_property(GLOBAL APPEND PROPERTY written_entries "${name}")
endfunction()
function(set_tests_properties name)
  math(EXPR last "${ARGC} - 1")
  foreach(key_index RANGE 2 ${last} 2)
    math(EXPR value_index "${key_index} + 1")
    if(ARGV${key_index} STREQUAL "ENVIRONMENT")
      set_property(GLOBAL PROPERTY "environment_of_${name}" "${ARGV${value_index}}")
    endif()
  endforeach()
endfunction()
include("${OUTPUT}")

get_property(entries GLOBAL PROPERTY written_entries)
set(problems "")
foreach(test IN ITEMS first_test second_test)
  if(NOT "valgrind.primer_first_run.${test}" IN_LIST entries)
    string(APPEND problems "\n  no entry valgrind.primer_first_run.${test}")
  endif()
endforeach()
set(launcher "${LAUNCHER_VARIABLE}=${valgrind} ${MEMCHECK_OPTIONS}")
foreach(entry IN LISTS entries)
  if(NOT entry MATCHES "^valgrind\\.")
    continue()
  endif()
  get_property(environment GLOBAL PROPERTY "environment_of_${entry}")
  if(NOT launcher IN_LIST environment)
    string(APPEND problems "\n  ${entry} does not set ${launcher} (its environment: '${environment}')")
  endif()
  if(NOT "QOR_BIN_EXE_yix=${yix}" IN_LIST environment)
    string(APPEND problems "\n  ${entry} does not set QOR_BIN_EXE_yix=${yix} (its environment: '${environment}')")
  endif()
endforeach()
if(NOT problems STREQUAL "")
  message(FATAL_ERROR "the valgrind entries would not run yix under memcheck:${problems}")
endif()
