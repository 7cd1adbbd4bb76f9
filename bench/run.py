#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 The tarvik authors
"""Benchmark: tarvik against the read bound on generated inputs.

Usage: bench/run.py [--runs K] [--inputs mixed,max,...] [--against REV] [--cpu C]

Builds the bench preset (Release), generates the inputs once into
$XDG_CACHE_HOME/tarvik-bench (~/.cache by default), then runs the bound
and tarvik alternately K times on each, output to /dev/null, and prints
per input the median wall time, MB/s, ns per vertex, the ratio of
tarvik to the bound, and the peak RSS of each.

With --against REV, the tarvik of commit REV is built in a folder of its
own (build/against/REV) and timed in the same rounds, alternately with
the others. Before timing, both must write the same output on every
input; the table then gives each build's ratio to REV's as well.

With --cpu C, every timed run is bound to CPU C, so that no run loses its
caches to a move between cores halfway.
"""

import argparse
import hashlib
import os
import shutil
import statistics
import subprocess
import sys
import tarfile
import tempfile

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


def build_rev(rev):
    """Builds tarvik as of commit rev in build/against/REV; returns the binary."""
    sha = subprocess.run(["git", "rev-parse", "--verify", rev + "^{commit}"], cwd=ROOT,
                         check=True, stdout=subprocess.PIPE, text=True).stdout.strip()
    folder = os.path.join(ROOT, "build", "against", sha[:12])
    binary = os.path.join(folder, "build", "tarvik")
    if not os.path.exists(binary):
        shutil.rmtree(folder, ignore_errors=True)
        os.makedirs(folder)
        with tempfile.TemporaryFile() as archive:
            subprocess.run(["git", "archive", sha], cwd=ROOT, check=True, stdout=archive)
            archive.seek(0)
            with tarfile.open(fileobj=archive) as t:
                t.extractall(os.path.join(folder, "src"))
        src = os.path.join(folder, "src")
        subprocess.run(["cmake", "-S", src, "-B", os.path.join(folder, "build"),
                        "-DCMAKE_BUILD_TYPE=Release", "-DTARVIK_TESTS=OFF"],
                       check=True, stdout=subprocess.DEVNULL)
        subprocess.run(["cmake", "--build", os.path.join(folder, "build"), "--target", "tarvik"],
                       check=True, stdout=subprocess.DEVNULL)
    return binary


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


def digest(binary, folder):
    """SHA-256 of the stdout of one run in folder."""
    h = hashlib.sha256()
    with subprocess.Popen([binary], cwd=folder, stdin=subprocess.DEVNULL,
                          stdout=subprocess.PIPE) as p:
        for chunk in iter(lambda: p.stdout.read(1 << 20), b""):
            h.update(chunk)
    if p.returncode != 0:
        sys.exit(f"run.py: {binary} failed in {folder}")
    return h.hexdigest()


def timed(binary, folder, cpu):
    """Wall seconds and peak RSS in KiB of one run in folder, on CPU cpu
    unless that is None."""
    # The launcher, not Python, forks the program: the kernel counts the
    # forked parent's footprint into the child's peak.
    measure = os.path.join(BUILD, "bench", "measure")
    pin = None if cpu is None else (lambda: os.sched_setaffinity(0, {cpu}))
    p = subprocess.run([measure, binary], cwd=folder, stdin=subprocess.DEVNULL,
                       stdout=subprocess.PIPE, stderr=subprocess.PIPE, preexec_fn=pin)
    if p.returncode != 0:
        sys.exit(f"run.py: {binary} failed in {folder}: {p.stderr.decode()}")
    seconds, rss = p.stdout.split()
    return float(seconds), int(rss)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--runs", type=int, default=5)
    ap.add_argument("--inputs", default=",".join(INPUTS))
    ap.add_argument("--against", metavar="REV", help="also time the tarvik of commit REV")
    ap.add_argument("--cpu", type=int, metavar="C", help="bind every timed run to CPU C")
    args = ap.parse_args()
    build()
    programs = [("bound", os.path.join(BUILD, "bench", "bound")),
                ("tarvik", os.path.join(BUILD, "tarvik"))]
    if args.against:
        programs.append((args.against[:7], build_rev(args.against)))
    names = [p for p, _ in programs]
    other = names[2] if args.against else None
    print(f"{'input':<10} {'MB':>6} {'program':<7} {'median s':>9} {'MB/s':>7} "
          f"{'ns/vertex':>9} {'ratio':>6}" + (f" {'vs ' + other:>10}" if other else "")
          + f" {'RSS KiB':>8}")
    medians = {}
    for name in args.inputs.split(","):
        folder, vertices, size = cached(name)
        if other and digest(programs[1][1], folder) != digest(programs[2][1], folder):
            sys.exit(f"run.py: tarvik and {other} write different output on {name}")
        times = {p: [] for p in names}
        rss = {p: 0 for p in names}
        for _ in range(args.runs):
            for prog, binary in programs:
                t, r = timed(binary, folder, args.cpu)
                times[prog].append(t)
                rss[prog] = max(rss[prog], r)
        med = {k: statistics.median(v) for k, v in times.items()}
        medians[name] = med
        for prog in names:
            t = med[prog]
            ratio = f"{t / med['bound']:.2f}" if prog != "bound" else ""
            vs = ""
            if other:
                vs = f" {t / med[other]:>10.3f}" if prog == "tarvik" else f" {'':>10}"
            print(f"{name:<10} {size / 1e6:>6.0f} {prog:<7} {t:>9.3f} {size / 1e6 / t:>7.0f} "
                  f"{t * 1e9 / vertices:>9.2f} {ratio:>6}{vs} {rss[prog]:>8}")
    if "mixed" in medians and "mixed-10M" in medians:
        for prog in names:
            growth = medians["mixed"][prog] / medians["mixed-10M"][prog]
            print(f"growth of {prog} from mixed-10M to mixed (twice the vertices): {growth:.2f}")


if __name__ == "__main__":
    main()
