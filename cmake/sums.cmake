# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 The tarvik authors
#
# Writes DIR/SHA256SUMS for the files FILES (a list of names in DIR), in
# the format that sha256sum -c reads, and removes the programs of an
# earlier set (tarvik-* files not in FILES), so that DIR holds one set.
# Run as: cmake -DDIR=... -DFILES=... -P sums.cmake
cmake_minimum_required(VERSION 3.25)
file(GLOB present RELATIVE "${DIR}" "${DIR}/tarvik-*")
foreach(name IN LISTS present)
  if(NOT name IN_LIST FILES)
    file(REMOVE "${DIR}/${name}")
  endif()
endforeach()
set(text "")
foreach(name IN LISTS FILES)
  file(SHA256 "${DIR}/${name}" hash)
  string(APPEND text "${hash}  ${name}\n")
endforeach()
file(WRITE "${DIR}/SHA256SUMS" "${text}")
