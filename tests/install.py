# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 The tarvik authors
"""What cmake --install installs, as a distribution's packaging takes it.

Usage: install.py SOURCE_DIR BUILD_DIR CMAKE

cmake --install puts exactly the program and its plain manual page into a
prefix, the program of mode 755, and the installed program runs the
example.
"""

import os
import subprocess
import sys
import tempfile

import harness
import reference

INSTALLED = {"bin/tarvik": 0o755, "share/man/man1/tarvik.1": 0o644}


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


def installed(source, build, cmake):
    problems = []
    with tempfile.TemporaryDirectory(prefix="tarvik-prefix-") as prefix:
        subprocess.run([cmake, "--install", build, "--prefix", prefix], check=True,
                       stdout=subprocess.DEVNULL)
        files = {os.path.relpath(os.path.join(d, f), prefix):
                 os.stat(os.path.join(d, f)).st_mode & 0o777
                 for d, _, names in os.walk(prefix) for f in names}
        if files != INSTALLED:
            problems.append(f"cmake --install installed {files}, want {INSTALLED}")
        else:
            with open(os.path.join(source, "example", "tarvik.in"), "rb") as f:
                data = f.read()
            want = reference.expected_output(example_cases(data))
            r = harness.run(os.path.join(prefix, "bin", "tarvik"), data)
            problems += ["installed program on the example: " + p
                         for p in harness.contract(r, 0, want)]
    return problems


def main():
    source, build, cmake = sys.argv[1:4]
    problems = installed(source, build, cmake)
    harness.report([("cmake --install", problems)] if problems else [], 1)


if __name__ == "__main__":
    main()
