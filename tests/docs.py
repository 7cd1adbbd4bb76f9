# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 The tarvik authors
"""The documents hold to the program and to each other.

Usage: docs.py TARVIK SOURCE_DIR

- The output that the README's Quick start shows, in the first text block
  after its command, is what tarvik writes on example/tarvik.in; and the
  output it shows for the input written by hand, piped in by printf, is
  what tarvik writes on that input, and so is the one that the README of
  the release archives, archive/README.md, shows. The use of -t with awk
  in README.md prints what it shows, awk reading tarvik -t on the example.
- Every relative link of README.md, CONTRIBUTING.md and PACKAGING.md names
  a file or folder of the source; archive/README.md, which goes into the
  archives without the rest of the source, has none.
"""

import os
import re
import shlex
import subprocess
import sys

import harness

DOCUMENTS = ["README.md", "CONTRIBUTING.md", "PACKAGING.md"]
RUN = "(cd example && ../build/release/tarvik)"
PIPED = re.compile(r"^printf '([^']*)' \| (?:build/release|\.)/tarvik -$", re.M)
TABLE = re.compile(r"^\(cd example && \.\./build/release/tarvik -t \| (awk .*)\)$", re.M)
LINK = re.compile(r"\]\(([^)\s]+)\)")


def shown_output(readme, at):
    block = re.compile(r"^```text\n(.*?)^```$", re.M | re.S).search(readme, at)
    return None if at < 0 or block is None else block.group(1).encode()


def main():
    tarvik, source = sys.argv[1], sys.argv[2]
    failures = []
    with open(os.path.join(source, "README.md"), encoding="utf-8") as f:
        readme = f.read()
    with open(os.path.join(source, "example", "tarvik.in"), "rb") as f:
        example = f.read()
    shown = shown_output(readme, readme.find(RUN))
    if shown is None:
        failures.append(("Quick start", [f"no text block after {RUN!r} in README.md"]))
    else:
        problems = harness.contract(harness.run(tarvik, example), 0, shown)
        if problems:
            failures.append(("Quick start output", problems))
    table = TABLE.search(readme)
    shown = table and shown_output(readme, table.end())
    if not shown:
        failures.append(("the table through awk", ["no tarvik -t piped into awk with its output"]))
    else:
        rows = harness.run(tarvik, example, args=["-t"])
        awk = subprocess.run(shlex.split(table.group(1)), input=rows.out, stdout=subprocess.PIPE)
        if rows.status != 0 or awk.returncode != 0 or awk.stdout != shown:
            failures.append(("the table through awk", [
                f"tarvik -t status {rows.status}, awk status {awk.returncode} and output "
                f"{awk.stdout!r}, want {shown!r}"]))
    with open(os.path.join(source, "archive", "README.md"), encoding="utf-8") as f:
        archived = f.read()
    for name, text in (("input by hand", readme), ("the archives' input by hand", archived)):
        piped = PIPED.search(text)
        shown = piped and shown_output(text, piped.end())
        if not shown:
            failures.append((name, ["no printf piped into tarvik - with its output"]))
            continue
        data = piped.group(1).encode().decode("unicode_escape").encode()
        problems = harness.contract(harness.run(tarvik, data, via="pipe"), 0, shown)
        if problems:
            failures.append((name, problems))
    relative = [t for t in LINK.findall(archived) if not re.match(r"[a-z]+:", t)]
    if relative:
        failures.append(("archive/README.md", [f"links {relative}, files the archives lack"]))
    links = 0
    for name in DOCUMENTS:
        with open(os.path.join(source, name), encoding="utf-8") as f:
            text = f.read()
        for target in LINK.findall(text):
            if re.match(r"[a-z]+:", target) or target.startswith("#"):
                continue
            links += 1
            path = os.path.join(source, target.split("#")[0])
            if not os.path.exists(path):
                failures.append((f"{name}: link {target}", ["names no file of the source"]))
    harness.report(failures, 5 + links)


if __name__ == "__main__":
    main()
