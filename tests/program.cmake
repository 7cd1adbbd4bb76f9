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
function(tarvik_test name script)
  list(JOIN tarvik_emulator " " emulator)
  add_test(NAME ${name} COMMAND ${Python3_EXECUTABLE}
           ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/${script} ${ARGN})
  set_tests_properties(${name} PROPERTIES TIMEOUT 600 SKIP_RETURN_CODE 77
                       ENVIRONMENT "TARVIK_EMULATOR=${emulator}")
endfunction()

# tarvik_program_tests(PREFIX PROGRAM VERSION): the black-box groups and
# the differential tests of PROGRAM, named PREFIX followed by the group.
function(tarvik_program_tests prefix program version)
  foreach(group IN ITEMS scanner shapes wrapping bad_input output_errors large_file)
    tarvik_test(${prefix}${group} blackbox.py ${program} ${group})
  endforeach()
  tarvik_test(${prefix}arguments blackbox.py ${program} arguments ${version})
  tarvik_test(${prefix}differential_small differential.py ${program} small)
  tarvik_test(${prefix}differential_large differential.py ${program} large)
endfunction()
