# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 The tarvik authors
"""Every file of the project says under which license it stands: `reuse
lint` finds the tracked files of the checkout compliant.

Usage: license.py SOURCE_DIR REUSE GIT

The files are copied, as they stand in the work tree, into a folder of
their own, so that build folders and whatever else lies in the source
folder untracked are not taken for part of the project. The build
registers it only in a git checkout, where the index tells the project's
files apart.
"""

import os
import shutil
import subprocess
import sys
import tempfile

import harness

def main():
    source, reuse, git = sys.argv[1:4]
    tracked = subprocess.run([git, "-C", source, "ls-files", "-z"], check=True,
                             stdout=subprocess.PIPE).stdout.decode().split("\0")
    with tempfile.TemporaryDirectory(prefix="tarvik-license-") as copy:
        for name in filter(None, tracked):
            path = os.path.join(source, name)
            if not os.path.lexists(path):
                continue  # deleted in the work tree, not yet in the index
            os.makedirs(os.path.dirname(os.path.join(copy, name)), exist_ok=True)
            shutil.copy2(path, os.path.join(copy, name), follow_symlinks=False)
        p = subprocess.run([reuse, "--root", copy, "lint"], stdout=subprocess.PIPE,
                           stderr=subprocess.STDOUT)
    text = p.stdout.decode()
    failures = [] if p.returncode == 0 else [("reuse lint", [text.strip()])]
    harness.report(failures, 1)


if __name__ == "__main__":
    main()
