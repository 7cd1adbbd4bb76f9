# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 The tarvik authors
"""Writes the files of the release set, the same bytes wherever and by
whomever they are made, and never over a file that the build did not make.

Usage: archive.py pack OUT TOP EPOCH MADE NAME=MODE=PATH...
       archive.py sums OUT MADE FILE...

pack writes the archive OUT, a .tar.gz or a .zip by its name, holding one
folder TOP with each member NAME, read from PATH, of mode MODE (octal):
members in name order, owner and group 0 with no names, every time EPOCH
(seconds since 1970), gzip with no name or time in its header, the .zip
with no extra field. sums writes OUT, a SHA256SUMS of the FILEs in its
folder, in the format of sha256sum -c.

MADE is a folder of the build's own that records what it wrote: each
written file leaves its SHA-256 there, under its name. A file that is in
the way and is not the one recorded is not the build's; the step stops
and says so instead of overwriting it.
"""

import gzip
import hashlib
import io
import os
import sys
import tarfile
import tempfile
import time
import zipfile


def sha256(data):
    return hashlib.sha256(data).hexdigest()


def write(out, data, made):
    """Writes data to out, unless a file there is not of the build's
    making."""
    record = os.path.join(made, os.path.basename(out) + ".sha256")
    if os.path.lexists(out):
        mine = False
        if os.path.isfile(out) and not os.path.islink(out) and os.path.exists(record):
            with open(out, "rb") as f, open(record, encoding="ascii") as r:
                mine = sha256(f.read()) == r.read().strip()
        if not mine:
            sys.exit(f"archive.py: {out} is in the way and was not made by this build; "
                     "it is left as it is")
    os.makedirs(made, exist_ok=True)
    os.makedirs(os.path.dirname(out), exist_ok=True)
    # Written under a name no other file has, then renamed into place.
    fd, part = tempfile.mkstemp(prefix=".", suffix=".part", dir=os.path.dirname(out))
    with os.fdopen(fd, "wb") as f:
        f.write(data)
    os.chmod(part, 0o644)
    os.replace(part, out)
    with open(record, "w", encoding="ascii") as r:
        r.write(sha256(data) + "\n")


def members(args):
    out = []
    for arg in args:
        name, mode, path = arg.split("=", 2)
        with open(path, "rb") as f:
            out.append((name, int(mode, 8), f.read()))
    return sorted(out)


def tar_gz(top, epoch, files):
    raw = io.BytesIO()
    with tarfile.open(fileobj=raw, mode="w", format=tarfile.USTAR_FORMAT) as t:
        entries = [(top, 0o755, None)] + [(f"{top}/{n}", m, d) for n, m, d in files]
        for name, mode, data in entries:
            info = tarfile.TarInfo(name)
            info.mode, info.mtime = mode, epoch
            info.uid = info.gid = 0
            info.uname = info.gname = ""
            if data is None:
                info.type = tarfile.DIRTYPE
                t.addfile(info)
            else:
                info.size = len(data)
                t.addfile(info, io.BytesIO(data))
    packed = io.BytesIO()
    with gzip.GzipFile(filename="", mode="wb", fileobj=packed, compresslevel=9, mtime=0) as g:
        g.write(raw.getvalue())
    return packed.getvalue()


def zip_file(top, epoch, files):
    stamp = time.gmtime(epoch)[:6]
    packed = io.BytesIO()
    with zipfile.ZipFile(packed, "w") as z:
        entries = [(f"{top}/", 0o755, None)] + [(f"{top}/{n}", m, d) for n, m, d in files]
        for name, mode, data in entries:
            info = zipfile.ZipInfo(name, stamp)
            info.create_system = 3  # Unix, whose modes the upper bits hold
            if data is None:
                info.external_attr = (0o40000 | mode) << 16 | 0x10
                z.writestr(info, b"")
            else:
                info.external_attr = (0o100000 | mode) << 16
                info.compress_type = zipfile.ZIP_DEFLATED
                z.writestr(info, data, compresslevel=9)
    return packed.getvalue()


def main():
    what, out = sys.argv[1], sys.argv[2]
    if what == "pack":
        top, epoch, made, args = sys.argv[3], int(sys.argv[4]), sys.argv[5], sys.argv[6:]
        files = members(args)
        data = zip_file(top, epoch, files) if out.endswith(".zip") else tar_gz(top, epoch, files)
        write(out, data, made)
    elif what == "sums":
        made, names = sys.argv[3], sys.argv[4:]
        lines = []
        for name in names:
            with open(os.path.join(os.path.dirname(out), name), "rb") as f:
                lines.append(f"{sha256(f.read())}  {name}\n")
        write(out, "".join(lines).encode("ascii"), made)
    else:
        sys.exit(f"archive.py: unknown step {what}")


if __name__ == "__main__":
    main()
