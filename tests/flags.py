# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 The tarvik authors
"""The flags a builder gives win over the hardening the project adds, one
row a documented rule.

Usage: flags.py SOURCE_DIR CMAKE CXX

Each row configures the program in a temporary folder, with the flags of
the row in the environment or on the command line, and reads the compile
and link commands that CMake generated for it (flags.make and link.txt of
the Makefile generator), without building. The last row builds, by a
compiler wrapper whose link step rejects every -z option: the project then
adds none, and the build succeeds.
"""

import os
import platform
import shlex
import subprocess
import sys
import tempfile

import harness

PROTECTOR = "-fstack-protector-strong"
CLASH = "-fstack-clash-protection"
CET = "-fcf-protection"
FORTIFY = "-D_FORTIFY_SOURCE=2"
# Linker options as the linker gets them, whichever way the driver is told.
RELRO = "-z relro"
NOW = "-z now"
X86 = platform.machine() == "x86_64"
DEFAULTS = [PROTECTOR, CLASH, FORTIFY, RELRO, NOW] + ([CET] if X86 else [])
RELEASE = ["-DCMAKE_BUILD_TYPE=Release"]

# (rule, environment, cmake arguments, options that must be there, that
# must not)
ROWS = [
    ("no flags: every default", {}, RELEASE, DEFAULTS, []),
    ("-fno-stack-protector keeps out the protector",
     {"CXXFLAGS": "-fno-stack-protector"}, RELEASE, [CLASH, RELRO], [PROTECTOR]),
    ("-fstack-protector keeps out -strong", {"CXXFLAGS": "-fstack-protector"}, RELEASE,
     ["-fstack-protector"], [PROTECTOR]),
    ("-fstack-protector-all keeps out -strong", {"CXXFLAGS": "-fstack-protector-all"}, RELEASE,
     ["-fstack-protector-all"], [PROTECTOR]),
    ("-fno-stack-clash-protection keeps out the clash protection",
     {"CXXFLAGS": "-fno-stack-clash-protection"}, RELEASE, [PROTECTOR], [CLASH]),
    ("-fstack-clash-protection given is not doubled",
     {"CXXFLAGS": "-fstack-clash-protection"}, RELEASE, [CLASH], ["twice " + CLASH]),
    ("-fcf-protection=none keeps out -fcf-protection", {"CXXFLAGS": "-fcf-protection=none"},
     RELEASE, ["-fcf-protection=none", PROTECTOR], [CET]),
    ("-D_FORTIFY_SOURCE=3 keeps out level 2", {"CXXFLAGS": "-O2 -D_FORTIFY_SOURCE=3"}, RELEASE,
     ["-D_FORTIFY_SOURCE=3"], [FORTIFY]),
    ("-U_FORTIFY_SOURCE keeps out level 2", {"CXXFLAGS": "-U_FORTIFY_SOURCE"}, RELEASE,
     ["-U_FORTIFY_SOURCE"], [FORTIFY]),
    ("a fortify level in the build type's flags", {},
     ["-DCMAKE_BUILD_TYPE=Release", "-DCMAKE_CXX_FLAGS_RELEASE=-O2 -D_FORTIFY_SOURCE=3"],
     ["-D_FORTIFY_SOURCE=3"], [FORTIFY]),
    ("build type names regardless of case", {}, ["-DCMAKE_BUILD_TYPE=release"], DEFAULTS, []),
    ("build type None gets no fortify", {}, ["-DCMAKE_BUILD_TYPE=None"],
     [PROTECTOR, RELRO, NOW], [FORTIFY]),
    ("build type Debug gets no fortify", {}, ["-DCMAKE_BUILD_TYPE=Debug"], [PROTECTOR], [FORTIFY]),
    ("-Wl,-z,norelro keeps out -z relro", {"LDFLAGS": "-Wl,-z,norelro"}, RELEASE, [NOW], [RELRO]),
    ("-Wl,-z,lazy keeps out -z now", {"LDFLAGS": "-Wl,-z,lazy"}, RELEASE, [RELRO], [NOW]),
    ("-Xlinker -z -Xlinker lazy keeps out -z now", {"LDFLAGS": "-Xlinker -z -Xlinker lazy"},
     RELEASE, [RELRO], [NOW]),
    ("-z lazy through the driver keeps out -z now", {"LDFLAGS": "-z lazy"}, RELEASE,
     [RELRO], [NOW]),
    ("-z norelro in the build type's linker flags", {},
     ["-DCMAKE_BUILD_TYPE=Release", "-DCMAKE_EXE_LINKER_FLAGS_RELEASE=-Wl,-z,norelro"],
     [NOW], [RELRO]),
]

# A compiler whose link step, as Apple's linker does, rejects -z.
WRAPPER = """#!/bin/sh
case " $* " in
*" -c "*) ;;
*-z*) echo "ld: unknown option: -z" >&2; exit 1 ;;
esac
exec {cxx} "$@"
"""


def linker_words(words):
    """The options passed through to the linker by -Wl,... and -Xlinker,
    and -z X given to the driver, each -z with its keyword as "-z X"."""
    out = []
    i = 0
    while i < len(words):
        w = words[i]
        if w.startswith("-Wl,"):
            out += w.split(",")[1:]
        elif w == "-Xlinker" and i + 1 < len(words):
            out.append(words[i + 1])
            i += 1
        elif w == "-z" and i + 1 < len(words):
            out += [w, words[i + 1]]
            i += 1
        i += 1
    return [f"-z {out[i + 1]}" for i, w in enumerate(out) if w == "-z" and i + 1 < len(out)]


def generated(folder):
    """The words of the compile flags and definitions of tarvik, and of its
    link command, as CMake wrote them."""
    target = os.path.join(folder, "CMakeFiles", "tarvik.dir")
    compile_words = []
    with open(os.path.join(target, "flags.make"), encoding="utf-8") as f:
        for line in f:
            if line.startswith(("CXX_FLAGS = ", "CXX_DEFINES = ")):
                compile_words += shlex.split(line.split(" = ", 1)[1])
    with open(os.path.join(target, "link.txt"), encoding="utf-8") as f:
        link_words = shlex.split(f.read())
    return compile_words, link_words


def configure(source, cmake, cxx, env, args, folder):
    env = dict({k: v for k, v in os.environ.items()
                if k not in ("CXXFLAGS", "CPPFLAGS", "LDFLAGS", "MAKEFLAGS", "MFLAGS",
                             "MAKELEVEL")}, **env)
    p = subprocess.run([cmake, "-G", "Unix Makefiles", "-S", source, "-B", folder,
                        "-DBUILD_TESTING=OFF", f"-DCMAKE_CXX_COMPILER={cxx}"] + args,
                       stdout=subprocess.PIPE, stderr=subprocess.STDOUT, env=env)
    return p.returncode, p.stdout.decode("utf-8", "replace"), env


def row(source, cmake, cxx, env, args, want, unwanted, folder):
    status, log, _ = configure(source, cmake, cxx, env, args, folder)
    if status != 0:
        return [f"configure status {status}: {log[-500:]!r}"]
    compile_words, link_words = generated(folder)
    words = compile_words + link_words + linker_words(link_words)
    problems = [f"{w} missing" for w in want if w not in words]
    for w in unwanted:
        if w.startswith("twice "):
            if compile_words.count(w[6:]) > 1:
                problems.append(f"{w[6:]} added beside the given one")
        elif w in words:
            problems.append(f"{w} added")
    return problems


def rejecting_linker(source, cmake, cxx, folder):
    os.mkdir(folder)
    wrapper = os.path.join(folder, "c++")
    with open(wrapper, "w", encoding="utf-8") as f:
        f.write(WRAPPER.format(cxx=shlex.quote(cxx)))
    os.chmod(wrapper, 0o755)
    build = os.path.join(folder, "build")
    status, log, env = configure(source, cmake, wrapper, {}, RELEASE, build)
    if status != 0:
        return [f"configure status {status}: {log[-500:]!r}"]
    p = subprocess.run([cmake, "--build", build, "--target", "tarvik"], env=env,
                       stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    if p.returncode != 0:
        return [f"build status {p.returncode}: {p.stdout.decode()[-500:]!r}"]
    _, link_words = generated(build)
    return [f"{w} added" for w in linker_words(link_words)]


def main():
    source, cmake, cxx = sys.argv[1:4]
    failures = []
    with tempfile.TemporaryDirectory(prefix="tarvik-flags-") as tmp:
        for i, (name, env, args, want, unwanted) in enumerate(ROWS):
            problems = row(source, cmake, cxx, env, args, want, unwanted,
                           os.path.join(tmp, str(i)))
            if problems:
                failures.append((name, problems))
        problems = rejecting_linker(source, cmake, cxx, os.path.join(tmp, "wrapper"))
        if problems:
            failures.append(("a linker that rejects -z: nothing added, and it builds", problems))
    harness.report(failures, len(ROWS) + 1)


if __name__ == "__main__":
    main()
