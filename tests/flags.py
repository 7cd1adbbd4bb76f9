# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 The tarvik authors
"""The flags of a packager's build are the packager's.

Usage: flags.py SOURCE_DIR CMAKE CXX

Configures SOURCE_DIR in a temporary folder as a distribution does, with
build type None, no preset, the compiler CXX and CXXFLAGS and LDFLAGS of
its own in the environment, and builds the program:

- the compile line holds the packager's CXXFLAGS and, besides them, only
  the program's own: the language level, the warnings, the version and
  64-bit file offsets; the link line only the packager's CXXFLAGS and
  LDFLAGS;
- the debug information names the build folder as DW_AT_comp_dir, and
  the source file by a path that names it, from there.
"""

import json
import os
import re
import shlex
import subprocess
import sys
import tempfile

import harness

CXXFLAGS = ["-O1", "-g", "-fno-omit-frame-pointer"]
LDFLAGS = ["-Wl,--as-needed"]
OWN = re.compile(r"-std=c\+\+20|-W(all|extra|pedantic|shadow|conversion|sign-conversion)|"
                 r"-DTARVIK_VERSION=.*|-D_FILE_OFFSET_BITS=64")
# What CMake adds for its own bookkeeping of dependencies (of a link too in
# the CMake 3.31 of Debian 13).
CMAKE = re.compile(r"-MD|-Wl,--dependency-file=\S+")


def others(tokens, allowed):
    """The tokens of a command line beyond the compiler, its input and output,
    the allowed ones and the program's own."""
    rest, skip = [], False
    for t in tokens[1:]:
        if skip:
            skip = False
        elif t in ("-o", "-c", "-MF", "-MT"):
            skip = True
        elif t not in allowed and not OWN.fullmatch(t) and not CMAKE.fullmatch(t) and \
                not t.endswith(".o"):
            rest.append(t)
    return rest


def main():
    source, cmake, cxx = sys.argv[1:4]
    env = {k: v for k, v in os.environ.items()
           if k not in ("CPPFLAGS", "MAKEFLAGS", "MFLAGS", "MAKELEVEL")}
    env.update(CXXFLAGS=" ".join(CXXFLAGS), LDFLAGS=" ".join(LDFLAGS))
    problems = []
    with tempfile.TemporaryDirectory(prefix="tarvik-flags-") as build:
        build = os.path.realpath(build)
        for step in ([cmake, "-S", source, "-B", build, "-DCMAKE_BUILD_TYPE=None",
                      "-DBUILD_TESTING=OFF", f"-DCMAKE_CXX_COMPILER={cxx}",
                      "-DCMAKE_EXPORT_COMPILE_COMMANDS=ON"], [cmake, "--build", build]):
            subprocess.run(step, check=True, stdout=subprocess.DEVNULL, env=env)
        with open(os.path.join(build, "compile_commands.json"), encoding="utf-8") as f:
            entry = next(e for e in json.load(f) if e["file"].endswith("src/tarvik.cpp"))
        compile_line = shlex.split(entry["command"])
        extra = others(compile_line, CXXFLAGS)
        if extra or not all(t in compile_line for t in CXXFLAGS):
            problems.append(f"compile line {entry['command']!r}: not the packager's "
                            f"{CXXFLAGS} and the program's own; beyond them {extra}")
        with open(os.path.join(build, "CMakeFiles", "tarvik.dir", "link.txt"),
                  encoding="utf-8") as f:
            link_line = shlex.split(f.read())
        extra = others(link_line, CXXFLAGS + LDFLAGS)
        if extra or not all(t in link_line for t in LDFLAGS):
            problems.append(f"link line {link_line}: beyond the packager's flags {extra}")
        info = subprocess.run(["readelf", "--debug-dump=info", os.path.join(build, "tarvik")],
                              check=True, stdout=subprocess.PIPE).stdout.decode()
        # The first unit's own attributes, each a line "DW_AT_X : ...: VALUE".
        found = {}
        for line in info.split("DW_TAG_compile_unit", 1)[-1].splitlines()[:20]:
            m = re.search(r"DW_AT_(name|comp_dir)\s*:", line)
            if m and m.group(1) not in found:
                found[m.group(1)] = line.rsplit(": ", 1)[-1].strip()
        comp_dir, name = found.get("comp_dir"), found.get("name")
        print(f"DW_AT_comp_dir {comp_dir}, DW_AT_name {name}")
        if comp_dir != build:
            problems.append(f"DW_AT_comp_dir {comp_dir}, want the build folder {build}")
        if name is None or not os.path.isfile(os.path.join(comp_dir or "", name)):
            problems.append(f"DW_AT_name {name} names no file from {comp_dir}")
    harness.report([("a packager's build", problems)] if problems else [], 1)


if __name__ == "__main__":
    main()
