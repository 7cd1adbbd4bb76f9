# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 The tarvik authors
"""The flags of a builder are the builder's.

Usage: flags.py SOURCE_DIR CMAKE CXX [GENERATOR]

Configures SOURCE_DIR in temporary folders, by GENERATOR (that of the
build that runs the test), with the compiler CXX and flags of the
builder's own in the environment, and builds the program; the compile and
link lines are those of CMake's file API, whatever the generator. A
generator of several configurations has no build type to leave out:
there, build type None is the configuration None, the one of the
builder's flags alone, a build with no build type builds that too, and a
build that names neither flags nor a configuration builds the default,
Release.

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
# The generator of the build that runs the test, and whether it makes
# several configurations.
GENERATOR, MULTI = [], False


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


def build(source, cmake, cxx, folder, args, env, config=None):
    """Configures and builds source in folder, in the configuration config
    (a build type, or for a generator of several configurations the one
    configuration; None for neither); returns the tokens of the program's
    compile line and of its link line, as CMake's file API gives them,
    and the path of the program."""
    query = os.path.join(folder, ".cmake", "api", "v1", "query")
    os.makedirs(query)
    open(os.path.join(query, "codemodel-v2"), "w").close()
    kind = "CMAKE_CONFIGURATION_TYPES" if MULTI else "CMAKE_BUILD_TYPE"
    chosen = [f"-D{kind}={config}"] if config else []
    for step in ([cmake, *GENERATOR, "-S", source, "-B", folder, "-DBUILD_TESTING=OFF",
                  f"-DCMAKE_CXX_COMPILER={cxx}", *chosen, *args],
                 [cmake, "--build", folder] + (["--config", config] if MULTI and config else [])):
        subprocess.run(step, check=True, stdout=subprocess.DEVNULL, env=env)
    reply = os.path.join(folder, ".cmake", "api", "v1", "reply")

    def read(name):
        with open(os.path.join(reply, name), encoding="utf-8") as f:
            return json.load(f)
    index = read(sorted(n for n in os.listdir(reply) if n.startswith("index-"))[-1])
    model = read(index["reply"]["codemodel-v2"]["jsonFile"])
    # The configuration built: the one named, or the generator's default.
    configurations = model["configurations"]
    built = next((c for c in configurations if c["name"] == (config or "")), None) or \
        next(c for c in configurations if c["name"] in ("Release", ""))
    target = read(next(t["jsonFile"] for t in built["targets"] if t["name"] == "tarvik"))
    group = next(g for g in target["compileGroups"] if g["language"] == "CXX")
    compile_line = [cxx] + [t for f in group["compileCommandFragments"]
                            for t in shlex.split(f["fragment"])]
    compile_line += [f"-D{d['define']}" for d in group.get("defines", [])]
    compile_line += [f"-I{i['path']}" for i in group.get("includes", [])]
    link_line = [cxx] + [t for f in target["link"]["commandFragments"] if f["role"] == "flags"
                         for t in shlex.split(f["fragment"])]
    program = os.path.join(folder, target["artifacts"][0]["path"])
    return compile_line, link_line, program


def packager(source, cmake, cxx, env, folder):
    problems = []
    env = dict(env, CXXFLAGS=" ".join(CXXFLAGS), LDFLAGS=" ".join(LDFLAGS))
    compile_line, link_line, program = build(source, cmake, cxx, folder, [], env, "None")
    extra = others(compile_line, CXXFLAGS)
    if extra or not all(t in compile_line for t in CXXFLAGS):
        problems.append(f"compile line {compile_line}: not the packager's "
                        f"{CXXFLAGS} and the program's own; beyond them {extra}")
    extra = others(link_line, CXXFLAGS + LDFLAGS)
    if extra or not all(t in link_line for t in LDFLAGS):
        problems.append(f"link line {link_line}: beyond the packager's flags {extra}")
    info = subprocess.run(["readelf", "--debug-dump=info", program],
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
    compile_line, _, _ = build(source, cmake, cxx, folder, [], dict(env, CXXFLAGS=" ".join(flags)),
                               "None" if MULTI else None)
    print(f"CXXFLAGS={' '.join(flags)}, no build type: {' '.join(compile_line)}")
    extra = others(compile_line, flags)
    if extra or not all(t in compile_line for t in flags):
        return [f"compile line {compile_line}: not {flags} and the program's own; "
                f"beyond them {extra}"]
    return []


def bare(source, cmake, cxx, env, folder):
    compile_line, _, program = build(source, cmake, cxx, folder, [], env)
    levels = [t for t in compile_line if re.fullmatch(r"-O[1-3sz]?|-Ofast", t)]
    if not levels:
        return [f"compile line {compile_line}: no optimisation"]
    # Under a generator of several configurations, the build made Release.
    if not os.path.isfile(program):
        return [f"a build that names no configuration made no {program}"]
    return []


def fortified(source, cmake, cxx, env, folder):
    level = "-D_FORTIFY_SOURCE=3"
    compile_line, _, _ = build(source, cmake, cxx, folder, [
        "-DTARVIK_WERROR=ON",
        f"-DCMAKE_PROJECT_INCLUDE={os.path.join(source, 'cmake', 'hardening.cmake')}"],
        dict(env, CXXFLAGS=level), "Release")
    print(f"CXXFLAGS={level} under the presets' hardening: {' '.join(compile_line)}")
    fortify = [t for t in compile_line if "_FORTIFY_SOURCE" in t]
    if fortify != [level]:
        return [f"compile line {compile_line}: fortify {fortify}, want only {level}"]
    return []


def main():
    global GENERATOR, MULTI
    source, cmake, cxx = sys.argv[1:4]
    if len(sys.argv) > 4 and sys.argv[4]:
        GENERATOR = ["-G", sys.argv[4]]
        MULTI = sys.argv[4] in ("Ninja Multi-Config", "Xcode") or \
            sys.argv[4].startswith("Visual Studio")
    print(f"generator: {sys.argv[4] if len(sys.argv) > 4 else 'the default'}")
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
