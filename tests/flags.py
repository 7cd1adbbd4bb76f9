# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 The tarvik authors
"""The flags of a builder are the builder's.

Usage: flags.py SOURCE_DIR CMAKE CXX

Configures SOURCE_DIR in temporary folders with the compiler CXX and
flags of the builder's own in the environment, and builds the program:

- a packager's build, as a distribution makes it, with build type None,
  no preset, CXXFLAGS and LDFLAGS: the compile line holds the packager's
  CXXFLAGS and, besides them, only the program's own: the language level,
  the warnings, the folder of the version's header and 64-bit file
  offsets; the link line only the packager's CXXFLAGS and LDFLAGS; and the debug information names
  the build folder as DW_AT_comp_dir, and the source file by a path that
  names it, from there;
- a build with CXXFLAGS and no build type: the compile line holds those
  and the program's own only, no flags of a build type;
- a build with neither flags nor a build type: the program is optimised;
- a fortify level in the builder's CXXFLAGS, in a Release build with the
  presets' hardening and warnings as errors: it builds, with the
  builder's level and not the presets' own.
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
                 r"-I.*/generated|-D_FILE_OFFSET_BITS=64")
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


def build(source, cmake, cxx, folder, args, env):
    """Configures and builds source in folder; returns the tokens of the
    program's compile line and of its link line."""
    for step in ([cmake, "-S", source, "-B", folder, "-DBUILD_TESTING=OFF",
                  f"-DCMAKE_CXX_COMPILER={cxx}", "-DCMAKE_EXPORT_COMPILE_COMMANDS=ON", *args],
                 [cmake, "--build", folder]):
        subprocess.run(step, check=True, stdout=subprocess.DEVNULL, env=env)
    with open(os.path.join(folder, "compile_commands.json"), encoding="utf-8") as f:
        entry = next(e for e in json.load(f) if e["file"].endswith("src/tarvik.cpp"))
    with open(os.path.join(folder, "CMakeFiles", "tarvik.dir", "link.txt"), encoding="utf-8") as f:
        return shlex.split(entry["command"]), shlex.split(f.read())


def packager(source, cmake, cxx, env, folder):
    problems = []
    env = dict(env, CXXFLAGS=" ".join(CXXFLAGS), LDFLAGS=" ".join(LDFLAGS))
    compile_line, link_line = build(source, cmake, cxx, folder, ["-DCMAKE_BUILD_TYPE=None"], env)
    extra = others(compile_line, CXXFLAGS)
    if extra or not all(t in compile_line for t in CXXFLAGS):
        problems.append(f"compile line {compile_line}: not the packager's "
                        f"{CXXFLAGS} and the program's own; beyond them {extra}")
    extra = others(link_line, CXXFLAGS + LDFLAGS)
    if extra or not all(t in link_line for t in LDFLAGS):
        problems.append(f"link line {link_line}: beyond the packager's flags {extra}")
    info = subprocess.run(["readelf", "--debug-dump=info", os.path.join(folder, "tarvik")],
                          check=True, stdout=subprocess.PIPE).stdout.decode()
    # The first unit's own attributes, each a line "DW_AT_X : ...: VALUE".
    found = {}
    for line in info.split("DW_TAG_compile_unit", 1)[-1].splitlines()[:20]:
        m = re.search(r"DW_AT_(name|comp_dir)\s*:", line)
        if m and m.group(1) not in found:
            found[m.group(1)] = line.rsplit(": ", 1)[-1].strip()
    comp_dir, name = found.get("comp_dir"), found.get("name")
    print(f"DW_AT_comp_dir {comp_dir}, DW_AT_name {name}")
    if comp_dir != folder:
        problems.append(f"DW_AT_comp_dir {comp_dir}, want the build folder {folder}")
    if name is None or not os.path.isfile(os.path.join(comp_dir or "", name)):
        problems.append(f"DW_AT_name {name} names no file from {comp_dir}")
    return problems


def untyped(source, cmake, cxx, env, folder):
    flags = ["-O2", "-g"]
    compile_line, _ = build(source, cmake, cxx, folder, [], dict(env, CXXFLAGS=" ".join(flags)))
    print(f"CXXFLAGS={' '.join(flags)}, no build type: {' '.join(compile_line)}")
    extra = others(compile_line, flags)
    if extra or not all(t in compile_line for t in flags):
        return [f"compile line {compile_line}: not {flags} and the program's own; "
                f"beyond them {extra}"]
    return []


def bare(source, cmake, cxx, env, folder):
    compile_line, _ = build(source, cmake, cxx, folder, [], env)
    levels = [t for t in compile_line if re.fullmatch(r"-O[1-3sz]?|-Ofast", t)]
    if not levels:
        return [f"compile line {compile_line}: no optimisation"]
    return []


def fortified(source, cmake, cxx, env, folder):
    level = "-D_FORTIFY_SOURCE=3"
    compile_line, _ = build(source, cmake, cxx, folder, [
        "-DCMAKE_BUILD_TYPE=Release", "-DTARVIK_WERROR=ON",
        f"-DCMAKE_PROJECT_INCLUDE={os.path.join(source, 'cmake', 'hardening.cmake')}"],
        dict(env, CXXFLAGS=level))
    print(f"CXXFLAGS={level} under the presets' hardening: {' '.join(compile_line)}")
    fortify = [t for t in compile_line if "_FORTIFY_SOURCE" in t]
    if fortify != [level]:
        return [f"compile line {compile_line}: fortify {fortify}, want only {level}"]
    return []


def main():
    source, cmake, cxx = sys.argv[1:4]
    # The variables of a make that runs this test, and every flag of the
    # environment, are left out: each build names its own.
    env = {k: v for k, v in os.environ.items()
           if k not in ("CPPFLAGS", "CXXFLAGS", "LDFLAGS", "MAKEFLAGS", "MFLAGS", "MAKELEVEL")}
    failures = []
    for name, check in (("a packager's build", packager),
                        ("CXXFLAGS and no build type", untyped),
                        ("neither flags nor a build type", bare),
                        ("a fortify level of the builder's", fortified)):
        with tempfile.TemporaryDirectory(prefix="tarvik-flags-") as folder:
            try:
                problems = check(source, cmake, cxx, env, os.path.realpath(folder))
            except subprocess.CalledProcessError as e:
                problems = [f"{' '.join(e.cmd[:3])} ... failed with status {e.returncode}"]
        if problems:
            failures.append((name, problems))
    harness.report(failures, 4)


if __name__ == "__main__":
    main()
