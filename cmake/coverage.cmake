# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2027 The tarvik authors
#
# The gate of the coverage report, run as cmake -DSUMMARY=FILE -P
# coverage.cmake on gcovr's JSON summary: it fails where the report
# measured nothing, and where a line, or a branch not marked unreachable
# in the source, was not taken.
file(READ "${SUMMARY}" json)
foreach(kind IN ITEMS line branch)
  string(JSON total GET "${json}" ${kind}_total)
  string(JSON covered GET "${json}" ${kind}_covered)
  string(REGEX REPLACE "h$" "he" kind ${kind})
  if(total EQUAL 0)
    message(FATAL_ERROR "coverage: 0 ${kind}s measured: no test ran, or no source was found")
  endif()
  if(covered LESS total)
    message(FATAL_ERROR "coverage: ${covered} of ${total} ${kind}s taken; want every one")
  endif()
  message(STATUS "coverage: ${covered} of ${total} ${kind}s taken")
endforeach()
