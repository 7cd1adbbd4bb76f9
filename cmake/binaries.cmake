# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 The tarvik authors
#
# The release set, made when TARVIK_BINARIES is on, in place of the
# program: for each architecture of arches.txt a static, stripped tarvik,
# built by Debian's cross compiler with warnings as errors in a folder of
# its own, copied as tarvik-VERSION-linux-ARCH into TARVIK_BINARIES_DIR;
# the same for Windows on x86-64 by mingw-w64, as
# tarvik-VERSION-windows-x86_64.exe; and SHA256SUMS beside them. ctest then runs the program's tests on every
# binary, natively where this machine can and elsewhere under qemu-user,
# and checks the set.
include(ExternalProject)
include(${CMAKE_CURRENT_LIST_DIR}/arches.cmake)

set(TARVIK_BINARIES_DIR "${PROJECT_BINARY_DIR}/set" CACHE PATH "Where the release set goes")
set(out "${TARVIK_BINARIES_DIR}")
tarvik_arches(arches)

# Every tool first, so that a missing one stops the build in one line.
foreach(arch IN LISTS arches)
  tarvik_arch(${arch} triplet qemu)
  string(REGEX REPLACE "-.*" "" processor "${triplet}")
  find_program(cxx_${arch} ${triplet}-g++)
  if(NOT cxx_${arch})
    string(REPLACE "_" "-" package "g++-${triplet}")
    message(FATAL_ERROR "tarvik: ${triplet}-g++ not found; install Debian's package ${package}")
  endif()
  find_program(qemu_${arch} qemu-${qemu})
  if(NOT qemu_${arch} AND NOT processor STREQUAL CMAKE_HOST_SYSTEM_PROCESSOR)
    message(FATAL_ERROR "tarvik: qemu-${qemu} not found; install Debian's package qemu-user")
  endif()
endforeach()
find_program(mingw x86_64-w64-mingw32-g++)
if(NOT mingw)
  message(FATAL_ERROR
          "tarvik: x86_64-w64-mingw32-g++ not found; install Debian's package g++-mingw-w64-x86-64")
endif()
find_program(wine wine)
if(NOT wine)
  message(FATAL_ERROR "tarvik: wine not found; install Debian's packages wine and wine64")
endif()

# tarvik_binary(NAME FILE TOOLCHAIN BUILT [CMAKE_ARGS...]): the build NAME
# of the release set, by TOOLCHAIN, whose program BUILT is copied as FILE
# into the set.
set(files "")
function(tarvik_binary name file toolchain built)
  ExternalProject_Add(${name}
    SOURCE_DIR ${PROJECT_SOURCE_DIR}
    BINARY_DIR ${PROJECT_BINARY_DIR}/${name}
    CMAKE_ARGS -DCMAKE_TOOLCHAIN_FILE=${PROJECT_SOURCE_DIR}/cmake/${toolchain} ${ARGN}
               -DTARVIK_STATIC=ON -DCMAKE_BUILD_TYPE=Release -DTARVIK_WERROR=ON
               -DTARVIK_TESTS=OFF -DCMAKE_EXE_LINKER_FLAGS=-s
    BUILD_COMMAND ${CMAKE_COMMAND} --build <BINARY_DIR> --target tarvik
    INSTALL_COMMAND ${CMAKE_COMMAND} -E copy <BINARY_DIR>/${built} ${out}/${file}
    BUILD_ALWAYS ON)
  set(files ${files} ${file} PARENT_SCOPE)
endfunction()
foreach(arch IN LISTS arches)
  tarvik_binary(${arch} tarvik-${PROJECT_VERSION}-linux-${arch} cross.cmake tarvik
                -DTARVIK_ARCH=${arch})
endforeach()
set(windows tarvik-${PROJECT_VERSION}-windows-x86_64.exe)
tarvik_binary(windows ${windows} windows.cmake tarvik.exe)

add_custom_target(sums ALL
  COMMAND ${CMAKE_COMMAND} -DDIR=${out} "-DFILES=${files}" -P ${CMAKE_CURRENT_LIST_DIR}/sums.cmake
  COMMENT "Writing ${out}/SHA256SUMS" VERBATIM)
add_dependencies(sums ${arches} windows)

if(TARVIK_TESTS)
  enable_testing()
  include(${PROJECT_SOURCE_DIR}/tests/program.cmake)
  foreach(arch IN LISTS arches)
    tarvik_arch(${arch} triplet qemu)
    set(tarvik_emulator qemu-${qemu})
    tarvik_program_tests(${arch}/ ${out}/tarvik-${PROJECT_VERSION}-linux-${arch} ${PROJECT_VERSION}
                         Linux)
  endforeach()
  set(tarvik_emulator wine)
  tarvik_program_tests(windows/ ${out}/${windows} ${PROJECT_VERSION} Windows)
  tarvik_test(set binaries.py ${out} ${files})
endif()
