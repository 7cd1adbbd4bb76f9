# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 The tarvik authors
"""tarvik against the reference on generated trees, with fixed seeds.

Usage: differential.py TARVIK small|large

small: every labelled path of up to 7 vertices, then random paths and
other trees of up to 300 vertices, all as test cases of a few input files,
so that each test case also runs after others of every shape; edge lists
that form no tree although no vertex lies on three edges, each at the end
of an input; and an output larger than the program's buffer. Up to 40
vertices the slow reference from the definition checks the fast one.

large: paths, trees and such edge lists of the largest size, 299994
vertices.
"""

import itertools
import random
import sys

import harness
import model
import reference

LIMIT = 299994

# Bytes between two numbers. A '-' may only come directly after a digit,
# where it ends the number; anywhere else it would make the next one
# negative, so the layout puts one only at the front of a separator.
SEPARATORS = [b" ", b"\n", b"\r\n", b"\t", b"  ", b",", b"+", b"x", b"\xff", b"\x00", b" : "]
AFTER_DIGIT = [b"-", b"-\n", b"-+"]


def path(labels):
    return [(labels[i], labels[i + 1]) for i in range(len(labels) - 1)]


def random_path(rng, n):
    labels = list(range(1, n + 1))
    rng.shuffle(labels)
    return path(labels)


def random_tree(rng, n):
    """A random tree; for n >= 4 mostly one with a vertex on three edges."""
    labels = list(range(1, n + 1))
    rng.shuffle(labels)
    return [(labels[i], labels[rng.randrange(i)]) for i in range(1, n)]


def almost_path(rng, n):
    """A path of n - 1 vertices with one leaf hung off an inner vertex."""
    edges = random_path(rng, n - 1)
    edges.append((n, edges[rng.randrange(1, n - 2)][0]))
    return edges


def path_and_cycles(rng, n, path_len=None, sizes=None):
    """n - 1 edges, none of whose vertices lies on three, that form no
    tree: a path of path_len vertices (random where None; 1 is a lone
    vertex) beside cycles of the given sizes, or of random ones, through
    the other vertices. A cycle of 1 is a loop, of 2 a doubled edge. Needs
    n >= 2."""
    labels = list(range(1, n + 1))
    rng.shuffle(labels)
    if path_len is None:
        path_len = min(rng.choice([1, 2, rng.randrange(1, n), n - 1]), n - 1)
    edges = path(labels[:path_len])
    rest = labels[path_len:]
    if sizes is None:
        sizes = []
        while sum(sizes) < len(rest):
            sizes.append(min(rng.choice([1, 2, 3, rng.randrange(1, len(rest) + 1)]),
                             len(rest) - sum(sizes)))
    assert sum(sizes) == len(rest) and sizes
    for k in sizes:
        ring, rest = rest[:k], rest[k:]
        edges += [(ring[i], ring[(i + 1) % k]) for i in range(k)]
    return edges


def layout(rng, cases, plain=False):
    """tarvik.in for the cases: edges in random order and direction and,
    unless plain, random separators."""
    numbers = [len(cases)]
    for n, edges in cases:
        edges = [(y, x) if rng.random() < 0.5 else (x, y) for x, y in edges]
        rng.shuffle(edges)
        numbers.append(n)
        for x, y in edges:
            numbers += [x, y]
    if plain:
        return b" ".join(b"%d" % v for v in numbers) + b"\n"
    out = []
    for v in numbers:
        out.append(b"%d" % v)
        sep = rng.choice(AFTER_DIGIT) if rng.random() < 0.1 else b""
        out.append(sep + rng.choice(SEPARATORS))
    return b"".join(out)


def check(tarvik, name, rng, cases, slow_below=0, plain=False, modelled=True):
    """tarvik on the cases laid out in bytes, against the reference: the
    output, and with -t the table, and where a test case's edges form no
    tree, the error that ends the run there. The model, which reads the
    same bytes, must agree with the reference, unless not modelled."""
    want, stop = reference.expected(cases, slow_below)
    rows, _ = reference.expected(cases, table=True)
    status, err = 0, None
    if stop is not None:
        status, err = 1, (r"^tarvik: tarvik\.in: test case %d: the edges do not form a tree$"
                          % stop)
    data = layout(rng, cases, plain)
    problems = harness.contract(harness.run(tarvik, data), status, want, err)
    problems += ["-t: " + p for p in
                 harness.contract(harness.run(tarvik, data, args=["-t"]), status, rows, err)]
    if modelled:
        problems += ["model: " + p for p in harness.contract(model.outcome(data), status, want, err)]
        problems += ["model -t: " + p for p in
                     harness.contract(model.outcome(data, table=True), status, rows, err)]
    return [(name, problems)] if problems else []


def small(tarvik):
    rng = random.Random(20261231)
    failures = []
    runs = 0

    exhaustive = [(n, []) for n in range(-2, 2)]
    for n in range(2, 8):
        for p in itertools.permutations(range(1, n + 1)):
            if p[0] < p[-1]:
                exhaustive.append((n, path(p)))
    for n in range(4, 8):
        exhaustive += [(n, random_tree(rng, n)) for _ in range(20)]
    rng.shuffle(exhaustive)
    failures += check(tarvik, "every path up to 7 vertices", rng, exhaustive, slow_below=8)
    runs += 1

    for seed in range(4):
        rng = random.Random(seed)
        cases = []
        for n in range(2, 41):
            cases += [(n, random_path(rng, n)) for _ in range(3)]
            if n >= 4:
                cases += [(n, random_tree(rng, n)), (n, almost_path(rng, n))]
        for _ in range(60):
            n = rng.randrange(41, 301)
            maker = rng.choice([random_path, random_path, random_tree, almost_path])
            cases.append((n, maker(rng, n)))
        rng.shuffle(cases)
        failures += check(tarvik, f"random shapes, seed {seed}", rng, cases, slow_below=41)
        runs += 1

    # Edge lists that are no tree though no vertex lies on three edges:
    # each ends its input, after test cases of every shape.
    for seed in range(24):
        rng = random.Random(100 + seed)
        cases = []
        for _ in range(rng.randrange(4)):
            n = rng.randrange(4, 60)
            maker = rng.choice([random_path, random_tree, almost_path])
            cases.append((n, maker(rng, n)))
        n = rng.choice([2, 3, 4, rng.randrange(5, 41), rng.randrange(41, 301)])
        cases.append((n, path_and_cycles(rng, n)))
        failures += check(tarvik, f"no tree at the end, seed {seed}", rng, cases, slow_below=41)
        runs += 1

    # More output than a buffer holds: tiny test cases of every shape.
    rng = random.Random(65536)
    cases = []
    for _ in range(30000):
        n = rng.randrange(-1, 7)
        cases.append((n, random_path(rng, n) if n < 4 or rng.random() < 0.5 else
                      random_tree(rng, n)))
    failures += check(tarvik, "output of 30000 test cases", rng, cases)
    runs += 1
    harness.report(failures, runs)


def large(tarvik):
    rng = random.Random(299994)
    failures = []
    runs = 0
    identity = list(range(1, LIMIT + 1))
    for name, cases in [
        ("shuffled path of the largest size", [(LIMIT, random_path(rng, LIMIT))]),
        ("path 1..n in order, then a short one", [(LIMIT, path(identity)), (5, random_path(rng, 5))]),
        ("path from its highest end", [(LIMIT, path(identity[::-1]))]),
        ("largest tree, then a path", [(LIMIT, random_tree(rng, LIMIT)), (LIMIT, random_path(rng, LIMIT))]),
        ("largest almost-path", [(LIMIT, almost_path(rng, LIMIT))]),
        ("largest path but one, beside a loop", [(LIMIT, path_and_cycles(rng, LIMIT, LIMIT - 1))]),
        ("short path beside the largest cycle", [(LIMIT, path_and_cycles(rng, LIMIT, 2, [LIMIT - 2]))]),
    ]:
        # The model, slow at this size, has no part that the size reaches
        # and the small cases and the tables of blackbox.py do not.
        failures += check(tarvik, name, rng, cases, plain=True, modelled=False)
        runs += 1
    harness.report(failures, runs)


def main():
    tarvik, group = sys.argv[1], sys.argv[2]
    {"small": small, "large": large}[group](tarvik)


if __name__ == "__main__":
    main()
