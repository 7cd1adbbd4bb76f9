# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 The tarvik authors
#
# Read by cpack after it has made each package. The .tar.gz that cpack
# writes records the owner of the staged files, whoever ran cpack, so it
# is made anew from the staging folder by GNU tar: members in name order,
# owned by 0/0 with numeric ids, dated SOURCE_DATE_EPOCH, with the modes
# of an install whatever the umask, compressed with no name or time.
if(NOT CPACK_GENERATOR STREQUAL "TGZ")
  return()
endif()
get_filename_component(parent "${CPACK_TEMPORARY_DIRECTORY}" DIRECTORY)
get_filename_component(top "${CPACK_TEMPORARY_DIRECTORY}" NAME)
foreach(package IN LISTS CPACK_PACKAGE_FILES)
  execute_process(
    COMMAND "${CPACK_TARVIK_TAR}" -C "${parent}" --sort=name --format=gnu
            --owner=0 --group=0 --numeric-owner --mtime=@$ENV{SOURCE_DATE_EPOCH}
            --mode=go-w,a+rX -cf - "${top}"
    COMMAND "${CPACK_TARVIK_GZIP}" -9n
    OUTPUT_FILE "${package}.new"
    RESULTS_VARIABLE status)
  if(NOT status MATCHES "^0;0$")
    message(FATAL_ERROR "cpack-archive: tar and gzip of ${package} ended with ${status}")
  endif()
  file(RENAME "${package}.new" "${package}")
endforeach()
