# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 The tarvik authors
#
# For the builds whose bytes must not depend on where or when they are
# made: the presets release, check and bench, and the release set's builds,
# which name this file in CMAKE_PROJECT_INCLUDE. It maps the source and
# build folders to "." in debug information and macros, keeps the time of
# the link out of a Windows program, and adds the hardening of
# cmake/hardening.cmake.
include(${CMAKE_CURRENT_LIST_DIR}/hardening.cmake)
add_compile_options(-ffile-prefix-map=${PROJECT_SOURCE_DIR}=.
                    -ffile-prefix-map=${PROJECT_BINARY_DIR}=.)
if(WIN32)
  add_link_options(LINKER:--no-insert-timestamp)
endif()
