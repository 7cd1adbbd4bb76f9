# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 The tarvik authors
#
# Writes the documents of the Debian package from the project's own:
#   OUT/changelog   Debian changelog made from CHANGELOG.md, whose releases
#                   are headings "## VERSION (YYYY-MM-DD)" over "- " lists
#   OUT/copyright   machine-readable copyright file made from LICENSE
# Run as: cmake -DNAME=... -DMAINTAINER=... -DCHANGELOG=... -DLICENSE=...
#               -DOUT=... -P docs.cmake

# The lines of FILE into VAR, blank ones kept. A ';' would split a CMake
# list, so it travels as byte 0x01 and is put back on writing.
function(read_lines file var)
  file(READ "${file}" text)
  string(ASCII 1 semi)
  string(REPLACE ";" "${semi}" text "${text}")
  string(REGEX REPLACE "\n$" "" text "${text}")
  string(REPLACE "\n" ";" text "${text}")
  set(${var} "${text}" PARENT_SCOPE)
endfunction()

function(write_lines file text)
  string(ASCII 1 semi)
  string(REPLACE "${semi}" ";" text "${text}")
  file(WRITE "${file}" "${text}")
endfunction()

# RFC 5322 date of hour h UTC on Y-M-D, as a Debian changelog wants it,
# into var.
function(rfc_date y m d h var)
  math(EXPR m "${m}")  # drops a leading zero
  math(EXPR d "${d}")
  set(shift 0 3 2 5 0 3 5 1 4 6 2 4)
  math(EXPR i "${m} - 1")
  list(GET shift ${i} s)
  set(yy ${y})
  if(m LESS 3)
    math(EXPR yy "${y} - 1")
  endif()
  math(EXPR w "(${yy} + ${yy} / 4 - ${yy} / 100 + ${yy} / 400 + ${s} + ${d}) % 7")
  set(days Sun Mon Tue Wed Thu Fri Sat)
  set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
  list(GET days ${w} day)
  list(GET months ${i} month)
  if(d LESS 10)
    set(d "0${d}")
  endif()
  if(h LESS 10)
    set(h "0${h}")
  endif()
  set(${var} "${day}, ${d} ${month} ${y} ${h}:00:00 +0000" PARENT_SCOPE)
endfunction()

read_lines("${CHANGELOG}" lines)
# A Debian changelog wants every entry later than the one below it, but
# CHANGELOG.md gives days only: the releases of one day are an hour apart,
# the first of them at midnight.
set(heading "^## ([^ ]+) \\(([0-9]+)-([0-9]+)-([0-9]+)\\)$")
set(days "")
foreach(line IN LISTS lines)
  if(line MATCHES "${heading}")
    list(APPEND days "${CMAKE_MATCH_2}-${CMAKE_MATCH_3}-${CMAKE_MATCH_4}")
  endif()
endforeach()
set(out "")
set(trailer "")
foreach(line IN LISTS lines)
  if(line MATCHES "${heading}")
    set(version ${CMAKE_MATCH_1})
    list(POP_FRONT days day)
    set(hour 0)
    foreach(older IN LISTS days)
      if(older STREQUAL day)
        math(EXPR hour "${hour} + 1")
      endif()
    endforeach()
    rfc_date(${CMAKE_MATCH_2} ${CMAKE_MATCH_3} ${CMAKE_MATCH_4} ${hour} date)
    string(APPEND out "${trailer}${NAME} (${version}) unstable; urgency=medium\n\n")
    set(trailer "\n -- ${MAINTAINER}  ${date}\n\n")
  elseif(trailer STREQUAL "")
    # Before the first release: the file's own title and preface.
  elseif(line MATCHES "^- (.*)")
    string(APPEND out "  * ${CMAKE_MATCH_1}\n")
  elseif(line MATCHES "^  +(.*)")
    string(APPEND out "    ${CMAKE_MATCH_1}\n")
  elseif(NOT line STREQUAL "")
    message(FATAL_ERROR "${CHANGELOG}: cannot place the line '${line}' in a release")
  endif()
endforeach()
if(trailer STREQUAL "")
  message(FATAL_ERROR "${CHANGELOG}: no release heading '## VERSION (YYYY-MM-DD)'")
endif()
string(REGEX REPLACE "\n\n$" "\n" trailer "${trailer}")
write_lines("${OUT}/changelog" "${out}${trailer}")

read_lines("${LICENSE}" lines)
set(holder "")
set(body "")
foreach(line IN LISTS lines)
  if(line MATCHES "^Copyright \\(c\\) (.*)")
    set(holder "${CMAKE_MATCH_1}")
  elseif(holder STREQUAL "")
    # The title above the copyright line.
  elseif(line STREQUAL "")
    string(APPEND body " .\n")
  else()
    string(APPEND body " ${line}\n")
  endif()
endforeach()
if(holder STREQUAL "")
  message(FATAL_ERROR "${LICENSE}: no line 'Copyright (c) ...'")
endif()
string(REGEX REPLACE "^ \\.\n" "" body "${body}")
write_lines("${OUT}/copyright"
  "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: ${NAME}

Files: *
Copyright: ${holder}
License: Expat
${body}")
