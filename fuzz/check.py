# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 The tarvik authors
"""Replays inputs through tarvik and checks what every run must do.

Usage: check.py TARVIK FILE...

Each file is run as tarvik.in in a fresh folder. A run must end within
the time limit with status 0 and nothing on stderr, or with status 1 and
one line "tarvik: ..." on stderr. Prints each breach and a count, and
exits 1 if there was any.
"""

import os
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, "tests"))

import harness  # noqa: E402


def main():
    tarvik, files = sys.argv[1], sys.argv[2:]
    failures = []
    for path in files:
        with open(path, "rb") as f:
            problems = harness.breaches(harness.run(tarvik, f.read()))
        if problems:
            failures.append((path, problems))
    harness.report(failures, len(files))


if __name__ == "__main__":
    main()
