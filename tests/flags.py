# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 The tarvik authors
"""The flags a builder gives win over the hardening the project adds.

Usage: flags.py SOURCE_DIR CMAKE CXX

Builds the program three ways in temporary folders and reads the compile
and link commands of the build's verbose log:
- with a distribution's flags that turn hardening off, none of the
  project's hardening is added;
- with a fortify level in CMAKE_CXX_FLAGS_RELEASE, the project adds no
  level of its own and the build prints no warning;
- with no flags, every default stands.
"""

import os
import platform
import shlex
import subprocess
import sys
import tempfile

import harness

PROTECTOR = "-fstack-protector-strong"
CET = "-fcf-protection"
FORTIFY = "-D_FORTIFY_SOURCE=2"
# Linker options as the linker gets them, whichever way the driver is told.
RELRO = "-z relro"
NOW = "-z now"
DEFAULTS = [PROTECTOR, FORTIFY, RELRO, NOW] + ([CET] if platform.machine() == "x86_64" else [])

# (name, environment, cmake arguments, options that must be there, that must not)
CASES = [
    ("hardening turned off by the flags",
     {"CXXFLAGS": "-O2 -fno-stack-protector -fcf-protection=none",
      "LDFLAGS": "-Wl,-z,norelro -Wl,-z,lazy"},
     ["-DCMAKE_BUILD_TYPE=None"], [], DEFAULTS),
    ("fortify level of the release flags",
     {}, ["-DCMAKE_BUILD_TYPE=Release", "-DCMAKE_CXX_FLAGS_RELEASE=-O2 -D_FORTIFY_SOURCE=3"],
     ["-D_FORTIFY_SOURCE=3", PROTECTOR, RELRO, NOW], [FORTIFY]),
    ("no flags", {}, ["-DCMAKE_BUILD_TYPE=Release"], DEFAULTS, []),
]


def commands(log):
    """The compile command of src/tarvik.cpp and the link command of
    tarvik in a verbose build log, each as a list of words."""
    compile_cmd = link_cmd = None
    for line in log.splitlines():
        try:
            words = shlex.split(line)
        except ValueError:
            continue
        if "-c" in words and any(w.endswith("src/tarvik.cpp") for w in words):
            compile_cmd = words
        elif "-o" in words and words[words.index("-o") + 1] == "tarvik":
            link_cmd = words
    return compile_cmd, link_cmd


def linker_words(words):
    """The options passed through to the linker by -Wl,... and -Xlinker."""
    out = []
    for i, w in enumerate(words):
        if w.startswith("-Wl,"):
            out += w.split(",")[1:]
        elif w == "-Xlinker" and i + 1 < len(words):
            out.append(words[i + 1])
    return out


def build(source, cmake, cxx, env, args, folder):
    env = dict({k: v for k, v in os.environ.items()
                if k not in ("CXXFLAGS", "LDFLAGS", "MAKEFLAGS", "MFLAGS", "MAKELEVEL")}, **env)
    subprocess.run([cmake, "-S", source, "-B", folder, "-DTARVIK_TESTS=OFF",
                    f"-DCMAKE_CXX_COMPILER={cxx}"] + args,
                   check=True, stdout=subprocess.DEVNULL, env=env)
    p = subprocess.run([cmake, "--build", folder, "--verbose", "--target", "tarvik"],
                       stdout=subprocess.PIPE, stderr=subprocess.STDOUT, env=env)
    return p.returncode, p.stdout.decode("utf-8", "replace")


def main():
    source, cmake, cxx = sys.argv[1:4]
    failures = []
    with tempfile.TemporaryDirectory(prefix="tarvik-flags-") as tmp:
        for i, (name, env, args, want, unwanted) in enumerate(CASES):
            status, log = build(source, cmake, cxx, env, args, os.path.join(tmp, str(i)))
            problems = [] if status == 0 else [f"build status {status}: {log[-500:]!r}"]
            compile_cmd, link_cmd = commands(log)
            if compile_cmd is None or link_cmd is None:
                problems.append("no compile or link command of tarvik in the build log")
            else:
                linker = " ".join(linker_words(link_cmd))
                words = compile_cmd + link_cmd + [w for w in (RELRO, NOW) if w in linker]
                problems += [f"{w} missing" for w in want if w not in words]
                problems += [f"{w} added" for w in unwanted if w in words]
            problems += [f"the build warns: {line.strip()}" for line in log.splitlines()
                         if "warning" in line.lower()]
            if problems:
                failures.append((name, problems))
    harness.report(failures, len(CASES))


if __name__ == "__main__":
    main()
