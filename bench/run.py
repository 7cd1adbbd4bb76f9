#!/usr/bin/env python3
"""Benchmark: tarvik against the read bound on generated inputs.

Usage: bench/run.py [--runs K] [--inputs mixed,max,...]

Builds the bench preset (Release), generates the inputs once into
$XDG_CACHE_HOME/tarvik-bench (~/.cache by default), then runs the bound
and tarvik alternately K times on each, output to /dev/null, and prints
per input the median wall time, MB/s, ns per vertex, the ratio of
tarvik to the bound, and the peak RSS of each.
"""

import argparse
import os
import statistics
import subprocess
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
BUILD = os.path.join(ROOT, "build", "bench")

# name: (generator kind, vertices)
INPUTS = {
    "mixed": ("mixed", 20_000_000),
    "mixed-10M": ("mixed", 10_000_000),
    "tiny": ("tiny", 6_000_000),
    "max": ("max", 12_000_000),
}


def build():
    for cmd in (["cmake", "--preset", "bench"], ["cmake", "--build", "--preset", "bench"]):
        subprocess.run(cmd, cwd=ROOT, check=True, stdout=subprocess.DEVNULL)


def cached(name):
    kind, vertices = INPUTS[name]
    base = os.environ.get("XDG_CACHE_HOME") or os.path.expanduser("~/.cache")
    folder = os.path.join(base, "tarvik-bench", f"{name}-{vertices}")
    path = os.path.join(folder, "tarvik.in")
    if not os.path.exists(path):
        os.makedirs(folder, exist_ok=True)
        with open(path + ".part", "wb") as f:
            subprocess.run([os.path.join(BUILD, "bench", "gen"), kind, str(vertices)],
                           stdout=f, check=True)
        os.replace(path + ".part", path)
    return folder, vertices, os.path.getsize(path)


def timed(binary, folder):
    """Wall seconds and peak RSS in KiB of one run in folder."""
    # The launcher, not Python, forks the program: the kernel counts the
    # forked parent's footprint into the child's peak.
    measure = os.path.join(BUILD, "bench", "measure")
    p = subprocess.run([measure, binary], cwd=folder, stdin=subprocess.DEVNULL,
                       stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    if p.returncode != 0:
        sys.exit(f"run.py: {binary} failed in {folder}: {p.stderr.decode()}")
    seconds, rss = p.stdout.split()
    return float(seconds), int(rss)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--runs", type=int, default=5)
    ap.add_argument("--inputs", default=",".join(INPUTS))
    args = ap.parse_args()
    build()
    tarvik = os.path.join(BUILD, "tarvik")
    bound = os.path.join(BUILD, "bench", "bound")
    print(f"{'input':<10} {'MB':>6} {'program':<7} {'median s':>9} {'MB/s':>7} "
          f"{'ns/vertex':>9} {'ratio':>6} {'RSS KiB':>8}")
    medians = {}
    for name in args.inputs.split(","):
        folder, vertices, size = cached(name)
        times = {"bound": [], "tarvik": []}
        rss = {"bound": 0, "tarvik": 0}
        for _ in range(args.runs):
            for prog, binary in (("bound", bound), ("tarvik", tarvik)):
                t, r = timed(binary, folder)
                times[prog].append(t)
                rss[prog] = max(rss[prog], r)
        med = {k: statistics.median(v) for k, v in times.items()}
        medians[name] = med
        for prog in ("bound", "tarvik"):
            t = med[prog]
            ratio = f"{t / med['bound']:.2f}" if prog == "tarvik" else ""
            print(f"{name:<10} {size / 1e6:>6.0f} {prog:<7} {t:>9.3f} {size / 1e6 / t:>7.0f} "
                  f"{t * 1e9 / vertices:>9.2f} {ratio:>6} {rss[prog]:>8}")
    if "mixed" in medians and "mixed-10M" in medians:
        for prog in ("bound", "tarvik"):
            growth = medians["mixed"][prog] / medians["mixed-10M"][prog]
            print(f"growth of {prog} from mixed-10M to mixed (twice the vertices): {growth:.2f}")


if __name__ == "__main__":
    main()
