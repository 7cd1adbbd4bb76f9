# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2027 The tarvik authors
"""Writes the Debian changelog of the release set's .deb files from
CHANGELOG.md.

Usage: changelog.py CHANGELOG VERSION EPOCH MAINTAINER OUT

Each release heading "## VERSION (YYYY-MM-DD HH:MM:SS UTC)" gives an entry
dated at that time, its "- " list as the entry's items. For a VERSION of a
tree after a release, "R+git...", the list under "## Unreleased" comes
first, as an entry of VERSION dated EPOCH, the time of the tree's commit,
for the distribution UNRELEASED.
"""

import datetime
import email.utils
import re
import sys

import archive

HEADING = re.compile(r"^## (?:(\S+) \((\d{4}-\d\d-\d\d \d\d:\d\d:\d\d) UTC\)|(Unreleased))$")


def entries(text):
    """(version or None for Unreleased, time or None, item lines) per heading."""
    found, current = [], None
    for line in text.splitlines():
        m = HEADING.match(line)
        if m:
            when = m.group(2) and datetime.datetime.strptime(m.group(2), "%Y-%m-%d %H:%M:%S")
            current = (m.group(1), when and when.replace(tzinfo=datetime.timezone.utc), [])
            found.append(current)
        elif line.startswith("## ") or line.startswith("# "):
            if current:
                sys.exit(f"changelog.py: cannot read the heading {line!r}")
        elif current is None:
            continue  # the title and preface
        elif line.startswith("- "):
            current[2].append("  * " + line[2:])
        elif line.startswith("  ") and current[2]:
            current[2].append("    " + line.strip())
        elif line.strip():
            sys.exit(f"changelog.py: cannot place the line {line!r} in a release")
    return found


def main():
    source, version, epoch, maintainer, out = sys.argv[1:6]
    with open(source, encoding="utf-8") as f:
        found = entries(f.read())
    blocks = []
    for name, when, items in found:
        if name is None:
            if "+" not in version:
                sys.exit(f"changelog.py: release {version} has changes listed as unreleased")
            name = version
            when = datetime.datetime.fromtimestamp(int(epoch), datetime.timezone.utc)
            items = items or [f"  * No change listed yet since {version.split('+')[0]}."]
        date = email.utils.format_datetime(when)
        # A tree after a release is released to no distribution.
        suite = "UNRELEASED" if "+" in name else "unstable"
        blocks.append(f"tarvik ({name}) {suite}; urgency=medium\n\n" + "\n".join(items) +
                      f"\n\n -- {maintainer}  {date}\n")
    if not blocks:
        sys.exit(f"changelog.py: {source} has no release heading")
    # A file that holds it already stays as it is, its time too.
    archive.write(out, "\n".join(blocks).encode("utf-8"))


if __name__ == "__main__":
    main()
