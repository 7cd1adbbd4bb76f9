# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2027 The tarvik authors
"""The notice of a Linux program gives the terms that the GNU C Library's
source grants for the members linked, and stops on terms it does not
know.

Usage: terms.py NOTICE_PY MAP ROOT SOURCE

NOTICE_PY is the build's cmake/notice.py, MAP a program's link map, ROOT
the root of the C library it linked and SOURCE that library's source,
unpacked. The notice made from them quotes the copyright line of every
source file of a linked member whose head grants the BSD licence. In a
copy of SOURCE where the head of a linked member's only source file grants
other terms, or where that file is gone, notice.py fails with one line
that names the file or the member, and writes no NOTICE.
"""

import os
import re
import shutil
import subprocess
import sys
import tempfile

import harness

OTHER = """/* Copyright (c) 2027 Someone Else.

   Permission to use, copy, modify, and distribute this software for any
   purpose with or without fee is hereby granted, provided that the above
   copyright notice and this permission notice appear in all copies.  */
"""


def notice(notice_py, mapfile, root, source, out):
    p = subprocess.run([sys.executable, notice_py, "--source", source, "notice", mapfile, root,
                        "tarvik for a test", "tarvik-0.tar.gz", out, "glibc", "gcc"],
                       stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    return p.returncode, p.stderr


def members(mapfile):
    """The members of libc.a that the map's link takes."""
    with open(mapfile, encoding="utf-8", errors="replace") as f:
        return sorted(set(re.findall(r"/libc\.a\(([^)]+)\.o\)", f.read())))


def main():
    notice_py, mapfile, root, source = sys.argv[1:5]
    failures = []
    # The C and assembler files of the source by name, as "printf" for
    # stdio-common/printf.c.
    files = {}
    for top, dirs, names in os.walk(source):
        dirs[:] = [d for d in dirs if d != ".pc"]
        for name in names:
            if name.endswith((".c", ".S")):
                files.setdefault(os.path.splitext(name)[0], []).append(os.path.join(top, name))
    work = tempfile.mkdtemp(prefix="tarvik-terms-")
    try:
        status, said = notice(notice_py, mapfile, root, source, os.path.join(work, "plain"))
        problems = [f"notice.py failed: {said.strip()}"] if status else []
        if not status:
            with open(os.path.join(work, "plain", "NOTICE"), encoding="utf-8") as f:
                text = f.read()
            for member in members(mapfile):
                for path in files.get(member, []):
                    with open(path, encoding="utf-8", errors="replace") as f:
                        head = f.read(4000)
                    m = re.search(r"(Copyright \(c\) [^\n]*)\n(?:.*\n){0,12}?.*Redistribution "
                                  r"and use in source and binary forms", head, re.I)
                    if m and not re.search(r"/(hurd|bsd)/", path) and \
                            m.group(1).strip(" */") not in text:
                        problems.append(f"the NOTICE does not quote {m.group(1)!r} of "
                                        f"{os.path.relpath(path, source)}")
        failures += [("the notice of the source as it is", problems)] if problems else []

        # A member whose one source file holds other terms, or is gone.
        alone = next(files[m][0] for m in members(mapfile) if len(files.get(m, [])) == 1)
        rel = os.path.relpath(alone, source)
        for case in ("other terms", "no source"):
            farm = os.path.join(work, case.replace(" ", "-"))
            shutil.copytree(source, farm, symlinks=True, copy_function=os.symlink)
            os.unlink(os.path.join(farm, rel))
            if case == "other terms":
                with open(os.path.join(farm, rel), "w", encoding="utf-8") as f:
                    f.write(OTHER)
            status, said = notice(notice_py, mapfile, root, farm, os.path.join(work, case))
            lines = said.strip().splitlines()
            want = (f"comes from {rel}, whose head grants terms that notice.py does not know"
                    if case == "other terms" else
                    f"libc.a({os.path.basename(rel).rsplit('.', 1)[0]}.o), linked from the GNU C "
                    "Library, comes from no file of its source")
            if status == 0 or len(lines) != 1 or want not in lines[0] or \
                    os.path.exists(os.path.join(work, case, "NOTICE")):
                failures.append((f"{rel} with {case}",
                                 [f"notice.py exited {status} and said {said.strip()!r}, want "
                                  f"one line with {want!r} and no NOTICE"]))
            print(f"{rel} with {case}: {lines[0] if lines else 'nothing said'}")
    finally:
        shutil.rmtree(work, ignore_errors=True)
    harness.report(failures, 3)


if __name__ == "__main__":
    main()
