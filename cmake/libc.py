# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2027 The tarvik authors
"""Takes the C library that the release set links, as cmake/libc.lock
records it, into a build folder.

Usage: libc.py fetch LOCK OUT FOLDER ARCH...
       libc.py files LOCK OUT ARCH...

fetch puts into OUT/files every file that the lock names for the Debian
architectures ARCH: the libc6, libc6-dev and linux-libc-dev packages of
each, and the glibc source packages that built them, the .dsc and each
file that it lists. Each is taken from FOLDER, a folder of the builder's
("-" for none), or from OUT/files where an earlier run put it, or else
downloaded by apt, which checks it against the signed index of this
machine's apt sources; apt runs with a state of its own in OUT/apt, and
touches neither the machine's packages nor its sources and architectures.
Every file is checked by the SHA256 that the lock or the .dsc gives. Then
OUT/ARCH is the root of ARCH's three packages, unpacked by dpkg-deb, with
OUT/ARCH/packages.json naming each package's version, source and files.
A file that no way gives stops the run with one line that names it.

files prints, a line each, the names of the source package files of
those architectures in OUT/files, after fetch, each once: the files that
the set carries.
"""

import hashlib
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile

PACKAGES = ("libc6", "libc6-dev", "linux-libc-dev")


def read_lock(path):
    debs, dscs = {}, {}
    with open(path, encoding="utf-8") as f:
        for line in f:
            words = line.split()
            if not words or words[0].startswith("#"):
                continue
            if words[0] == "deb" and len(words) == 5:
                package, version, arch, sha = words[1:]
                debs[(package, arch)] = (f"{package}_{version}_{arch}.deb", sha, version)
            elif words[0] == "dsc" and len(words) == 4:
                source, version, sha = words[1:]
                dscs[(source, version)] = (f"{source}_{version}.dsc", sha)
            else:
                sys.exit(f"libc.py: {path}: a line of no known form: {line.strip()}")
    return debs, dscs


def sha256(path):
    h = hashlib.sha256()
    with open(path, "rb") as f:
        for block in iter(lambda: f.read(1 << 20), b""):
            h.update(block)
    return h.hexdigest()


def listed(dsc):
    """The files of a .dsc, with their SHA256: [(name, sha256)]."""
    with open(dsc, encoding="utf-8") as f:
        text = f.read()
    m = re.search(r"^Checksums-Sha256:\n((?: .*\n)+)", text, re.M)
    if not m:
        sys.exit(f"libc.py: {dsc} lists no Checksums-Sha256")
    return [(w[2], w[0]) for w in (line.split() for line in m.group(1).splitlines())]


def wanted(lock, arches):
    """The files for arches: [(name, sha256, apt's words for it)], the
    packages first, then each source with its files after its .dsc."""
    debs, dscs = lock
    files, sources = [], []
    for arch in arches:
        for package in PACKAGES:
            if (package, arch) not in debs:
                sys.exit(f"libc.py: the lock names no {package} for {arch}")
            name, sha, version = debs[(package, arch)]
            files.append((name, sha, ["download", f"{package}:{arch}={version}"]))
        version = debs[("libc6-dev", arch)][2]
        if ("glibc", version) not in dscs:
            sys.exit(f"libc.py: the lock names no source glibc {version}, which built "
                     f"libc6-dev {version} for {arch}")
        if ("glibc", version) not in sources:
            sources.append(("glibc", version))
    return files, sources


class Apt:
    """apt with a state of its own in folder, over this machine's sources,
    for the architectures arches; updated once, when first asked."""

    def __init__(self, folder, arches):
        self.folder, self.arches, self.ready = folder, arches, False

    def options(self):
        s = self.folder
        opts = ["-q", "-o", f"Dir::State::Lists={s}/lists", "-o", f"Dir::State::status={s}/status",
                "-o", f"Dir::Cache={s}/cache", "-o", f"Dir::Etc::SourceList={s}/sources.list",
                "-o", f"Dir::Etc::SourceParts={s}/sources.list.d",
                "-o", "APT::Architecture=" + self.arches[0]]
        for arch in self.arches:
            opts += ["-o", f"APT::Architectures::={arch}"]
        return opts

    def prepare(self):
        s = self.folder
        shutil.rmtree(s, ignore_errors=True)
        for d in ("lists/partial", "cache/archives/partial", "sources.list.d"):
            os.makedirs(os.path.join(s, d))
        open(os.path.join(s, "status"), "w").close()
        # The machine's sources, as binary and as source packages.
        lines = []
        if os.path.isfile("/etc/apt/sources.list"):
            with open("/etc/apt/sources.list", encoding="utf-8") as f:
                lines = [line for line in f if line.startswith("deb ")]
        parts = "/etc/apt/sources.list.d"
        for name in sorted(os.listdir(parts)) if os.path.isdir(parts) else []:
            path = os.path.join(parts, name)
            with open(path, encoding="utf-8") as f:
                text = f.read()
            if name.endswith(".list"):
                lines += [line for line in text.splitlines(True) if line.startswith("deb ")]
            elif name.endswith(".sources"):
                for kind in ("deb", "deb-src"):
                    with open(os.path.join(s, "sources.list.d", f"{kind}-{name}"), "w",
                              encoding="utf-8") as g:
                        g.write(re.sub(r"^Types:.*$", f"Types: {kind}", text, flags=re.M))
        with open(os.path.join(s, "sources.list"), "w", encoding="utf-8") as f:
            f.writelines(lines + ["deb-src " + line[4:] for line in lines])
        self.run(["apt-get", "update"], ".")
        self.ready = True

    def run(self, words, cwd):
        if not self.ready and words[1] != "update":
            self.prepare()
        return subprocess.run(words[:1] + self.options() + words[1:], cwd=cwd,
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).returncode == 0


def fetch(lock_path, out, folder, arches):
    lock = read_lock(lock_path)
    files, sources = wanted(lock, arches)
    store = os.path.join(out, "files")
    os.makedirs(store, exist_ok=True)
    apt = Apt(os.path.join(out, "apt"), arches)

    def local(name, sha):
        """Whether store holds the file name, checked by sha, taking it from
        folder where that holds it."""
        path = os.path.join(store, name)
        if os.path.isfile(path) and sha256(path) == sha:
            return True
        given = os.path.join(folder, name) if folder != "-" else None
        if given and os.path.isfile(given):
            if sha256(given) != sha:
                sys.exit(f"libc.py: {given} is not the file of the lock: its SHA256 differs")
            shutil.copyfile(given, path + ".part")
            os.replace(path + ".part", path)
            return True
        return False

    def fail(name, words, ok):
        package, version = words[-1].split("=", 1)
        package, _, arch = package.partition(":")
        what = f"{package} {version} for {arch}" if arch else f"the source {package} {version}"
        where = f"{folder} holds no {name}" if folder != "-" else \
            "no folder is named by TARVIK_LIBC_DIR"
        sys.exit(f"tarvik: apt gives {'another' if ok else 'no'} {what}, and {where}; fetch it "
                 f"where apt can, by apt-get {' '.join(words)}, into a folder, and name that "
                 "folder by -DTARVIK_LIBC_DIR")

    def by_apt(verb, wanted_files):
        """Fetches the files [(name, sha, words)] that store lacks by one
        apt-get VERB of all their packages; stops on the first that it
        does not give."""
        lacking = [f for f in wanted_files if not local(f[0], f[1])]
        if not lacking:
            return
        if shutil.which("apt-get") is None:
            fail(*lacking[0][::2], False)
        # apt gives none where it lacks one: then each alone, to name it.
        if not apt.run(["apt-get", *verb, *dict.fromkeys(w[-1] for _, _, w in lacking)], store):
            for name, sha, words in lacking:
                ok = local(name, sha) or apt.run(["apt-get", *words], store)
                if not local(name, sha):
                    fail(name, words, ok)
        for name, sha, words in lacking:
            if not local(name, sha):
                fail(name, words, True)

    by_apt(["download"], files)
    dscs = []
    for source, version in sources:
        dsc_name, sha = lock[1][(source, version)]
        dscs.append((dsc_name, sha, ["source", "--download-only", f"{source}={version}"]))
    by_apt(["source", "--download-only"], dscs)
    listed_files = [(name, file_sha, words) for dsc, _, words in dscs
                    for name, file_sha in listed(os.path.join(store, dsc))]
    by_apt(["source", "--download-only"], listed_files)
    for arch in arches:
        unpack(lock, store, os.path.join(out, arch), arch)


def unpack(lock, store, root, arch):
    """The root of arch's packages, made anew where the packages changed."""
    debs = [lock[0][(package, arch)] for package in PACKAGES]
    stamp = " ".join(sha for _, sha, _ in debs)
    record = os.path.join(root, "packages.json")
    if os.path.isfile(record):
        with open(record, encoding="utf-8") as f:
            if json.load(f).get("stamp") == stamp:
                return
    shutil.rmtree(root, ignore_errors=True)
    part = tempfile.mkdtemp(prefix=".root-", dir=os.path.dirname(root))
    os.chmod(part, 0o755)
    packages = {}
    for name, _, version in debs:
        deb = os.path.join(store, name)
        fields = subprocess.run(["dpkg-deb", "-f", deb, "Package", "Source"], check=True,
                                stdout=subprocess.PIPE, text=True).stdout
        package = re.search(r"^Package: (\S+)", fields, re.M).group(1)
        source = re.search(r"^Source: (\S+)(?: \((\S+)\))?", fields, re.M)
        names = subprocess.run(["dpkg-deb", "--fsys-tarfile", deb], check=True,
                               stdout=subprocess.PIPE).stdout
        listing = subprocess.run(["tar", "-t"], input=names, check=True,
                                 stdout=subprocess.PIPE).stdout.decode().splitlines()
        subprocess.run(["dpkg-deb", "-x", deb, part], check=True)
        packages[package] = {
            "version": version, "architecture": arch, "deb": name,
            "source": source.group(1) if source else package,
            "source_version": (source.group(2) or version) if source else version,
            "files": sorted("/" + n[2:] for n in listing if not n.endswith("/"))}
    with open(os.path.join(part, "packages.json"), "w", encoding="utf-8") as f:
        json.dump({"stamp": stamp, "packages": packages}, f, indent=1, sort_keys=True)
    os.replace(part, root)


def main():
    what = sys.argv[1]
    if what == "fetch":
        fetch(sys.argv[2], sys.argv[3], sys.argv[4], sys.argv[5:])
    elif what == "files":
        lock = read_lock(sys.argv[2])
        names = []
        for source, version in wanted(lock, sys.argv[4:])[1]:
            dsc = lock[1][(source, version)][0]
            names += [dsc] + [n for n, _ in listed(os.path.join(sys.argv[3], "files", dsc))]
        print("\n".join(dict.fromkeys(names)))
    else:
        sys.exit(f"libc.py: unknown step {what}")


if __name__ == "__main__":
    main()
