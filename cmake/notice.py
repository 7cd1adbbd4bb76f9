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
those are, or "-" for none. Each COMPONENT must be in the link: its
files there, the Debian binary packages that hold them, the source package and exact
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
import shlex
import subprocess
import sys
import textwrap

import archive
import libc

# The C library's packages, as cmake/libc.py unpacked them: the root, and
# per package its version, source, source_version and files; or OWN, where
# the root is a C library of the builder's own, which holds no record.
ROOT, UNPACKED, OWN = None, {}, False
# The unpacked source of the C library, where not that of ROOT/../source.
SOURCE = None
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
        # The terms of its members are read from its source (Source
        # below); these, by the members' names, are for a C library of the
        # builder's own, whose source the build does not have: the LGPL,
        # and the 4.4 BSD licence of the members of those names in
        # Debian's glibc.
        "licences": [("BSD-3-Clause", r"libc\.a\((w?filedoalloc|prof-freq)\.o\)"),
                     ("LGPL-2.1-or-later", r".*")], "debian": "LGPL-2.1+",
        "common": ["LGPL-2.1", "LGPL-2"], "exception": None, "owed": True},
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
    # The kernel's UAPI headers, which glibc's headers include: compiled
    # in, not linked. Their terms are those of their SPDX lines.
    "linux": {
        "title": "the Linux kernel's UAPI headers", "packages": r"linux-libc-dev",
        "source": r"linux", "licences": [], "debian": "GPL-2 with Linux-syscall-note exception",
        "common": ["GPL-2"], "exception": None, "owed": False},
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
# The GNU C Library's members are checked against its source, as Debian
# patched it, which the set carries: Debian's libc.a names no source file,
# so a member's sources are the files of its name ("printf.o" from
# printf.c, printf.S, printf.s or printf.y) anywhere in the tree, the
# start files those of their part (crt1.o from start), and a system call
# wrapper that a syscalls.list names, which has no file of its own, the
# template that makes it. Where several files share the name, each for
# another architecture or system, the member takes the terms of every one
# of them: the expression may name more than the member holds, never
# less. The terms of a file are those of the comments at its head, read
# by TERMS; a file whose head names none is the library's own, under its
# LGPL, as glibc's LICENSES says of every file that it does not name.
# Any other terms stop the notice, to be looked up and added here.
STARTS = {"crt1": "start", "rcrt1": "start", "Scrt1": "start", "gcrt1": "start"}
EXTENSIONS = (".c", ".S", ".s", ".y")
TEMPLATE = "sysdeps/unix/syscall-template.S"
# Each: the SPDX name, and the text that grants it, as a pattern over the
# words of a head; "" for a grant beyond the LGPL that asks nothing more.
SUBJECT = (r"(?:The GNU C Library|The GNU MP Library|This library|This file|This program"
           r"|the GNU C Library|the GNU MP Library|this library|this program)")
TERMS = [
    ("LGPL-2.1-or-later",
     SUBJECT + r" is free software[;:] you can redistribute it and/or modify it under the terms "
     r"of the GNU Lesser General Public License as published by the Free Software Foundation; "
     r"either version 2\.1 of the License, or \(at your option\) any later version\."),
    ("LGPL-2.0-or-later",
     SUBJECT + r" is free software[;:] you can redistribute it and/or modify it under the terms "
     r"of the GNU Library General Public License as published by the Free Software Foundation; "
     r"either version 2 of the License, or \(at your option\) any later version\."),
    ("", SUBJECT + r" is distributed in the hope that it will be useful, but WITHOUT ANY WARRANTY; "
         r"without even the implied warranty of MERCHANTABILITY or FITNESS FOR A PARTICULAR "
         r"PURPOSE\. See the GNU (?:Lesser|Library) General Public License for more details\."),
    ("", r"You should have received a copy of the GNU (?:Lesser|Library) General Public License "
         r"along with "
         + SUBJECT + r"(?:; see the file COPYING\.LIB)?[;.] [Ii]f not, (?:see "
         r"<https?://www\.gnu\.org/licenses/>|write to the Free Software Foundation, Inc\., "
         r"[^.]*?USA)\."),
    # libio's exception, and that of the start files, beyond the LGPL.
    ("", r"As a special exception, if you link the code in this file with files compiled with a "
         r"GNU compiler to produce an executable, that does not cause the resulting executable to "
         r"be covered by the GNU Lesser General Public License\. This exception does not however "
         r"invalidate any other reasons why the executable file might be covered by the GNU "
         r"Lesser General Public License\. This exception applies to code released by its "
         r"copyright holders in files containing the exception\."),
    ("", r"In addition to the permissions in the GNU Lesser General Public License, the Free "
         r"Software Foundation gives you unlimited permission to link the compiled version of "
         r"this file with other programs, and to distribute those programs without any "
         r"restriction coming from the use of this file\. \(The GNU Lesser General Public "
         r"License restrictions do apply in other respects; for example, they cover modification "
         r"of the file, and distribution when not linked into another program\.\)( Note that "
         r"people who make modified versions of this file are not obligated to grant this "
         r"special exception for their modified versions; it is their choice whether to do so\. "
         r"The GNU Lesser General Public License gives permission to release a modified version "
         r"without this exception; this exception also makes it possible to release a modified "
         r"version which carries forward this exception\.)?"),
    # tsearch.c's author's word on his code, beyond the LGPL of the file.
    ("", r"Totally public domain\."),
    # The 4.4 BSD licence of the University of California, without the
    # advertising clause.
    ("BSD-3-Clause",
     r"Redistribution and use in source and binary forms, with or without modification, are "
     r"permitted provided that the following conditions are met: 1\. Redistributions of source "
     r"code must retain the above copyright notice, this list of conditions and the following "
     r"disclaimer\. 2\. Redistributions in binary form must reproduce the above copyright "
     r"notice, this list of conditions and the following disclaimer in the documentation "
     r"and/or other materials provided with the distribution\. [34]\. Neither the name of the "
     r"University nor the names of its contributors may be used to endorse or promote products "
     r"derived from this software without specific prior written permission\. THIS SOFTWARE IS "
     r"PROVIDED BY THE REGENTS AND CONTRIBUTORS ``AS IS'' AND .*? SUCH DAMAGE\."),
]
# The parts of other kernels, GNU/Hurd's and GNU/kFreeBSD's (Debian's),
# which no Linux program compiles.
OTHER_KERNELS = re.compile(r"(sysdeps/(mach|hurd|htl|unix/bsd)|hurd|mach|htl|fbtl)(/|$)")
# Words that name terms, left in a head after the known ones are taken out.
UNKNOWN = re.compile(r"licen[cs]e|permission|permitted|public domain|redistribut|warrant"
                     r"|free software(?! Foundation)", re.I)
LIBRARY = "LGPL-2.1-or-later"

DIRECTIVE = re.compile(r"#\s*(include|define|undef|if|ifdef|ifndef|elif|else|endif|error|warning"
                       r"|pragma|line)\b")


def head(path):
    """The comments at the head of the file at path, before its first code,
    as its lines."""
    lines, inside = [], False
    with open(path, encoding="utf-8", errors="replace") as f:
        for line in f:
            text = line.strip()
            if inside:
                lines.append(line)
                inside = "*/" not in text
            elif not text:
                continue
            elif text.startswith("/*"):
                lines.append(line)
                inside = "*/" not in text[2:]
            elif text.startswith(("//", ";", "!", "@")) or (
                    text.startswith("#") and not DIRECTIVE.match(text)):
                lines.append(line)
            else:
                break
    return lines


def words(lines):
    """The words of comment lines, their marks taken out."""
    text = "".join(lines)
    text = re.sub(r"/\*|\*/|^\s*(\*|//|;!|[#;!@])", " ", text, flags=re.M)
    return " ".join(text.split())


def terms_of(path):
    """(the SPDX names of the file's terms, the BSD notices of its head as
    lines, the words that no known terms explain)."""
    lines = head(path)
    text = words(lines)
    found = []
    for spdx, pattern in TERMS:
        text, n = re.subn(pattern, " ", text)
        if n and spdx:
            found.append(spdx)
    left = UNKNOWN.search(text)
    notices = []
    if "BSD-3-Clause" in found:
        # The notice as the head gives it: from its copyright line to the
        # end of the disclaimer.
        at = next((i for i, line in enumerate(lines)
                   if re.search(r"Copyright \([cC]\) [0-9, ]+\s*(The Regents|$)", line) and
                   "Free Software Foundation" not in line), None)
        if at is None:
            sys.exit(f"notice.py: {path} grants the BSD licence, and its head has no copyright "
                     "line of the Regents to quote: read it")
        end = next(i for i in range(at, len(lines)) if "SUCH DAMAGE." in lines[i])
        # A line's comment mark goes, and its own indent stays.
        block = [re.sub(r"^\s*(\*(?!/) ?|// ?)", "", line.rstrip("\n").expandtabs(8))
                 for line in lines[at:end + 1]]
        block = [re.sub(r"\s*\*/\s*$", "", line).rstrip() for line in block]
        notices = textwrap.dedent("\n".join(block)).strip("\n").splitlines()
    return (found or [LIBRARY]), notices, (text[max(0, left.start() - 60):left.end() + 60]
                                            if left else None)


class Source:
    """The unpacked source of the GNU C Library at folder: its files by
    the names that a member may take."""

    def __init__(self, folder):
        if not os.path.isdir(folder):
            sys.exit(f"notice.py: the GNU C Library's source is not unpacked in {folder}, as "
                     "cmake/libc.py fetch unpacks it")
        self.folder, self.files, self.wrappers = folder, {}, set()
        for top, dirs, names in os.walk(folder):
            # quilt's copies of the files before Debian's patches.
            dirs[:] = sorted(d for d in dirs if d != ".pc" and (top != folder or d != "debian")
                             and not OTHER_KERNELS.match(os.path.relpath(os.path.join(top, d),
                                                                         folder)))
            for name in sorted(names):
                base, ext = os.path.splitext(name)
                path = os.path.join(top, name)
                if ext in EXTENSIONS:
                    self.files.setdefault(base, []).append(os.path.relpath(path, folder))
                elif name == "syscalls.list":
                    with open(path, encoding="utf-8") as f:
                        self.wrappers |= {line.split()[0] for line in f
                                          if line.strip() and not line.startswith("#")}
        self.cache = {}

    def sources(self, item):
        """The files of the source that the member or start file item, as
        "libc.a(printf.o)" or "crt1.o", comes from."""
        m = re.fullmatch(r"[^(]+\((.+)\.o\)|(.+)\.o", item)
        base = m.group(1) or STARTS.get(m.group(2), m.group(2))
        if base in self.files:
            return self.files[base]
        if base in self.wrappers:
            return [TEMPLATE]
        return []

    def terms(self, item):
        """{path: (spdx names, BSD notice lines)} of item's sources; stops
        where there is none, or one of terms unknown."""
        found = {}
        paths = self.sources(item)
        if not paths:
            sys.exit(f"notice.py: {item}, linked from the GNU C Library, comes from no file of "
                     f"its source in {self.folder} that notice.py can name: find it, and say in "
                     "notice.py how a member of its name is made")
        for path in paths:
            if path not in self.cache:
                self.cache[path] = terms_of(os.path.join(self.folder, path))
            spdx, notices, unknown = self.cache[path]
            if unknown:
                sys.exit(f"notice.py: {item}, linked from the GNU C Library, comes from {path}, "
                         f"whose head grants terms that notice.py does not know (\"...{unknown}"
                         "...\"): read them, and add them to TERMS")
            found[path] = (spdx, notices)
        return found


# The grant of the header of glibc's soft-fp files, beyond the LGPL.
SOFT_FP = "LGPL-2.1-or-later WITH GCC-exception-2.0"
EXCEPTION_2 = ("\"unlimited permission to link the compiled version of this file into "
               "combinations with other programs, and to distribute those combinations without "
               "any restriction coming from the use of this file\"")
SOFT_FP_DEBIAN = "LGPL-2.1+ with GCC-exception-2.0 exception"
# The titles of the texts of /usr/share/common-licenses named above.
COMMON = {"LGPL-2.1": "GNU Lesser General Public License version 2.1",
          "GPL-2": "GNU General Public License version 2",
          "LGPL-2": "GNU Library General Public License version 2",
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
        if name == "linux":
            out.append(headers(mapfile))
            continue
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
        spdx, notices = [], {}
        # The source as cmake/libc.py unpacks it beside ROOT: SOURCE_VERSION.
        folder = SOURCE or (ROOT and not OWN and os.path.join(
            os.path.dirname(ROOT), "source", "_".join(next(iter(upstream)))))
        if name == "glibc" and folder:
            source = Source(folder)
            for item in items:
                for path, (terms, lines) in source.terms(item).items():
                    spdx += terms
                    if lines:
                        notices.setdefault("\n".join(lines), []).append((item, path))
            out.append(found_of(name, packages, held, built, upstream,
                                [LIBRARY] + sorted(set(spdx) - {LIBRARY}), notices))
            continue
        for item in items:
            licence = next((li for li, pattern in c["licences"] if re.fullmatch(pattern, item)),
                           None)
            if licence is None:
                sys.exit(f"notice.py: {item}, linked from {c['title']}, has no licence in "
                         "COMPONENTS: find its source file and that file's licence")
            spdx.append(licence)
        # The licence of most files first, then those of some.
        out.append(found_of(name, packages, held, built, upstream,
                            [li for li, p in sorted(c["licences"], key=lambda lp: lp[1] != ".*")
                             if li in spdx], {}))
    return out


def headers(mapfile):
    """The component of the kernel's UAPI headers that the program's
    compile took: the compile of compile_commands.json beside mapfile run
    again with -M, and the headers of ROOT's linux-libc-dev among those it
    names, or for the builder's own C library those of the kernel's
    folders; each with the terms of its SPDX line. A header of nothing but
    #include lines grants none; one of other content without that line
    stops the notice."""
    with open(os.path.join(os.path.dirname(mapfile), "compile_commands.json"),
              encoding="utf-8") as f:
        commands = json.load(f)
    taken = set()
    for entry in commands:
        argv = entry.get("arguments") or shlex.split(entry["command"])
        kept, skip = [], False
        for word in argv:
            if skip:
                skip = False
            elif word in ("-o", "-MT", "-MF", "-MQ"):
                skip = True
            elif word not in ("-c", "-MD", "-MMD"):
                kept.append(word)
        said = subprocess.run(kept + ["-M"], cwd=entry["directory"], check=True,
                              stdout=subprocess.PIPE, text=True).stdout
        # A make rule: continued lines, and blanks in a path escaped.
        named = re.split(r"(?<!\\)\s+", said.replace("\\\n", " ").strip())[1:]
        taken |= {os.path.realpath(os.path.join(entry["directory"], w.replace("\\ ", " ")))
                  for w in named if w}
    record = UNPACKED.get("linux-libc-dev", {})
    within = sorted(path[len(ROOT):] for path in taken if ROOT and path.startswith(ROOT + "/"))
    if OWN:
        kernel = re.compile(r"/usr/include/([^/]+/)?(linux|asm|asm-generic)/")
        files = [w for w in within if kernel.match(w)]
    else:
        files = [w for w in within if w in record.get("files", [])]
    if not files:
        sys.exit(f"notice.py: the compile of {mapfile}'s program takes no header of the kernel")
    spdx = []
    for file in files:
        with open(ROOT + file, encoding="utf-8", errors="replace") as f:
            text = f.read()
        m = re.search(r"SPDX-License-Identifier: (.+?)\s*(\*/)?$", text, re.M)
        if m:
            spdx.append(m.group(1))
        elif any(line.strip() and not line.startswith("#include ") for line in text.splitlines()):
            sys.exit(f"notice.py: {file}, a kernel header that the program's compile takes, has "
                     "no SPDX line: read its terms")
    spdx = sorted(set(spdx))
    package = OWN_NAME if OWN else "linux-libc-dev"
    built = ("", ROOT) if OWN else (record["source"], record["source_version"])
    return {"name": "linux", "packages": [package], "built": built, "upstream": built,
            "files": [f.lstrip("/") for f in files], "headers": True, "notices": {},
            "spdx": " AND ".join(f"({x})" if " OR " in x and len(spdx) > 1 else x
                                 for x in spdx)}


def found_of(name, packages, held, built, upstream, spdx, notices):
    """The dict of gather for a component."""
    return {"name": name, "packages": [p.split(":")[0] for p in packages],
            "built": next(iter(built)), "upstream": next(iter(upstream)),
            "files": list(dict.fromkeys(f for p in packages for f, _ in held[p])),
            "spdx": " AND ".join(spdx), "notices": notices}


def source_of(c):
    """Where component c's code comes from, in words."""
    (src, version), upstream = c["built"], c["upstream"]
    if not src:
        return (f"a C library of the builder's own, from {version}, not Debian's package"
                if c["name"] == "glibc" else
                f"the builder's own C library's, from {version}, not Debian's package")
    said = f"Debian's source package {src}, version {version}"
    return said if c["built"] == upstream else \
        f"{said}, built from Debian's {upstream[0]}, version {upstream[1]}"


def copyright_of(c):
    """The Debian copyright file of component c's first package."""
    binary = c["packages"][0]
    root = ROOT if binary in UNPACKED or binary == OWN_NAME else ""
    # The builder's root holds the copyright files of the packages it was
    # laid out as.
    if binary == OWN_NAME:
        binary = "linux-libc-dev" if c["name"] == "linux" else "libc6-dev"
    with open(f"{root}/usr/share/doc/{binary}/copyright", encoding="utf-8") as f:
        return f.read()


def carried(c):
    """The files of the set that hold component c's source: the .dsc of
    its source package and the files that it lists; none where its
    packages are not the C library's of ROOT."""
    if not COMPONENTS[c["name"]]["owed"] or not any(p in UNPACKED for p in c["packages"]):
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
    files need: of glibc's, the Library GPL only where a file names it."""
    common = [t for t in COMPONENTS[c["name"]]["common"]
              if t != "LGPL-2" or "LGPL-2.0-or-later" in c["spdx"].split(" AND ")]
    return common + (["LGPL-2.1"] if SOFT_FP in c["spdx"] and "LGPL-2.1" not in common else [])


def put(path, text):
    """Writes text to path, leaving a file that already holds it as it is,
    its time too, so that what is made from it is not made again."""
    archive.write(path, text.encode("utf-8"))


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
                  ("Headers" if c.get("headers") else "Linked",
                   f"{', '.join(c['files'])}, of " + (
                      "that folder" if c["packages"] == [OWN_NAME] else
                      f"the Debian package{'s' if len(c['packages']) > 1 else ''} "
                      f"{', '.join(c['packages'])}"))]
        title = COMPONENTS[name]["title"]
        lines.append(title[0].upper() + title[1:])
        for field, value in fields:
            lines += wrap(value, initial_indent=f"  {field + ':':<9}", subsequent_indent=" " * 11)
        lines.append("")
        put(os.path.join(out, "licenses", f"{name}.copyright"), copyright_of(c))
        for text in texts([name])[1:]:
            with open(f"/usr/share/common-licenses/{text}", encoding="utf-8") as f:
                put(os.path.join(out, "licenses", text), f.read())
    for c in found:
        if c["name"] != "glibc":
            continue
        if not c["notices"]:
            lines += wrap("The GNU C Library's License line is that of Debian's glibc for "
                          "members of these names: the LGPL, and the 4.4 BSD licence of "
                          "filedoalloc, wfiledoalloc and prof-freq.") + [""]
            continue
        lines += wrap(
            "The GNU C Library's License line is the terms that the heads of the source files "
            "of its members grant, as the source named Carried gives them, patched by Debian: "
            "a member is made from the files of its name (printf.o from printf.c or printf.S), "
            "a start file from those of its part (crt1.o from start), and a system call "
            "wrapper of a syscalls.list from " + TEMPLATE + ". Where several files share a "
            "name, each for another architecture, the member takes the terms of all of "
            "them; the files of GNU/Hurd and GNU/kFreeBSD, which a Linux program does not "
            "compile, are left out. A file whose head grants no terms is under the "
            "library's LGPL, as its LICENSES file says. The heads of libio's files and of "
            "the start files grant permissions beyond the LGPL, which ask nothing of the "
            "program.") + [""]
        lines += wrap("The members of other terms, with the notices that their files give, "
                      "which the terms ask a program to reproduce:") + [""]
        for text, made in c["notices"].items():
            lines += wrap(", ".join(dict.fromkeys(i for i, _ in made)) + ", from "
                          + " and ".join(dict.fromkeys(p for _, p in made)) + ":",
                          initial_indent="  ", subsequent_indent="  ") + [""]
            lines += ["    " + line if line else "" for line in text.splitlines()] + [""]
    if any(c.get("headers") for c in found):
        lines += wrap("The kernel's UAPI headers named by Headers are compiled into the "
                      "program, where the GNU C Library's headers include them: their License "
                      "line is that of their SPDX-License-Identifier lines, and a header of "
                      "nothing but #include lines grants no terms of its own.") + [""]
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
    put(os.path.join(out, "NOTICE"), "\n".join(line.rstrip() for line in lines) + "\n")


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
    put(os.path.join(out, "built-using"),
        ", ".join(f"{src} (= {version})" for src, version in owed) + "\n")
    with open(license_file, encoding="utf-8") as f:
        text = f.read()
    holder = re.search(r"^Copyright \(c\) (.*)$", text, re.M).group(1)
    soft_fp = [SOFT_FP_DEBIAN] if any(SOFT_FP in c["spdx"] for c in found) else []
    # The licences of some of a component's files: the Library GPL by its
    # text on the system, the BSD licence with the conditions and the
    # disclaimer of its files' notices, which the comment quotes whole.
    parts = []
    if any("LGPL-2.0-or-later" in c["spdx"].split(" AND ") for c in found):
        parts.append(("LGPL-2+", wrap(
            "Some of the GNU C Library's files that the program links are under the GNU "
            "Library General Public License, version 2 or later. On Debian systems, the "
            f"complete text of the {COMMON['LGPL-2']} is in /usr/share/common-licenses/LGPL-2.")))
    notices = [(text, made) for c in found for text, made in c["notices"].items()]
    if notices:
        bsd = notices[0][0]
        parts.append(("BSD-3-clause", bsd[bsd.index("Redistribution and use"):].splitlines()))
    said = "; ".join(f"{COMPONENTS[c['name']]['title']}, from {source_of(c)}" for c in found
                     if not c.get("headers"))
    compiled = "".join(f", and compiled with {COMPONENTS[c['name']]['title']} "
                       f"{', '.join(c['files'])}, from {source_of(c)}" for c in found
                       if c.get("headers"))
    comment = wrap(f"usr/bin/tarvik is built from the source below, {tarball} of tarvik's "
                   f"release set, and linked statically with {said}{compiled}. Their "
                   "copyright files follow, as Debian ships them.", initial_indent="Comment: ",
                   subsequent_indent=" ")
    for c in found:
        if carried(c):
            comment += indented("\n" + "\n".join(wrap(
                f"The source of {COMPONENTS[c['name']]['title']} linked, Debian's source package "
                f"{c['upstream'][0]}, version {c['upstream'][1]}, goes with this .deb in "
                f"tarvik's release set that holds it: {', '.join(carried(c))}.")))
    for bsd, made in notices:
        comment += indented("\n" + "\n".join(wrap(
            ", ".join(dict.fromkeys(i for i, _ in made)) + ", of the GNU C Library, "
            + ("is" if len({i for i, _ in made}) == 1 else "are") + " made "
            "from " + " and ".join(dict.fromkeys(p for _, p in made)) + ", whose notice "
            "reads:")) + "\n\n" + textwrap.indent(bsd, "  "))
    for c in found:
        comment += indented(f"\nThe copyright file of {c['packages'][0]}:\n\n"
                            + copyright_of(c))
    doc = ["Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/",
           "Upstream-Name: tarvik",
           "License: " + " and ".join(["Expat"] + [COMPONENTS[c["name"]]["debian"]
                                                  for c in found] + soft_fp
                                      + [short for short, _ in parts]),
           *comment, "",
           "Files: *", f"Copyright: {holder}", "License: Expat", "",
           "License: Expat", *indented(text.split(holder, 1)[1].strip("\n")), ""]
    for c in found:
        component = COMPONENTS[c["name"]]
        short, common, exception = component["debian"], component["common"], component["exception"]
        doc.append(f"License: {short}")
        if c.get("headers"):
            doc += indented("\n".join(wrap(
                f"The headers of {COMPONENTS[c['name']]['title']} compiled into the program "
                f"carry SPDX-License-Identifier lines that name {c['spdx']}."))) + [" ."]
        if exception:
            m = exception.search(copyright_of(c))
            if not m:
                sys.exit(f"notice.py: no exception to {short} in {c['packages'][0]}'s copyright")
            doc += indented(m.group(0)) + [" ."]
        for t in (t for t in common if t != "LGPL-2"):
            doc += wrap(f"On Debian systems, the complete text of the {COMMON[t]} is in "
                        f"/usr/share/common-licenses/{t}.", initial_indent=" ",
                        subsequent_indent=" ")
        doc.append("")
    for short, lines in parts:
        doc += [f"License: {short}", *indented("\n".join(lines)), ""]
    if soft_fp:
        doc += [f"License: {SOFT_FP_DEBIAN}", *indented(
            "The members of GCC's runtime made from its copy of the soft-fp files of the GNU C "
            "Library are under the GNU Lesser General Public License, version 2.1 or later, "
            f"and their header grants, beyond it, {EXCEPTION_2}."), " ."]
        doc += wrap(f"On Debian systems, the complete text of the {COMMON['LGPL-2.1']} is in "
                    "/usr/share/common-licenses/LGPL-2.1.", initial_indent=" ",
                    subsequent_indent=" ") + [""]
    put(os.path.join(out, "copyright"), "\n".join(doc).rstrip("\n") + "\n")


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
    global SOURCE
    if sys.argv[1] == "--source":
        SOURCE = sys.argv[2]
        del sys.argv[1:3]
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
