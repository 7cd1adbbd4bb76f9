# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 The tarvik authors
"""The manual page: mandoc's lint finds nothing in it, its SYNOPSIS holds
the words of the usage that tarvik --help prints, and its DIAGNOSTICS
list every message the program can print, and no other.

Usage: manual.py MANDOC PAGE SOURCE TARVIK

The messages are the format strings of the die() and misuse() calls in
SOURCE. In the
page, a %d stands for one word (a name such as K, or a number) and a %s for
one word without blanks (tarvik.in, reason).
"""

import re
import subprocess
import sys

import harness

MANDOC = "mandoc"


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


def section(page, name):
    """The lines of the section name of the page, as rendered."""
    text = subprocess.run([MANDOC, "-Tascii", "-O", "width=300", page], check=True,
                          stdout=subprocess.PIPE).stdout.decode()
    text = re.sub(".\b", "", text)  # overstrike: bold and underline
    found = re.search(rf"^{name}\n(.*?)^\S", text, re.M | re.S)
    return found.group(1).split("\n") if found else []


def synopsis(page, tarvik):
    """Problems of the SYNOPSIS against the usage lines of --help: the
    same words, the operand's name in any case."""
    shown = [line.split() for line in section(page, "SYNOPSIS") if line.strip()]
    usage = harness.run(tarvik, None, args=["--help"]).out.decode().split("\n")
    lines = [usage[0].removeprefix("usage:").split()]
    lines += [line.split() for line in usage[1:] if line.startswith(" ")]
    lower = [[w.lower() for w in words] for words in lines]
    if [[w.lower() for w in words] for words in shown] != lower:
        return [f"SYNOPSIS {shown}, --help {lines}"]
    return []


def entries(page):
    """The messages listed under DIAGNOSTICS, as rendered."""
    lines = section(page, "DIAGNOSTICS")
    return [line.strip() for line in lines if line.startswith("     tarvik: ")]


def main():
    global MANDOC
    MANDOC, page, source, tarvik = sys.argv[1:5]
    failures = []
    problems = synopsis(page, tarvik)
    if problems:
        failures.append(("SYNOPSIS", problems))
    lint = subprocess.run([MANDOC, "-Tlint", page], stdout=subprocess.PIPE,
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
    harness.report(failures, 4 + len(messages) + len(listed))


if __name__ == "__main__":
    main()
