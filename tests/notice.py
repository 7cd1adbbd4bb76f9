# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2027 The tarvik authors
"""A program of the release set names all the code of others that its link
holds.

Usage: notice.py MAP FOLDER DEB TARBALL [LOCK ROOT FILES ARCH | own ROOT]

MAP is the linker's map of the program, FOLDER its archive unpacked, DEB
its .deb or "-" where it has none, and TARBALL the set's source tarball.
A Linux program also names the record of its C library, LOCK, the root
ROOT that its link took that library from, the folder FILES of the
library's packages, and ARCH, its Debian architecture; or "own" and the
ROOT of a C library of the builder's own, whose linked files the NOTICE
must name as such, and no Debian package's.
Every file that the link takes from outside the build, an archive that
gives members or an object loaded whole, must be a file of a Debian
package: one of ROOT, the same to the byte as the member of the package
that LOCK names for ARCH, whose .deb has the SHA256 that LOCK gives, or
else one of this machine; and the NOTICE in FOLDER must name, for each
such package, a component of it: that package, the file, the source and
version that built the package, as dpkg says, and the one its code came
from (the same, or one that the package's Built-Using names). No
component may name a package that the link does not use, and the licence
files that each names must be in FOLDER. The .deb is Multi-Arch:
foreign; its Built-Using names exactly the sources of the components
whose licence asks for their source, the GPL's or the LGPL's without
GCC's runtime exception; and its copyright file is in Debian's
machine-readable format, as python3-debian reads it strictly, with a
paragraph for each licence that it names, Files patterns that match
files of TARBALL, and the copyright file of each component's package,
whole. The set, the folder of TARBALL, must carry the source package of
ROOT's C library: the .dsc of the SHA256 that LOCK gives, and each file
that it lists, of the SHA256 that it gives, all named by the NOTICE.
"""

import fnmatch
import io
import os
import re
import subprocess
import sys
import tarfile

import debian.copyright
import debian.deb822
import debian.debfile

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
            # A path may hold blanks: an archive's ends at its member.
            m = re.match(r"(/.+?\.a)\(", line) if members else None
            if m:
                files.add(m.group(1))
            m = re.match(r"LOAD (/.+\.o)$", line.rstrip("\n"))
            if m:
                files.add(m.group(1))
    return sorted(os.path.realpath(f) for f in files)


class Libc:
    """The C library's packages for arch that lock names, in files, whose
    files a link took from root."""

    def __init__(self, lock, root, files, arch):
        self.root, self.files, self.debs, self.dscs = os.path.realpath(root), files, {}, {}
        with open(lock, encoding="utf-8") as f:
            for words in (line.split() for line in f if not line.startswith("#")):
                # "deb PACKAGE VERSION ARCH SUITE SHA256", "dsc SOURCE
                # VERSION SUITE SHA256"
                if words and words[0] == "deb" and words[3] == arch:
                    self.debs[f"{words[1]}_{words[2]}_{arch}.deb"] = words[-1]
                elif words and words[0] == "dsc":
                    self.dscs[f"{words[1]}_{words[2]}.dsc"] = words[-1]
        self.members = {}  # .deb: {path: bytes}

    def contents(self, deb):
        if deb not in self.members:
            path = os.path.join(self.files, deb)
            if harness.sha256(path) != self.debs[deb]:
                sys.exit(f"notice.py: {path} is not the .deb of the lock")
            data = subprocess.run(["dpkg-deb", "--fsys-tarfile", path], check=True,
                                  stdout=subprocess.PIPE).stdout
            with tarfile.open(fileobj=io.BytesIO(data)) as t:
                self.members[deb] = {m.name[1:]: t.extractfile(m).read() for m in t
                                     if m.isfile()}
        return self.members[deb]

    def holder(self, path):
        """(package, (source, version), problem) of a linked file of root;
        None for a file elsewhere."""
        if not path.startswith(self.root + "/"):
            return None
        within = path[len(self.root):]
        for deb in sorted(self.debs):
            member = self.contents(deb).get(within)
            if member is None:
                continue
            fields = debian.debfile.DebFile(os.path.join(self.files, deb)).debcontrol()
            package, version = fields["Package"], fields["Version"]
            source = re.fullmatch(r"(\S+)(?: \((\S+)\))?", fields.get("Source", ""))
            head = (source.group(1), source.group(2) or version) if source else (package, version)
            with open(path, "rb") as f:
                same = f.read() == member
            return package, head, None if same else f"{within} is not that of {deb}"
        return "", ("", ""), f"the link takes {path}, which no package of the lock holds"

    def copyright(self, package):
        for deb in self.debs:
            if deb.startswith(package + "_"):
                return self.contents(deb)[f"/usr/share/doc/{package}/copyright"].decode()
        return None


def carried(libc, named, folder):
    """The problems of the set folder's copy of the source of the C library,
    which the NOTICE's components named must name as carried."""
    problems = []
    for c in named:
        dsc = f"{c['upstream'][0]}_{c['upstream'][1]}.dsc"
        if dsc not in libc.dscs:
            continue
        path = os.path.join(folder, dsc)
        if not os.path.isfile(path) or harness.sha256(path) != libc.dscs[dsc]:
            problems.append(f"the set lacks {dsc} of the lock")
            continue
        with open(path, encoding="utf-8") as f:
            listed = [(e["sha256"], e["size"], e["name"])
                      for e in debian.deb822.Dsc(f).get("Checksums-Sha256", [])]
        for sha, _, name in listed:
            file = os.path.join(folder, name)
            if not os.path.isfile(file) or harness.sha256(file) != sha:
                problems.append(f"the set lacks {name} of {dsc}, or holds another")
        if c["carried"] != [dsc] + [name for _, _, name in listed]:
            problems.append(f"the NOTICE names {c['carried']} as carried, want {dsc} and its files")
    return problems


def dpkg(*args):
    p = subprocess.run(["dpkg-query", *args], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    return p.stdout.decode() if p.returncode == 0 else None


def components(notice):
    """Per component of the NOTICE: {built, upstream, files, packages,
    texts, spdx}."""
    found = []
    for block in notice.split("\n\n"):
        joined = re.sub(r"\n {11}", " ", block)
        source = re.search(r"^  Source:  Debian's source package (\S+), version (\S+?)"
                           r"(?:, built from Debian's (\S+), version (\S+))?$", joined, re.M)
        own = re.search(r"^  Source:  (?:a C library of the builder's own|the builder's own C "
                        r"library's), from (.+), not "
                        r"Debian's package$", joined, re.M)
        linked = re.search(r"^  Linked:  (.*), of (?:the Debian packages? (.*)|(that folder))$",
                           joined, re.M)
        if own and linked and linked.group(3):
            found.append({"built": ("", own.group(1)), "upstream": ("", own.group(1)),
                          "files": linked.group(1).split(", "), "packages": ["own"],
                          "texts": [], "spdx": "", "carried": []})
            licence = re.search(r"^  License: (.*), in (.*)$", joined, re.M)
            if licence:
                found[-1]["texts"] = re.findall(r"licenses/(\S+?)(?:,|$| and)", licence.group(2))
                found[-1]["spdx"] = licence.group(1)
            continue
        given = re.search(r"^  Carried: (.*), files of this release set$", joined, re.M)
        licence = re.search(r"^  License: (.*), in (.*)$", joined, re.M)
        headers = re.search(r"^  Headers:  ?(.*), of (?:the Debian package (\S+)|that folder)$",
                            joined, re.M)
        if (source or own) and headers and licence:
            built = source.group(1, 2) if source else ("", own.group(1))
            found.append({"built": built, "upstream": built, "headers": headers.group(1).split(", "),
                          "files": [], "packages": [headers.group(2) or "own"],
                          "texts": re.findall(r"licenses/(\S+?)(?:,|$| and)", licence.group(2)),
                          "spdx": licence.group(1), "carried": []})
            continue
        if source and linked and licence:
            built = source.group(1, 2)
            found.append({"built": built,
                          "upstream": source.group(3, 4) if source.group(3) else built,
                          "files": linked.group(1).split(", "),
                          "packages": linked.group(2).split(", "),
                          "texts": re.findall(r"licenses/(\S+?)(?:,|$| and)", licence.group(2)),
                          "spdx": licence.group(1),
                          "carried": given.group(1).split(", ") if given else []})
    return found


def owed(spdx):
    """Whether the licence of spdx asks that the program go with its source."""
    return re.search(r"\bL?GPL-[\d.]+(-only|-or-later)?(?![\w.-])"
                     r"(?! WITH (GCC-exception|Linux-syscall-note))", spdx)


def copyright_format(text, names, tarball, libc=None):
    """The problems of the .deb's copyright file text, Debian's
    machine-readable format as python3-debian reads it, strictly, whose
    components' packages are names."""
    try:
        parsed = debian.copyright.Copyright(text.splitlines(), strict=True)
    except (ValueError, debian.copyright.Error) as e:
        return [f"its copyright file is not in Debian's machine-readable format: {e}"]
    problems = []
    header = parsed.header
    if header.format != "https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/":
        problems.append(f"its copyright file's Format is {header.format!r}")
    files = list(parsed.all_files_paragraphs())
    with tarfile.open(tarball) as t:
        sources = [n.split("/", 1)[1] for n in t.getnames() if "/" in n]
    for pattern in (w for p in files for w in p.files):
        if not any(fnmatch.fnmatchcase(n, pattern) for n in sources):
            problems.append(f"Files: {pattern} names no file of the source")
    # A licence named without its text must have a paragraph of its own.
    used = set()
    for licence in [header.license] + [p.license for p in files]:
        if licence is not None and not licence.text.strip():
            used |= set(re.split(r" and | or ", licence.synopsis))
    defined = {}
    for p in parsed.all_license_paragraphs():
        licence = p.license
        if not licence.text.strip() or licence.synopsis in defined:
            problems.append(f"a stand-alone paragraph of {licence.synopsis} has no text, "
                            "or another of the same licence goes before it")
        defined[licence.synopsis] = licence.text
    if used != set(defined):
        problems.append(f"it names the licences {sorted(used)}, and has paragraphs for "
                        f"{sorted(defined)}")
    # The parser keeps a field's lines as they are written: each after the
    # first with a blank in front, an empty one as " .".
    first, *rest = (header.comment or "").split("\n")
    comment = "\n".join([first] + ["" if line == " ." else line[1:] for line in rest])
    for name in names:
        # A line of blanks alone is written as one of the format's empty lines.
        own = libc.copyright(name) if libc else None
        if own is None:
            with open(f"/usr/share/doc/{name}/copyright", encoding="utf-8") as f:
                own = f.read()
        whole = "\n".join(line if line.strip() else "" for line in own.splitlines())
        if whole not in comment:
            problems.append(f"its copyright file does not hold that of {name} whole")
    return problems


def deb_problems(deb, named, tarball, libc):
    problems = []
    control = debian.debfile.DebFile(deb).debcontrol()
    fields = {k: control.get(k) for k in ("Built-Using", "Multi-Arch")}
    want = ", ".join(f"{s} (= {v})" for s, v in sorted(
        {x for c in named if owed(c["spdx"]) for x in (c["built"], c["upstream"])}))
    if fields != {"Built-Using": want, "Multi-Arch": "foreign"}:
        problems.append(f"the .deb's fields {fields!r}, want Built-Using: {want} and "
                        "Multi-Arch: foreign")
    data = subprocess.run(["dpkg-deb", "--fsys-tarfile", deb], check=True,
                          stdout=subprocess.PIPE).stdout
    with tarfile.open(fileobj=io.BytesIO(data)) as t:
        text = t.extractfile("./usr/share/doc/tarvik/copyright").read().decode()
    for c in named:
        for s, v in {c["built"], c["upstream"]}:
            if f"{s}, version {v}" not in re.sub(r"\s+", " ", text):
                problems.append(f"the .deb's copyright file does not name {s} {v}")
    return problems + copyright_format(text, [c["packages"][0] for c in named], tarball, libc)


def header_problems(c, libc, own):
    """The problems of a component of the kernel's headers: each header
    that it names is one of its package, in the lock's .deb or the
    builder's folder, whose SPDX line its License line names."""
    problems = []
    for header in c["headers"]:
        if own:
            path = os.path.join(own, header)
            data = open(path, "rb").read() if os.path.isfile(path) else None
        else:
            deb = next((d for d in libc.debs if d.startswith(c["packages"][0] + "_")), None)
            data = libc.contents(deb).get("/" + header) if deb else None
        if data is None:
            problems.append(f"the NOTICE names the header {header}, which "
                            f"{c['packages'][0]} lacks")
            continue
        m = re.search(rb"SPDX-License-Identifier: (.+?)\s*(\*/)?$", data, re.M)
        if m and m.group(1).decode() not in c["spdx"]:
            problems.append(f"{header} is under {m.group(1).decode()}, which the NOTICE's "
                            f"{c['spdx']} does not name")
    return problems


def main():
    mapfile, folder, deb, tarball = sys.argv[1:5]
    own_root = os.path.realpath(sys.argv[6]) if sys.argv[5:6] == ["own"] else None
    libc = Libc(*sys.argv[5:9]) if len(sys.argv) > 5 and not own_root else None
    problems = []
    with open(os.path.join(folder, "NOTICE"), encoding="utf-8") as f:
        named = components(f.read())
    used = set()
    for path in link(mapfile):
        if own_root and path.startswith(own_root + "/"):
            used.add("own")
            if not any(c["packages"] == ["own"] and c["built"] == ("", own_root) and
                       os.path.basename(path) in c["files"] for c in named):
                problems.append(f"the link takes {os.path.basename(path)} of the builder's C "
                                f"library in {own_root}, and the NOTICE names it not as such")
            continue
        found = libc.holder(path) if libc else None
        if found is not None:
            package, head, problem = found
            if problem:
                problems.append(problem)
                continue
            used.add(package)
            if not any(package in c["packages"] and os.path.basename(path) in c["files"] and
                       c["built"] == head == c["upstream"] for c in named):
                problems.append(f"the link takes {os.path.basename(path)} of {package}, built "
                                f"from {head}, and the NOTICE names no such component")
            continue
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
        head = tuple(head.split())
        origins = {head} | set(re.findall(r"(\S+) \(= ([^)]+)\)", built))
        used.add(package)
        if not any(package in c["packages"] and os.path.basename(path) in c["files"] and
                   c["built"] == head and c["upstream"] in origins for c in named):
            problems.append(f"the link takes {os.path.basename(path)} of {package}, built by "
                            f"{head} from {sorted(origins)}, and the NOTICE names no such "
                            "component")
    for c in named:
        if "headers" in c:
            problems += header_problems(c, libc, own_root)
        elif not set(c["packages"]) & used:
            problems.append(f"the NOTICE names {c['built']} of {c['packages']}, "
                            "which the link does not use")
        for text in c["texts"]:
            if not os.path.isfile(os.path.join(folder, "licenses", text)):
                problems.append(f"the NOTICE names licenses/{text}, which the archive lacks")
    if not named:
        problems.append("the NOTICE names no component")
    if (libc or own_root) and not any("headers" in c for c in named):
        problems.append("the NOTICE names no kernel headers, which a Linux program compiles")
    if libc:
        problems += carried(libc, named, os.path.dirname(tarball))
    if deb != "-":
        problems += deb_problems(deb, named, tarball, libc)
    print("components: " + "; ".join(f"{' '.join(c['built'])} from {' '.join(c['upstream'])} "
                                      f"({', '.join(c['files'])})" for c in named))
    harness.report([("the notice of " + os.path.basename(folder), problems)] if problems else [], 1)


if __name__ == "__main__":
    main()
