# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 The tarvik authors
#
# Read by cpack once it has made the .deb: gives the members of its ar
# archive (debian-binary, control.tar.gz, data.tar.gz) the mode 0644.
# cpack takes their modes from the files it wrote for them, which follow
# the umask, so that a .deb made under umask 077 would differ from one made
# under 022. Each member's header is 60 bytes of ASCII, its mode 8 bytes at
# offset 40 and its size 10 at 48; the data follows, padded to an even
# length. Only the 6 bytes of each mode are written, in place.
foreach(deb IN LISTS CPACK_PACKAGE_FILES)
  if(NOT deb MATCHES "\\.deb$")
    continue()
  endif()
  file(SIZE "${deb}" total)
  set(at 8)  # after "!<arch>\n"
  while(at LESS total)
    file(READ "${deb}" header OFFSET ${at} LIMIT 60)
    string(SUBSTRING "${header}" 48 10 size)
    string(STRIP "${size}" size)
    if(NOT size MATCHES "^[0-9]+$")
      message(FATAL_ERROR "cpack-modes: ${deb}: no ar member header at byte ${at}")
    endif()
    math(EXPR mode_at "${at} + 40")
    execute_process(COMMAND sh -c "printf 100644 | dd of=\"$1\" bs=1 seek=$2 conv=notrunc status=none"
                            sh "${deb}" ${mode_at} COMMAND_ERROR_IS_FATAL ANY)
    math(EXPR at "${at} + 60 + ${size} + ${size} % 2")
  endwhile()
endforeach()
