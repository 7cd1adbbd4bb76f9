# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2027 The tarvik authors
"""Takes the C library that the release set links, as cmake/libc.lock
records it, into a build folder, and moves the lock to what the archive
serves.

Usage: libc.py fetch LOCK OUT FOLDER ARCH...
       libc.py files LOCK OUT ARCH...
       libc.py lock [LOCK]

fetch puts into OUT/files every file that the lock names for the Debian
architectures ARCH: the libc6-dev and linux-libc-dev packages of each,
and the glibc source packages that built them, the .dsc and each file
that it lists. Each is taken from FOLDER, a folder of the builder's ("-"
for none), or from OUT/files where an earlier run put it, or else
downloaded by apt, which checks it against the signed index of this
machine's apt sources; apt runs with a state of its own in OUT/apt, and
touches neither the machine's packages nor its sources and architectures.
Every file is checked by the SHA256 that the lock or the .dsc gives. Then
OUT/ARCH is the root of ARCH's packages, unpacked by dpkg-deb, with
OUT/ARCH/packages.json naming each package's version, suite, source and
files, and OUT/source/SOURCE_VERSION each source package, unpacked by
dpkg-source as Debian patched it. Where the files cannot be had, the run
stops with one line that says why: the files that the archive no longer
serves, all of them; a suite of the lock that the machine's apt sources
lack; apt's own error where it did not reach the archive; the files that
FOLDER lacks.

files prints, a line each, the names of the source package files of
those architectures in OUT/files, after fetch, each once: the files that
the set carries.

lock rewrites LOCK (by default the cmake/libc.lock beside this file) for
the architectures that it names: for each, the newest libc6-dev that
Debian 12 serves (its security suite's where that has one), the glibc
source that built it, and linux-libc-dev of Debian 12's release suite;
with the SHA256 of the signed index. It prints each change, old to new,
or that there is none, in which case the file stays as it was. It asks
the archive through a state of its own in a temporary folder.
"""

import functools
import hashlib
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile

# Debian 12's suites, the release's first. The release suite no longer
# changes; the security suite replaces a package with its next version.
RELEASE = "bookworm"
SUITES = (RELEASE, "bookworm-updates", "bookworm-security")
# linux-libc-dev gives the kernel's headers, which the compile takes and
# which reach no byte of a program that the same version of glibc
# builds; it comes from the release suite, which keeps its version.
# libc6-dev is the code linked, and moves with each glibc update.
PACKAGES = ("libc6-dev", "linux-libc-dev")
SOURCE = "glibc"

HEADER = """\
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2027 The tarvik authors
#
# The C library that the release set links into each Linux program: the
# packages of Debian 12 for the program's architecture, whose libc.a,
# start files and headers the build takes, and the glibc source packages
# that built them, which the set carries. A line a file:
#   deb PACKAGE VERSION ARCH SUITE SHA256   a binary package,
#                                           PACKAGE_VERSION_ARCH.deb
#   dsc SOURCE VERSION SUITE SHA256         a source package, SOURCE_VERSION.dsc,
#                                           and every file that it lists
# SUITE is the suite of Debian 12 that serves it, and each SHA256 that of
# the signed index that apt fetches it by. libc6-dev is the newest that
# Debian 12 serves, from its security suite where that has one;
# linux-libc-dev, whose headers reach no byte of the programs, is that of
# the release suite, which no longer changes. Written by
# python3 cmake/libc.py lock, which moves it to what the archive serves:
# a new glibc is a new set.
"""


def read_lock(path):
    """debs {(package, arch): (file, sha, version, suite)} and dscs
    {(source, version): (file, sha, suite)}."""
    debs, dscs = {}, {}
    with open(path, encoding="utf-8") as f:
        for line in f:
            words = line.split()
            if not words or words[0].startswith("#"):
                continue
            if words[0] == "deb" and len(words) == 6:
                package, version, arch, suite, sha = words[1:]
                debs[(package, arch)] = (f"{package}_{version}_{arch}.deb", sha, version, suite)
            elif words[0] == "dsc" and len(words) == 5:
                source, version, suite, sha = words[1:]
                dscs[(source, version)] = (f"{source}_{version}.dsc", sha, suite)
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


def sources_of(lock, arches):
    """The (source, version) of the glibc that built each arch's libc6-dev."""
    debs, dscs = lock
    found = []
    for arch in arches:
        for package in PACKAGES:
            if (package, arch) not in debs:
                sys.exit(f"libc.py: the lock names no {package} for {arch}")
        version = debs[("libc6-dev", arch)][2]
        if (SOURCE, version) not in dscs:
            sys.exit(f"libc.py: the lock names no source {SOURCE} {version}, which built "
                     f"libc6-dev {version} for {arch}")
        found.append((SOURCE, version))
    return list(dict.fromkeys(found))


class Apt:
    """apt with a state of its own in folder, over this machine's sources,
    for the architectures arches; updated once, when first asked."""

    def __init__(self, folder, arches):
        # apt takes a relative folder as one of its own, under /var/lib/apt.
        self.folder, self.arches, self.ready = os.path.abspath(folder), arches, False

    def options(self):
        s = self.folder
        opts = ["-q", "-o", f"Dir::State::Lists={s}/lists", "-o", f"Dir::State::status={s}/status",
                "-o", f"Dir::Cache={s}/cache", "-o", f"Dir::Etc::SourceList={s}/sources.list",
                "-o", f"Dir::Etc::SourceParts={s}/sources.list.d",
                "-o", "APT::Architecture=" + self.arches[0]]
        for arch in self.arches:
            opts += ["-o", f"APT::Architectures::={arch}"]
        return opts

    def prepare(self, lacking=""):
        """Updates the state; stops where apt did not reach the archive,
        with the words lacking after apt's error."""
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
        # Without --error-on=any, an index that apt failed to fetch is a
        # warning, and the update exits 0 on the lists it had.
        self.ready = True
        said = self.run(["apt-get", "update", "--error-on=any"], ".")
        if said is not None:
            hint = ("; Debian 12, once it has left the archive, is served by the archive of "
                    "old releases, which the apt sources must then name"
                    if "does not have a Release file" in said else "")
            sys.exit(f"tarvik: apt did not reach the archive that this machine's apt sources name "
                     f"({said}){hint}{lacking}")

    def run(self, words, cwd):
        """None where apt succeeded, else its errors, on one line."""
        if not self.ready:
            self.prepare()
        p = subprocess.run(words[:1] + self.options() + words[1:], cwd=cwd,
                           stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                           env=dict(os.environ, LC_ALL="C"))
        if p.returncode == 0:
            return None
        lines = [line.strip() for line in p.stderr.decode(errors="replace").splitlines()]
        errors = [line for line in lines if line.startswith("E:")] or [l for l in lines if l]
        return "; ".join(errors) or f"{words[0]} {words[1]} exited {p.returncode}"


class Index:
    """The signed index of apt's state: binaries {(suite, package, arch):
    {version: sha256}} of the packages named, sources {(suite, source):
    {version: sha256 of its .dsc}}, and the suites that it holds."""

    def __init__(self, apt, packages, source):
        lists = os.path.join(apt.folder, "lists")
        self.binaries, self.sources, self.suites = {}, {}, set()
        for name in sorted(os.listdir(lists)):
            m = re.search(r"_dists_([^_]+)_(?:[^_]+_binary-([^_]+)_Packages|[^_]+_source_Sources"
                          r"|(In)?Release)(\.\w+)?$", name)
            if not m:
                continue
            suite, arch = m.group(1), m.group(2)
            self.suites.add(suite)
            if name.endswith("Release"):
                continue
            text = subprocess.run(["/usr/lib/apt/apt-helper", "cat-file",
                                   os.path.join(lists, name)], check=True,
                                  stdout=subprocess.PIPE).stdout.decode(errors="replace")
            for para in text.split("\n\n"):
                m = re.match(r"Package: (\S+)\n", para)
                if not m:
                    continue
                version = re.search(r"^Version: (\S+)", para, re.M).group(1)
                if arch and m.group(1) in packages:
                    if re.search(r"^Architecture: (\S+)", para, re.M).group(1) != arch:
                        continue
                    sha = re.search(r"^SHA256: (\S+)", para, re.M).group(1)
                    self.binaries.setdefault((suite, m.group(1), arch), {})[version] = sha
                elif not arch and m.group(1) == source:
                    files = re.search(r"^Checksums-Sha256:\n((?: .*\n?)+)", para, re.M).group(1)
                    dsc = f"{source}_{re.sub(r'^[0-9]+:', '', version)}.dsc"
                    for sha, _, file in (line.split() for line in files.splitlines()):
                        if file == dsc:
                            self.sources.setdefault((suite, source), {})[version] = sha


def fetch(lock_path, out, folder, arches):
    lock = read_lock(lock_path)
    debs, dscs = lock
    sources = sources_of(lock, arches)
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
                sys.exit(f"tarvik: {given} is not the file of {lock_path}: its SHA256 differs")
            shutil.copyfile(given, path + ".part")
            os.replace(path + ".part", path)
            return True
        return False

    def where(names):
        return (f"{folder} holds no {', '.join(names)}" if folder != "-" else
                "no folder that holds the files is named by TARVIK_LIBC_DIR")

    index = []  # the index of apt's state, read once, where a file is lacking

    def obtain(items):
        """Gives store each item (name, sha, suite, served, words) that it
        lacks, served(index) telling whether the index names the file, by
        one apt-get of words; stops on any that it cannot have."""
        lacking = [i for i in items if not local(i[0], i[1])]
        if not lacking:
            return
        names = [i[0] for i in lacking]
        if shutil.which("apt-get") is None:
            sys.exit(f"tarvik: no apt-get here fetches the C library of {lock_path}, and "
                     f"{where(names)}")
        if not index:
            apt.prepare(f", and {where(names)}")
            index.append(Index(apt, PACKAGES, SOURCE))
        absent = sorted({i[2] for i in lacking} - index[0].suites)
        if absent:
            taken = [i[0] for i in lacking if i[2] in absent]
            sys.exit(f"tarvik: this machine's apt sources name no suite {', '.join(absent)} of "
                     f"Debian 12, from which {lock_path} takes {', '.join(taken)}; add it to them, "
                     f"or name a folder that holds the files by -DTARVIK_LIBC_DIR")
        stale = [i[0] for i in lacking if not i[3](index[0])]
        if stale:
            sys.exit(f"tarvik: the archive no longer serves {', '.join(stale)} of {lock_path}; "
                     "move the lock to what it serves by python3 cmake/libc.py lock, which makes "
                     "a new set, or name a folder that holds those files by -DTARVIK_LIBC_DIR")
        # One apt-get a verb, of all the packages that it fetches.
        for verb in dict.fromkeys(tuple(i[4][:-1]) for i in lacking):
            words = ["apt-get", *verb, *dict.fromkeys(i[4][-1] for i in lacking
                                                      if tuple(i[4][:-1]) == verb)]
            said = apt.run(words, store)
            if said is not None:
                sys.exit(f"tarvik: apt gave no {', '.join(names)}: {said}; and {where(names)}")
        for name, sha, *_ in lacking:
            if not local(name, sha):
                sys.exit(f"tarvik: apt gave a {name} that is not the file of {lock_path}: its "
                         "SHA256 differs")

    def deb_item(package, arch):
        name, sha, version, suite = debs[(package, arch)]
        served = lambda index: index.binaries.get((suite, package, arch), {}).get(version) == sha
        return (name, sha, suite, served, ["download", f"{package}:{arch}={version}"])

    def dsc_item(source, version, name=None, sha=None):
        dsc, dsc_sha, suite = dscs[(source, version)]
        served = lambda index: index.sources.get((suite, source), {}).get(version) == dsc_sha
        return (name or dsc, sha or dsc_sha, suite, served,
                ["source", "--download-only", f"{source}={version}"])

    items = [deb_item(p, a) for a in arches for p in PACKAGES]
    items += [dsc_item(s, v) for s, v in sources]
    obtain(items)
    obtain([dsc_item(s, v, name, sha) for s, v in sources
            for name, sha in listed(os.path.join(store, dscs[(s, v)][0]))])
    for arch in arches:
        unpack(lock, store, os.path.join(out, arch), arch)
    for source, version in sources:
        extract(os.path.join(store, dscs[(source, version)][0]),
                os.path.join(out, "source", f"{source}_{version}"))


def extract(dsc, folder):
    """The source package of dsc, as Debian patched it, unpacked into
    folder by dpkg-source, made anew where the .dsc changed."""
    stamp = sha256(dsc)
    record = os.path.join(folder, ".tarvik-dsc")
    if os.path.isfile(record):
        with open(record, encoding="ascii") as f:
            if f.read().strip() == stamp:
                return
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(os.path.dirname(folder), exist_ok=True)
    part = tempfile.mkdtemp(prefix=".source-", dir=os.path.dirname(folder))
    # Each file was checked by its SHA256 already; the signature's keyring
    # is not the builder's business. A library that the environment
    # preloads into every program, as reprotest's faketime does, makes
    # dpkg-source fail to date its files, whose times reach nothing.
    env = {k: v for k, v in os.environ.items() if k != "LD_PRELOAD" and not k.startswith("FAKETIME")}
    p = subprocess.run(["dpkg-source", "--no-check", "-x", dsc, os.path.join(part, "tree")],
                       stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True, cwd=part,
                       env=env)
    if p.returncode != 0:
        said = "; ".join(line for line in p.stderr.splitlines() if "error" in line) or \
            f"status {p.returncode}"
        sys.exit(f"tarvik: dpkg-source could not unpack {dsc}: {said}")
    with open(os.path.join(part, "tree", ".tarvik-dsc"), "w", encoding="ascii") as f:
        f.write(stamp + "\n")
    os.replace(os.path.join(part, "tree"), folder)
    shutil.rmtree(part)


def unpack(lock, store, root, arch):
    """The root of arch's packages, made anew where the packages changed."""
    debs = [lock[0][(package, arch)] for package in PACKAGES]
    stamp = " ".join(sha for _, sha, _, _ in debs)
    record = os.path.join(root, "packages.json")
    if os.path.isfile(record):
        with open(record, encoding="utf-8") as f:
            if json.load(f).get("stamp") == stamp:
                return
    shutil.rmtree(root, ignore_errors=True)
    part = tempfile.mkdtemp(prefix=".root-", dir=os.path.dirname(root))
    os.chmod(part, 0o755)
    packages = {}
    for name, _, version, suite in debs:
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
            "version": version, "architecture": arch, "deb": name, "suite": suite,
            "source": source.group(1) if source else package,
            "source_version": (source.group(2) or version) if source else version,
            "files": sorted("/" + n[2:] for n in listing if not n.endswith("/"))}
    with open(os.path.join(part, "packages.json"), "w", encoding="utf-8") as f:
        json.dump({"stamp": stamp, "packages": packages}, f, indent=1, sort_keys=True)
    os.replace(part, root)


def newer(a, b):
    """Whether Debian version a is newer than b, as dpkg compares them."""
    return subprocess.run(["dpkg", "--compare-versions", a, "gt", b]).returncode == 0


def newest(candidates):
    """The newest of [(version, suite, sha)], the earlier suite of SUITES
    where two serve the same version."""
    order = lambda x, y: (1 if newer(x[0], y[0]) else -1 if newer(y[0], x[0]) else
                          SUITES.index(y[1]) - SUITES.index(x[1]))
    return max(candidates, key=functools.cmp_to_key(order)) if candidates else None


def entries(text):
    """{("deb", package, arch) or ("dsc", source, version): "VERSION SUITE"}
    of a lock's text, of this form or of the one before it, which named
    no suite."""
    found = {}
    for words in (line.split() for line in text.splitlines()):
        if words and words[0] in ("deb", "dsc") and len(words) in (4, 5, 6):
            suite = words[-2] if len(words) == (6 if words[0] == "deb" else 5) else "(no suite)"
            if words[0] == "deb":
                found[("deb", words[1], words[3])] = f"{words[2]} {suite}"
            else:
                found[("dsc", words[1], words[2])] = suite
    return found


def today(arches, packages=PACKAGES):
    """The lock's lines, as lists of words, of what Debian 12 serves today
    for arches: each package of packages, the newest of Debian 12's suites
    but linux-libc-dev, the release suite's; and the source of each
    libc6-dev's version. It asks the archive with a state of its own."""
    state = tempfile.mkdtemp(prefix="tarvik-libc-")
    try:
        apt = Apt(os.path.join(state, "apt"), arches)
        apt.prepare()
        index = Index(apt, packages, SOURCE)
    finally:
        shutil.rmtree(state, ignore_errors=True)
    if RELEASE not in index.suites:
        sys.exit(f"tarvik: this machine's apt sources name no suite {RELEASE}, Debian 12's release, "
                 "from which the lock takes its packages")
    lines, versions = [], {}
    for arch in sorted(arches):
        for package in packages:
            suites = (RELEASE,) if package == "linux-libc-dev" else SUITES
            found = newest([(v, s, sha) for s in suites
                            for v, sha in index.binaries.get((s, package, arch), {}).items()])
            if not found:
                sys.exit(f"tarvik: Debian 12 serves no {package} for {arch} in {', '.join(suites)}")
            version, suite, sha = found
            lines.append(["deb", package, version, arch, suite, sha])
            if package == "libc6-dev":
                versions.setdefault(version, suite)
    for version, suite in sorted(versions.items()):
        found = [(s, index.sources[(s, SOURCE)][version]) for s in SUITES
                 if version in index.sources.get((s, SOURCE), {})]
        # The suite of the binaries first, where it serves the source.
        found.sort(key=lambda x: (x[0] != suite, SUITES.index(x[0])))
        if not found:
            sys.exit(f"tarvik: Debian 12 serves no source {SOURCE} {version}, which built libc6-dev "
                     f"{version}")
        lines.append(["dsc", SOURCE, version, *found[0]])
    return lines


def lock(path):
    """Rewrites the lock at path with what the archive serves today."""
    with open(path, encoding="utf-8") as f:
        text = f.read()
    old = entries(text)
    arches = [w[2] for w in old if w[:2] == ("deb", "libc6-dev")]
    if not arches:
        sys.exit(f"libc.py: {path} names no libc6-dev, and so no architecture")
    new = HEADER + "".join(" ".join(words) + "\n" for words in today(arches))
    now = entries(new)
    said = [f"{' '.join(what[1:])}: {old.get(what, 'none')} -> {now.get(what, 'none')}"
            for what in sorted(set(old) | set(now)) if old.get(what) != now.get(what)]
    if new == text:
        print(f"{path}: no change; it holds what Debian 12 serves")
        return
    with open(path + ".part", "w", encoding="utf-8") as f:
        f.write(new)
    os.replace(path + ".part", path)
    print("\n".join(said) if said else f"{path}: rewritten, with the same packages")


def main():
    what = sys.argv[1] if len(sys.argv) > 1 else ""
    if what == "fetch":
        fetch(sys.argv[2], sys.argv[3], sys.argv[4], sys.argv[5:])
    elif what == "files":
        found = read_lock(sys.argv[2])
        names = []
        for source, version in sources_of(found, sys.argv[4:]):
            dsc = found[1][(source, version)][0]
            names += [dsc] + [n for n, _ in listed(os.path.join(sys.argv[3], "files", dsc))]
        print("\n".join(dict.fromkeys(names)))
    elif what == "lock":
        lock(sys.argv[2] if len(sys.argv) > 2 else
             os.path.join(os.path.dirname(os.path.abspath(__file__)), "libc.lock"))
    else:
        sys.exit(f"libc.py: unknown step {what!r}; see its usage in {__file__}")


if __name__ == "__main__":
    main()
