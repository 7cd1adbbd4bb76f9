# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 The tarvik authors
#
# tarvik_epoch(VAR SOURCE_DIR): the time, in seconds since 1970, that
# dates what is made from the source in SOURCE_DIR: the user's
# SOURCE_DATE_EPOCH where it is set, or else the time of the commit that
# the source is, as a source tarball made by git archive carries it in
# cmake/commit.cmake, or as git tells it in a checkout. The packages and
# the release archives take their dates from it, so that a checkout and
# its tarball give the same bytes.
function(tarvik_epoch var source)
  if(DEFINED ENV{SOURCE_DATE_EPOCH})
    set(${var} "$ENV{SOURCE_DATE_EPOCH}" PARENT_SCOPE)
    return()
  endif()
  include("${source}/cmake/commit.cmake")
  if(NOT tarvik_commit_time MATCHES "^[0-9]+$" AND EXISTS "${source}/.git")
    find_program(TARVIK_GIT git)
    if(TARVIK_GIT)
      execute_process(COMMAND "${TARVIK_GIT}" -C "${source}" log -1 --format=%ct
                      OUTPUT_VARIABLE tarvik_commit_time OUTPUT_STRIP_TRAILING_WHITESPACE
                      ERROR_QUIET)
    endif()
  endif()
  if(NOT tarvik_commit_time MATCHES "^[0-9]+$")
    message(FATAL_ERROR "tarvik: ${source} is neither a git checkout nor a tarball made by "
                        "git archive, so no commit dates it; set SOURCE_DATE_EPOCH")
  endif()
  set(${var} "${tarvik_commit_time}" PARENT_SCOPE)
endfunction()
