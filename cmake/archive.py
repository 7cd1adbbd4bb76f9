# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 The tarvik authors
"""Writes the files of the release set, the same bytes wherever and by
whomever they are made, into a folder that holds nothing else.

Usage: archive.py pack OUT TOP EPOCH NAME=MODE=PATH...
       archive.py deb OUT EPOCH CONTROL BUILT_USING NAME=MODE=PATH...
       archive.py publish FOLDER STAGED FILE...
       archive.py current SOURCE BUILD CMAKE VERSION

pack writes the archive OUT, a .tar.gz or a .zip by its name, holding one
folder TOP with each member NAME, read from PATH, of mode MODE (octal):
members in name order, owner and group 0 with no names, every time EPOCH
(seconds since 1970), gzip with no name or time in its header, the .zip
with no extra field. deb writes the .deb OUT by dpkg-deb: the fields of
the file CONTROL with Built-Using, the line of the file BUILT_USING, and
Installed-Size added, the md5sums, and each file
NAME (its path when installed, such as usr/bin/tarvik) of mode MODE, read
from PATH and gzip'd first where NAME ends in .gz; every file and folder
owned by root and dated EPOCH, the folders of mode 0755. Both write into
the build's own folder.

publish puts the FILEs of the folder STAGED, with a SHA256SUMS over them
in the format of sha256sum -c, into FOLDER as the set: a folder of the
build's own, which it replaces whole. The set is written beside it first,
as FOLDER.new, and renamed into place only once it is whole, so that a
build that fails leaves the earlier set as it was.

current stops a build of the set, with one line and status 1, where the
tracked files of the checkout SOURCE differ from its HEAD, since the set
holds the tarball of a commit, which would not build what it holds; or
where the version that cmake/version.cmake gives now, run by CMAKE, is no
longer VERSION, the one that the build folder BUILD was configured with
and that the set's file names hold.
"""

import gzip
import hashlib
import io
import os
import shlex
import shutil
import subprocess
import sys
import tarfile
import tempfile
import time
import zipfile

def sha256(data):
    return hashlib.sha256(data).hexdigest()


def write(out, data):
    """Writes data to out, under a name no other file has, then renamed
    into place; leaves out as it is, its time too, where it holds data."""
    if os.path.isfile(out):
        with open(out, "rb") as f:
            if f.read() == data:
                return
    os.makedirs(os.path.dirname(out), exist_ok=True)
    fd, part = tempfile.mkstemp(prefix=".", suffix=".part", dir=os.path.dirname(out))
    with os.fdopen(fd, "wb") as f:
        f.write(data)
    os.chmod(part, 0o644)
    os.replace(part, out)


def publish(folder, staged, names):
    new, old = folder + ".new", folder + ".old"
    for leftover in (new, old):
        shutil.rmtree(leftover, ignore_errors=True)
    os.makedirs(new)
    sums = []
    for name in names:
        with open(os.path.join(staged, name), "rb") as f:
            data = f.read()
        write(os.path.join(new, name), data)
        sums.append(f"{sha256(data)}  {name}\n")
    write(os.path.join(new, "SHA256SUMS"), "".join(sums).encode("ascii"))
    os.chmod(new, 0o755)
    if os.path.lexists(folder):
        os.rename(folder, old)
    os.rename(new, folder)
    shutil.rmtree(old, ignore_errors=True)


def current(source, build, cmake, version):
    now = subprocess.run([cmake, "-P", os.path.join(source, "cmake", "version.cmake")],
                         check=True, stdout=subprocess.PIPE, text=True).stdout.strip()
    if now.endswith((".dirty", "+dirty")):
        changed = subprocess.run(["git", "-C", source, "diff", "--name-only", "HEAD", "--"],
                                 check=True, stdout=subprocess.PIPE, text=True).stdout.split()
        sys.exit("tarvik: the release set is made from a commit, and the checkout differs "
                 f"from HEAD in {', '.join(changed)}; commit or stash the change first")
    if now != version:
        sys.exit(f"tarvik: the version moved from {version} to {now} since the configure; "
                 f"run cmake {shlex.quote(build)}, then build again")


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


def deb(epoch, control, built_using, files):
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
        # These go before the Description, which ends the fields.
        fields = control.rstrip("\n").replace(
            "\nDescription:", f"\nBuilt-Using: {built_using}\nInstalled-Size: {size}\nDescription:", 1)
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
        top, epoch = sys.argv[3], int(sys.argv[4])
        files = members(sys.argv[5:])
        write(out, zip_file(top, epoch, files) if out.endswith(".zip") else
              tar_gz(top, epoch, files))
    elif what == "deb":
        epoch = int(sys.argv[3])
        with open(sys.argv[4], encoding="utf-8") as f:
            control = f.read()
        with open(sys.argv[5], encoding="ascii") as f:
            built_using = f.read().strip()
        write(out, deb(epoch, control, built_using, members(sys.argv[6:])))
    elif what == "publish":
        publish(out, sys.argv[3], sys.argv[4:])
    elif what == "current":
        current(out, *sys.argv[3:6])
    else:
        sys.exit(f"archive.py: unknown step {what}")


if __name__ == "__main__":
    main()
