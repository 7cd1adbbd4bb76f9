# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 The tarvik authors
"""A .deb of the release set, read as a user takes it.

Usage: deb.py DEB ARCHIVE DEBARCH VERSION EPOCH LINTIAN

- dpkg-deb reads its fields: Package, Version, Architecture DEBARCH, a
  Maintainer, Installed-Size, Section, Priority, Multi-Arch foreign,
  Built-Using (which notice.py reads) and a Description, and no
  dependency of any kind;
- and its files: exactly the program, the compressed manual page, Debian's
  copyright and changelog and the lintian overrides, with their folders;
  all owned by root, dated EPOCH, the program and the folders of mode 755,
  the rest 644;
- the program is the very one of ARCHIVE, the same architecture's
  archive, and so is the manual page, uncompressed;
- the program taken out of the .deb runs the example, natively or under
  the emulator of TARVIK_EMULATOR;
- lintian, unless LINTIAN is "-", reports no error and no warning.
"""

import gzip
import io
import os
import subprocess
import sys
import tarfile
import tempfile

import harness

DOC = "./usr/share/doc/tarvik/"
FILES = {"./usr/bin/tarvik": 0o755, "./usr/share/man/man1/tarvik.1.gz": 0o644,
         DOC + "copyright": 0o644, DOC + "changelog.gz": 0o644,
         "./usr/share/lintian/overrides/tarvik": 0o644}
EXAMPLE = b"1\n5\n3 1\n1 5\n5 2\n2 4\n", b"sfsdsdf\n5\n33\n"


def dpkg_deb(*args):
    return subprocess.run(["dpkg-deb", *args], check=True, stdout=subprocess.PIPE).stdout


def fields(deb, debarch, version):
    got = {}
    for line in dpkg_deb("-f", deb).decode().splitlines():
        if not line.startswith(" "):
            name, _, value = line.partition(":")
            got[name] = value.strip()
    want = {"Package": "tarvik", "Version": version, "Architecture": debarch,
            "Section": "utils", "Priority": "optional", "Multi-Arch": "foreign"}
    problems = [f"{k}: {got.get(k)!r}, want {v!r}" for k, v in want.items() if got.get(k) != v]
    if not got.get("Installed-Size", "").isdigit():
        problems.append(f"Installed-Size: {got.get('Installed-Size')!r}")
    for name in ("Maintainer", "Description", "Built-Using"):
        if not got.get(name):
            problems.append(f"no {name}")
    extra = sorted(set(got) - set(want) - {"Installed-Size", "Maintainer", "Description",
                                           "Built-Using"})
    return problems + ([f"more fields: {extra}"] if extra else [])


def files(deb, epoch):
    """Problems with the .deb's files, and {name: bytes} of them."""
    with tarfile.open(fileobj=io.BytesIO(dpkg_deb("--fsys-tarfile", deb))) as t:
        members = t.getmembers()
        data = {m.name: t.extractfile(m).read() for m in members if m.isfile()}
    problems = []
    folders = {"/".join(name.split("/")[:i]) + "/"
               for name in FILES for i in range(1, name.count("/") + 1)}
    names = sorted(m.name + ("/" if m.isdir() and not m.name.endswith("/") else "")
                   for m in members)
    want = sorted(folders | set(FILES))
    if names != want:
        problems.append(f"holds {names}, want {want}")
    for m in members:
        mode = 0o755 if m.isdir() else FILES.get(m.name)
        if (m.uid, m.gid, m.uname, m.gname) != (0, 0, "root", "root"):
            problems.append(f"{m.name} owned by {m.uid}/{m.gid} {m.uname}/{m.gname}")
        if m.mtime != epoch or m.mode != mode:
            problems.append(f"{m.name} dated {m.mtime}, mode {m.mode:o}; want {epoch}, {mode:o}")
    return problems, data


def same_as_archive(data, archive):
    top = os.path.basename(archive).removesuffix(".tar.gz")
    with tarfile.open(archive) as t:
        program = t.extractfile(f"{top}/tarvik").read()
        page = t.extractfile(f"{top}/tarvik.1").read()
    problems = []
    if data.get("./usr/bin/tarvik") != program:
        problems.append(f"its program is not the one of {os.path.basename(archive)}")
    if gzip.decompress(data.get("./usr/share/man/man1/tarvik.1.gz", b"")) != page:
        problems.append(f"its manual page is not the one of {os.path.basename(archive)}")
    return problems


def runs(program):
    with tempfile.TemporaryDirectory(prefix="tarvik-deb-") as tmp:
        path = os.path.join(tmp, "tarvik")
        with open(path, "wb") as f:
            f.write(program)
        os.chmod(path, 0o755)
        return ["its program on the example: " + p
                for p in harness.contract(harness.run(path, EXAMPLE[0]), 0, EXAMPLE[1])]


def lintian(deb, tool):
    # The status tells a failed run; the tags are judged here, since an
    # overridden error shown makes the status 2 as well.
    p = subprocess.run([tool, "-I", "--pedantic", "--show-overrides", "--fail-on", "none", deb],
                       stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    tags = p.stdout.decode().splitlines()
    print(f"lintian {os.path.basename(deb)}: " + ("; ".join(tags) or "no tags"))
    bad = [t for t in tags if t[:2] in ("E:", "W:")]
    if p.returncode != 0 and not bad:
        bad.append(f"lintian status {p.returncode}: {p.stderr.decode().strip()}")
    return bad


def main():
    deb, archive, debarch, version, epoch, tool = sys.argv[1:7]
    problems = fields(deb, debarch, version)
    found, data = files(deb, int(epoch))
    problems += found
    problems += same_as_archive(data, archive)
    problems += runs(data.get("./usr/bin/tarvik", b""))
    if tool != "-":
        problems += lintian(deb, tool)
    harness.report([(os.path.basename(deb), problems)] if problems else [], 1)


if __name__ == "__main__":
    main()
