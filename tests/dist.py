# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 The tarvik authors
"""The source tarball.

Usage: dist.py SOURCE_DIR BUILD_DIR CMAKE VERSION GIT

GIT is "-" outside a git checkout.

In a git checkout, the target dist writes tarvik-VERSION.tar.gz into the
build folder: the files of HEAD under tarvik-VERSION/ and nothing else,
each dated at the commit, with the commit's time and hash filled into
cmake/commit.cmake, so that its cmake/version.cmake prints VERSION too,
and a second run gives the same bytes. Outside
a checkout, as in an extraction of the tarball itself, the target fails
with one line that says why.
"""

import os
import subprocess
import sys
import tarfile
import tempfile

import harness


def make(build, cmake):
    return subprocess.run([cmake, "--build", build, "--target", "dist"],
                          stdout=subprocess.PIPE, stderr=subprocess.STDOUT)


GIT = "git"


def git(source, *args):
    return subprocess.run([GIT, "-C", source, *args], check=True,
                          stdout=subprocess.PIPE).stdout.decode()


def checkout(source, build, cmake, tarball, top):
    problems = []
    p = make(build, cmake)
    if p.returncode != 0:
        return [f"the target dist failed: {p.stdout.decode().strip()}"]
    first = harness.sha256(tarball)
    tracked = sorted(git(source, "ls-tree", "-r", "--name-only", "HEAD").splitlines())
    commit = int(git(source, "log", "-1", "--format=%ct"))
    with tarfile.open(tarball) as t, tempfile.TemporaryDirectory(prefix="tarvik-dist-") as out:
        members = [m for m in t.getmembers() if not m.isdir()]
        stamp = t.extractfile(f"{top}/cmake/commit.cmake").read().decode()
        t.extract(f"{top}/cmake/commit.cmake", out)
        t.extract(f"{top}/cmake/version.cmake", out)
        kept = subprocess.run([cmake, "-P", os.path.join(out, top, "cmake", "version.cmake")],
                              stdout=subprocess.PIPE, check=True).stdout.decode().strip()
    if f'set(tarvik_commit_time "{commit}")' not in stamp:
        problems.append(f"cmake/commit.cmake in the tarball does not hold the commit's time {commit}")
    version = top.removeprefix("tarvik-")
    if kept != version:
        problems.append(f"the tarball's cmake/version.cmake prints {kept}, want {version}")
    names = sorted(m.name for m in members)
    want = [f"{top}/{name}" for name in tracked]
    if names != want:
        extra = sorted(set(names) - set(want))
        lacking = sorted(set(want) - set(names))
        problems.append(f"holds {extra[:5]} beyond the tracked files, lacks {lacking[:5]}")
    dates = sorted({m.mtime for m in members})
    if dates != [commit]:
        problems.append(f"files dated {dates[:5]}, want the commit's time {commit}")
    os.remove(tarball)
    p = make(build, cmake)
    if p.returncode != 0:
        return problems + [f"the second run of dist failed: {p.stdout.decode().strip()}"]
    second = harness.sha256(tarball)
    print(f"sha256: {os.path.basename(tarball)} {first}")
    if second != first:
        problems.append(f"a second run gave {second}, the first {first}")
    return problems


def no_checkout(source, build, cmake):
    p = make(build, cmake)
    text = p.stdout.decode()
    if p.returncode == 0:
        return ["the target dist succeeded outside a git checkout"]
    if "dist: " not in text or "is no git checkout" not in text:
        return [f"the target dist failed without saying why: {text.strip()!r}"]
    return []


def main():
    global GIT
    source, build, cmake, version, GIT = sys.argv[1:6]
    top = f"tarvik-{version}"
    tarball = os.path.join(build, top + ".tar.gz")
    if GIT != "-":
        name, problems = "tarball from HEAD", checkout(source, build, cmake, tarball, top)
    else:
        name, problems = "no tarball outside a checkout", no_checkout(source, build, cmake)
    harness.report([(name, problems)] if problems else [], 1)


if __name__ == "__main__":
    main()
