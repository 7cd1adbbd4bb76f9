# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 The tarvik authors
"""Replays the fuzzer's inputs through tarvik and checks each run against
the model.

Usage: check.py TARVIK VERSION FILE...

Each FILE holds arguments and an input, as fuzz/cmdline.cpp reads it
(split below). tarvik runs with those arguments in a fresh folder whose
tarvik.in holds the input, which is its standard input too. A run must
end within the time limit with status 0 and nothing on stderr, or with
status 1 or 2 and one line "tarvik: ..." on stderr, and its status,
stdout and stderr must be those of the model in tests/model.py for the
whole command line. Prints each breach and a count, and exits 1 if there
was any.
"""

import os
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, "tests"))

import harness  # noqa: E402
import model  # noqa: E402

MOST = 16  # arguments taken


def split(raw):
    """(arguments, input) of a fuzzer's file: the arguments, each ended
    by a NUL, up to the first two NULs in a row, at most MOST of them and
    each '/' a '_'; the bytes after those NULs are the input. Without two
    NULs in a row, the whole file is the input."""
    i = raw.find(b"\0\0")
    if i < 0:
        return [], raw
    args = raw[:i].split(b"\0") if i else []
    return [a.replace(b"/", b"_") for a in args[:MOST]], raw[i + 2:]


def opener(data):
    """opened(name) for model.command: the input of a run whose folder
    holds only tarvik.in with data, as this system opens and reads it."""
    def opened(name):
        if name in (None, b"-"):
            return data
        with tempfile.TemporaryDirectory(prefix="tarvik-open-") as folder:
            with open(os.path.join(folder, "tarvik.in"), "wb") as f:
                f.write(data)
            with open(os.path.join(folder.encode(), name), "rb") as f:
                return f.read()
    return opened


def main():
    tarvik, version, files = sys.argv[1], sys.argv[2], sys.argv[3:]
    failures = []
    for path in files:
        with open(path, "rb") as f:
            args, data = split(f.read())
        r = harness.run(tarvik, data, args=args, via="both")
        m = model.command(args, version, opener(data))
        problems = harness.breaches(r) or model.differences(r, m)
        if problems:
            failures.append((path, problems))
    harness.report(failures, len(files))


if __name__ == "__main__":
    main()
