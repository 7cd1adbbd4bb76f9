# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 The tarvik authors
"""The release set: an archive and a .deb for each architecture, the
source tarball, and the checksums.

Usage: binaries.py unpack DIR DEST ARCHIVE...
       binaries.py check DIR EPOCH ARCHIVE...

unpack extracts each ARCHIVE of DIR into the folder DEST, made anew, for
the tests of the programs in them; a .deb is left to deb.py.

check: SHA256SUMS in DIR lists exactly the ARCHIVEs with their SHA-256,
in the format of sha256sum -c; other files in DIR are not the set's
business. Each archive holds one folder named as the archive, with
exactly its members: on Linux tarvik (mode 755), tarvik.1, LICENSE,
README.md, CHANGELOG.md, NOTICE and in licenses/ the copyright files of
glibc, the kernel's headers and GCC, LGPL-2.1, LGPL-2, GPL-2 and GPL-3
(644); on Windows tarvik.exe, tarvik.html and the same documents, with
mingw-w64's copyright file in place of glibc's. Every member is owned by
0/0 with no names and dated EPOCH; the .zip has no extra fields, and the
gzip header no name or time. The source tarball, tarvik-VERSION.tar.gz,
holds the source under tarvik-VERSION/. Each Debian source package of
the set, a .dsc, comes with every file that it lists, of the SHA256 that
it gives for it. BUILDINFO names the set's version and, among the Debian
packages that built it, each one a line as "PACKAGE:ARCH (= VERSION)",
mingw-w64's for the .zip as installed and the C library of each .deb's
architecture as an unpacked root, not as installed. readelf finds every
Linux program statically linked: no program interpreter and no shared
library needed. Each has RELRO; one with a dynamic section, a static
PIE, binds now; none holds debug information or a symbol table. The
Windows program imports only DLLs of Windows itself and carries no time
stamp.
"""

import os
import re
import shutil
import subprocess
import sys
import tarfile
import tempfile
import time
import zipfile

import harness

DOCS = {"LICENSE": 0o644, "README.md": 0o644, "CHANGELOG.md": 0o644, "NOTICE": 0o644,
        "licenses/gcc.copyright": 0o644, "licenses/GPL-3": 0o644}
LINUX = dict(DOCS, **{"tarvik": 0o755, "tarvik.1": 0o644, "licenses/glibc.copyright": 0o644,
                      "licenses/LGPL-2.1": 0o644, "licenses/LGPL-2": 0o644,
                      "licenses/linux.copyright": 0o644, "licenses/GPL-2": 0o644})
WINDOWS = dict(DOCS, **{"tarvik.exe": 0o755, "tarvik.html": 0o644,
                        "licenses/mingw-w64.copyright": 0o644})
# The source tarball's name, tarvik-VERSION.tar.gz, beside the programs'.
SOURCE = re.compile(r"tarvik-[^-]+\.tar\.gz")
# The files of a Debian source package: its .dsc and what that lists.
DEBIAN_SOURCE = re.compile(r"[a-z0-9][a-z0-9+.-]*_[^_]+\.(dsc|(orig|debian)(-\w+)?\.tar\.\w+)")


def listed(dsc):
    """The files that the .dsc at path dsc lists: {name: sha256}, as
    python3-debian reads it."""
    import debian.deb822  # Debian's python3 has it; the set's test runs there
    with open(dsc, encoding="utf-8") as f:
        return {e["name"]: e["sha256"] for e in debian.deb822.Dsc(f).get("Checksums-Sha256", [])}


def top(name):
    return re.sub(r"\.(tar\.gz|zip)$", "", name)


def unpack(folder, dest, names):
    shutil.rmtree(dest, ignore_errors=True)
    os.makedirs(dest)
    names = [n for n in names if not n.endswith(".deb") and not SOURCE.fullmatch(n) and
             not DEBIAN_SOURCE.fullmatch(n) and n != "BUILDINFO"]
    for name in names:
        path = os.path.join(folder, name)
        if name.endswith(".zip"):
            with zipfile.ZipFile(path) as z:
                for info in z.infolist():
                    z.extract(info, dest)
                    mode = info.external_attr >> 16 & 0o777
                    if mode:
                        os.chmod(os.path.join(dest, info.filename), mode)
        else:
            with tarfile.open(path) as t:
                t.extractall(dest, filter="tar") if hasattr(tarfile, "data_filter") else \
                    t.extractall(dest)
    print(f"unpacked {len(names)} archives into {dest}")


def tar_problems(path, want, epoch):
    problems = []
    with open(path, "rb") as f:
        header = f.read(10)
    if header[3] & 0x08 or header[4:8] != b"\0\0\0\0":
        problems.append("its gzip header records a name or a time")
    with tarfile.open(path) as t:
        members = t.getmembers()
    folder = top(os.path.basename(path))
    names = [m.name for m in members]
    expected = [folder] + sorted(f"{folder}/{n}" for n in want)
    if names != expected:
        problems.append(f"holds {names}, want {expected}")
    for m in members:
        mode = want.get(m.name.removeprefix(folder + "/"), 0o755)
        if (m.uid, m.gid, m.uname, m.gname) != (0, 0, "", ""):
            problems.append(f"{m.name} owned by {m.uid}/{m.gid} {m.uname!r}/{m.gname!r}")
        if m.mtime != epoch or m.mode != mode:
            problems.append(f"{m.name} dated {m.mtime}, mode {m.mode:o}; want {epoch}, {mode:o}")
    return problems


def zip_problems(path, want, epoch):
    problems = []
    # A .zip keeps times in steps of two seconds.
    stamp = time.gmtime(epoch - epoch % 2)[:6]
    folder = top(os.path.basename(path))
    with zipfile.ZipFile(path) as z:
        infos = z.infolist()
    names = [i.filename for i in infos]
    expected = [folder + "/"] + sorted(f"{folder}/{n}" for n in want)
    if names != expected:
        problems.append(f"holds {names}, want {expected}")
    for i in infos:
        mode = want.get(i.filename.removeprefix(folder + "/"), 0o755)
        if i.date_time != stamp or i.external_attr >> 16 & 0o777 != mode or i.extra:
            problems.append(f"{i.filename}: dated {i.date_time}, mode "
                            f"{i.external_attr >> 16 & 0o777:o}, extra {i.extra!r}; "
                            f"want {stamp}, {mode:o}, none")
    return problems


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


# The DLLs of Windows itself that a static program may import. ADVAPI32
# is what the stack protector's library imports.
SYSTEM_DLLS = {"kernel32.dll", "advapi32.dll", "msvcrt.dll", "ucrtbase.dll"}


def pe_problems(path):
    imports = re.findall(r"DLL Name: (\S+)", subprocess.run(
        ["objdump", "-p", path], check=True, stdout=subprocess.PIPE).stdout.decode())
    others = sorted(d for d in imports if d.lower() not in SYSTEM_DLLS
                    and not d.lower().startswith("api-ms-win-crt-"))
    problems = [] if imports else ["it imports no DLL at all, which objdump would show"]
    # The COFF header follows the "PE\0\0" at the offset that byte 0x3c
    # holds; its time stamp is 4 bytes at 4 past the signature's end.
    with open(path, "rb") as f:
        data = f.read()
    pe = int.from_bytes(data[0x3c:0x40], "little")
    stamp = int.from_bytes(data[pe + 8:pe + 12], "little")
    if data[pe:pe + 4] != b"PE\0\0" or stamp != 0:
        problems.append(f"its PE header's time stamp is {stamp}, want 0")
    return problems + ([f"it imports {', '.join(others)}"] if others else [])


def program_problems(path, windows):
    """The program in the archive at path, taken from it into memory."""
    folder = top(os.path.basename(path))
    name = f"{folder}/tarvik.exe" if windows else f"{folder}/tarvik"
    if windows:
        with zipfile.ZipFile(path) as z:
            data = z.read(name)
    else:
        with tarfile.open(path) as t:
            data = t.extractfile(name).read()
    with tempfile.TemporaryDirectory(prefix="tarvik-set-") as tmp:
        program = os.path.join(tmp, os.path.basename(name))
        with open(program, "wb") as f:
            f.write(data)
        return pe_problems(program) if windows else elf_problems(program)


def buildinfo_problems(path, names):
    with open(path, encoding="utf-8") as f:
        text = f.read()
    problems = []
    version = re.search(r"^Version: (\S+)$", text, re.M)
    want = next(SOURCE.fullmatch(n) and n[len("tarvik-"):-len(".tar.gz")] for n in names
                if SOURCE.fullmatch(n))
    if not version or version.group(1) != want:
        problems.append(f"names the version {version and version.group(1)}, want {want}")
    m = re.search(r"^Installed-Build-Depends:\n((?: .*\n)+)", text, re.M)
    listed = [line.strip().rstrip(",") for line in m.group(1).splitlines()] if m else []
    odd = [p for p in listed if not re.fullmatch(r"[a-z0-9][a-z0-9+.-]*:[a-z0-9-]+ \(= \S+\)", p)]
    if not listed or odd:
        problems.append(f"lists {odd or 'no package'}, not one PACKAGE:ARCH (= VERSION) a line")
    m = re.search(r"^Unpacked-Build-Depends:\n((?: .*\n)+)", text, re.M)
    roots = [line.strip().rstrip(",") for line in m.group(1).splitlines()] if m else []
    # The C library of each .deb's architecture, unpacked and not installed;
    # mingw-w64's, installed.
    for need in (f"libc6-dev:{n.rsplit('_', 1)[1][:-4]} " for n in names if n.endswith(".deb")):
        if not any(p.startswith(need) for p in roots) or any(p.startswith(need) for p in listed):
            problems.append(f"names {need.strip()} other than as an unpacked root")
    if any(n.endswith(".zip") for n in names) and \
            not any(p.startswith("mingw-w64-x86-64-dev:all ") for p in listed):
        problems.append("names no mingw-w64-x86-64-dev:all")
    return problems


def check(folder, epoch, names):
    failures = []
    with open(os.path.join(folder, "SHA256SUMS"), encoding="ascii") as f:
        lines = f.read().splitlines()
    want = [f"{harness.sha256(os.path.join(folder, n))}  {n}" for n in names
            if os.path.exists(os.path.join(folder, n))]
    if lines != want:
        failures.append(("SHA256SUMS", [f"reads {lines}, want {want}"]))
    sources = [n for n in names if DEBIAN_SOURCE.fullmatch(n)]
    for dsc in (n for n in sources if n.endswith(".dsc")):
        given = listed(os.path.join(folder, dsc))
        problems = [] if given else ["lists no file by its SHA256"]
        for name, sha in given.items():
            path = os.path.join(folder, name)
            if name not in names or not os.path.exists(path):
                problems.append(f"lists {name}, which the set lacks")
            elif harness.sha256(path) != sha:
                problems.append(f"gives {name} another SHA256 than its own")
        if problems:
            failures.append((dsc, problems))
    strays = set(sources) - {n for d in sources if d.endswith(".dsc")
                             for n in [d, *listed(os.path.join(folder, d))]}
    if strays:
        failures.append(("the Debian sources", [f"no .dsc lists {sorted(strays)}"]))
    if "BUILDINFO" in names:
        problems = buildinfo_problems(os.path.join(folder, "BUILDINFO"), names)
        if problems:
            failures.append(("BUILDINFO", problems))
    # deb.py reads each .deb.
    archives = [n for n in names if not n.endswith(".deb") and n not in sources and
                n != "BUILDINFO"]
    for name in archives:
        path = os.path.join(folder, name)
        windows = name.endswith(".zip")
        if not os.path.exists(path):
            problems = ["missing"]
        elif SOURCE.fullmatch(name):
            with tarfile.open(path) as t:
                held = t.getnames()
            want = top(name) + "/CMakeLists.txt"
            problems = [] if want in held else [f"holds no {want}"]
        elif windows:
            problems = zip_problems(path, WINDOWS, epoch) or program_problems(path, True)
        else:
            problems = tar_problems(path, LINUX, epoch) or program_problems(path, False)
        if problems:
            failures.append((name, problems))
    harness.report(failures, 2 + len(archives) + len([n for n in sources if n.endswith(".dsc")]))


def main():
    what = sys.argv[1]
    if what == "unpack":
        unpack(sys.argv[2], sys.argv[3], sys.argv[4:])
    elif what == "check":
        check(sys.argv[2], int(sys.argv[3]), sys.argv[4:])
    else:
        sys.exit(f"binaries.py: unknown step {what}")


if __name__ == "__main__":
    main()
