# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 The tarvik authors
#
# For the builds whose bytes must not depend on the folders they are made
# in: the presets release, check and bench, and the release set's builds,
# which name this file in CMAKE_PROJECT_INCLUDE. It maps the source and
# build folders to "." in debug information and macros, and adds the
# hardening of cmake/hardening.cmake.
include(${CMAKE_CURRENT_LIST_DIR}/hardening.cmake)
add_compile_options(-ffile-prefix-map=${PROJECT_SOURCE_DIR}=.
                    -ffile-prefix-map=${PROJECT_BINARY_DIR}=.)
