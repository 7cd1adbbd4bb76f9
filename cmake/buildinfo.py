# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2027 The tarvik authors
"""Writes BUILDINFO, what built the release set, in the manner of
Debian's deb-buildinfo(5).

Usage: buildinfo.py OUT VERSION ARCHES TOOL... -- MAP ROOT [MAP ROOT...]

ARCHES names the set's Linux and Windows programs. Each TOOL is a program
or file whose bytes reach the set: the compilers, their assemblers and
linkers, strip and objcopy, python3, dpkg-deb, mandoc, cmake. Each
MAP is a program's link map, whose linked files reach the set too, and
ROOT the root of its C library as cmake/libc.py unpacks it ("-" for
none, "own:FOLDER" for one of the builder's own, whose files are then
named by their paths), whose packages all count, their headers compiled
in. Each file is traced to the Debian package that holds it: by
ROOT/packages.json for ROOT's files, by this machine's dpkg database for
the others, with the packages that the shared libraries of a TOOL come
from. OUT lists the installed packages in Installed-Build-Depends and
those of the unpacked roots, which dpkg does not have installed, in
Unpacked-Build-Depends, one a line, with their architecture and exact
version, sorted, and Build-Origin, the vendor that dpkg-vendor names. A
file of no Debian package, such as a python3 of one's own, is listed by
its path in Not-From-Debian.
"""

import json
import os
import re
import subprocess
import sys

import archive
from notice import linked

# dpkg's words as they are in every locale.
C = dict(os.environ, LC_ALL="C")


def dpkg_holders(paths):
    """{path: "PACKAGE:ARCH (= VERSION)"} of the installed packages that
    hold paths, asked of dpkg at once; a path of none is left out."""
    asked = {p: os.path.realpath(p) for p in paths}
    # A merged /usr: dpkg may know /usr/bin/tar as /bin/tar.
    merged = {p: re.sub(r"^/usr/(?=(s?bin|lib\w*)/)", "/", r) for p, r in asked.items()}
    names = sorted(set(asked) | set(asked.values()) | set(merged.values()))
    out = subprocess.run(["dpkg-query", "-S", *names], stdout=subprocess.PIPE,
                         stderr=subprocess.DEVNULL, text=True, env=C).stdout
    owner = {}
    for line in out.splitlines():
        if line.startswith("diversion "):
            continue
        held, _, path = line.partition(": ")
        owner.setdefault(path, held.split(",")[0].strip())
    packages = sorted(set(owner.values()))
    versions = {}
    if packages:
        out = subprocess.run(["dpkg-query", "-W", "-f",
                              "${binary:Package}\t${Package}:${Architecture} (= ${Version})\n",
                              *packages], check=True, stdout=subprocess.PIPE, text=True,
                             env=C).stdout
        for line in out.splitlines():
            qualified, held = line.split("\t")
            versions[qualified] = versions[qualified.split(":")[0]] = held
    found = {}
    for path, real in asked.items():
        held = owner.get(path) or owner.get(real) or owner.get(merged[path])
        if held:
            found[path] = versions.get(held) or versions[held.split(":")[0]]
    return found


def libraries(path):
    """The shared libraries that the program at path loads, by ldd: those
    it links, and no library that the environment preloads into every
    program, as faketime does."""
    env = {k: v for k, v in os.environ.items() if k != "LD_PRELOAD"}
    p = subprocess.run(["ldd", path], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                       text=True, env=env)
    return re.findall(r"(/\S+) \(0x", p.stdout) if p.returncode == 0 else []


def relations(name, packages):
    """The field name with the packages, sorted, a line each."""
    ordered = sorted(packages)
    return [f"{name}:"] + [f" {p}," for p in ordered[:-1]] + [f" {ordered[-1]}"]


def main():
    out, version, arches = sys.argv[1:4]
    rest = sys.argv[4:]
    cut = rest.index("--")
    tools, pairs = rest[:cut], rest[cut + 1:]
    wanted, packages, unpacked = [], set(), set()
    for tool in tools:
        wanted += [tool] + libraries(tool)
    for mapfile, root in zip(pairs[::2], pairs[1::2]):
        record = {}
        # A C library of the builder's own holds no record: its files are
        # named by their paths below.
        if root.startswith("own:"):
            root = os.path.realpath(root[len("own:"):])
        elif root != "-":
            root = os.path.realpath(root)
            with open(os.path.join(root, "packages.json"), encoding="utf-8") as f:
                record = json.load(f)["packages"]
            # Its headers too were compiled in; dpkg does not have them
            # installed.
            unpacked |= {f"{n}:{r['architecture']} (= {r['version']})" for n, r in record.items()}
        for path in sorted({path for path, _ in linked(mapfile)}):
            if root != "-" and path.startswith(root + "/"):
                if not any(path[len(root):] in r["files"] for r in record.values()):
                    wanted.append(path)
            else:
                wanted.append(path)
    held = dpkg_holders(wanted)
    packages |= set(held.values())
    unknown = [path for path in wanted if path not in held]
    vendor = subprocess.run(["dpkg-vendor", "--query", "Vendor"], check=True,
                            stdout=subprocess.PIPE, text=True, env=C).stdout.strip()
    build_arch = subprocess.run(["dpkg", "--print-architecture"], check=True,
                                stdout=subprocess.PIPE, text=True).stdout.strip()
    lines = ["Format: 1.0", "Source: tarvik", f"Version: {version}",
             f"Architecture: {arches}", f"Build-Origin: {vendor}",
             f"Build-Architecture: {build_arch}"]
    lines += relations("Installed-Build-Depends", packages)
    if unpacked:
        lines += relations("Unpacked-Build-Depends", unpacked)
    if unknown:
        lines += ["Not-From-Debian:"] + [f" {path}" for path in sorted(set(unknown))]
    # A file that holds it already stays as it is, its time too.
    archive.write(out, ("\n".join(lines) + "\n").encode("utf-8"))


if __name__ == "__main__":
    main()
