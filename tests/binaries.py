# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 The tarvik authors
"""The release set: a static program for each architecture, and the
checksums.

Usage: binaries.py DIR FILE...

DIR holds exactly the FILEs and SHA256SUMS, which lists each of them with
its SHA-256, in the format of sha256sum -c. readelf finds every Linux
binary statically linked: no program interpreter and no shared library
needed. Each has RELRO; one with a dynamic section, a static PIE, binds
now; none holds debug information or a symbol table. The Windows
program, a FILE ending in .exe, imports only DLLs of Windows itself.
"""

import os
import re
import shutil
import subprocess
import sys

import harness

SKIP = 77


def readelf(option, path):
    return subprocess.run(["readelf", "-W", option, path], check=True,
                          stdout=subprocess.PIPE).stdout.decode()


def elf_problems(path):
    segments = readelf("-l", path)
    dynamic = readelf("-d", path)
    sections = readelf("-S", path)
    problems = []
    if "INTERP" in segments:
        problems.append("it has a program interpreter")
    if "(NEEDED)" in dynamic:
        problems.append("it needs shared libraries")
    if "GNU_RELRO" not in segments:
        problems.append("it has no RELRO")
    if " DYNAMIC " in segments and not re.search(r"\(FLAGS\)\s+BIND_NOW|Flags:.*\bNOW\b", dynamic):
        problems.append("it has a dynamic section and does not bind now")
    unwanted = sorted(set(re.findall(r"\] (\.debug_\w+|\.symtab)\b", sections)))
    if unwanted:
        problems.append(f"it holds {', '.join(unwanted)}")
    return problems


# The DLLs of Windows itself that a static program may import.
SYSTEM_DLLS = {"kernel32.dll", "advapi32.dll", "msvcrt.dll", "ucrtbase.dll"}


def pe_problems(path):
    imports = re.findall(r"DLL Name: (\S+)", subprocess.run(
        ["objdump", "-p", path], check=True, stdout=subprocess.PIPE).stdout.decode())
    others = sorted(d for d in imports if d.lower() not in SYSTEM_DLLS
                    and not d.lower().startswith("api-ms-win-crt-"))
    problems = [] if imports else ["it imports no DLL at all, which objdump would show"]
    return problems + ([f"it imports {', '.join(others)}"] if others else [])


def main():
    folder, names = sys.argv[1], sys.argv[2:]
    missing = [t for t in ("readelf", "objdump") if not shutil.which(t)]
    if missing:
        print(f"SKIP: {' and '.join(missing)} not found (Debian's package binutils)")
        sys.exit(SKIP)
    failures = []
    present = sorted(os.listdir(folder))
    if present != sorted(names + ["SHA256SUMS"]):
        failures.append(("the set", [f"holds {present}, want {sorted(names + ['SHA256SUMS'])}"]))
    with open(os.path.join(folder, "SHA256SUMS"), encoding="ascii") as f:
        lines = f.read().splitlines()
    want = [f"{harness.sha256(os.path.join(folder, n))}  {n}" for n in names
            if os.path.exists(os.path.join(folder, n))]
    if lines != want:
        failures.append(("SHA256SUMS", [f"reads {lines}, want {want}"]))
    for name in names:
        path = os.path.join(folder, name)
        if not os.path.exists(path):
            problems = ["missing"]
        else:
            problems = pe_problems(path) if name.endswith(".exe") else elf_problems(path)
        if problems:
            failures.append((name, problems))
    harness.report(failures, 2 + len(names))


if __name__ == "__main__":
    main()
