# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 The tarvik authors
"""A model of the whole program, written from its documented behaviour:
what tarvik must print, exit with and say on stderr for the bytes of a
tarvik.in.

run(data, name, table) gives (status, stdout, stderr line or None) for the
input named name in the error lines, with the output of -t where table is
true. It reads numbers by the documented rules, stops at the first error
with the documented message, and takes the cut sums from the reference.
command(args, ...) gives the run for a whole command line.
"""

import os
import re

import harness
import reference

LIMIT = 299994
DIGITS = re.compile(rb"([0-9]+)")


class _Error(Exception):
    pass


class _Numbers:
    """The numbers of data, in order, as the scanner takes them: a run of
    digits, modulo 2^32, negative when a '-' stands among the bytes that
    separate it from the byte after the number before."""

    def __init__(self, data, name):
        self._name = name
        # Separators and digit runs in turn, a separator first and last.
        # The byte after a number ends it, whatever it is, so a '-' there
        # does not count for the next.
        parts = DIGITS.split(data)
        runs, gaps = parts[1::2], [parts[0]] + [gap[1:] for gap in parts[2:-1:2]]
        self._values = [reference.signed32(-int(run) if b"-" in gap else int(run))
                        for run, gap in zip(runs, gaps)]
        self._k = 0  # index in _values of the next number

    def next(self, ended, *args):
        """The next number; at the end of data, the error ended, a format
        of args."""
        if self._k == len(self._values):
            raise _Error(f"{self._name}: " + ended % args)
        self._k += 1
        return self._values[self._k - 1]


def _tree(n, edges):
    """True when the edges, none on three records of a vertex, connect all
    n vertices: n - 1 edges that connect n vertices form a tree."""
    parent = list(range(n + 1))

    def root(u):
        while parent[u] != u:
            parent[u] = parent[parent[u]]
            u = parent[u]
        return u

    parts = n
    for x, y in edges:
        a, b = root(x), root(y)
        if a != b:
            parent[a] = b
            parts -= 1
    return parts == 1


def run(data, name="tarvik.in", table=False):
    out = []
    numbers = _Numbers(data, name)
    try:
        cases = numbers.next("input ends before the test-case count")
        if cases < 0:
            raise _Error(f"{name}: test-case count {cases} is negative")
        if not table:
            out.append(b"sfsdsdf")
        for k in range(1, cases + 1):
            n = numbers.next("input ends before test case %d", k)
            if not table:
                out.append(b"%d" % n)
            if n > LIMIT:
                raise _Error(f"{name}: test case {k}: {n} vertices exceed the limit of {LIMIT}")
            edges = []
            for j in range(1, n):
                ended = "input ends inside the edges of test case %d, at edge %d"
                x = numbers.next(ended, k, j)
                y = numbers.next(ended, k, j)
                for label in (x, y):
                    if not 1 <= label <= n:
                        raise _Error(f"{name}: test case {k}, edge {j}: "
                                     f"label {label} is outside 1..{n}")
                edges.append((x, y))
            # A loop is two records of its vertex, and counts twice.
            if not reference.is_path_shaped(n, edges):
                if table:
                    out.append(b"%d\t-" % n)
                continue
            if n >= 2 and not _tree(n, edges):
                raise _Error(f"{name}: test case {k}: the edges do not form a tree")
            value = reference.cut_sum_by_order(n, edges)
            out.append(b"%d\t%d" % (n, value) if table else b"%d" % value)
    except _Error as e:
        return 1, b"".join(line + b"\n" for line in out), "tarvik: " + str(e)
    return 0, b"".join(line + b"\n" for line in out), None


def _width(b, i):
    """The length of the well-formed UTF-8 character at b[i], 1 for an
    ASCII byte, 0 where the bytes form none."""
    c = b[i]
    if c < 0x80:
        return 1
    n = 2 if 0xC2 <= c <= 0xDF else 3 if 0xE0 <= c <= 0xEF else 4 if 0xF0 <= c <= 0xF4 else 0
    try:
        if n and len(b) - i >= n:
            b[i:i + n].decode("utf-8")
            return n
    except UnicodeDecodeError:
        pass
    return 0


def shown(arg, most=64):
    """An argument as the error lines show it: its first most bytes, cut
    before a character that would be split, "..." where it was longer, and
    each control a '?': a byte below 0x20, DEL, a byte 0x80..0x9F that is
    no part of a character, and the characters U+0080..U+009F."""
    out, i = b"", 0
    while i < len(arg) and i < most:
        w = _width(arg, i)
        if i + w > most:
            break
        c = arg[i]
        control = c < 0x20 or c == 0x7F or (w == 0 and c <= 0x9F) or (
            c == 0xC2 and w == 2 and arg[i + 1] <= 0x9F)
        w = w or 1
        out += b"?" if control else arg[i:i + w]
        i += w
    return out + (b"..." if i < len(arg) else b"")


USAGE = (b"usage: tarvik [-t] [--] [FILE]\n"
         b"       tarvik -h | --help | --version\n"
         b"Reads test cases of trees from FILE, from standard input when FILE is -,\n"
         b"or else from tarvik.in in the working directory, and writes each vertex\n"
         b"count, and the cut sum of every tree that is a path, to standard output.\n"
         b"-t, --table writes one line per test case instead: its vertex count, a\n"
         b"tab, and its cut sum, or - where the tree is no path.\n"
         b"See tarvik(1).\n")
ASKS = (b"--help", b"-h", b"--version")


def command(args, version, opened):
    """The model's run of tarvik with the arguments args, a list of bytes:
    a harness.Run. version is the release that --version prints;
    opened(name) gives the bytes of the input, None for standard input or
    tarvik.in, or the file name, or raises OSError as opening or reading
    it would fail."""
    def misuse(text):
        return harness.Run(2, b"", b"tarvik: " + text + b"; see 'tarvik --help'\n")

    got, tab, ended, asked = None, None, False, False
    for arg in args:
        option = not ended and arg[:1] == b"-" and arg != b"-"
        if option and arg in (b"--", b"-t", b"--table"):
            if asked:
                return misuse(b"unexpected argument '%s' after '%s'" % (arg, shown(got)))
            if arg == b"--":
                ended = True
            else:
                tab = arg
            continue
        if option and arg not in ASKS:
            return misuse(b"unknown option '%s'" % shown(arg))
        if got is not None:
            return misuse(b"unexpected argument '%s' after '%s'" % (shown(arg), shown(got)))
        if option and tab is not None:
            return misuse(b"unexpected argument '%s' after '%s'" % (arg, tab))
        got, asked = arg, option
    if asked:
        return harness.Run(0, b"tarvik %s\n" % version.encode() if got == b"--version" else USAGE,
                           b"")
    if got == b"-":
        name = "standard input"
    elif got is None:
        name = "tarvik.in"
    else:
        name = shown(got, 128).decode("utf-8", "surrogateescape")
    try:
        data = opened(got)
    except OSError as e:
        return harness.Run(1, b"", b"tarvik: %s: %s\n" % (name.encode("utf-8", "surrogateescape"),
                                                        os.strerror(e.errno).encode()))
    status, out, err = run(data, name, tab is not None)
    return harness.Run(status, out, (err + "\n").encode("utf-8", "surrogateescape") if err else b"")


def outcome(data, name="tarvik.in", table=False):
    """The model's run on data as the harness records one: stderr in bytes.
    name is the input's name in the error lines; table asks for -t."""
    status, out, err = run(data, name, table)
    return harness.Run(status, out, (err + "\n").encode() if err else b"")


def differences(r, m):
    """How run r of tarvik differs from the model's run m on the same input:
    status, stdout and stderr."""
    problems = []
    if r.status != m.status:
        problems.append(f"status {r.status}, model {m.status}")
    if r.out != m.out:
        problems.append(f"stdout {r.out[-200:]!r}, model {m.out[-200:]!r}")
    if r.err != m.err:
        problems.append(f"stderr {r.err!r}, model {m.err!r}")
    return problems
