# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 The tarvik authors
"""Draws the growth series of bench/run.py --plot.

Usage: plot.py FILE, with the series as JSON on standard input; FILE's
suffix (.png or .svg) chooses the format. Needs matplotlib.
"""

import json
import sys

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402

# Bytes of the tables per vertex of one test case: two edge records of
# 8 bytes, and one entry of 4 in head, far and a.
TABLE_BYTES = 28
ROWS = [("ns", "ns per vertex (timed, median)"),
        ("ir", "instructions per vertex (counted)"),
        ("d1", "D1 misses per vertex (simulated)")]


def size(text):
    number, unit = text.split()[:2]
    return int(number) * {"KiB": 1 << 10, "MiB": 1 << 20}[unit]


def main():
    data = json.load(sys.stdin)
    caches, programs = data["caches"], data["programs"]
    fig, axes = plt.subplots(len(ROWS), 2, figsize=(11, 11), sharex="col")
    for col, (series, xkey, xlabel) in enumerate([
            ("mixed", "vertices", "vertices in the input, mixed blend"),
            ("paths", "length", "vertices per path, paths of one length, about "
                                f"{data['series']['paths'][0]['vertices'] / 1e6:.1f}M vertices in all")]):
        points = data["series"][series]
        xs = [p[xkey] for p in points]
        for row, (key, ylabel) in enumerate(ROWS):
            ax = axes[row][col]
            for prog in programs:
                ax.plot(xs, [p[key][prog] for p in points], marker="o", label=prog)
            ax.set_xscale("log")
            ax.set_ylim(bottom=0)
            ax.grid(True, which="both", alpha=0.3)
            if col == 0:
                ax.set_ylabel(ylabel)
            if series == "paths":
                for name in ("D1", "L2"):
                    if name in caches:
                        ax.axvline(size(caches[name]) / TABLE_BYTES, color="grey", ls="--", lw=1)
                        if row == 0:
                            ax.annotate(f"tables fill {name}", (size(caches[name]) / TABLE_BYTES, 0),
                                        xytext=(3, 3), textcoords="offset points", fontsize=8)
        axes[-1][col].set_xlabel(xlabel)
    axes[0][0].legend()
    fig.suptitle("tarvik and the read bound, per vertex as the input grows\n"
                 + ", ".join(f"{k} {caches[k]}" for k in ("I1", "D1", "L2", "LL") if k in caches))
    fig.tight_layout()
    fig.savefig(sys.argv[1])


if __name__ == "__main__":
    main()
