# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2027 The tarvik authors
"""Writes what a program of the release set says about the code of other
projects that its static link holds.

Usage: notice.py texts COMPONENT...
       notice.py notice MAP TITLE TARBALL OUT COMPONENT...
       notice.py debian MAP TARBALL LICENSE OUT COMPONENT...

Each COMPONENT is one of COMPONENTS below. texts prints the files that
notice writes into OUT/licenses for them, a line each. MAP is the linker's
map of the program (-Wl,-Map), TITLE names the program, such as "tarvik
1.5.0 for Linux on armhf", TARBALL is the name of the program's source
tarball in the release set and LICENSE the project's own licence. Each
COMPONENT must be in the link: its files there, the Debian binary packages
that hold them, and the source package and exact version that their code
came from, as this machine's dpkg database says, go into OUT:

  NOTICE        (notice) for the archive: the components, their licences,
                sources and linked files, and how to link the program again
  licenses/     (notice) each component's Debian copyright file, as
                COMPONENT.copyright, and the licence texts it names
  copyright     (debian) Debian's machine-readable copyright file of the .deb
  built-using   (debian) the .deb's Built-Using field: "SOURCE (= VERSION), ..."

Only the components named are written, whatever else the map holds: the
test notice.py compares the link with the notice.
"""

import os
import re
import subprocess
import sys
import textwrap

# name: the component's title, the Debian binary packages whose files it is,
# the source package its code comes from (the package's own, or one its
# Built-Using names), its licence as an SPDX expression and in Debian's
# copyright format, the texts of /usr/share/common-licenses it needs, and
# where its copyright file holds the text of an exception to them.
COMPONENTS = {
    "glibc": ("the GNU C Library", r"libc6-dev(-\S+-cross)?", r"glibc",
              "LGPL-2.1-or-later", "LGPL-2.1+", ["LGPL-2.1"], None),
    "gcc": ("GCC's runtime libraries", r"libgcc-\d+-dev(-\S+-cross)?|gcc-mingw-w64-\S+",
            r"gcc-\d+", "GPL-3.0-or-later WITH GCC-exception-3.1",
            "GPL-3+ with GCC-exception-3.1 exception", ["GPL-3"],
            re.compile(r"^GCC RUNTIME LIBRARY EXCEPTION\n.*?requirements of the license of "
                       r"GCC\.\n", re.M | re.S)),
    "mingw-w64": ("the mingw-w64 runtime", r"mingw-w64-\S+-dev", r"mingw-w64", "ZPL-2.1",
                  "ZPL-2.1", [], None),
}
# The titles of the texts of /usr/share/common-licenses named above.
COMMON = {"LGPL-2.1": "GNU Lesser General Public License version 2.1",
          "GPL-3": "GNU General Public License version 3"}

# The sections of a map that may follow the archive members'.
ENDS = ("Allocating common symbols", "Discarded input sections", "Memory Configuration")


def linked(path):
    """The files of other projects in the link of map path: each archive
    that gives members, and each object file loaded by its full path."""
    files, members = [], False
    # The program's own objects are named from its build folder, relatively.
    with open(path, encoding="utf-8", errors="replace") as f:
        for line in f:
            if line.startswith("Archive member included"):
                members = True
            elif line.startswith(ENDS):
                members = False
            if members and line.startswith("/"):
                files.append(re.sub(r"\(.*", "", line.split()[0]))
            elif line.startswith("LOAD /") and line.rstrip().endswith(".o"):
                files.append(line.split()[1])
    return list(dict.fromkeys(os.path.realpath(f) for f in files))


def query(*args):
    return subprocess.run(["dpkg-query", *args], check=True, stdout=subprocess.PIPE,
                          stderr=subprocess.DEVNULL).stdout.decode()


def package(path):
    """The Debian binary package that holds the file at path, with its
    architecture where dpkg names one ("libc6-dev:amd64"); the run stops
    where no package holds it."""
    p = subprocess.run(["dpkg-query", "-S", path], stdout=subprocess.PIPE,
                       stderr=subprocess.DEVNULL)
    # "PACKAGE[:ARCH][, ...]: PATH", after any lines of diversions.
    lines = [line for line in p.stdout.decode().splitlines() if not line.startswith("diversion ")]
    if p.returncode != 0 or not lines:
        sys.exit(f"notice.py: {path}, linked into the program, is in no Debian package")
    return lines[0].split(": ", 1)[0].split(",")[0].strip()


def origins(name):
    """{source: version} of a binary package, named as package() names
    it: its own source, and the sources that its Built-Using names."""
    source, version, built = query("-W", "-f", "${source:Package}\t${source:Version}\t"
                                   "${Built-Using}\n", name).splitlines()[0].split("\t")
    found = {source: version}
    for m in re.finditer(r"([a-z0-9][a-z0-9+.-]*) \(= ([^)]+)\)", built):
        found[m.group(1)] = m.group(2)
    return found


def gather(mapfile, names):
    """Per component named: (name, packages, source, version, files)."""
    held = {}
    for path in linked(mapfile):
        held.setdefault(package(path), []).append(os.path.basename(path))
    out = []
    for name in names:
        title, binary, source, *_ = COMPONENTS[name]
        packages = sorted(p for p in held if re.fullmatch(binary, p.split(":")[0]))
        if not packages:
            sys.exit(f"notice.py: {mapfile} links no file of {title}")
        sources = {s: v for p in packages for s, v in origins(p).items()
                   if re.fullmatch(source, s)}
        if len(sources) != 1:
            sys.exit(f"notice.py: {title} comes from {sources or 'no source'}, want one")
        (src, version), = sources.items()
        out.append((name, [p.split(":")[0] for p in packages], src, version,
                    [f for p in packages for f in held[p]]))
    return out


def copyright_of(binary):
    with open(f"/usr/share/doc/{binary}/copyright", encoding="utf-8") as f:
        return f.read()


def texts(names):
    """The files of licenses/ for the components names."""
    found = []
    for name in names:
        found += [f"{name}.copyright"] + COMPONENTS[name][5]
    return list(dict.fromkeys(found))


def notice(found, title, tarball, out):
    os.makedirs(os.path.join(out, "licenses"), exist_ok=True)
    lines = [title, "", "This program is tarvik's own code, under the MIT licence of LICENSE,",
             "linked statically with the code of the components below. Each keeps its",
             "own licence. The folder licenses/ holds each one's copyright file, as its",
             "Debian package ships it, and the licence texts that file names.", ""]
    for name, packages, src, version, files in found:
        ctitle, _, _, spdx, _, common, _ = COMPONENTS[name]
        fields = [("License", f"{spdx}, in " + " and ".join(
                      [f"licenses/{name}.copyright"] + [f"licenses/{t}" for t in common])),
                  ("Source", f"Debian's source package {src}, version {version}"),
                  ("Linked", f"{', '.join(files)}, of the Debian "
                   f"package{'s' if len(packages) > 1 else ''} {', '.join(packages)}")]
        lines.append(ctitle[0].upper() + ctitle[1:])
        for field, value in fields:
            lines += textwrap.wrap(value, 76, initial_indent=f"  {field + ':':<9}",
                                   subsequent_indent=" " * 11, break_on_hyphens=False)
        lines.append("")
        with open(os.path.join(out, "licenses", f"{name}.copyright"), "w", encoding="utf-8") as f:
            f.write(copyright_of(packages[0]))
        for text in common:
            with open(f"/usr/share/common-licenses/{text}", encoding="utf-8") as f, \
                    open(os.path.join(out, "licenses", text), "w", encoding="utf-8") as g:
                g.write(f.read())
    lines += ["Debian keeps the source of every version that it has shipped: \"apt-get",
              "source NAME=VERSION\" brings it while that version is in the archive, and",
              "Debian's snapshot archive keeps it for good. The program's own source is",
              f"{tarball} of the same release set: with it and the static libraries",
              "of these versions, the program can be linked again with a changed",
              "library."]
    with open(os.path.join(out, "NOTICE"), "w", encoding="utf-8") as f:
        f.write("\n".join(line.rstrip() for line in lines) + "\n")


def debian(found, tarball, license_file, out):
    """Debian's copyright file, the project's licence for all and for the
    program the components' too, and Built-Using."""
    os.makedirs(out, exist_ok=True)
    with open(os.path.join(out, "built-using"), "w", encoding="ascii") as f:
        f.write(", ".join(f"{src} (= {version})" for _, _, src, version, _ in
                          sorted(found, key=lambda c: c[2])) + "\n")
    with open(license_file, encoding="utf-8") as f:
        text = f.read()
    holder = re.search(r"^Copyright \(c\) (.*)$", text, re.M).group(1)
    body = text.split(holder, 1)[1].strip("\n")
    expat = "\n".join(" " + line if line else " ." for line in body.splitlines())
    said = "; ".join(f"{COMPONENTS[n][0]} of Debian's {s} {v}, whose copyright file is that "
                     f"of {p[0]}" for n, p, s, v, _ in found)
    comment = textwrap.wrap(f"The program is linked statically with {said}. Debian keeps the "
                            f"source of those versions. The program's own source is {tarball} "
                            "of the same release set.", 76, break_on_hyphens=False)
    doc = [
        "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/",
        "Upstream-Name: tarvik", "",
        "Files: *", f"Copyright: {holder}", "License: Expat", expat, "",
        "Files: usr/bin/tarvik", f"Copyright: {holder}",
        "           Free Software Foundation, Inc., and others, as the copyright",
        "           files of the components say",
        "License: " + " and ".join(["Expat"] + [COMPONENTS[c[0]][4] for c in found]),
        "Comment: " + comment[0], *[" " + line for line in comment[1:]], ""]
    for name, packages, *_ in found:
        _, _, _, _, short, common, exception = COMPONENTS[name]
        if not common:
            sys.exit(f"notice.py: no text of Debian's for {name}'s licence, {short}")
        doc.append(f"License: {short}")
        if exception:
            m = exception.search(copyright_of(packages[0]))
            if not m:
                sys.exit(f"notice.py: no exception to {short} in {packages[0]}'s copyright")
            doc += [" " + line if line.strip() else " ." for line in m.group(0).splitlines()]
            doc.append(" .")
        for t in common:
            doc += textwrap.wrap(f"On Debian systems, the complete text of the {COMMON[t]} is "
                                 f"in /usr/share/common-licenses/{t}.", 76,
                                 initial_indent=" ", subsequent_indent=" ")
        doc.append("")
    with open(os.path.join(out, "copyright"), "w", encoding="utf-8") as f:
        f.write("\n".join(doc).rstrip("\n") + "\n")


def main():
    what = sys.argv[1]
    if what == "texts":
        print("\n".join(texts(sys.argv[2:])))
    elif what == "notice":
        mapfile, title, tarball, out = sys.argv[2:6]
        notice(gather(mapfile, sys.argv[6:]), title, tarball, out)
    elif what == "debian":
        mapfile, tarball, license_file, out = sys.argv[2:6]
        debian(gather(mapfile, sys.argv[6:]), tarball, license_file, out)
    else:
        sys.exit(f"notice.py: unknown step {what}")


if __name__ == "__main__":
    main()
