# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 The tarvik authors
"""Writes the seed corpus for the fuzzer: every input of the black-box
tables and the example, one file each, into the folder given."""

import os
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, "tests"))

import blackbox  # noqa: E402


def main():
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(ROOT, "example", "tarvik.in"), "rb") as f:
        inputs = [f.read()]
    for table in (blackbox.SCANNER, blackbox.SHAPES, blackbox.BAD_INPUT):
        inputs += [case[1] for case in table if case[1]]
    for k, data in enumerate(dict.fromkeys(inputs)):
        with open(os.path.join(folder, f"seed{k:03d}"), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
