# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2027 The tarvik authors
#
# The test of a tool that is missing, run as cmake -DREASON=... -P
# lacks.cmake: it says "skipped: REASON", which ctest reports as a skip;
# where CI is true, whose run installs every tool, it fails instead.
if("$ENV{CI}" STREQUAL "true")
  message(FATAL_ERROR "tarvik: a tool is missing where CI installs every one: ${REASON}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E echo "skipped: ${REASON}")
