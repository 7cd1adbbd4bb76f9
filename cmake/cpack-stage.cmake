# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 The tarvik authors
#
# Read by cpack after it has installed the files into its staging folder
# and before it packs them: gives the .deb the documents Debian wants.
# cmake --install puts only the program and the manual page. The .deb gets
# the page compressed, with Debian's copyright and changelog beside it, as
# cmake/cpack-config.cmake made them.
set(root "${CPACK_TEMPORARY_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}")
set(page "${root}/${CPACK_TARVIK_MANDIR}/man1/tarvik.1")
set(doc "${root}/${CPACK_TARVIK_DOCDIR}")
if(NOT EXISTS "${page}")
  message(FATAL_ERROR "cpack-stage: ${page} is not in the staging folder")
endif()
file(REMOVE "${page}")
file(COPY "${CPACK_TARVIK_DOCS}/tarvik.1.gz" DESTINATION "${root}/${CPACK_TARVIK_MANDIR}/man1")
file(COPY "${CPACK_TARVIK_DOCS}/copyright" "${CPACK_TARVIK_DOCS}/changelog.gz"
     DESTINATION "${doc}")

# The modes of an install whatever the umask and the modes of the source
# files: folders and the program 0755, every other file 0644.
set(read OWNER_READ GROUP_READ WORLD_READ)
file(CHMOD_RECURSE "${CPACK_TEMPORARY_DIRECTORY}" FILE_PERMISSIONS OWNER_WRITE ${read}
     DIRECTORY_PERMISSIONS OWNER_WRITE OWNER_EXECUTE GROUP_EXECUTE WORLD_EXECUTE ${read})
file(CHMOD "${root}/${CPACK_TARVIK_BINDIR}/tarvik"
     PERMISSIONS OWNER_WRITE OWNER_EXECUTE GROUP_EXECUTE WORLD_EXECUTE ${read})

# Every staged file dated SOURCE_DATE_EPOCH: a copied file keeps the time
# of the checkout.
file(GLOB_RECURSE staged LIST_DIRECTORIES true "${CPACK_TEMPORARY_DIRECTORY}/*")
execute_process(COMMAND touch -h -d @$ENV{SOURCE_DATE_EPOCH} ${staged} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cpack-stage: touch of the staged files ended with ${status}")
endif()
