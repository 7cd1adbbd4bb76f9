# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 The tarvik authors
"""Writes the seed corpus for the fuzzer: every input of the black-box
tables and the example, one file each, with no arguments; and the example
with each command line of the black-box table of arguments and the
table's options; into the folder given, in the form of fuzz/check.py."""

import os
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, "tests"))

import blackbox  # noqa: E402
import check  # noqa: E402


def main():
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(ROOT, "example", "tarvik.in"), "rb") as f:
        example = f.read()
    inputs = [example]
    for table in (blackbox.SCANNER, blackbox.SHAPES, blackbox.BAD_INPUT):
        inputs += [case[1] for case in table if case[1]]
    # Two NULs in a row would start the input; in front, they end no
    # arguments.
    seeds = [b"\0\0" + data if b"\0\0" in data else data for data in inputs]
    lines = [case[1] for case in blackbox.ARGUMENTS]
    lines += [["-t"], ["--table", "-"], ["--", "tarvik.in"], ["tarvik.in", "-t"]]
    for args in lines:
        args = [a.encode() if isinstance(a, str) else a for a in args]
        seed = b"".join(a + b"\0" for a in args) + b"\0" + example
        # An empty argument last, or a NUL in one, has no such form.
        if check.split(seed) == (args, example):
            seeds.append(seed)
    for k, seed in enumerate(dict.fromkeys(seeds)):
        with open(os.path.join(folder, f"seed{k:03d}"), "wb") as f:
            f.write(seed)


if __name__ == "__main__":
    main()
