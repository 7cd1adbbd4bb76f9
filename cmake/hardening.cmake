# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 The tarvik authors
#
# The hardening that Debian 12's dpkg-buildflags gives its own packages
# with all hardening on, for the builds of the presets and of the release
# set, which name this file, or cmake/reproducible.cmake, in
# CMAKE_PROJECT_INCLUDE; a build without it gets the builder's flags
# alone, and no test of its hardening. Each option goes in only where the
# compiler or linker takes it: stack protector strong, stack clash
# protection, control-flow protection (x86), _FORTIFY_SOURCE=2 (Debian
# 12's level) in the build types that optimise unless the builder's flags
# define or undefine it themselves, RELRO and binding now, a stack that
# no code runs from, and PIE. A link given -static or -static-pie by the
# builder gets no -pie, which would undo them; its code is still position
# independent, as -static-pie needs.
set(TARVIK_HARDENED ON)
include(CheckCXXCompilerFlag)
include(CheckLinkerFlag)

set(CMAKE_POSITION_INDEPENDENT_CODE ON)
if(NOT CMAKE_EXE_LINKER_FLAGS MATCHES "(^| )-static(-pie)?( |$)")
  include(CheckPIESupported)
  check_pie_supported()
endif()

# Windows probes every page of a large stack frame itself (___chkstk),
# and mingw-w64's g++ 12 takes -fstack-clash-protection only to fail with
# an internal compiler error in seh_emit_stackalloc. There the stack
# protector's library is linked on request.
set(options -fstack-protector-strong -fcf-protection)
if(NOT WIN32)
  list(APPEND options -fstack-clash-protection)
endif()
foreach(option IN LISTS options)
  string(MAKE_C_IDENTIFIER "TARVIK_HAS${option}" known)
  check_cxx_compiler_flag(${option} ${known})
  if(${known})
    add_compile_options(${option})
    if(WIN32)
      add_link_options(${option})
    endif()
  endif()
endforeach()

# RELRO and binding now are ELF's; PE's linker takes -z too. A stack that
# no code may run from is asked for outright: the linker gives one anyway
# but on MIPS, where glibc marks the stack executable for the FPU emulation
# of Linux before 4.8.
if(NOT WIN32)
  check_linker_flag(CXX LINKER:-z,relro,-z,now TARVIK_HAS_RELRO_NOW)
  if(TARVIK_HAS_RELRO_NOW)
    add_link_options(LINKER:-z,relro,-z,now)
  endif()
  check_linker_flag(CXX LINKER:-z,noexecstack TARVIK_HAS_NOEXECSTACK)
  if(TARVIK_HAS_NOEXECSTACK)
    add_link_options(LINKER:-z,noexecstack)
  endif()
endif()

# Fortify needs optimisation, or the compiler warns. Under AddressSanitizer
# the checked variants of the string functions would bypass its own checks.
# A level in the builder's flags is the builder's choice.
if(NOT TARVIK_SANITIZE AND NOT CMAKE_CXX_FLAGS MATCHES "-[DU] *_FORTIFY_SOURCE")
  add_compile_definitions($<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:_FORTIFY_SOURCE=2>)
endif()
