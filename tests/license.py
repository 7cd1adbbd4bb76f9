# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 The tarvik authors
"""Every file of the project says under which license it stands: `reuse
lint` finds the tracked files of the checkout compliant.

Usage: license.py SOURCE_DIR

The files are copied, as they stand in the work tree, into a folder of
their own, so that build folders and whatever else lies in the source
folder untracked are not taken for part of the project. Outside a git
checkout nothing tells the project's files apart, and the test is
skipped.
"""

import os
import shutil
import subprocess
import sys
import tempfile

import harness

SKIP = 77


def skipped(source):
    """Why the test is skipped here: a list of at most one reason."""
    if not shutil.which("reuse"):
        return ["reuse not found (Debian's package reuse)"]
    if not os.path.exists(os.path.join(source, ".git")):
        return ["the source is no git checkout, so its tracked files are unknown"]
    return []


def main():
    source = sys.argv[1]
    for why in skipped(source):
        print(f"SKIP: {why}")
        sys.exit(SKIP)
    tracked = subprocess.run(["git", "-C", source, "ls-files", "-z"], check=True,
                             stdout=subprocess.PIPE).stdout.decode().split("\0")
    with tempfile.TemporaryDirectory(prefix="tarvik-license-") as copy:
        for name in filter(None, tracked):
            path = os.path.join(source, name)
            if not os.path.lexists(path):
                continue  # deleted in the work tree, not yet in the index
            os.makedirs(os.path.dirname(os.path.join(copy, name)), exist_ok=True)
            shutil.copy2(path, os.path.join(copy, name), follow_symlinks=False)
        p = subprocess.run(["reuse", "--root", copy, "lint"], stdout=subprocess.PIPE,
                           stderr=subprocess.STDOUT)
    text = p.stdout.decode()
    failures = [] if p.returncode == 0 else [("reuse lint", [text.strip()])]
    harness.report(failures, 1)


if __name__ == "__main__":
    main()
