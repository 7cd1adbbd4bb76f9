# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2027 The tarvik authors
"""A program of the release set names all the code of others that its link
holds.

Usage: notice.py MAP FOLDER DEB

MAP is the linker's map of the program, FOLDER its archive unpacked, DEB
its .deb or "-" where it has none. Every file that the link takes from
outside the build, an archive that gives members or an object loaded
whole, must be a file of a Debian package; and the NOTICE in FOLDER must
name, for each such package, a component of it: that package, the file,
and a source and version that the package comes from, as dpkg says (its
own source, or one its Built-Using names). No component may name a
package that the link does not use, and the licence files that each names
must be in FOLDER. The .deb's Built-Using names exactly the components'
sources and versions, it is Multi-Arch: foreign, and its copyright file
names each of them.
"""

import io
import os
import re
import subprocess
import sys
import tarfile

import harness


def link(path):
    """The absolute files of the link: archives with a member taken, and
    objects loaded."""
    files, members = set(), False
    with open(path, encoding="utf-8", errors="replace") as f:
        for line in f:
            if line.startswith("Archive member included"):
                members = True
            elif re.match(r"(Allocating common symbols|Discarded input sections|Memory "
                          r"Configuration)$", line.rstrip()):
                members = False
            if members and line.startswith("/"):
                files.add(line.split("(", 1)[0])
            m = re.match(r"LOAD (/\S+\.o)$", line.rstrip())
            if m:
                files.add(m.group(1))
    return sorted(os.path.realpath(f) for f in files)


def dpkg(*args):
    p = subprocess.run(["dpkg-query", *args], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    return p.stdout.decode() if p.returncode == 0 else None


def components(notice):
    """Per component of the NOTICE: {source, version, files, packages, texts}."""
    found = []
    for block in notice.split("\n\n"):
        joined = re.sub(r"\n {11}", " ", block)
        source = re.search(r"^  Source:  Debian's source package (\S+), version (\S+)$", joined, re.M)
        linked = re.search(r"^  Linked:  (.*), of the Debian packages? (.*)$", joined, re.M)
        texts = re.findall(r"licenses/(\S+?)(?:,|$| and)", re.search(
            r"^  License: (.*)$", joined, re.M).group(1)) if source else []
        if source and linked:
            found.append({"source": source.group(1), "version": source.group(2),
                          "files": linked.group(1).split(", "),
                          "packages": linked.group(2).split(", "), "texts": texts})
    return found


def main():
    mapfile, folder, deb = sys.argv[1:4]
    problems = []
    with open(os.path.join(folder, "NOTICE"), encoding="utf-8") as f:
        named = components(f.read())
    used = set()
    for path in link(mapfile):
        held = dpkg("-S", path)
        if held is None:
            problems.append(f"the link takes {path}, of no Debian package")
            continue
        # "PACKAGE[:ARCH][, ...]: PATH": the architecture is kept for the
        # query, which gives a record per architecture installed.
        qualified = held.splitlines()[0].split(": ", 1)[0].split(",")[0].strip()
        package = qualified.split(":")[0]
        own = dpkg("-W", "-f", "${source:Package} ${source:Version}\t${Built-Using}\n", qualified)
        head, built = own.splitlines()[0].split("\t")
        origins = {tuple(head.split())} | set(re.findall(r"(\S+) \(= ([^)]+)\)", built))
        used.add(package)
        if not any(package in c["packages"] and os.path.basename(path) in c["files"] and
                   (c["source"], c["version"]) in origins for c in named):
            problems.append(f"the link takes {os.path.basename(path)} of {package}, from "
                            f"{sorted(origins)}, and the NOTICE names no such component")
    for c in named:
        if not set(c["packages"]) & used:
            problems.append(f"the NOTICE names {c['source']} {c['version']} of {c['packages']}, "
                            "which the link does not use")
        for text in c["texts"]:
            if not os.path.isfile(os.path.join(folder, "licenses", text)):
                problems.append(f"the NOTICE names licenses/{text}, which the archive lacks")
    if not named:
        problems.append("the NOTICE names no component")
    if deb != "-":
        fields = subprocess.run(["dpkg-deb", "-f", deb, "Built-Using", "Multi-Arch"], check=True,
                                stdout=subprocess.PIPE).stdout.decode()
        want = ", ".join(sorted(f"{c['source']} (= {c['version']})" for c in named))
        if f"Built-Using: {want}\n" not in fields or "Multi-Arch: foreign\n" not in fields:
            problems.append(f"the .deb's fields {fields!r}, want Built-Using: {want} and "
                            "Multi-Arch: foreign")
        data = subprocess.run(["dpkg-deb", "--fsys-tarfile", deb], check=True,
                              stdout=subprocess.PIPE).stdout
        with tarfile.open(fileobj=io.BytesIO(data)) as t:
            text = t.extractfile("./usr/share/doc/tarvik/copyright").read().decode()
        for c in named:
            if f"{c['source']} {c['version']}" not in re.sub(r"\s+", " ", text):
                problems.append(f"the .deb's copyright file does not name {c['source']} "
                                f"{c['version']}")
    print("components: " + "; ".join(f"{c['source']} {c['version']} ({', '.join(c['files'])})"
                                      for c in named))
    harness.report([("the notice of " + os.path.basename(folder), problems)] if problems else [], 1)


if __name__ == "__main__":
    main()
