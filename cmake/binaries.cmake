# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 The tarvik authors
#
# The release set, made when TARVIK_BINARIES is on, in place of the
# program: for each architecture of arches.txt whose C library
# cmake/libc.lock names (or of TARVIK_ARCHES) a static, hardened, stripped
# tarvik, built by Debian's cross compiler against that library, with
# warnings as errors, in a folder of its own, and packed with its manual
# page, LICENSE, README.md, CHANGELOG.md and the notice of the code linked
# into it into tarvik-VERSION-linux-ARCH.tar.gz, and with the manual page
# and Debian's copyright and changelog into the .deb
# tarvik_VERSION_DEBARCH.deb; the same for Windows on x86-64 by
# mingw-w64, with the manual in HTML, into
# tarvik-VERSION-windows-x86_64.zip, where TARVIK_ARCHES is empty or names
# windows; the source tarball, the glibc sources, BUILDINFO, and
# SHA256SUMS over them all. The programs are built with the project's
# flags only, whatever the environment or the superbuild's cache says, and
# the archives are dated by the commit (cmake/epoch.cmake), so the set is
# the same to the byte wherever it is made with the packages of
# BUILDINFO. ctest then unpacks the archives, runs the program's tests on
# every program in them, natively where this machine can and elsewhere
# under qemu-user, reads every .deb as a user takes it, compares each link
# with its notice and its C library, and checks the set and the hardening
# of its programs.
include(ExternalProject)
include(${CMAKE_CURRENT_LIST_DIR}/arches.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/epoch.cmake)
include(${PROJECT_SOURCE_DIR}/tests/program.cmake)
find_package(Git QUIET)

set(TARVIK_MAINTAINER "The tarvik authors <tarvik@example.org>"
    CACHE STRING "Maintainer named in the .deb files and their changelogs")
set(TARVIK_ARCHES "" CACHE STRING
    "Architectures of cmake/arches.txt, and windows, to make the set for, separated by blanks; empty for those of cmake/libc.lock and windows")
set(TARVIK_LIBC_DIR "$ENV{TARVIK_LIBC_DIR}" CACHE PATH
    "A folder that holds the files of cmake/libc.lock, taken before apt is asked")
# The set's folder, the build's own: each build replaces it whole. The
# files of the set are made in staged/, then put there by cmake/archive.py
# publish.
set(out "${PROJECT_BINARY_DIR}/set")
set(staged "${PROJECT_BINARY_DIR}/staged")
# Each Linux program links the C library of Debian 12's own packages for
# its architecture, as cmake/libc.lock records them: the architectures that
# the lock names are the set's, and another one only where a builder adds
# its lines.
set(lock ${CMAKE_CURRENT_LIST_DIR}/libc.lock)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${lock})
file(STRINGS ${lock} locked REGEX "^deb libc6-dev ")
list(TRANSFORM locked REPLACE "^deb libc6-dev [^ ]+ ([^ ]+) .*$" "\\1")
tarvik_arches(all)
set(arches "")
foreach(arch IN LISTS all)
  tarvik_arch(${arch} triplet qemu debarch)
  if(debarch IN_LIST locked)
    list(APPEND arches ${arch})
  endif()
endforeach()
set(windows ON)
if(TARVIK_ARCHES)
  string(REGEX REPLACE "[ \t]+" ";" wanted "${TARVIK_ARCHES}")
  set(seen "")
  foreach(arch IN LISTS wanted)
    if(arch IN_LIST seen)
      message(FATAL_ERROR "TARVIK_ARCHES names '${arch}' twice")
    endif()
    list(APPEND seen ${arch})
    if(NOT arch STREQUAL "windows")
      tarvik_arch(${arch} triplet qemu debarch)  # stops on a name that is not in the list
      if(NOT debarch IN_LIST locked)
        message(FATAL_ERROR "tarvik: the set has no ${arch}, for which Debian 12 builds no C "
                            "library; to make it, add the libc6, libc6-dev and linux-libc-dev "
                            "of a Debian release or port for it, and their glibc source, to "
                            "cmake/libc.lock, with the files in a folder named by TARVIK_LIBC_DIR")
      endif()
    endif()
  endforeach()
  set(windows OFF)
  if("windows" IN_LIST wanted)
    set(windows ON)
    list(REMOVE_ITEM wanted windows)
  endif()
  set(arches ${wanted})
endif()

# The set is made from a commit, whose tarball it holds: a checkout whose
# tracked files differ from HEAD makes none, a release's as any other, at
# the configure, before the tools are looked for, and at every build,
# since the tarball could not build what the set would hold.
# archive.py current also stops a build whose version has moved since the
# configure, as the files' names would then have to.
if(tarvik_version MATCHES "[.+]dirty$")
  execute_process(COMMAND ${GIT_EXECUTABLE} -C ${PROJECT_SOURCE_DIR} diff --name-only HEAD --
                  OUTPUT_VARIABLE changed OUTPUT_STRIP_TRAILING_WHITESPACE)
  string(REPLACE "\n" ", " changed "${changed}")
  message(FATAL_ERROR " tarvik: the release set is made from a commit, and the checkout differs "
                      "from HEAD in ${changed}; commit or stash the change first")
endif()
# A C library of the builder's own, for a set of the one Linux
# architecture that it is built for: laid out as the lock's packages are
# unpacked, taken as it is, with no hash checked; the set then holds no
# .deb, whose Built-Using and copyright file speak of Debian's glibc, and
# no glibc source, which is the builder's to give.
set(TARVIK_LIBC_ROOT "" CACHE PATH
    "A C library root of the builder's own, laid out as the lock's packages unpack, to link the one Linux architecture of TARVIK_ARCHES with")
set(own_libc "")
if(TARVIK_LIBC_ROOT)
  list(LENGTH arches count)
  if(NOT count EQUAL 1 OR windows)
    message(FATAL_ERROR " tarvik: TARVIK_LIBC_ROOT is the C library of one Linux architecture, "
                        "and TARVIK_ARCHES must name exactly that one, without windows")
  endif()
  tarvik_arch(${arches} triplet qemu debarch)
  string(REGEX REPLACE "^i[3-6]86-" "i386-" multiarch "${triplet}")
  get_filename_component(own_libc "${TARVIK_LIBC_ROOT}" REALPATH)
  foreach(file IN ITEMS usr/include/stdio.h usr/include/linux/errno.h
                        usr/lib/${multiarch}/libc.a usr/share/doc/libc6-dev/copyright
                        usr/share/doc/linux-libc-dev/copyright)
    if(NOT EXISTS "${own_libc}/${file}")
      message(FATAL_ERROR " tarvik: TARVIK_LIBC_ROOT ${own_libc} holds no ${file}; lay it out as "
                          "the lock's packages libc6-dev and linux-libc-dev unpack, as "
                          "PACKAGING.md says")
    endif()
  endforeach()
endif()

# Every tool first, so that the one message names all that are missing.
set(missing "")
set(packages "")
function(tarvik_need program package)
  find_program(tool_${program} ${program})
  if(NOT tool_${program})
    set(missing ${missing} ${program} PARENT_SCOPE)
    set(packages ${packages} "${package}" PARENT_SCOPE)
  endif()
endfunction()
foreach(arch IN LISTS arches)
  tarvik_arch(${arch} triplet qemu)
  string(REGEX REPLACE "-.*" "" processor "${triplet}")
  string(REPLACE "_" "-" package "g++-${triplet}")
  if(processor STREQUAL CMAKE_HOST_SYSTEM_PROCESSOR)
    set(package g++)  # the native compiler answers to its triplet too
  endif()
  tarvik_need(${triplet}-g++ ${package})
  tarvik_need(dpkg-deb dpkg)
  tarvik_need(${triplet}-objdump ${package})
  tarvik_need(${triplet}-objcopy ${package})
  tarvik_need(${triplet}-strip ${package})
  tarvik_runs_here(${processor} native)
  if(NOT native)
    tarvik_need(qemu-${qemu} qemu-user)
  endif()
endforeach()
if(windows)
  tarvik_need(x86_64-w64-mingw32-g++ g++-mingw-w64-x86-64)
  tarvik_need(x86_64-w64-mingw32-objdump g++-mingw-w64-x86-64)
  tarvik_need(x86_64-w64-mingw32-windres g++-mingw-w64-x86-64)
  tarvik_need(x86_64-w64-mingw32-strip g++-mingw-w64-x86-64)
  tarvik_need(wine "wine;wine64")
  tarvik_need(mandoc mandoc)
endif()
tarvik_need(readelf binutils)
tarvik_need(objdump binutils)
if(NOT Python3_FOUND)
  list(APPEND missing python3)
  list(APPEND packages python3)
endif()
if(missing)
  list(REMOVE_DUPLICATES packages)
  list(JOIN missing ", " missing)
  list(JOIN packages " " packages)
  message(FATAL_ERROR "tarvik: the release set needs ${missing}; install them with\n"
                      "  apt-get install ${packages}")
endif()

set(pack ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/archive.py)
add_custom_target(current
  COMMAND ${pack} current ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR} ${CMAKE_COMMAND}
          ${tarvik_version} VERBATIM)
file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/version CONTENT "${tarvik_version}\n")

# The C library of each Linux program, taken into libc/ by cmake/libc.py:
# libc/DEBARCH, the root of its packages, and libc/files, the packages and
# the glibc sources, which the set carries.
set(libc ${PROJECT_BINARY_DIR}/libc)
set(debarches "")
foreach(arch IN LISTS arches)
  tarvik_arch(${arch} triplet qemu debarch)
  list(APPEND debarches ${debarch})
endforeach()
set(libc_sources "")
if(debarches AND NOT own_libc)
  if(TARVIK_LIBC_DIR)
    set(given "${TARVIK_LIBC_DIR}")
  else()
    set(given -)
  endif()
  execute_process(COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/libc.py fetch ${lock}
                          ${libc} ${given} ${debarches}
                  RESULT_VARIABLE status ERROR_VARIABLE said ERROR_STRIP_TRAILING_WHITESPACE)
  if(NOT status EQUAL 0)
    # Indented, as one line: CMake wraps other text.
    message(FATAL_ERROR " ${said}")
  endif()
  execute_process(COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/libc.py files ${lock}
                          ${libc} ${debarches}
                  OUTPUT_VARIABLE libc_sources OUTPUT_STRIP_TRAILING_WHITESPACE
                  COMMAND_ERROR_IS_FATAL ANY)
  string(REPLACE "\n" ";" libc_sources "${libc_sources}")
endif()

tarvik_epoch(epoch "${PROJECT_SOURCE_DIR}")
# Rewritten where the version or the time changes, so that what they go
# into is made again, by make too.
set(stamp ${PROJECT_BINARY_DIR}/version-and-time)
file(CONFIGURE OUTPUT ${stamp} CONTENT "${tarvik_version} ${epoch}\n")
# The source's files that the set holds, by content: each is copied into
# content/ only where its bytes changed, and what is made from it depends
# on the copy, so that a file whose time alone changed makes nothing again,
# by make too, which runs the copy again but sees the copy's time unmoved.
set(content ${PROJECT_BINARY_DIR}/content)
# The scripts that write the set go by content too, as what their outputs
# depend on.
foreach(file IN ITEMS archive/README.md CHANGELOG.md LICENSE man/tarvik.1 cmake/archive.py
                      cmake/notice.py cmake/buildinfo.py cmake/changelog.py)
  add_custom_command(OUTPUT ${content}/${file}
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${PROJECT_SOURCE_DIR}/${file}
            ${content}/${file}
    DEPENDS ${PROJECT_SOURCE_DIR}/${file} VERBATIM)
endforeach()
set(docs README.md=644=${content}/archive/README.md
         CHANGELOG.md=644=${content}/CHANGELOG.md
         LICENSE=644=${content}/LICENSE)

# What every .deb holds beside the program and its copyright file, and its
# control file but for the architecture, Built-Using and the Installed-Size
# that cmake/archive.py adds.
set(debian ${PROJECT_BINARY_DIR}/debian)
add_custom_command(OUTPUT ${debian}/changelog
  COMMAND ${CMAKE_COMMAND} -E make_directory ${debian}
  COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/changelog.py
          ${content}/CHANGELOG.md ${tarvik_version} ${epoch} ${TARVIK_MAINTAINER}
          ${debian}/changelog
  DEPENDS ${content}/CHANGELOG.md ${content}/cmake/changelog.py ${stamp}
  COMMENT "Writing Debian's changelog" VERBATIM)
set(deb_members
    usr/share/man/man1/tarvik.1.gz=644=${content}/man/tarvik.1
    usr/share/doc/tarvik/changelog.gz=644=${debian}/changelog)

# The source tarball of this tree, which the set holds beside the programs
# that were built from it: made by git archive, as the target dist makes
# it, in a checkout; from an unpacked tarball, that tarball, named by
# TARVIK_SOURCE_TARBALL.
set(TARVIK_SOURCE_TARBALL "" CACHE FILEPATH
    "The source tarball that this source was unpacked from, for the set outside a checkout")
set(tarball tarvik-${tarvik_commit_version}.tar.gz)
if(EXISTS ${PROJECT_SOURCE_DIR}/.git AND Git_FOUND)
  # Made anew by every build, since a commit moves HEAD where no file that
  # a build could depend on says so; put in place only where it differs.
  add_custom_target(source
    COMMAND ${CMAKE_COMMAND} -E make_directory ${staged}
    COMMAND ${GIT_EXECUTABLE} -C ${PROJECT_SOURCE_DIR} archive --format=tar.gz
            --prefix=tarvik-${tarvik_commit_version}/ -o ${PROJECT_BINARY_DIR}/${tarball} HEAD
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${PROJECT_BINARY_DIR}/${tarball}
            ${staged}/${tarball}
    BYPRODUCTS ${staged}/${tarball} COMMENT "Writing ${tarball} from HEAD" VERBATIM)
  add_dependencies(source current)
elseif(TARVIK_SOURCE_TARBALL)
  get_filename_component(given ${TARVIK_SOURCE_TARBALL} NAME)
  if(NOT given STREQUAL tarball)
    message(FATAL_ERROR "tarvik: TARVIK_SOURCE_TARBALL names ${given}, not ${tarball}")
  endif()
  add_custom_command(OUTPUT ${staged}/${tarball}
    COMMAND ${CMAKE_COMMAND} -E copy ${TARVIK_SOURCE_TARBALL} ${staged}/${tarball}
    DEPENDS ${TARVIK_SOURCE_TARBALL} COMMENT "Taking ${tarball}" VERBATIM)
else()
  message(FATAL_ERROR "tarvik: the release set holds its source tarball, which git archive "
                      "makes in a checkout; outside one, name it by TARVIK_SOURCE_TARBALL")
endif()

# tarvik_archive(NAME ARCHIVE TOOLCHAIN LINK BUILT MEMBERS TITLE COMPONENTS
# [CMAKE_ARGS...]): the build NAME of the release set, by TOOLCHAIN, with
# the hardening and the folder maps of cmake/reproducible.cmake and the
# linker flags LINK, whose program BUILT, stripped by its install, goes
# with the MEMBERS (a list of NAME=MODE=PATH) and the notice of the
# COMPONENTS (a list) that its link holds, made by cmake/notice.py from the
# link's map and the root of its C library, tarvik_notice_root ("-" for
# none, "own:FOLDER" for the builder's),
# under the TITLE, into ARCHIVE, a file of the set. The build
# folder keeps the program before the strip, whose symbols show its
# hardening, its map, and in notice/ the notice and the licences. The
# configure step runs without the environment's flags. The build step runs
# every time, to see what changed; the install and strip, and what follows
# them, run only where its program did. tarvik_trim, where set, is one
# more command after the install's.
set(archives "")
# The linker writes its map in the words of the locale, and notice.py
# reads the English ones.
if(CMAKE_GENERATOR MATCHES "Make")
  set(build_program ${CMAKE_COMMAND} -E env LC_ALL=C $(MAKE) tarvik)  # in make's jobserver
else()
  set(build_program ${CMAKE_COMMAND} -E env LC_ALL=C ${CMAKE_COMMAND} --build <BINARY_DIR>
                    --target tarvik --config Release)
endif()
# A generator of several configurations makes the one Release, whose
# program lies where a single one's would.
get_property(multi GLOBAL PROPERTY GENERATOR_IS_MULTI_CONFIG)
set(configurations "")
if(multi)
  set(configurations -DCMAKE_CONFIGURATION_TYPES=Release
                     -DCMAKE_RUNTIME_OUTPUT_DIRECTORY_RELEASE=<BINARY_DIR>)
endif()
function(tarvik_archive name archive toolchain link built members title components)
  set(stage ${PROJECT_BINARY_DIR}/${name}/stage)
  # The link runs in the build's top folder, with either generator: the map
  # needs no path there, which a blank in it would split in the flags.
  set(map ${PROJECT_BINARY_DIR}/${name}/tarvik.map)
  set(notice ${PROJECT_BINARY_DIR}/${name}/notice)
  ExternalProject_Add(${name}
    SOURCE_DIR ${PROJECT_SOURCE_DIR}
    BINARY_DIR ${PROJECT_BINARY_DIR}/${name}
    CONFIGURE_COMMAND
      ${CMAKE_COMMAND} -E env --unset=CXXFLAGS --unset=CPPFLAGS --unset=LDFLAGS
      ${CMAKE_COMMAND} -G ${CMAKE_GENERATOR} -S <SOURCE_DIR> -B <BINARY_DIR>
      -DCMAKE_TOOLCHAIN_FILE=${PROJECT_SOURCE_DIR}/cmake/${toolchain} ${ARGN}
      -DCMAKE_PROJECT_INCLUDE=${PROJECT_SOURCE_DIR}/cmake/reproducible.cmake
      -DCMAKE_BUILD_TYPE=Release ${configurations} -DTARVIK_WERROR=ON -DBUILD_TESTING=OFF
      -DCMAKE_EXPORT_COMPILE_COMMANDS=ON
      -DCMAKE_CXX_FLAGS= -DCMAKE_CXX_FLAGS_RELEASE=-O3
      "-DCMAKE_EXE_LINKER_FLAGS=${link} -Wl,-Map=tarvik.map"
    BUILD_COMMAND ${build_program}
    BUILD_BYPRODUCTS ${PROJECT_BINARY_DIR}/${name}/${built} ${map}
    INSTALL_COMMAND ""
    BUILD_ALWAYS ON)
  add_dependencies(${name} current)
  # strip writes the time of day into a Windows program's header, where
  # SOURCE_DATE_EPOCH does not name one: 0, as the linker leaves it.
  # Installed into stage-new/ and put into stage/ only where its bytes
  # changed, as the source's files are into content/; the link map too,
  # whose copy the notices read.
  add_custom_command(OUTPUT ${stage}/bin/${built}
    COMMAND ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=0
            ${CMAKE_COMMAND} --install ${PROJECT_BINARY_DIR}/${name} --config Release --strip
            --prefix ${stage}-new
    ${tarvik_trim}
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${stage}-new/bin/${built} ${stage}/bin/${built}
    DEPENDS ${name} ${PROJECT_BINARY_DIR}/${name}/${built}
    COMMENT "Installing the program of ${name}, stripped" VERBATIM)
  add_custom_command(OUTPUT ${map}.content
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${map} ${map}.content
    DEPENDS ${name} ${map} VERBATIM)
  execute_process(COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/notice.py
                          texts ${components}
                  OUTPUT_VARIABLE bases OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  string(REPLACE "\n" ";" bases "${bases}")
  set(texts "")
  set(notices NOTICE=644=${notice}/NOTICE)
  foreach(base IN LISTS bases)
    list(APPEND texts ${notice}/licenses/${base})
    list(APPEND notices licenses/${base}=644=${notice}/licenses/${base})
  endforeach()
  add_custom_command(OUTPUT ${notice}/NOTICE ${texts}
    COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/notice.py notice
            ${map}.content ${tarvik_notice_root} ${title} ${tarball} ${notice} ${components}
    DEPENDS ${name} ${map}.content ${content}/cmake/notice.py
    COMMENT "Writing the notice of ${name}" VERBATIM)
  set(member_files ${members})
  list(TRANSFORM member_files REPLACE "^[^=]*=[^=]*=" "")
  get_filename_component(file ${archive} NAME)
  string(REGEX REPLACE "\\.(tar\\.gz|zip)$" "" top ${file})
  add_custom_command(OUTPUT ${archive}
    COMMAND ${pack} pack ${archive} ${top} ${epoch} ${built}=755=${stage}/bin/${built} ${members}
            ${notices}
    DEPENDS ${name} ${content}/cmake/archive.py ${stage}/bin/${built}
            ${notice}/NOTICE ${texts} ${stamp} ${member_files}
    COMMENT "Packing ${archive}" VERBATIM)
  set(archives ${archives} ${archive} PARENT_SCOPE)
endfunction()

# Each Linux program is static, linked with its C library: a static PIE
# where the library has the start file for one (rcrt1.o), a plain static
# program elsewhere.
set(hardening "")
foreach(arch IN LISTS arches)
  tarvik_arch(${arch} triplet qemu debarch)
  string(REGEX REPLACE "^i[3-6]86-" "i386-" multiarch "${triplet}")
  set(tarvik_root ${libc}/${debarch})
  set(tarvik_notice_root ${tarvik_root})
  if(own_libc)
    set(tarvik_root ${own_libc})
    set(tarvik_notice_root own:${own_libc})
  endif()
  if(EXISTS ${tarvik_root}/usr/lib/${multiarch}/rcrt1.o)
    set(link -static-pie)
  else()
    set(link -static)
  endif()
  set(archive tarvik-${tarvik_version}-linux-${arch})
  # strip keeps .comment, where the compiler and the start files name the
  # compiler's version, which no run needs.
  set(tarvik_trim COMMAND ${tool_${triplet}-objcopy} --remove-section=.comment
                  ${PROJECT_BINARY_DIR}/${arch}/stage-new/bin/tarvik)
  tarvik_archive(${arch} ${staged}/${archive}.tar.gz cross.cmake ${link} tarvik
                 "tarvik.1=644=${content}/man/tarvik.1;${docs}"
                 "tarvik ${tarvik_version} for Linux on ${arch}" "glibc;linux;gcc"
                 -DTARVIK_ARCH=${arch} -DTARVIK_SYSROOT=${tarvik_root})
  set(tarvik_trim "")
  list(APPEND hardening ${arch} ${tool_${triplet}-objdump}
       ${PROJECT_BINARY_DIR}/unpacked/${archive}/tarvik ${PROJECT_BINARY_DIR}/${arch}/tarvik)
  if(own_libc)
    continue()
  endif()
  # The .deb of the same program; static, it depends on nothing, and Built-Using names the
  # sources that the licences of the libraries linked into it ask for, as
  # cmake/notice.py finds them. lintian is told why, in the
  # one tag by which it sees a static program: a static PIE needs no
  # library, and so it takes it for a shared library that lacks them.
  set(deb ${staged}/tarvik_${tarvik_version}_${debarch}.deb)
  set(control ${debian}/control-${debarch})
  set(overrides ${debian}/overrides-${debarch})
  set(why "# Static on purpose, so that the one upstream .deb of an architecture
# runs on every release that dpkg installs it on, whatever its C library.
# A distribution's own build links as it links the rest.")
  if(link STREQUAL "-static-pie")
    set(tag shared-library-lacks-prerequisites)
    set(why "# A static PIE, which needs no library: lintian takes it for a shared
# library that lacks them.\n${why}")
  else()
    set(tag statically-linked-binary)
  endif()
  file(GENERATE OUTPUT ${overrides} CONTENT "${why}\ntarvik: ${tag} [usr/bin/tarvik]
# The copyright file quotes that of GCC's runtime whole, as Debian ships
# it, and so its pointer to the GPL's text.
tarvik: copyright-refers-to-symlink-license usr/share/common-licenses/GPL\n")
  set(notice ${PROJECT_BINARY_DIR}/${arch}/notice)
  add_custom_command(OUTPUT ${notice}/copyright ${notice}/built-using
    COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/notice.py debian
            ${PROJECT_BINARY_DIR}/${arch}/tarvik.map.content ${tarvik_root} ${tarball}
            ${content}/LICENSE ${notice} glibc linux gcc
    DEPENDS ${arch} ${PROJECT_BINARY_DIR}/${arch}/tarvik.map.content
            ${content}/cmake/notice.py ${content}/LICENSE
    COMMENT "Writing Debian's copyright file and Built-Using of ${arch}" VERBATIM)
  file(GENERATE OUTPUT ${control} CONTENT "Package: tarvik
Version: ${tarvik_version}
Architecture: ${debarch}
Maintainer: ${TARVIK_MAINTAINER}
Section: utils
Priority: optional
Multi-Arch: foreign
Description: ${PROJECT_DESCRIPTION}
 tarvik reads test cases of trees from a file or standard input. For
 every tree that is a simple path it adds up, over the ways of cutting
 one edge, the labels of the middle vertex or two of both pieces, modulo
 2^32, and prints that cut sum.
")
  add_custom_command(OUTPUT ${deb}
    COMMAND ${pack} deb ${deb} ${epoch} ${control} ${notice}/built-using
            usr/bin/tarvik=755=${PROJECT_BINARY_DIR}/${arch}/stage/bin/tarvik ${deb_members}
            usr/share/doc/tarvik/copyright=644=${notice}/copyright
            usr/share/lintian/overrides/tarvik=644=${overrides}
    DEPENDS ${arch} ${content}/cmake/archive.py ${control} ${overrides}
            ${PROJECT_BINARY_DIR}/${arch}/stage/bin/tarvik ${notice}/copyright
            ${notice}/built-using ${debian}/changelog ${content}/man/tarvik.1 ${stamp}
    COMMENT "Packing ${deb}" VERBATIM)
  list(APPEND archives ${deb})
endforeach()
if(windows)
  # The Windows user has no man: the page goes along as HTML.
  set(html ${PROJECT_BINARY_DIR}/tarvik.html)
  add_custom_command(OUTPUT ${html}
    COMMAND ${tool_mandoc} -Thtml ${content}/man/tarvik.1 > ${html}.new
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${html}.new ${html}
    DEPENDS ${content}/man/tarvik.1 COMMENT "Rendering the manual as HTML")
  set(zip ${staged}/tarvik-${tarvik_version}-windows-x86_64.zip)
  set(tarvik_root -)
  set(tarvik_notice_root -)
  tarvik_archive(windows ${zip} windows.cmake -static tarvik.exe
                 "tarvik.html=644=${html};${docs}"
                 "tarvik ${tarvik_version} for Windows on x86-64" "mingw-w64;gcc")
  add_custom_command(OUTPUT ${zip} APPEND DEPENDS ${html})
  list(APPEND hardening windows ${tool_x86_64-w64-mingw32-objdump}
       ${PROJECT_BINARY_DIR}/unpacked/tarvik-${tarvik_version}-windows-x86_64/tarvik.exe
       ${PROJECT_BINARY_DIR}/windows/tarvik.exe)
endif()

list(APPEND archives ${staged}/${tarball})

# BUILDINFO: the Debian packages, with their versions, of what built the
# set: each compiler with the programs it runs, its strip and objcopy, and
# the libraries that the links took, the set's python3 with the modules
# that write its archives, dpkg-deb and the tar that it runs, mandoc and
# cmake. The source tarball is what the programs are built from, not by:
# SHA256SUMS names it, and a set from a checkout and one from its tarball
# name the same packages; git, which writes it in a checkout, is left out
# for that reason, as long as CI finds the two sets the same.
# dpkg-deb packs each .deb's data by the tar that PATH gives it.
find_program(tool_tar tar)
set(tools ${tool_dpkg-deb} ${CMAKE_COMMAND})
if(tool_tar)
  list(APPEND tools ${tool_tar})
endif()
execute_process(COMMAND ${Python3_EXECUTABLE} -c
                "import gzip, hashlib, os, sys, tarfile, zipfile; print(os.path.realpath(sys.executable), gzip.__file__, tarfile.__file__, zipfile.__file__, hashlib.__file__, sep='\\n')"
                OUTPUT_VARIABLE modules OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
string(REPLACE "\n" ";" modules "${modules}")
list(APPEND tools ${modules})
set(maps "")
set(built_for "")
foreach(arch IN LISTS arches ITEMS windows)
  if(arch STREQUAL "windows")
    if(NOT windows)
      continue()
    endif()
    set(triplet x86_64-w64-mingw32)
    list(APPEND tools ${tool_mandoc} ${tool_x86_64-w64-mingw32-windres})
    list(APPEND maps ${PROJECT_BINARY_DIR}/windows/tarvik.map.content -)
  else()
    tarvik_arch(${arch} triplet qemu debarch)
    if(own_libc)
      list(APPEND maps ${PROJECT_BINARY_DIR}/${arch}/tarvik.map.content own:${own_libc})
    else()
      list(APPEND maps ${PROJECT_BINARY_DIR}/${arch}/tarvik.map.content ${libc}/${debarch})
    endif()
  endif()
  list(APPEND built_for ${arch})
  list(APPEND tools ${tool_${triplet}-g++} ${tool_${triplet}-strip} ${tool_${triplet}-objcopy})
  foreach(program IN ITEMS cc1plus as ld collect2)
    execute_process(COMMAND ${tool_${triplet}-g++} -print-prog-name=${program}
                    OUTPUT_VARIABLE path OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(NOT IS_ABSOLUTE "${path}")
      find_program(path_${triplet}_${program} ${path})
      set(path ${path_${triplet}_${program}})
    endif()
    list(APPEND tools ${path})
  endforeach()
endforeach()
list(REMOVE_DUPLICATES tools)
set(programs ${built_for})
list(JOIN built_for " " built_for)
set(buildinfo ${staged}/BUILDINFO)
set(map_files ${maps})
list(FILTER map_files INCLUDE REGEX "[.]map[.]content$")
add_custom_command(OUTPUT ${buildinfo}
  COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/buildinfo.py ${buildinfo}
          ${tarvik_version} ${built_for} ${tools} -- ${maps}
  DEPENDS ${programs} ${map_files} ${content}/cmake/buildinfo.py ${stamp}
  COMMENT "Writing BUILDINFO" VERBATIM)
list(APPEND archives ${buildinfo})
# The source of the C library linked, as Debian gives it: each .dsc and the
# files it lists, checked against it by cmake/libc.py.
foreach(file IN LISTS libc_sources)
  add_custom_command(OUTPUT ${staged}/${file}
    COMMAND ${CMAKE_COMMAND} -E copy ${libc}/files/${file} ${staged}/${file}
    DEPENDS ${libc}/files/${file} COMMENT "Taking ${file}" VERBATIM)
  list(APPEND archives ${staged}/${file})
endforeach()
set(names "")
foreach(archive IN LISTS archives)
  get_filename_component(name ${archive} NAME)
  list(APPEND names ${name})
endforeach()
add_custom_command(OUTPUT ${out}/SHA256SUMS
  COMMAND ${pack} publish ${out} ${staged} ${names}
  DEPENDS ${archives} ${content}/cmake/archive.py
  COMMENT "Putting the set into ${out}" VERBATIM)
add_custom_target(set ALL DEPENDS ${out}/SHA256SUMS)
if(TARGET source)
  add_dependencies(set source)
endif()

if(BUILD_TESTING)
  enable_testing()
  # The programs are tested as a user gets them: unpacked from the set.
  set(unpacked ${PROJECT_BINARY_DIR}/unpacked)
  add_test(NAME unpack COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/tests/binaries.py
                               unpack ${out} ${unpacked} ${names})
  set_tests_properties(unpack PROPERTIES FIXTURES_SETUP set)
  set(tarvik_fixture set)
  tarvik_tool(lintian lintian lintian)
  if(NOT lintian)
    set(lintian -)
    tarvik_lacks(lintian "the .debs are not read by lintian: ${lintian_MISSING}")
  endif()
  # The notices' test reads Debian's copyright format by python3-debian,
  # which Debian's own python3 imports, where another one on PATH may not.
  set(debian_python "")
  foreach(python IN ITEMS ${Python3_EXECUTABLE} /usr/bin/python3)
    execute_process(COMMAND ${python} -c "import debian.copyright" RESULT_VARIABLE status
                    OUTPUT_QUIET ERROR_QUIET)
    if(status EQUAL 0)
      set(debian_python ${python})
      break()
    endif()
  endforeach()
  function(tarvik_notice_test name folder deb)
    if(NOT debian_python)
      tarvik_lacks(${name}/notice
                   "no python3 here imports debian.copyright (Debian's package python3-debian)")
      return()
    endif()
    set(Python3_EXECUTABLE ${debian_python})
    tarvik_test(${name}/notice notice.py ${PROJECT_BINARY_DIR}/${name}/tarvik.map ${folder} ${deb}
                ${out}/${tarball} ${ARGN})
  endfunction()
  set(first "")
  if(arches)
    list(GET arches 0 first)
  endif()
  foreach(arch IN LISTS arches)
    tarvik_arch(${arch} triplet qemu debarch)
    string(REGEX REPLACE "-.*" "" processor "${triplet}")
    set(tarvik_emulator qemu-${qemu})
    tarvik_program_tests(${arch}/ ${unpacked}/tarvik-${tarvik_version}-linux-${arch}/tarvik
                         ${PROJECT_BINARY_DIR}/version Linux ${processor})
    if(own_libc)
      # The builder's C library, of no package: the notice names it.
      tarvik_notice_test(${arch} ${unpacked}/tarvik-${tarvik_version}-linux-${arch} -
                         own ${own_libc})
      continue()
    endif()
    # The terms of the C library's source, and a planted fault in them,
    # for the first architecture: the rule is the same for all.
    if(arch STREQUAL "${first}")
      file(STRINGS ${lock} glibc_version REGEX "^deb libc6-dev [^ ]+ ${debarch} ")
      string(REGEX REPLACE "^deb libc6-dev ([^ ]+) .*" "\\1" glibc_version "${glibc_version}")
      tarvik_test(${arch}/terms terms.py ${CMAKE_CURRENT_LIST_DIR}/notice.py
                  ${PROJECT_BINARY_DIR}/${arch}/tarvik.map ${libc}/${debarch}
                  ${libc}/source/glibc_${glibc_version})
    endif()
    set(deb ${out}/tarvik_${tarvik_version}_${debarch}.deb)
    tarvik_test(${arch}/deb deb.py ${deb} ${out}/tarvik-${tarvik_version}-linux-${arch}.tar.gz
                ${debarch} ${tarvik_version} ${epoch} ${lintian})
    tarvik_notice_test(${arch} ${unpacked}/tarvik-${tarvik_version}-linux-${arch} ${deb}
                       ${lock} ${libc}/${debarch} ${libc}/files ${debarch})
  endforeach()
  if(windows)
    set(tarvik_emulator wine)
    tarvik_program_tests(windows/
                         ${unpacked}/tarvik-${tarvik_version}-windows-x86_64/tarvik.exe
                         ${PROJECT_BINARY_DIR}/version Windows x86_64)
    tarvik_notice_test(windows ${unpacked}/tarvik-${tarvik_version}-windows-x86_64 -)
  endif()
  set(tarvik_emulator "")
  # It reads each .dsc by python3-debian, as the notices' test does.
  if(debian_python)
    set(python ${Python3_EXECUTABLE})
    set(Python3_EXECUTABLE ${debian_python})
    tarvik_test(set binaries.py check ${out} ${epoch} ${names})
    set(Python3_EXECUTABLE ${python})
  else()
    tarvik_lacks(set "no python3 here imports debian.deb822 (Debian's package python3-debian)")
  endif()
  tarvik_test(hardening hardening.py ${hardening})
endif()
