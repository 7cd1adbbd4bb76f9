# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 The tarvik authors
"""The manual page: mandoc's lint finds nothing in it, and its DIAGNOSTICS
list every message the program can print, and no other.

Usage: manual.py PAGE SOURCE

The messages are the format strings of the die() and misuse() calls in
SOURCE. In the
page, a %d stands for one word (a name such as K, or a number) and a %s for
one word without blanks (tarvik.in, reason).
"""

import re
import shutil
import subprocess
import sys

import harness

SKIP = 77


def formats(source):
    with open(source, encoding="utf-8") as f:
        text = f.read()
    return list(dict.fromkeys(re.findall(r'\b(?:die|misuse)\(\s*"((?:[^"\\]|\\.)*)"', text)))


def pattern(fmt):
    parts = re.split(r"(%[ds])", fmt)
    out = []
    for part in parts:
        if part == "%d":
            out.append(r"\w+")
        elif part == "%s":
            out.append(r"\S+")
        else:
            out.append(re.escape(part))
    return re.compile("tarvik: " + "".join(out))


def entries(page):
    """The messages listed under DIAGNOSTICS, as rendered."""
    text = subprocess.run(["mandoc", "-Tascii", "-O", "width=300", page], check=True,
                          stdout=subprocess.PIPE).stdout.decode()
    text = re.sub(".\b", "", text)  # overstrike: bold and underline
    section = re.search(r"^DIAGNOSTICS\n(.*?)^\S", text, re.M | re.S)
    if not section:
        return []
    return [line.strip() for line in section.group(1).split("\n")
            if line.startswith("     tarvik: ")]


def skipped():
    """Why the test is skipped here: a list of at most one reason."""
    return [] if shutil.which("mandoc") else ["mandoc not found (Debian's package mandoc)"]


def main():
    page, source = sys.argv[1], sys.argv[2]
    for why in skipped():
        print(f"SKIP: {why}")
        sys.exit(SKIP)
    failures = []
    lint = subprocess.run(["mandoc", "-Tlint", page], stdout=subprocess.PIPE,
                          stderr=subprocess.STDOUT)
    if lint.returncode != 0 or lint.stdout:
        failures.append(("mandoc -Tlint", [lint.stdout.decode().strip() or
                                           f"status {lint.returncode}"]))
    messages = formats(source)
    listed = entries(page)
    if not messages:
        failures.append(("messages", [f"no die() message found in {source}"]))
    if not listed:
        failures.append(("entries", [f"nothing listed under DIAGNOSTICS in {page}"]))
    patterns = [(fmt, pattern(fmt)) for fmt in messages]
    for fmt, pat in patterns:
        if not any(pat.fullmatch(entry) for entry in listed):
            failures.append((f"message {fmt!r}", ["no entry under DIAGNOSTICS"]))
    for entry in listed:
        if not any(pat.fullmatch(entry) for _, pat in patterns):
            failures.append((f"entry {entry!r}", ["matches no message of the program"]))
    harness.report(failures, 3 + len(messages) + len(listed))


if __name__ == "__main__":
    main()
