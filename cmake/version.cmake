# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2027 The tarvik authors
#
# The version of this tree, in tarvik_version. It is the release,
# tarvik_release, only in the tree of the commit that makes it. Every tree
# after it says "+dev" here, and its version is the release followed by
# "+git", the UTC date and time of the tree's commit and the first seven
# hex digits of its hash: 1.5.0+git20270101.030533.58cbd37. dpkg and a
# user sort it after the release, before the next one, and after the
# commits before it. A checkout whose tracked files differ from its commit
# adds ".dirty", and a release tree with such an edit is "R+dirty", which
# sorts after the release and before its snapshots; tarvik_commit_version,
# the version of the commit and of its source tarball, leaves either out.
# The commit is that of cmake/commit.cmake, which git archive fills in a
# source tarball, or else git's HEAD; with neither, the version stays
# "+dev". A git that cannot read the checkout stops with its reason.
# tests/version.py holds a checkout to this rule. Run as cmake -P
# version.cmake, it prints the version; as cmake -DOUT=DIR -P
# version.cmake, as every build runs it, it writes DIR/tarvik-version.h,
# which defines TARVIK_VERSION, and DIR/version, the version on a line,
# each only where its bytes change: an edit or a commit after the
# configure moves the version of the next build, and a build with
# nothing changed compiles nothing again.
set(tarvik_release 1.6.1)
set(tarvik_version "${tarvik_release}+dev")
set(tarvik_commit_version "${tarvik_version}")  # the commit's, without the edit's mark
get_filename_component(tarvik_root "${CMAKE_CURRENT_LIST_DIR}" DIRECTORY)
include("${CMAKE_CURRENT_LIST_DIR}/commit.cmake")
set(tarvik_dirty OFF)
if(NOT tarvik_commit MATCHES "^[0-9a-f]+$" AND EXISTS "${tarvik_root}/.git")
  find_program(TARVIK_GIT git)
  if(TARVIK_GIT)
    execute_process(COMMAND "${TARVIK_GIT}" -C "${tarvik_root}" log -1 "--format=%ct %H"
                    OUTPUT_VARIABLE head OUTPUT_STRIP_TRAILING_WHITESPACE
                    ERROR_VARIABLE refused RESULT_VARIABLE status)
    # A git that refuses the checkout, as it does one that another user
    # owns, leaves no version to give: the build stops with its reason.
    if(NOT status EQUAL 0)
      string(REGEX MATCH "^[^\n]*" reason "${refused}")
      message(FATAL_ERROR " tarvik: git cannot read the checkout ${tarvik_root}, whose commit "
                          "names the version (${reason}); build as the user who owns it, or "
                          "from its source tarball")
    endif()
    if(head MATCHES "^([0-9]+) ([0-9a-f]+)$")
      set(tarvik_commit_time ${CMAKE_MATCH_1})
      set(tarvik_commit ${CMAKE_MATCH_2})
      execute_process(COMMAND "${TARVIK_GIT}" -C "${tarvik_root}" diff --quiet HEAD --
                      RESULT_VARIABLE changed OUTPUT_QUIET ERROR_QUIET)
      if(NOT changed EQUAL 0)
        set(tarvik_dirty ON)
      endif()
    endif()
  endif()
endif()
if(NOT tarvik_version MATCHES "[+]dev$")
  # A release tree with an edit is no longer the release.
  if(tarvik_dirty)
    set(tarvik_version "${tarvik_release}+dirty")
  endif()
elseif(tarvik_commit MATCHES "^[0-9a-f]+$" AND tarvik_commit_time MATCHES "^[0-9]+$")
  # string(TIMESTAMP) tells the time of SOURCE_DATE_EPOCH where it is set.
  set(saved "$ENV{SOURCE_DATE_EPOCH}")
  set(ENV{SOURCE_DATE_EPOCH} ${tarvik_commit_time})
  string(TIMESTAMP stamp "%Y%m%d.%H%M%S" UTC)
  set(ENV{SOURCE_DATE_EPOCH} "${saved}")
  if(saved STREQUAL "")
    unset(ENV{SOURCE_DATE_EPOCH})
  endif()
  string(SUBSTRING ${tarvik_commit} 0 7 short)
  set(tarvik_version "${tarvik_release}+git${stamp}.${short}")
  set(tarvik_commit_version "${tarvik_version}")
  if(tarvik_dirty)
    string(APPEND tarvik_version .dirty)
  endif()
endif()
if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  if(DEFINED OUT)
    file(CONFIGURE OUTPUT "${OUT}/tarvik-version.h"
         CONTENT "#define TARVIK_VERSION \"${tarvik_version}\"\n")
    file(CONFIGURE OUTPUT "${OUT}/version" CONTENT "${tarvik_version}\n")
  else()
    execute_process(COMMAND ${CMAKE_COMMAND} -E echo "${tarvik_version}")
  endif()
endif()
