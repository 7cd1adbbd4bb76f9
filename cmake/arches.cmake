# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 The tarvik authors
#
# Reads arches.txt beside this file.
#   tarvik_arches(VAR): the names of all architectures, in the file's order.
#   tarvik_arch(NAME TRIPLET_VAR QEMU_VAR [DEB_VAR]): the triplet, the
#     emulator's name and dpkg's name of architecture NAME; an unknown name
#     is a fatal error.
function(tarvik_arch_lines var)
  file(STRINGS "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/arches.txt" lines REGEX "^[^#]")
  set(${var} "${lines}" PARENT_SCOPE)
endfunction()

function(tarvik_arches var)
  tarvik_arch_lines(lines)
  set(names "")
  foreach(line IN LISTS lines)
    string(REGEX MATCH "^[^ ]+" name "${line}")
    list(APPEND names ${name})
  endforeach()
  set(${var} "${names}" PARENT_SCOPE)
endfunction()

function(tarvik_arch name triplet_var qemu_var)
  tarvik_arch_lines(lines)
  foreach(line IN LISTS lines)
    if(line MATCHES "^([^ ]+) +([^ ]+) +([^ ]+) +([^ ]+)$" AND CMAKE_MATCH_1 STREQUAL name)
      set(${triplet_var} "${CMAKE_MATCH_2}" PARENT_SCOPE)
      set(${qemu_var} "${CMAKE_MATCH_3}" PARENT_SCOPE)
      if(ARGC GREATER 3)
        set(${ARGV3} "${CMAKE_MATCH_4}" PARENT_SCOPE)
      endif()
      return()
    endif()
  endforeach()
  tarvik_arches(names)
  list(JOIN names ", " names)
  message(FATAL_ERROR "no architecture '${name}' in arches.txt; there are ${names}")
endfunction()
