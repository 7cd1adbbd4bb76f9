# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 The tarvik authors
"""Installing and packaging.

Usage: package.py SOURCE_DIR BUILD_DIR CMAKE CPACK CXX

- cmake --install puts the program, its manual page, copyright file and
  changelog into a prefix, and the installed program runs the example.
- Two release builds of the source, by CXX, in two temporary folders, as a
  packager makes them, with debug information (-g) in the flags: cpack
  gives byte-identical .deb and .tar.gz files in both, which hold all four
  files and the license. The files in the .deb carry the time of the last
  commit, outside a git checkout the release date of 1.0.0, or the user's
  SOURCE_DATE_EPOCH.
  The .deb depends on libc6, and lintian reports no error, no warning and
  no hardening tag on it.
"""

import io
import os
import shutil
import subprocess
import sys
import tarfile
import tempfile

import harness
import reference

SKIP = 77
FILES = ["bin/tarvik", "share/man/man1/tarvik.1.gz", "share/doc/tarvik/copyright",
         "share/doc/tarvik/changelog.gz"]
PACKAGER = "Test Packager <packager@example.org>"
LICENSE_TEXT = "Permission is hereby granted, free of charge"
# 2026-12-31 00:00 UTC, the release date of 1.0.0: the packages' date
# where there is no commit to take it from.
RELEASE_EPOCH = 1798675200


def example_cases(data):
    """The (n, edges) test cases of an input in plain decimal numbers."""
    nums = [int(v) for v in data.split()]
    cases, k = [], 1
    for _ in range(nums[0]):
        n = nums[k]
        edges = [(nums[k + 1 + 2 * j], nums[k + 2 + 2 * j]) for j in range(n - 1)]
        cases.append((n, edges))
        k += 2 * n - 1
    return cases


def quiet(cmd, **kw):
    subprocess.run(cmd, check=True, stdout=subprocess.DEVNULL, **kw)


def installed(source, build, cmake):
    problems = []
    with tempfile.TemporaryDirectory(prefix="tarvik-prefix-") as prefix:
        quiet([cmake, "--install", build, "--prefix", prefix])
        problems += [f"cmake --install did not install {f}" for f in FILES
                     if not os.path.isfile(os.path.join(prefix, f))]
        if not problems:
            with open(os.path.join(source, "example", "tarvik.in"), "rb") as f:
                data = f.read()
            want = reference.expected_output(example_cases(data))
            r = harness.run(os.path.join(prefix, "bin", "tarvik"), data)
            problems += ["installed program on the example: " + p
                         for p in harness.contract(r, 0, want)]
    return problems


def release(source, folder, cmake, cpack, cxx, env):
    """Configures, builds and packages a release in folder; returns the
    paths of the .deb and the .tar.gz."""
    # Debug information names the folders of the build; the binary's build
    # ID, computed over it, survives stripping.
    flags = dict(env, CXXFLAGS=(env.get("CXXFLAGS", "") + " -g").strip())
    quiet([cmake, "-S", source, "-B", folder, "-DCMAKE_BUILD_TYPE=Release",
           "-DTARVIK_TESTS=OFF", f"-DCMAKE_CXX_COMPILER={cxx}", f"-DTARVIK_MAINTAINER={PACKAGER}"],
          env=flags)
    quiet([cmake, "--build", folder], env=env)
    return make_packages(folder, cpack, env, "packages")


def make_packages(folder, cpack, env, name):
    out = os.path.join(folder, name)
    quiet([cpack, "--config", os.path.join(folder, "CPackConfig.cmake"), "-B", out], env=env)
    made = sorted(os.listdir(out))
    debs = [f for f in made if f.endswith(".deb")]
    tgzs = [f for f in made if f.endswith(".tar.gz")]
    if len(debs) != 1 or len(tgzs) != 1:
        raise AssertionError(f"cpack made {made}, want one .deb and one .tar.gz")
    return os.path.join(out, debs[0]), os.path.join(out, tgzs[0])


def deb_members(deb):
    """The members of the .deb's file system tree."""
    tree = subprocess.run(["dpkg-deb", "--fsys-tarfile", deb], check=True,
                          stdout=subprocess.PIPE).stdout
    with tarfile.open(fileobj=io.BytesIO(tree)) as t:
        return t.getmembers()


def contents(deb, tgz):
    problems = []
    names = [m.name for m in deb_members(deb)]
    problems += [f"the .deb lacks /usr/{f}" for f in FILES if f"./usr/{f}" not in names]
    depends = subprocess.run(["dpkg-deb", "-f", deb, "Depends"], check=True,
                             stdout=subprocess.PIPE).stdout.decode()
    if "libc6" not in depends:
        problems.append(f"the .deb Depends {depends.strip()!r}, want libc6 among them")
    top = os.path.basename(tgz)[:-len(".tar.gz")]
    with tarfile.open(tgz) as t:
        members = t.getnames()
        problems += [f"the .tar.gz lacks {top}/{f}" for f in FILES if f"{top}/{f}" not in members]
        if f"{top}/share/doc/tarvik/copyright" in members:
            text = t.extractfile(f"{top}/share/doc/tarvik/copyright").read().decode()
            if LICENSE_TEXT not in text:
                problems.append("the copyright file in the .tar.gz lacks the license text")
    return problems


def dated(deb, epoch, why):
    times = sorted({m.mtime for m in deb_members(deb)})
    return [] if times == [epoch] else [f"files in the .deb dated {times}, want {epoch}, {why}"]


def lintian(deb):
    if not shutil.which("lintian"):
        print("SKIP lintian: not found (Debian's package lintian)")
        return []
    p = subprocess.run(["lintian", "-I", "--pedantic", deb], stdout=subprocess.PIPE,
                       stderr=subprocess.PIPE)
    tags = p.stdout.decode().splitlines()
    print("lintian: " + ("; ".join(tags) or "no tags"))
    bad = [t for t in tags if t[:2] in ("E:", "W:") or " hardening-" in t]
    if p.returncode != 0 and not bad:
        bad.append(f"lintian status {p.returncode}: {p.stderr.decode().strip()}")
    return bad


def packaged(source, cmake, cpack, cxx):
    # The builds are the test's own, not jobs of a make that may run it.
    env = {k: v for k, v in os.environ.items()
           if k not in ("SOURCE_DATE_EPOCH", "MAKEFLAGS", "MFLAGS", "MAKELEVEL")}
    with tempfile.TemporaryDirectory(prefix="tarvik-release-") as tmp:
        first = release(source, os.path.join(tmp, "one"), cmake, cpack, cxx, env)
        second = release(source, os.path.join(tmp, "two"), cmake, cpack, cxx, env)
        problems = [f"{os.path.basename(a)} differs between two builds: "
                    f"{harness.sha256(a)} {harness.sha256(b)}"
                    for a, b in zip(first, second) if harness.sha256(a) != harness.sha256(b)]
        print("sha256: " + ", ".join(f"{os.path.basename(p)} {harness.sha256(p)}" for p in first))
        problems += contents(*first)
        if os.path.exists(os.path.join(source, ".git")):
            commit = subprocess.run(["git", "-C", source, "log", "-1", "--format=%ct"],
                                    check=True, stdout=subprocess.PIPE).stdout
            problems += dated(first[0], int(commit), "the last commit's time")
        else:
            problems += dated(first[0], RELEASE_EPOCH, "the release date, with no commit")
        own = make_packages(os.path.join(tmp, "one"), cpack, dict(env, SOURCE_DATE_EPOCH="86400"),
                            "dated")
        problems += dated(own[0], 86400, "the SOURCE_DATE_EPOCH given")
        problems += lintian(first[0])
    return problems


def main():
    source, build, cmake, cpack, cxx = sys.argv[1:6]
    missing = [t for t in ("dpkg-deb", "dpkg-shlibdeps") if not shutil.which(t)]
    if missing:
        print(f"SKIP: {' and '.join(missing)} not found (Debian's packages dpkg and dpkg-dev)")
        sys.exit(SKIP)
    checks = [("cmake --install", installed(source, build, cmake)),
              ("release packages", packaged(source, cmake, cpack, cxx))]
    harness.report([c for c in checks if c[1]], len(checks))


if __name__ == "__main__":
    main()
