# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 The tarvik authors
#
# Toolchain file of the clang preset: clang++, where it is found. Where it
# is not, the build is skipped: CMakeLists.txt then builds nothing and
# registers one test, clang-build, that says why, so that a workflow of the presets runs
# on a machine without clang++ as it does without any other tool.
find_program(TARVIK_CLANG clang++)
if(TARVIK_CLANG)
  set(CMAKE_CXX_COMPILER "${TARVIK_CLANG}")
  unset(TARVIK_SKIP CACHE)
else()
  set(TARVIK_SKIP "clang-build;clang++ not found (Debian's package clang)" CACHE INTERNAL "")
endif()
