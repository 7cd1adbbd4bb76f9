# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 The tarvik authors
#
# Writes DIR/SHA256SUMS for the files FILES (a list of names in DIR), in
# the format that sha256sum -c reads.
# Run as: cmake -DDIR=... -DFILES=... -P sums.cmake
set(text "")
foreach(name IN LISTS FILES)
  file(SHA256 "${DIR}/${name}" hash)
  string(APPEND text "${hash}  ${name}\n")
endforeach()
file(WRITE "${DIR}/SHA256SUMS" "${text}")
