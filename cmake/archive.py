# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 The tarvik authors
"""Writes the files of the release set, the same bytes wherever and by
whomever they are made, and never over or in place of a file that no
build of the set made.

Usage: archive.py pack OUT TOP EPOCH MADE SUMS NAME=MODE=PATH...
       archive.py deb OUT EPOCH MADE SUMS CONTROL NAME=MODE=PATH...
       archive.py sums OUT MADE FILE...

pack writes the archive OUT, a .tar.gz or a .zip by its name, holding one
folder TOP with each member NAME, read from PATH, of mode MODE (octal):
members in name order, owner and group 0 with no names, every time EPOCH
(seconds since 1970), gzip with no name or time in its header, the .zip
with no extra field. deb writes the .deb OUT by dpkg-deb: the fields of
the file CONTROL with Installed-Size added, the md5sums, and each file
NAME (its path when installed, such as usr/bin/tarvik) of mode MODE, read
from PATH and gzip'd first where NAME ends in .gz; every file and folder
owned by root and dated EPOCH, the folders of mode 0755. SUMS is the set
folder's SHA256SUMS, as an earlier build left it. sums writes OUT, a
SHA256SUMS of the FILEs in its folder, in the format of sha256sum -c, and
removes the files that an earlier build wrote there and this one makes
no more.

MADE is a folder of the build's own that records what it wrote: each
written file leaves its SHA-256 there, under its name. A file in the way
is the set's when it holds the bytes to be written, when MADE records its
bytes, or when the folder's SHA256SUMS, as a build of the set writes it,
lists them; it is replaced or, made no more, removed. Any other file is
left as it is: one in the way stops the step with a line that names it.
"""

import gzip
import hashlib
import io
import os
import re
import subprocess
import sys
import tarfile
import tempfile
import time
import zipfile

# A line of a SHA256SUMS that a build of the set writes.
SUM = re.compile(r"^([0-9a-f]{64})  (tarvik[-_][^/\s]+\.(?:tar\.gz|zip|deb))$")


def sha256(data):
    return hashlib.sha256(data).hexdigest()


def content(path):
    """The bytes of the regular file at path, or None."""
    if not os.path.isfile(path) or os.path.islink(path):
        return None
    with open(path, "rb") as f:
        return f.read()


def listed(sums):
    """{name: SHA-256} of the SHA256SUMS at path sums, when every line of it
    is one that a build of the set writes; {} otherwise."""
    data = content(sums)
    try:
        lines = data.decode("ascii").splitlines() if data else []
    except UnicodeDecodeError:
        return {}
    found = [SUM.match(line) for line in lines]
    return {m.group(2): m.group(1) for m in found} if all(found) else {}


def recorded(made, name):
    data = content(os.path.join(made, name + ".sha256"))
    return data.decode("ascii").strip() if data else None


def written(path, made, sums):
    """The SHA-256s of the bytes that a build of the set is known to have
    written to path."""
    name = os.path.basename(path)
    known = {recorded(made, name), listed(sums).get(name)}
    if name == "SHA256SUMS" and listed(path):
        known.add(sha256(content(path)))
    return known - {None}


def write(out, data, made, sums):
    """Writes data to out, unless a file there is not the set's."""
    if os.path.lexists(out):
        there = content(out)
        if there is None or (there != data and sha256(there) not in written(out, made, sums)):
            sys.exit(f"archive.py: {out} is in the way: no build of the set wrote it, and it "
                     "differs from what this build writes; move it away and build again")
    os.makedirs(made, exist_ok=True)
    os.makedirs(os.path.dirname(out), exist_ok=True)
    # Written under a name no other file has, then renamed into place.
    fd, part = tempfile.mkstemp(prefix=".", suffix=".part", dir=os.path.dirname(out))
    with os.fdopen(fd, "wb") as f:
        f.write(data)
    os.chmod(part, 0o644)
    os.replace(part, out)
    with open(os.path.join(made, os.path.basename(out) + ".sha256"), "w", encoding="ascii") as r:
        r.write(sha256(data) + "\n")


def prune(folder, made, sums, keep):
    """Removes from folder the archives that a build of the set wrote and
    that are not in keep; what differs from what was written stays."""
    names = set(listed(sums))
    if os.path.isdir(made):
        names |= {f.removesuffix(".sha256") for f in os.listdir(made) if f.endswith(".sha256")}
    for name in sorted(names - set(keep) - {"SHA256SUMS"}):
        path = os.path.join(folder, name)
        there = content(path)
        if there is not None and sha256(there) in written(path, made, sums):
            os.remove(path)
            print(f"archive.py: removed {path}, which this set no longer holds")
        record = os.path.join(made, name + ".sha256")
        if os.path.exists(record):
            os.remove(record)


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


def deb(epoch, control, files):
    """The bytes of a .deb of files, a list of (path, mode, bytes), with the
    fields of control (text) and the Installed-Size that dpkg counts: KiB
    rounded up, a file at a time, and one for each folder."""
    files = [(name, mode, gzip.compress(data, compresslevel=9, mtime=0)
              if name.endswith(".gz") else data) for name, mode, data in files]
    with tempfile.TemporaryDirectory(prefix="tarvik-deb-") as tmp:
        root = os.path.join(tmp, "root")
        folders = {os.path.join(root, "DEBIAN")}
        for name, _, _ in files:
            parts = name.split("/")[:-1]
            folders |= {os.path.join(root, *parts[:i]) for i in range(len(parts) + 1)}
        size = sum(-(-len(data) // 1024) for _, _, data in files) + len(folders) - 2
        # Installed-Size goes before the Description, which ends the fields.
        fields = control.rstrip("\n").replace("\nDescription:",
                                              f"\nInstalled-Size: {size}\nDescription:", 1)
        sums = "".join(f"{hashlib.md5(data, usedforsecurity=False).hexdigest()}  {name}\n"
                       for name, _, data in files)
        meta = [("DEBIAN/control", 0o644, (fields + "\n").encode()),
                ("DEBIAN/md5sums", 0o644, sums.encode())]
        for folder in folders:
            os.makedirs(folder, exist_ok=True)
        for name, mode, data in files + meta:
            path = os.path.join(root, name)
            with open(path, "wb") as f:
                f.write(data)
            os.chmod(path, mode)
            os.utime(path, (epoch, epoch))
        for folder in folders:
            os.chmod(folder, 0o755)
            os.utime(folder, (epoch, epoch))
        out = os.path.join(tmp, "package.deb")
        # One compressor thread: the bytes then do not depend on the cores.
        subprocess.run(["dpkg-deb", "--root-owner-group", "--threads-max=1", "-Zxz", "--build",
                        root, out], check=True, stdout=subprocess.DEVNULL,
                       env=dict(os.environ, SOURCE_DATE_EPOCH=str(epoch)))
        with open(out, "rb") as f:
            return f.read()


def main():
    what, out = sys.argv[1], sys.argv[2]
    if what == "pack":
        top, epoch, made, sums = sys.argv[3], int(sys.argv[4]), sys.argv[5], sys.argv[6]
        files = members(sys.argv[7:])
        data = zip_file(top, epoch, files) if out.endswith(".zip") else tar_gz(top, epoch, files)
        write(out, data, made, sums)
    elif what == "deb":
        epoch, made, sums = int(sys.argv[3]), sys.argv[4], sys.argv[5]
        with open(sys.argv[6], encoding="utf-8") as f:
            control = f.read()
        write(out, deb(epoch, control, members(sys.argv[7:])), made, sums)
    elif what == "sums":
        made, names = sys.argv[3], sys.argv[4:]
        folder = os.path.dirname(out)
        lines = []
        for name in names:
            with open(os.path.join(folder, name), "rb") as f:
                lines.append(f"{sha256(f.read())}  {name}\n")
        prune(folder, made, out, names)
        write(out, "".join(lines).encode("ascii"), made, out)
    else:
        sys.exit(f"archive.py: unknown step {what}")


if __name__ == "__main__":
    main()
