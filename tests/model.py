# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 The tarvik authors
"""A model of the whole program, written from its documented behaviour:
what tarvik must print, exit with and say on stderr for the bytes of a
tarvik.in.

run(data, name, table) gives (status, stdout, stderr line or None) for the
input named name in the error lines, with the output of -t where table is
true. It reads numbers by the documented rules, stops at the first error
with the documented message, and takes the cut sums from the reference.
"""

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
