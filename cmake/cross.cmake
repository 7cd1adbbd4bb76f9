# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 The tarvik authors
#
# Toolchain file for a build for one of the architectures of arches.txt,
# named by TARVIK_ARCH (a cache variable, or else the environment): Linux,
# Debian's TRIPLET-g++, and qemu-user to run the tests, with Debian's
# sysroot for the target's shared libraries.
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
