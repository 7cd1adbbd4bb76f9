# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 The tarvik authors
"""Installing and packaging: cmake --install puts the program and its
manual page into a prefix, the installed program runs the example, and
cpack makes a .deb and a .tar.gz that hold both files.

Usage: package.py BUILD_DIR CMAKE CPACK EXAMPLE
"""

import os
import shutil
import subprocess
import sys
import tarfile
import tempfile

import harness
import reference

SKIP = 77
FILES = ["bin/tarvik", "share/man/man1/tarvik.1"]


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


def installed(build, cmake, example):
    problems = []
    with tempfile.TemporaryDirectory(prefix="tarvik-prefix-") as prefix:
        subprocess.run([cmake, "--install", build, "--prefix", prefix], check=True,
                       stdout=subprocess.DEVNULL)
        problems += [f"cmake --install did not install {f}" for f in FILES
                     if not os.path.isfile(os.path.join(prefix, f))]
        if not problems:
            with open(example, "rb") as f:
                data = f.read()
            want = reference.expected_output(example_cases(data))
            r = harness.run(os.path.join(prefix, "bin", "tarvik"), data)
            problems += ["installed program on the example: " + p
                         for p in harness.contract(r, 0, want)]
    return problems


def packages(build, cpack):
    problems = []
    with tempfile.TemporaryDirectory(prefix="tarvik-cpack-") as out:
        subprocess.run([cpack, "--config", os.path.join(build, "CPackConfig.cmake"), "-B", out],
                       check=True, stdout=subprocess.DEVNULL)
        made = os.listdir(out)
        debs = [f for f in made if f.endswith(".deb")]
        tgzs = [f for f in made if f.endswith(".tar.gz")]
        if len(debs) != 1 or len(tgzs) != 1:
            return [f"cpack made {sorted(made)}, want one .deb and one .tar.gz"]
        deb = os.path.join(out, debs[0])
        listing = subprocess.run(["dpkg-deb", "-c", deb], check=True,
                                 stdout=subprocess.PIPE).stdout.decode()
        names = [line.split()[-1] for line in listing.splitlines()]
        problems += [f"{debs[0]} lacks /usr/{f}" for f in FILES if f"./usr/{f}" not in names]
        depends = subprocess.run(["dpkg-deb", "-f", deb, "Depends"], check=True,
                                 stdout=subprocess.PIPE).stdout.decode()
        if "libc6" not in depends:
            problems.append(f"{debs[0]} Depends {depends.strip()!r}, want libc6 among them")
        with tarfile.open(os.path.join(out, tgzs[0])) as t:
            members = t.getnames()
        top = tgzs[0][:-len(".tar.gz")]
        problems += [f"{tgzs[0]} lacks {top}/{f}" for f in FILES if f"{top}/{f}" not in members]
    return problems


def main():
    build, cmake, cpack, example = sys.argv[1:5]
    missing = [t for t in ("dpkg-deb", "dpkg-shlibdeps") if not shutil.which(t)]
    if missing:
        print(f"SKIP: {' and '.join(missing)} not found (Debian's packages dpkg and dpkg-dev)")
        sys.exit(SKIP)
    checks = [("cmake --install", installed(build, cmake, example)),
              ("cpack", packages(build, cpack))]
    harness.report([c for c in checks if c[1]], len(checks))


if __name__ == "__main__":
    main()
