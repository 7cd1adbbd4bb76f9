# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 The tarvik authors
"""Reference cut sums, computed from the definition and nothing else.

Cutting an edge of a path leaves two pieces; the middle vertices of a
piece are its centre: the one or two vertices whose farthest vertex in the
piece is nearest. The cut sum adds the labels of both centres over all
cuts, modulo 2^32, read as a signed 32-bit number.
"""

from collections import deque


def signed32(v):
    v %= 1 << 32
    return v - (1 << 32) if v >= 1 << 31 else v


def degrees(n, edges):
    d = [0] * (n + 1)
    for x, y in edges:
        d[x] += 1
        d[y] += 1
    return d


def is_path_shaped(n, edges):
    return all(k <= 2 for k in degrees(n, edges))


def _reach(adj, start):
    """Distances from start within the graph adj (dict of sets)."""
    dist = {start: 0}
    todo = deque([start])
    while todo:
        u = todo.popleft()
        for v in adj[u]:
            if v not in dist:
                dist[v] = dist[u] + 1
                todo.append(v)
    return dist


def _centre(adj, piece):
    ecc = {u: max(_reach(adj, u).values()) for u in piece}
    best = min(ecc.values())
    return [u for u in piece if ecc[u] == best]


def cut_sum_by_centres(n, edges):
    """Cut sum of a tree with at most two edges at every vertex.

    Slow (cubic in n): removes each edge in turn, finds the two pieces by
    search and their centres by eccentricity.
    """
    total = 0
    for k in range(len(edges)):
        adj = {u: set() for u in range(1, n + 1)}
        for j, (x, y) in enumerate(edges):
            if j != k:
                adj[x].add(y)
                adj[y].add(x)
        for end in edges[k]:
            total += sum(_centre(adj, _reach(adj, end)))
    return signed32(total)


def path_order(n, edges):
    """The vertices of the path piece of edges on which no vertex lies on
    three, from its lowest end to the other: all n vertices in path order
    when the edges form a tree, fewer when they do not, and none when no
    vertex is an end."""
    adj = [[] for _ in range(n + 1)]
    for x, y in edges:
        adj[x].append(y)
        adj[y].append(x)
    end = next((u for u in range(1, n + 1) if len(adj[u]) == 1), None)
    if end is None:
        return []
    order, prev, u = [end], 0, end
    while len(adj[u]) == 2 or prev == 0:
        # An inner vertex of the path has two neighbours, one of them prev.
        prev, u = u, adj[u][adj[u][0] == prev]
        order.append(u)
    return order


def cut_sum(order):
    """Cut sum of the path of the vertices in order.

    In a piece of L vertices in a row, the vertices (L - 1) // 2 and L // 2
    steps from its start are its middle: one vertex when L is odd, two
    when it is even.
    """
    n = len(order)
    total = 0
    for cut in range(1, n):
        for start, length in ((0, cut), (cut, n - cut)):
            lo, hi = start + (length - 1) // 2, start + length // 2
            total += order[lo] + (order[hi] if hi != lo else 0)
    return signed32(total)


def cut_sum_by_order(n, edges):
    """Cut sum of a path, linear in n."""
    return cut_sum(path_order(n, edges)) if n >= 2 else 0


def expected(cases, slow_below=0, table=False):
    """The program's stdout for a list of (n, edges) test cases, and the
    number, counted from 1, of the test case at which it stops with an
    error, or None. It stops where no vertex lies on three edges, but the
    n - 1 edges of n >= 2 vertices form no tree, as they do not connect
    them all: the output then ends with that test case's count line, or,
    with table, the output of -t, with the line of the test case before.

    Cases with n below slow_below also go through the slow reference,
    which must agree with the fast one.
    """
    lines = [] if table else [b"sfsdsdf"]

    def output():
        return b"".join(line + b"\n" for line in lines)
    for k, (n, edges) in enumerate(cases, 1):
        if not table:
            lines.append(b"%d" % n)
        if not is_path_shaped(n, edges):
            if table:
                lines.append(b"%d\t-" % n)
            continue
        value = 0
        if n >= 2:
            order = path_order(n, edges)
            if len(order) != n:
                return output(), k
            value = cut_sum(order)
        if n < slow_below:
            slow = cut_sum_by_centres(n, edges)
            assert slow == value, (n, edges, slow, value)
        lines.append(b"%d\t%d" % (n, value) if table else b"%d" % value)
    return output(), None


def expected_output(cases):
    """The program's stdout for test cases at none of which it stops."""
    out, stop = expected(cases)
    assert stop is None, f"the program stops at test case {stop}"
    return out
