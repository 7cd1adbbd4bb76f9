# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 The tarvik authors
#
# The tests of what the program does, on any machine it is built for.
find_package(Python3 REQUIRED COMPONENTS Interpreter)

# tarvik_test(NAME SCRIPT [ARGS...]): runs tests/SCRIPT with ARGS; status 77
# means a tool it needs is missing, and the test is skipped. A program
# built for another machine runs under the emulator in the variable
# tarvik_emulator (a list, as CMAKE_CROSSCOMPILING_EMULATOR), which the
# scripts take from TARVIK_EMULATOR where the machine cannot run it itself.
# The variables tarvik_test_env (more variables of the environment) and
# tarvik_fixture (a fixture the test needs) are taken too, where set.
function(tarvik_test name script)
  list(JOIN tarvik_emulator " " emulator)
  add_test(NAME ${name} COMMAND ${Python3_EXECUTABLE}
           ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/${script} ${ARGN})
  set_tests_properties(${name} PROPERTIES TIMEOUT 600 SKIP_RETURN_CODE 77
                       ENVIRONMENT "TARVIK_EMULATOR=${emulator};${tarvik_test_env}")
  if(tarvik_fixture)
    set_tests_properties(${name} PROPERTIES FIXTURES_REQUIRED ${tarvik_fixture})
  endif()
endfunction()

# tarvik_program_tests(PREFIX PROGRAM VERSION SYSTEM): the black-box groups
# and the differential tests of PROGRAM, built for SYSTEM (Linux or
# Windows), named PREFIX followed by the group. A Windows program runs
# under wine, with a prefix of its own in the build folder, made once
# before the tests, and without wine's debug output. One wineserver, and
# the wine services that its first program starts, serve all the runs:
# started by a run, they would hold that run's pipes open, for seconds or
# until they stop, and the run would end only then. Started here, away
# from every pipe, they stop after the tests, or by themselves 120 s after
# the last run. Windows leaves out the groups that need what only POSIX
# has: output_errors (FIFOs, signals, /dev/full, permissions) and
# large_file.
function(tarvik_program_tests prefix program version system)
  set(groups scanner shapes wrapping bad_input)
  if(system STREQUAL "Windows")
    set(wine "${CMAKE_CURRENT_BINARY_DIR}/${prefix}wine")
    set(tarvik_test_env WINEDEBUG=-all "WINEPREFIX=${wine}")
    add_test(NAME ${prefix}wine_start
             COMMAND ${CMAKE_COMMAND} -E env ${tarvik_test_env} sh -c
                     "(wineboot --init && wineserver --wait && wineserver --persistent=120 &&
                       wineboot) </dev/null >'${wine}.log' 2>&1 || { cat '${wine}.log'; exit 1; }")
    add_test(NAME ${prefix}wine_stop COMMAND ${CMAKE_COMMAND} -E env ${tarvik_test_env}
                                             wineserver --kill)
    set_tests_properties(${prefix}wine_start PROPERTIES FIXTURES_SETUP ${prefix}wine)
    set_tests_properties(${prefix}wine_stop PROPERTIES FIXTURES_CLEANUP ${prefix}wine)
    set(tarvik_fixture ${prefix}wine)
  else()
    list(APPEND groups output_errors large_file)
  endif()
  foreach(group IN LISTS groups)
    tarvik_test(${prefix}${group} blackbox.py ${program} ${group})
  endforeach()
  tarvik_test(${prefix}arguments blackbox.py ${program} arguments ${version})
  tarvik_test(${prefix}differential_small differential.py ${program} small)
  tarvik_test(${prefix}differential_large differential.py ${program} large)
endfunction()
