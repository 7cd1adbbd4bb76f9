# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 The tarvik authors
#
# The tests of what the program does, on any machine it is built for, and
# the one place where the suite decides what it skips. A test left out is
# registered all the same, as one that ctest reports skipped, and its
# reason is its output, said too when CMake configures the tests, in a
# line "-- tarvik: test NAME is skipped: REASON". A part of a test left out
# is said in a line "-- tarvik: test NAME skips PART: REASON".
find_package(Python3 COMPONENTS Interpreter)

# The facilities of this machine that some cases need, probed once by
# python3 as the tests would use them, into TARVIK_HAVE (a list of full,
# fifo, pty) and, for each one missing, TARVIK_NO_<NAME> the reason.
set(TARVIK_HAVE "")
function(tarvik_probe name code reason)
  execute_process(COMMAND ${Python3_EXECUTABLE} -c "${code}" RESULT_VARIABLE status
                  OUTPUT_QUIET ERROR_QUIET)
  if(status EQUAL 0)
    set(TARVIK_HAVE ${TARVIK_HAVE} ${name} PARENT_SCOPE)
  else()
    string(TOUPPER ${name} up)
    set(TARVIK_NO_${up} "${reason}" PARENT_SCOPE)
  endif()
endfunction()
if(Python3_FOUND)
  tarvik_probe(full "import errno, sys
try:
    open('/dev/full', 'wb', buffering=0).write(b'x')
except OSError as e:
    sys.exit(e.errno != errno.ENOSPC)
sys.exit(1)" "/dev/full is missing, or takes writes")
  tarvik_probe(fifo "import os, tempfile
with tempfile.TemporaryDirectory() as d:
    os.mkfifo(os.path.join(d, 'f'))" "no FIFO can be made in the temporary folder")
  tarvik_probe(pty "import os
for fd in os.openpty():
    os.close(fd)" "no pseudo-terminal can be opened")
endif()
list(JOIN TARVIK_HAVE "," TARVIK_HAVE_ARG)
if(NOT TARVIK_HAVE_ARG)
  set(TARVIK_HAVE_ARG -)
endif()

# tarvik_skip(NAME REASON...): the test NAME is left out by design, for
# something that the build or the platform lacks; several reasons are
# said in one line, "; " between them.
function(tarvik_skip name)
  list(JOIN ARGN "; " reason)
  message(STATUS "tarvik: test ${name} is skipped: ${reason}")
  add_test(NAME ${name} COMMAND ${CMAKE_COMMAND} -E echo "skipped: ${reason}")
  set_tests_properties(${name} PROPERTIES SKIP_REGULAR_EXPRESSION "^skipped: ")
endfunction()

# tarvik_lacks(NAME REASON...): the test NAME is left out for a tool that
# this machine lacks. Where the environment has CI=true, as in .ci/run,
# which installs every tool, the test fails instead.
function(tarvik_lacks name)
  list(JOIN ARGN "; " reason)
  message(STATUS "tarvik: test ${name} is skipped: ${reason}")
  add_test(NAME ${name} COMMAND ${CMAKE_COMMAND} "-DREASON=${reason}"
                                -P ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/lacks.cmake)
  set_tests_properties(${name} PROPERTIES SKIP_REGULAR_EXPRESSION "^skipped: ")
endfunction()

function(tarvik_skip_part name reason)
  message(STATUS "tarvik: test ${name} skips ${reason}")
endfunction()

# tarvik_tool(VAR NAME PACKAGE): the path of the program NAME into VAR, or
# into VAR_MISSING the reason it is missing: "NAME not found (Debian's
# package PACKAGE)".
function(tarvik_tool var name package)
  find_program(${var} ${name})
  if(NOT ${var})
    set(${var}_MISSING "${name} not found (Debian's package ${package})" PARENT_SCOPE)
  endif()
endfunction()

# tarvik_user(VAR): how a test runs a program that must not read a file
# of mode 0: "self" for a user other than root, whom the mode stops;
# "nobody", through setpriv, for root, whom it does not; "-" where root
# has no such way, the reason then in VAR_MISSING.
function(tarvik_user var)
  execute_process(COMMAND id -u OUTPUT_VARIABLE uid OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT uid STREQUAL "0")
    set(${var} self PARENT_SCOPE)
    return()
  endif()
  find_program(TARVIK_SETPRIV setpriv)
  execute_process(COMMAND getent passwd nobody RESULT_VARIABLE none OUTPUT_QUIET)
  if(TARVIK_SETPRIV AND none EQUAL 0)
    set(${var} nobody PARENT_SCOPE)
  else()
    set(${var} - PARENT_SCOPE)
    set(${var}_MISSING "running as root, with no setpriv or no user nobody" PARENT_SCOPE)
  endif()
endfunction()

# tarvik_runs_here(PROCESSOR VAR): true in VAR when this machine runs a
# Linux program for PROCESSOR itself, without an emulator: the host's own,
# or i686 on an x86-64 host.
function(tarvik_runs_here processor var)
  set(host "${CMAKE_HOST_SYSTEM_PROCESSOR}")
  if(processor STREQUAL host OR (host STREQUAL "x86_64" AND processor MATCHES "^i[3-6]86$"))
    set(${var} TRUE PARENT_SCOPE)
  else()
    set(${var} FALSE PARENT_SCOPE)
  endif()
endfunction()

# tarvik_test(NAME SCRIPT [ARGS...]): runs tests/SCRIPT with ARGS. A
# program built for another machine runs under the emulator in the
# variable tarvik_emulator (a list, as CMAKE_CROSSCOMPILING_EMULATOR),
# which the scripts take from TARVIK_EMULATOR where the machine cannot run
# it itself. The variables tarvik_test_env (more variables of the
# environment) and tarvik_fixture (a fixture the test needs) are taken
# too, where set. In a coverage build, libgcov's complaints go nowhere
# instead of the program's stderr: a run past a file size limit cannot
# write its counts.
function(tarvik_test name script)
  # Every test is a python3 script: without python3 each fails, saying so,
  # so that such a build's ctest never passes on nothing run.
  if(NOT Python3_FOUND)
    add_test(NAME ${name} COMMAND ${CMAKE_COMMAND} -E echo
             "tarvik: test ${name} needs python3 (Debian's package python3), which is missing")
    set_tests_properties(${name} PROPERTIES FAIL_REGULAR_EXPRESSION "needs python3")
    return()
  endif()
  list(JOIN tarvik_emulator " " emulator)
  if(TARVIK_COVERAGE)
    list(APPEND tarvik_test_env GCOV_ERROR_FILE=/dev/null)
  endif()
  add_test(NAME ${name} COMMAND ${Python3_EXECUTABLE}
           ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/${script} ${ARGN})
  set_tests_properties(${name} PROPERTIES TIMEOUT 600
                       ENVIRONMENT "TARVIK_EMULATOR=${emulator};${tarvik_test_env}")
  if(tarvik_fixture)
    set_tests_properties(${name} PROPERTIES FIXTURES_REQUIRED "${tarvik_fixture}")
  endif()
endfunction()

# tarvik_program_tests(PREFIX PROGRAM VERSION SYSTEM PROCESSOR): the
# black-box groups and the differential tests of PROGRAM, built for SYSTEM
# (Linux or Windows) on PROCESSOR, named PREFIX followed by the group;
# VERSION is the file whose line is the version that PROGRAM was built as. A
# Windows program runs under wine, with a prefix of its own in the build
# folder, made once before the tests, and without wine's debug output. One
# wineserver, and the wine services that its first program starts, serve
# all the runs: started by a run, they would hold that run's pipes open,
# for seconds or until they stop, and the run would end only then, and
# runs that start at once would each start them. Started here, away from
# every pipe, they stay until wine_stop stops them after the tests, with
# no time limit: on a loaded machine ctest may start the Windows tests, or
# their cleanup, minutes later, after a server of a limited life has gone.
# A server that an interrupted run left is stopped first. wineserver is
# where Debian's wine keeps it, on PATH or in its library folder, and wine
# gets a runtime folder of its own, which a build box may not have. Every
# Windows process starts with its address space laid out the same each
# time, where the machine lets it (see fixed() in harness.py).
function(tarvik_program_tests prefix program version system processor)
  set(groups scanner shapes wrapping bad_input)
  if(system STREQUAL "Windows")
    find_program(TARVIK_WINESERVER wineserver PATHS /usr/lib/wine /usr/lib64/wine
                 /usr/lib/x86_64-linux-gnu/wine NO_CMAKE_FIND_ROOT_PATH)
    if(NOT TARVIK_WINESERVER)
      set(TARVIK_WINESERVER wineserver)  # the tests then fail, saying it is missing
    endif()
    set(wine "${CMAKE_CURRENT_BINARY_DIR}/${prefix}wine")
    set(tarvik_test_env WINEDEBUG=-all "WINEPREFIX=${wine}" "XDG_RUNTIME_DIR=${wine}-runtime")
    add_test(NAME ${prefix}wine_start
             COMMAND ${CMAKE_COMMAND} -E env ${tarvik_test_env} sh -c
                     "mkdir -p -m 700 '${wine}-runtime' && ('${TARVIK_WINESERVER}' --kill;
                      f=$(setarch -R true && echo setarch -R); '${TARVIK_WINESERVER}' --wait;
                      $f wineboot --init && '${TARVIK_WINESERVER}' --wait &&
                      '${TARVIK_WINESERVER}' --persistent && $f wineboot) </dev/null >'${wine}.log' 2>&1 ||
                      { cat '${wine}.log'; exit 1; }")
    add_test(NAME ${prefix}wine_stop COMMAND ${CMAKE_COMMAND} -E env ${tarvik_test_env}
                                             ${TARVIK_WINESERVER} --kill)
    set_tests_properties(${prefix}wine_start PROPERTIES FIXTURES_SETUP ${prefix}wine)
    set_tests_properties(${prefix}wine_stop PROPERTIES FIXTURES_CLEANUP ${prefix}wine)
    list(APPEND tarvik_fixture ${prefix}wine)
    tarvik_skip(${prefix}output_errors "it needs FIFOs, signals, /dev/full and file modes, which Windows lacks")
    tarvik_skip(${prefix}large_file "it is for the 32-bit Linux programs")
    tarvik_skip(${prefix}terminal "it needs a POSIX pseudo-terminal, which Windows lacks")
  else()
    if(TARVIK_NO_PTY)
      tarvik_skip(${prefix}terminal "${TARVIK_NO_PTY}")
    else()
      list(APPEND groups terminal)
    endif()
    tarvik_user(user)
    if(TARVIK_COVERAGE AND user STREQUAL "nobody")
      set(user -)
      set(user_MISSING "a coverage build's run as nobody cannot write its counts")
    endif()
    if(user_MISSING)
      tarvik_skip_part(${prefix}output_errors "unreadable input: ${user_MISSING}")
    endif()
    foreach(name IN ITEMS output_errors arguments)
      if(TARVIK_NO_FULL)
        tarvik_skip_part(${prefix}${name} "the full disk: ${TARVIK_NO_FULL}")
      endif()
      if(TARVIK_NO_FIFO)
        tarvik_skip_part(${prefix}${name} "the FIFOs: ${TARVIK_NO_FIFO}")
      endif()
    endforeach()
    tarvik_test(${prefix}output_errors blackbox.py ${program} output_errors ${TARVIK_HAVE_ARG}
                ${user})
    tarvik_runs_here(${processor} native)
    if(native)
      list(APPEND groups large_file)
    else()
      list(JOIN tarvik_emulator " " emulator)
      tarvik_skip(${prefix}large_file "this machine runs the program only under ${emulator}, which hides a failure to open a large file")
    endif()
  endif()
  foreach(group IN LISTS groups)
    tarvik_test(${prefix}${group} blackbox.py ${program} ${group})
  endforeach()
  if(system STREQUAL "Windows")
    set(have -)  # a Windows program knows no /dev/full and no FIFO
  else()
    set(have ${TARVIK_HAVE_ARG})
  endif()
  tarvik_test(${prefix}arguments blackbox.py ${program} arguments ${have} ${version})
  tarvik_test(${prefix}differential_small differential.py ${program} small)
  tarvik_test(${prefix}differential_large differential.py ${program} large)
endfunction()
