# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2027 The tarvik authors
"""Writes what a program of the release set says about the code of other
projects that its static link holds.

Usage: notice.py texts COMPONENT...
       notice.py notice MAP ROOT TITLE TARBALL OUT COMPONENT...
       notice.py debian MAP ROOT TARBALL LICENSE OUT COMPONENT...

Each COMPONENT is one of COMPONENTS below. texts prints the files that
notice writes into OUT/licenses for them, a line each. MAP is the linker's
map of the program (-Wl,-Map), TITLE names the program, such as "tarvik
1.5.0 for Linux on armhf", TARBALL is the name of the program's source
tarball in the release set and LICENSE the project's own licence. ROOT is
the root of the C library's packages, as cmake/libc.py unpacks them,
"own:FOLDER" for a C library of the builder's own in FOLDER, laid out as
those are, or "-" for none. Each COMPONENT must be in the link: its files there, the
Debian binary packages that hold them, the source package and exact
version that built those and the one that their code came from, as
ROOT/packages.json says for ROOT's files and this machine's dpkg database
for the others, go into OUT; and for a component of ROOT, the files of its
source package that the set carries, which ROOT/../files holds:

  NOTICE        (notice) for the archive: the components, their licences,
                sources and linked files, and how to link the program again
  licenses/     (notice) each component's Debian copyright file, as
                COMPONENT.copyright, and the full text of each licence of
                the linked files that it names only
  copyright     (debian) Debian's machine-readable copyright file of the .deb
  built-using   (debian) the .deb's Built-Using field: "SOURCE (= VERSION), ..."
                of the sources that a component's licence asks for

Only the components named are written, whatever else the map holds: the
test notice.py compares the link with the notice.
"""

import json
import os
import re
import subprocess
import sys
import textwrap

import libc

# The C library's packages, as cmake/libc.py unpacked them: the root, and
# per package its version, source, source_version and files; or OWN, where
# the root is a C library of the builder's own, which holds no record.
ROOT, UNPACKED, OWN = None, {}, False
# What package() names a file of the builder's C library by.
OWN_NAME = "(own)"

# name: the component's title, the Debian binary packages whose files it is,
# the source package its code comes from (the package's own, or one its
# Built-Using names, as for a cross compiler's libraries), and its terms:
# LICENCES, the SPDX licence of each file linked, as the component's
# copyright file gives it, by the first pattern that the file ("crt2.o") or
# archive member ("libc.a(printf.o)") matches whole; DEBIAN, its licence's
# name in Debian's copyright format, for a .deb; COMMON, the texts of
# /usr/share/common-licenses it needs; EXCEPTION, where its copyright file
# holds the text of an exception to them; OWED, whether its licence asks
# that the program go with its source, which Built-Using then names.
COMPONENTS = {
    "glibc": {
        "title": "the GNU C Library", "packages": r"libc6-dev(-\S+-cross)?", "source": r"glibc",
        # Its copyright file gives no terms per file but per part: the
        # library's LGPL, and among the rest the 4.4 BSD licence, which the
        # headers of libio's filedoalloc.c and wfiledoalloc.c and gmon's
        # prof-freq.c carry beside it; no other part's file is linked.
        "licences": [("BSD-3-Clause", r"libc\.a\((w?filedoalloc|prof-freq)\.o\)"),
                     ("LGPL-2.1-or-later", r".*")], "debian": "LGPL-2.1+",
        "common": ["LGPL-2.1"], "exception": None, "owed": True,
        "parts": {"BSD-3-Clause": ("BSD-3-clause", re.compile(
            r"^\* All code incorporated from 4\.4 BSD .*?license:\n\n(.*?SUCH DAMAGE\.\n)",
            re.M | re.S))}},
    "gcc": {
        "title": "GCC's runtime libraries",
        "packages": r"libgcc-\d+-dev(-\S+-cross)?|gcc-mingw-w64-\S+", "source": r"gcc-\d+",
        # The soft-fp members, made from GCC's copy of glibc's soft-fp/
        # (as letf2.c, or as addkf3-sw.c from addtf3.c on POWER), keep
        # that file's terms, the LGPL with the exception in their header.
        "licences": [("LGPL-2.1-or-later WITH GCC-exception-2.0",
                      r"libgcc\.a\(([a-z]\w*tf\d|\w+kf\d?-sw)\.o\)"),
                     ("GPL-3.0-or-later WITH GCC-exception-3.1", r".*")],
        "debian": "GPL-3+ with GCC-exception-3.1 exception", "common": ["GPL-3"],
        "exception": re.compile(r"^GCC RUNTIME LIBRARY EXCEPTION\n.*?requirements of the "
                                r"license of GCC\.\n", re.M | re.S),
        "owed": False},
    # The files of mingw-w64-crt that the members come from are those of
    # its Makefile.am; their licences are the Files paragraphs of Debian's
    # copyright file, whose License paragraphs the LicenseRef- names are.
    # A member that no pattern names stops the notice, to be looked up.
    "mingw-w64": {
        "title": "the mingw-w64 runtime", "packages": r"mingw-w64-\S+-dev", "source": r"mingw-w64",
        "licences": [
            # The import libraries, made from lib-common/*.def, and stdio/.
            ("ZPL-2.1", r"lib[a-z0-9]+\.a\(lib[a-z0-9]+(_def)?[hst]\d*\.o\)"
                        r"|libmsvcrt\.a\(lib64_libmsvcrt_common_a-acrt_iob_func\.o\)"
                        r"|libmsvcrt\.a\(lib64_libmsvcrt_extra_a-mingw_lock\.o\)"),
            # crt/ and misc/.
            ("LicenseRef-public-domain",
             r"crt2\.o|libmingw32\.a\(lib64_libmingw32_a-[\w-]+\.o\)"
             r"|lib(mingwex|msvcrt)\.a\(lib64_lib(mingwex|msvcrt_common|msvcrt_extra)_a-"
             r"(strnlen|wcsnlen|mingw_matherr|mbrtowc|wcrtomb|__p__acmdln|__p__commode"
             r"|__p__fmode|invalid_parameter_handler)\.o\)"),
            # gdtoa/.
            ("LicenseRef-Lucent", r"libmingwex\.a\(lib64_libmingwex_a-(dmisc|gdtoa|gmisc|misc)\.o\)"),
            ("LicenseRef-Keith-Marshall",
             r"libmingwex\.a\(lib64_libmingwex_a-mingw_(pformat|vfprintf|vsnprintf)\.o\)")],
        "debian": None, "common": [], "exception": None, "owed": False},
}
# The grant of the header of glibc's soft-fp files, beyond the LGPL.
SOFT_FP = "LGPL-2.1-or-later WITH GCC-exception-2.0"
EXCEPTION_2 = ("\"unlimited permission to link the compiled version of this file into "
               "combinations with other programs, and to distribute those combinations without "
               "any restriction coming from the use of this file\"")
SOFT_FP_DEBIAN = "LGPL-2.1+ with GCC-exception-2.0 exception"
# The titles of the texts of /usr/share/common-licenses named above.
COMMON = {"LGPL-2.1": "GNU Lesser General Public License version 2.1",
          "GPL-3": "GNU General Public License version 3"}

# The sections of a map that may follow the archive members'.
ENDS = ("Allocating common symbols", "Discarded input sections", "Memory Configuration")


def linked(path):
    """The files of other projects in the link of map path, as (file, item):
    each archive member taken, as "ARCHIVE(MEMBER)", and each object file
    loaded by its full path, as its name."""
    found, members = [], False
    # The program's own objects are named from its build folder, relatively.
    with open(path, encoding="utf-8", errors="replace") as f:
        for line in f:
            if line.startswith("Archive member included"):
                members = True
            elif line.startswith(ENDS):
                members = False
            # A path may hold blanks: an archive's ends at its member.
            m = re.match(r"(/.+?\.a)\(([^)]+)\)", line) if members else None
            if m:
                file = os.path.realpath(m.group(1))
                found.append((file, f"{os.path.basename(file)}({m.group(2)})"))
            elif line.startswith("LOAD /") and line.rstrip().endswith(".o"):
                file = os.path.realpath(line[len("LOAD "):].rstrip("\n"))
                found.append((file, os.path.basename(file)))
    return list(dict.fromkeys(found))


def query(*args):
    return subprocess.run(["dpkg-query", *args], check=True, stdout=subprocess.PIPE,
                          stderr=subprocess.DEVNULL).stdout.decode()


def package(path):
    """The Debian binary package that holds the file at path, with its
    architecture where dpkg names one ("libc6-dev:amd64"); the run stops
    where no package holds it."""
    if ROOT and path.startswith(ROOT + "/"):
        if OWN:
            return OWN_NAME
        within = path[len(ROOT):]
        for name, record in UNPACKED.items():
            if within in record["files"]:
                return name
        sys.exit(f"notice.py: {path}, linked into the program, is in no package of {ROOT}")
    p = subprocess.run(["dpkg-query", "-S", path], stdout=subprocess.PIPE,
                       stderr=subprocess.DEVNULL)
    # "PACKAGE[:ARCH][, ...]: PATH", after any lines of diversions.
    lines = [line for line in p.stdout.decode().splitlines() if not line.startswith("diversion ")]
    if p.returncode != 0 or not lines:
        sys.exit(f"notice.py: {path}, linked into the program, is in no Debian package")
    return lines[0].split(": ", 1)[0].split(",")[0].strip()


def origins(name):
    """(source, version) of a binary package, named as package() names it,
    and {source: version} of the sources that its Built-Using names."""
    if name == OWN_NAME:
        return ("", ROOT), {}
    if name in UNPACKED:
        record = UNPACKED[name]
        return (record["source"], record["source_version"]), {}
    source, version, built = query("-W", "-f", "${source:Package}\t${source:Version}\t"
                                   "${Built-Using}\n", name).splitlines()[0].split("\t")
    return (source, version), dict(re.findall(r"([a-z0-9][a-z0-9+.-]*) \(= ([^)]+)\)", built))


def gather(mapfile, names):
    """Per component named, a dict: name, packages, built, the (source,
    version) that built its files, upstream, the one their code came from,
    files, and spdx, the licences of the files linked."""
    held, holder = {}, {}
    for path, item in linked(mapfile):
        if path not in holder:
            holder[path] = package(path)
        held.setdefault(holder[path], []).append((os.path.basename(path), item))
    out = []
    for name in names:
        c = COMPONENTS[name]
        packages = sorted(p for p in held if re.fullmatch(c["packages"], p.split(":")[0])
                          or (p == OWN_NAME and name == "glibc"))
        if not packages:
            sys.exit(f"notice.py: {mapfile} links no file of {c['title']}")
        built, upstream = set(), set()
        for p in packages:
            own, using = origins(p)
            built.add(own)
            upstream |= {own} if p == OWN_NAME or re.fullmatch(c["source"], own[0]) else \
                {(s, v) for s, v in using.items() if re.fullmatch(c["source"], s)}
        if len(built) != 1 or len(upstream) != 1:
            sys.exit(f"notice.py: {c['title']} was built by {sorted(built)} from "
                     f"{sorted(upstream) or 'no source'}, want one each")
        items = [i for p in packages for _, i in held[p]]
        spdx = []
        for item in items:
            licence = next((li for li, pattern in c["licences"] if re.fullmatch(pattern, item)),
                           None)
            if licence is None:
                sys.exit(f"notice.py: {item}, linked from {c['title']}, has no licence in "
                         "COMPONENTS: find its source file and that file's licence")
            spdx.append(licence)
        out.append({"name": name, "packages": [p.split(":")[0] for p in packages],
                    "built": built.pop(), "upstream": upstream.pop(),
                    "files": list(dict.fromkeys(f for p in packages for f, _ in held[p])),
                    # The licence of most files first, then those of some.
                    "spdx": " AND ".join(li for li, p in sorted(c["licences"],
                                                                 key=lambda lp: lp[1] != ".*")
                                         if li in spdx)})
    return out


def source_of(c):
    """Where component c's code comes from, in words."""
    (src, version), upstream = c["built"], c["upstream"]
    if not src:
        return f"a C library of the builder's own, from {version}, not Debian's package"
    said = f"Debian's source package {src}, version {version}"
    return said if c["built"] == upstream else \
        f"{said}, built from Debian's {upstream[0]}, version {upstream[1]}"


def copyright_of(binary):
    root = ROOT if binary in UNPACKED or binary == OWN_NAME else ""
    # The builder's root holds the copyright file of the package it was
    # laid out as.
    binary = "libc6-dev" if binary == OWN_NAME else binary
    with open(f"{root}/usr/share/doc/{binary}/copyright", encoding="utf-8") as f:
        return f.read()


def carried(c):
    """The files of the set that hold component c's source: the .dsc of
    its source package and the files that it lists; none where its
    packages are not the C library's of ROOT."""
    if not any(p in UNPACKED for p in c["packages"]):
        return []
    dsc = f"{c['upstream'][0]}_{c['upstream'][1]}.dsc"
    return [dsc] + [name for name, _ in libc.listed(os.path.join(os.path.dirname(ROOT), "files",
                                                                 dsc))]


def texts(names):
    """The files of licenses/ for the components names. The LGPL that GCC's
    soft-fp members need is there with glibc's, beside which a Linux link
    takes them; the test of the notice finds a link where it is not."""
    found = []
    for name in names:
        found += [f"{name}.copyright"] + COMPONENTS[name]["common"]
    return list(dict.fromkeys(found))


def common_of(c):
    """The texts of /usr/share/common-licenses that component c's linked
    files need."""
    return COMPONENTS[c["name"]]["common"] + (["LGPL-2.1"] if SOFT_FP in c["spdx"] else [])


def wrap(text, **args):
    return textwrap.wrap(text, 76, break_on_hyphens=False, break_long_words=False, **args)


def notice(found, title, tarball, out):
    os.makedirs(os.path.join(out, "licenses"), exist_ok=True)
    lines = [title, ""] + wrap(
        "This program is tarvik's own code, under the MIT licence of LICENSE, linked "
        "statically with the code of the components below. Each keeps its own licence: the "
        "License line gives it as an SPDX expression, for the files linked, and names the "
        "files of licenses/ that hold it, the component's copyright file, as its Debian "
        "package ships it, and the full text of a licence that file names only."
        + (" A LicenseRef- name there is that of a License paragraph of the copyright file."
           if any("LicenseRef-" in c["spdx"] for c in found) else "")) + [""]
    for c in found:
        name, common = c["name"], common_of(c)
        fields = [("License", f"{c['spdx']}, in " + " and ".join(
                      [f"licenses/{name}.copyright"] + [f"licenses/{t}" for t in common])),
                  ("Source", source_of(c))]
        if carried(c):
            fields.append(("Carried", ", ".join(carried(c)) + ", files of this release set"))
        fields += [
                  ("Linked", f"{', '.join(c['files'])}, of " + (
                      "that folder" if c["packages"] == [OWN_NAME] else
                      f"the Debian package{'s' if len(c['packages']) > 1 else ''} "
                      f"{', '.join(c['packages'])}"))]
        title = COMPONENTS[name]["title"]
        lines.append(title[0].upper() + title[1:])
        for field, value in fields:
            lines += wrap(value, initial_indent=f"  {field + ':':<9}", subsequent_indent=" " * 11)
        lines.append("")
        with open(os.path.join(out, "licenses", f"{name}.copyright"), "w", encoding="utf-8") as f:
            f.write(copyright_of(c["packages"][0]))
        for text in texts([name])[1:]:
            with open(f"/usr/share/common-licenses/{text}", encoding="utf-8") as f, \
                    open(os.path.join(out, "licenses", text), "w", encoding="utf-8") as g:
                g.write(f.read())
    if any(c["name"] == "glibc" for c in found):
        lines += wrap("The GNU C Library's copyright file gives its terms by part, not by "
                      "file: its License line names the licences that the file gives for the "
                      "parts linked, the LGPL of the library and the 4.4 BSD licence of the "
                      "members made from files that carry it, as their headers in the library's "
                      "source show.") + [""]
    if any(SOFT_FP in c["spdx"] for c in found):
        lines += wrap("The members of GCC's runtime under the LGPL are made from GCC's copy of "
                      "the soft-fp files of the GNU C Library, whose header grants, beyond the "
                      f"LGPL, {EXCEPTION_2}; SPDX names that grant GCC-exception-2.0.") + [""]
    owed = [c for c in found if COMPONENTS[c["name"]]["owed"]]
    given = [f"{COMPONENTS[c['name']]['title']}'s in the files named Carried above" for c in owed]
    again = (f"and the program's own source, {tarball}, whose PACKAGING.md says how to link "
             "the program again with a C library of one's own, such as the GNU C Library built "
             "with a change.")
    lines += wrap("The C library linked is the builder's own, from the folder that Source "
                  "names, and not Debian's package: its source, which its licence, the LGPL, "
                  "asks to go with the program, is not in this release set, and whoever passes "
                  "the program on gives it. This release set carries " + again[4:] +
                  " The other components' licences ask for no source; Source names theirs."
                  if OWN else
                  "The licence of "
                  + " and ".join(COMPONENTS[c["name"]]["title"] for c in owed)
                  + ", the LGPL, asks that the program go with the library's source, and with "
                  "what lets a user link it again with a changed library. This release set "
                  "carries both: the library's source, " + " and ".join(given) + ", each Debian "
                  f"source package whole; {again} "
                  "The other components' licences ask for no source; Source names theirs."
                  if owed else
                  "The licences of these components ask for no source; Source names the Debian "
                  f"source package of each. The program's own source is {tarball} of the same "
                  "release set.")
    with open(os.path.join(out, "NOTICE"), "w", encoding="utf-8") as f:
        f.write("\n".join(line.rstrip() for line in lines) + "\n")


def indented(text):
    """text as the lines of a field of Debian's copyright format."""
    return [" " + line if line.strip() else " ." for line in text.rstrip("\n").splitlines()]


def debian(found, tarball, license_file, out):
    """Debian's copyright file: tarvik's source under the project's licence,
    the program as a whole under its licences and its components', with the
    copyright files of those, and a License paragraph for each licence
    named; and Built-Using, the sources whose licence asks for them."""
    for c in found:
        component = COMPONENTS[c["name"]]
        if not component["debian"] or not component["common"]:
            sys.exit(f"notice.py: no licence in Debian's terms for {component['title']}")
    os.makedirs(out, exist_ok=True)
    owed = sorted({s for c in found if COMPONENTS[c["name"]]["owed"]
                   for s in (c["built"], c["upstream"])})
    with open(os.path.join(out, "built-using"), "w", encoding="ascii") as f:
        f.write(", ".join(f"{src} (= {version})" for src, version in owed) + "\n")
    with open(license_file, encoding="utf-8") as f:
        text = f.read()
    holder = re.search(r"^Copyright \(c\) (.*)$", text, re.M).group(1)
    soft_fp = [SOFT_FP_DEBIAN] if any(SOFT_FP in c["spdx"] for c in found) else []
    # The licences of some of a component's files, with their texts from
    # its copyright file.
    parts = [(short, pattern.search(copyright_of(c["packages"][0])), c["packages"][0])
             for c in found
             for spdx, (short, pattern) in COMPONENTS[c["name"]].get("parts", {}).items()
             if spdx in c["spdx"].split(" AND ")]
    for short, m, binary in parts:
        if not m:
            sys.exit(f"notice.py: no text of {short} in {binary}'s copyright file")
    said = "; ".join(f"{COMPONENTS[c['name']]['title']}, from {source_of(c)}" for c in found)
    comment = wrap(f"usr/bin/tarvik is built from the source below, {tarball} of tarvik's "
                   f"release set, and linked statically with {said}. Their copyright "
                   "files follow, as Debian ships them.", initial_indent="Comment: ",
                   subsequent_indent=" ")
    for c in found:
        comment += indented(f"\nThe copyright file of {c['packages'][0]}:\n\n"
                            + copyright_of(c["packages"][0]))
    doc = ["Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/",
           "Upstream-Name: tarvik",
           "License: " + " and ".join(["Expat"] + [COMPONENTS[c["name"]]["debian"]
                                                  for c in found] + soft_fp
                                      + [short for short, _, _ in parts]),
           *comment, "",
           "Files: *", f"Copyright: {holder}", "License: Expat", "",
           "License: Expat", *indented(text.split(holder, 1)[1].strip("\n")), ""]
    for c in found:
        component = COMPONENTS[c["name"]]
        short, common, exception = component["debian"], component["common"], component["exception"]
        doc.append(f"License: {short}")
        if exception:
            m = exception.search(copyright_of(c["packages"][0]))
            if not m:
                sys.exit(f"notice.py: no exception to {short} in {c['packages'][0]}'s copyright")
            doc += indented(m.group(0)) + [" ."]
        for t in common:
            doc += wrap(f"On Debian systems, the complete text of the {COMMON[t]} is in "
                        f"/usr/share/common-licenses/{t}.", initial_indent=" ",
                        subsequent_indent=" ")
        doc.append("")
    for short, m, _ in parts:
        doc += [f"License: {short}", *indented(textwrap.dedent(m.group(1))), ""]
    if soft_fp:
        doc += [f"License: {SOFT_FP_DEBIAN}", *indented(
            "The members of GCC's runtime made from its copy of the soft-fp files of the GNU C "
            "Library are under the GNU Lesser General Public License, version 2.1 or later, "
            f"and their header grants, beyond it, {EXCEPTION_2}."), " ."]
        doc += wrap(f"On Debian systems, the complete text of the {COMMON['LGPL-2.1']} is in "
                    "/usr/share/common-licenses/LGPL-2.1.", initial_indent=" ",
                    subsequent_indent=" ") + [""]
    with open(os.path.join(out, "copyright"), "w", encoding="utf-8") as f:
        f.write("\n".join(doc).rstrip("\n") + "\n")


def unpacked(root):
    """Reads the record of the C library's packages of root, unless "-" or
    "own:FOLDER", a C library of the builder's own."""
    global ROOT, UNPACKED, OWN
    if root.startswith("own:"):
        ROOT, OWN = os.path.realpath(root[len("own:"):]), True
    elif root != "-":
        ROOT = os.path.realpath(root)
        with open(os.path.join(ROOT, "packages.json"), encoding="utf-8") as f:
            UNPACKED = json.load(f)["packages"]


def main():
    what = sys.argv[1]
    if what == "texts":
        print("\n".join(texts(sys.argv[2:])))
    elif what == "notice":
        mapfile, root, title, tarball, out = sys.argv[2:7]
        unpacked(root)
        notice(gather(mapfile, sys.argv[7:]), title, tarball, out)
    elif what == "debian":
        mapfile, root, tarball, license_file, out = sys.argv[2:7]
        unpacked(root)
        debian(gather(mapfile, sys.argv[7:]), tarball, license_file, out)
    else:
        sys.exit(f"notice.py: unknown step {what}")


if __name__ == "__main__":
    main()
