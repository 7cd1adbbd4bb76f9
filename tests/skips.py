# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 The tarvik authors
"""Says which tests, or parts of tests, this machine skips, and why, from
the tests' own reasons. CMake runs it when it configures the tests, so
that the reasons stand in the output of the build, where a skipped test
of ctest shows none.

Usage: skips.py SOURCE_DIR PRELOAD, with PRELOAD "-" where the read-fault
preload is not built.
"""

import sys

import blackbox
import dist
import faults
import license
import manual
import package


def main():
    source, preload = sys.argv[1:3]
    whole = [("manual", manual.skipped()), ("license", license.skipped(source)),
             ("package", package.skipped()), ("read_faults", faults.skipped(preload))]
    lines = [f"test {name} is skipped: {why}" for name, reasons in whole for why in reasons]
    parts = [("output_errors", blackbox.partly_skipped()), ("dist", dist.partly_skipped(source))]
    if not package.skipped():
        parts.append(("package", package.partly_skipped()))
    lines += [f"test {name} skips {why}" for name, reasons in parts for why in reasons]
    print("\n".join(lines or ["no test is skipped on this machine"]))


if __name__ == "__main__":
    main()
