# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2027 The tarvik authors
#
# The version of this tree, in tarvik_version: the release, tarvik_release,
# only in the tree of the commit that makes it; in every tree after it, the
# release followed by "+dev", which sorts after it and before the next, for
# dpkg as for a user. tests/version.py holds a checkout to this rule. Run
# as cmake -P version.cmake, it prints the version.
set(tarvik_release 1.5.0)
set(tarvik_version "${tarvik_release}+dev")
if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  execute_process(COMMAND ${CMAKE_COMMAND} -E echo "${tarvik_version}")
endif()
