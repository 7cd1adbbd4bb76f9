# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 The tarvik authors
"""A model of the whole program, written from its documented behaviour:
what tarvik must print, exit with and say on stderr for the bytes of a
tarvik.in.

run(data, name) gives (status, stdout, stderr line or None) for the input
named name in the error lines. It reads numbers
by the documented rules, stops at the first error with the documented
message, and takes the cut sums from the reference.
"""

import re

import harness
import reference

LIMIT = 299994
DIGITS = re.compile(rb"[0-9]+")


class _Error(Exception):
    pass


class _Numbers:
    """The numbers of data, in order, as the scanner takes them: a run of
    digits, modulo 2^32, negative when a '-' stands among the bytes that
    separate it from the byte after the number before."""

    def __init__(self, data, name):
        self._data = data
        self._name = name
        self._runs = DIGITS.finditer(data)
        self._consumed = 0  # bytes taken so far, the end of a number's included

    def next(self, ended):
        m = next(self._runs, None)
        if m is None:
            raise _Error(f"{self._name}: {ended}")
        negative = b"-" in self._data[self._consumed:m.start()]
        self._consumed = m.end() + 1
        value = int(m.group()) % (1 << 32)
        return reference.signed32(-value if negative else value)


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


def run(data, name="tarvik.in"):
    out = []
    numbers = _Numbers(data, name)
    try:
        cases = numbers.next("input ends before the test-case count")
        if cases < 0:
            raise _Error(f"{name}: test-case count {cases} is negative")
        out.append(b"sfsdsdf")
        for k in range(1, cases + 1):
            n = numbers.next(f"input ends before test case {k}")
            out.append(b"%d" % n)
            if n > LIMIT:
                raise _Error(f"{name}: test case {k}: {n} vertices exceed the limit of {LIMIT}")
            edges = []
            for j in range(1, n):
                ended = f"input ends inside the edges of test case {k}, at edge {j}"
                x = numbers.next(ended)
                y = numbers.next(ended)
                for label in (x, y):
                    if not 1 <= label <= n:
                        raise _Error(f"{name}: test case {k}, edge {j}: "
                                     f"label {label} is outside 1..{n}")
                edges.append((x, y))
            # A loop is two records of its vertex, and counts twice.
            if not reference.is_path_shaped(n, edges):
                continue
            if n >= 2 and not _tree(n, edges):
                raise _Error(f"{name}: test case {k}: the edges do not form a tree")
            out.append(b"%d" % reference.cut_sum_by_order(n, edges))
    except _Error as e:
        return 1, b"".join(line + b"\n" for line in out), "tarvik: " + str(e)
    return 0, b"".join(line + b"\n" for line in out), None


def outcome(data, name="tarvik.in"):
    """The model's run on data as the harness records one: stderr in bytes.
    name is the input's name in the error lines."""
    status, out, err = run(data, name)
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
