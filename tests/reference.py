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
    """The vertices of a path from one end to the other."""
    adj = [[] for _ in range(n + 1)]
    for x, y in edges:
        adj[x].append(y)
        adj[y].append(x)
    end = next(u for u in range(1, n + 1) if len(adj[u]) == 1)
    order, prev = [end], 0
    while len(order) < n:
        u = order[-1]
        nxt = adj[u][0] if adj[u][0] != prev else adj[u][-1]
        prev = u
        order.append(nxt)
    return order


def cut_sum_by_order(n, edges):
    """Cut sum of a path, linear in n.

    In a piece of L vertices in a row, a vertex j steps from one end and
    L - 1 - j from the other is a middle vertex when the two differ by at
    most one.
    """
    if n < 2:
        return 0
    order = path_order(n, edges)
    total = 0
    for cut in range(1, n):
        for start, length in ((0, cut), (cut, n - cut)):
            lo, hi = (length - 1) // 2, length // 2
            for j in {lo, hi}:
                assert abs(j - (length - 1 - j)) <= 1
                total += order[start + j]
    return signed32(total)


def expected_output(cases, slow_below=0):
    """The program's stdout for a list of (n, edges) test cases.

    Cases with n below slow_below also go through the slow reference,
    which must agree with the fast one.
    """
    lines = [b"sfsdsdf"]
    for n, edges in cases:
        lines.append(b"%d" % n)
        if not is_path_shaped(n, edges):
            continue
        value = cut_sum_by_order(n, edges)
        if n < slow_below:
            slow = cut_sum_by_centres(n, edges)
            assert slow == value, (n, edges, slow, value)
        lines.append(b"%d" % value)
    return b"\n".join(lines) + b"\n"
