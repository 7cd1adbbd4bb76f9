# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 The tarvik authors
#
# Read by cpack before it makes the package. It is made natively only: a
# cross build would label its program with this machine's architecture.
# The package's files are dated by SOURCE_DATE_EPOCH, set from the commit
# where the user has not set it, so that two builds of one commit give the
# same bytes. Then the documents of the package: the manual page and
# Debian's changelog made from CHANGELOG.md, compressed as Debian wants
# them (-n: no name or time in the header), and Debian's machine-readable
# copyright file made from LICENSE.
if(CPACK_TARVIK_CROSS)
  message(FATAL_ERROR "tarvik: packages are made natively; a cross build's program goes "
                      "into the release archives of cmake --workflow --preset binaries")
endif()
include("${CPACK_TARVIK_SOURCE_DIR}/cmake/epoch.cmake")
tarvik_epoch(epoch "${CPACK_TARVIK_SOURCE_DIR}")
set(ENV{SOURCE_DATE_EPOCH} "${epoch}")

find_program(TARVIK_GZIP gzip)
if(NOT TARVIK_GZIP)
  message(FATAL_ERROR "tarvik: gzip not found; the package's documents are compressed by it")
endif()
set(docs "${CPACK_TARVIK_DOCS}")
file(MAKE_DIRECTORY "${docs}")
file(COPY_FILE "${CPACK_TARVIK_SOURCE_DIR}/man/tarvik.1" "${docs}/tarvik.1")
execute_process(COMMAND "${CMAKE_COMMAND}" -DNAME=tarvik "-DMAINTAINER=${CPACK_TARVIK_MAINTAINER}"
                        "-DCHANGELOG=${CPACK_TARVIK_SOURCE_DIR}/CHANGELOG.md"
                        "-DLICENSE=${CPACK_TARVIK_SOURCE_DIR}/LICENSE" "-DOUT=${docs}"
                        -P "${CPACK_TARVIK_SOURCE_DIR}/cmake/docs.cmake"
                COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND "${TARVIK_GZIP}" -9nf "${docs}/tarvik.1" "${docs}/changelog"
                COMMAND_ERROR_IS_FATAL ANY)
