# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 The tarvik authors
#
# Read by cpack before it makes each package: fixes the time that the
# package's files carry, so that two builds of one commit give the same
# bytes. A SOURCE_DATE_EPOCH of the user's own is kept.
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
  set(epoch "")
  if(EXISTS "${CPACK_TARVIK_SOURCE_DIR}/.git")
    execute_process(COMMAND git -C "${CPACK_TARVIK_SOURCE_DIR}" log -1 --format=%ct
                    OUTPUT_VARIABLE epoch OUTPUT_STRIP_TRAILING_WHITESPACE
                    ERROR_QUIET)
  endif()
  if(NOT epoch MATCHES "^[0-9]+$")
    # Outside a git checkout (a source tarball) there is no commit time:
    # the date of release 1.1.0, 2026-12-31 00:00 UTC, stands in.
    set(epoch 1798675200)
  endif()
  set(ENV{SOURCE_DATE_EPOCH} "${epoch}")
endif()

# cmake/tarvik-rpm.in takes the rpm's %changelog from this variable.
if(CPACK_GENERATOR STREQUAL "RPM")
  file(READ "${CPACK_TARVIK_DOCS}/changelog.rpm" CPACK_TARVIK_RPM_CHANGELOG)
endif()
