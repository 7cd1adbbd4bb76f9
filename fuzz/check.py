# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 The tarvik authors
"""Replays inputs through tarvik and checks each run against the model.

Usage: check.py TARVIK FILE...

Each file is run as tarvik.in in a fresh folder. A run must end within
the time limit with status 0 and nothing on stderr, or with status 1 and
one line "tarvik: ..." on stderr, and its status, stdout and stderr must
be those of the model in tests/model.py. Prints each breach and a count,
and exits 1 if there was any.
"""

import os
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, "tests"))

import harness  # noqa: E402
import model  # noqa: E402


def main():
    tarvik, files = sys.argv[1], sys.argv[2:]
    failures = []
    for path in files:
        with open(path, "rb") as f:
            data = f.read()
        r = harness.run(tarvik, data)
        problems = harness.breaches(r) or model.differences(r, model.outcome(data))
        if problems:
            failures.append((path, problems))
    harness.report(failures, len(files))


if __name__ == "__main__":
    main()
