# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 The tarvik authors
"""Every file of the project says under which license it stands: `reuse
lint` finds the project compliant.

Usage: license.py SOURCE_DIR
"""

import shutil
import subprocess
import sys

import harness

SKIP = 77


def main():
    source = sys.argv[1]
    if not shutil.which("reuse"):
        print("SKIP: reuse not found (Debian's package reuse)")
        sys.exit(SKIP)
    p = subprocess.run(["reuse", "--root", source, "lint"], stdout=subprocess.PIPE,
                       stderr=subprocess.STDOUT)
    text = p.stdout.decode()
    failures = [] if p.returncode == 0 else [("reuse lint", [text.strip()])]
    harness.report(failures, 1)


if __name__ == "__main__":
    main()
