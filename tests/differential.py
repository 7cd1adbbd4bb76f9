# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 The tarvik authors
"""tarvik against the reference on generated trees, with fixed seeds.

Usage: differential.py TARVIK small|large

small: every labelled path of up to 7 vertices, then random paths and
other trees of up to 300 vertices, all as test cases of a few input files,
so that each test case also runs after others of every shape. Up to 40
vertices the slow reference from the definition checks the fast one.

large: paths and trees of the largest size, 299994 vertices.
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


def check(tarvik, name, rng, cases, slow_below=0, plain=False):
    """tarvik on the cases laid out in bytes, against the reference. The
    model, which reads the same bytes, must agree with the reference."""
    want = reference.expected_output(cases, slow_below)
    data = layout(rng, cases, plain)
    problems = harness.contract(harness.run(tarvik, data), 0, want)
    m = model.outcome(data)
    if (m.status, m.out, m.err) != (0, want, b""):
        problems.append("the model disagrees with the reference")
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
    ]:
        failures += check(tarvik, name, rng, cases, plain=True)
        runs += 1
    harness.report(failures, runs)


def main():
    tarvik, group = sys.argv[1], sys.argv[2]
    {"small": small, "large": large}[group](tarvik)


if __name__ == "__main__":
    main()
