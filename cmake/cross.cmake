# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 The tarvik authors
#
# Toolchain file for a build for one of the architectures of arches.txt,
# named by TARVIK_ARCH (a cache variable, or else the environment): Linux,
# Debian's TRIPLET-g++, and qemu-user to run the tests, with Debian's
# sysroot for the target's shared libraries; and the C library of
# TARVIK_SYSROOT, where set.
if(NOT TARVIK_ARCH)
  set(TARVIK_ARCH "$ENV{TARVIK_ARCH}")
endif()
set(TARVIK_ARCH "${TARVIK_ARCH}" CACHE STRING "Architecture of arches.txt to build for")
# The checks' test projects read this file again, and need the same.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES TARVIK_ARCH)
include("${CMAKE_CURRENT_LIST_DIR}/arches.cmake")
tarvik_arch("${TARVIK_ARCH}" triplet qemu)

set(CMAKE_SYSTEM_NAME Linux)
string(REGEX REPLACE "-.*" "" CMAKE_SYSTEM_PROCESSOR "${triplet}")
set(CMAKE_CXX_COMPILER "${triplet}-g++")
set(CMAKE_CROSSCOMPILING_EMULATOR "qemu-${qemu};-L;/usr/${triplet}")

# TARVIK_SYSROOT, where set, is the root of the C library to build with,
# as the release set takes it: its headers, start files and libraries in
# place of those of the compiler's own C library, whose headers the
# compiler would otherwise search before the root's. The compiler's own
# C++ and built-in headers stay, in the compiler's order.
set(TARVIK_SYSROOT "${TARVIK_SYSROOT}" CACHE PATH "Root of the C library to build with")
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES TARVIK_SYSROOT)
if(TARVIK_SYSROOT)
  # Debian's folder of an architecture's libraries and headers: i386's for
  # i686.
  string(REGEX REPLACE "^i[3-6]86-" "i386-" multiarch "${triplet}")
  set(CMAKE_SYSROOT "${TARVIK_SYSROOT}")
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -xc++ -E -v -o /dev/null /dev/null
                  ERROR_VARIABLE said OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
  string(REGEX MATCH "search starts here:\n(.*)\nEnd of search list" said "${said}")
  string(REGEX REPLACE "\n *" ";" said "${CMAKE_MATCH_1}")
  set(own "")
  foreach(dir IN LISTS said)
    string(STRIP "${dir}" dir)
    if(dir MATCHES "/c\\+\\+/|/gcc(-cross)?/[^/]+/[0-9]+/include$")
      list(APPEND own "${dir}")
    endif()
  endforeach()
  add_compile_options(-nostdinc "-ffile-prefix-map=${TARVIK_SYSROOT}=/")
  set(CMAKE_CXX_STANDARD_INCLUDE_DIRECTORIES
      ${own} "${TARVIK_SYSROOT}/usr/include/${multiarch}" "${TARVIK_SYSROOT}/usr/include")
  add_link_options("-B${TARVIK_SYSROOT}/usr/lib/${multiarch}"
                   "-L${TARVIK_SYSROOT}/usr/lib/${multiarch}")
endif()
