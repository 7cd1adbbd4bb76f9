#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 The tarvik authors
"""Benchmark: tarvik against the read bound on generated inputs.

Usage: bench/run.py [--runs K] [--inputs mixed,max,...] [--against REV] [--table]
                    [--cpu C] [--count | --growth | --plot FILE]

Builds the bench preset (Release), generates the inputs once into
$XDG_CACHE_HOME/tarvik-bench (~/.cache by default), then runs the bound
and tarvik alternately K times on each, output to /dev/null, and prints
per input the median wall time, MB/s, ns per vertex, the ratio of
tarvik to the bound, and the peak RSS of each.

With --against REV, the tarvik of commit REV is built in a folder of its
own (build/against/REV) and measured in the same rounds, alternately with
the others. Before measuring, both must write the same output on every
input; the tables then give tarvik's ratio to REV's as well. With
--table, tarvik -t is measured too, as the program "table".

With --cpu C, every timed run is bound to CPU C, so that no run loses its
caches to a move between cores halfway.

With --count, nothing is timed: each program runs once on each input
under valgrind's cachegrind, which counts instructions, data reads and
writes, and simulates the caches: first-level data misses, and
last-level misses with the machine's last level and with one of 8 MiB.
The counts are the same in every run of the same binary on the same
input, whatever else the machine is doing. The runs go in parallel.

With --growth, two series are timed and counted instead: the mixed blend
at 1M to 16M vertices, and paths of one length, 100 to 299994 vertices,
at the same total. --plot FILE does the same and draws both series to
FILE (PNG or SVG, by its suffix) with matplotlib.
"""

import argparse
import concurrent.futures
import hashlib
import json
import os
import shutil
import statistics
import subprocess
import sys
import tarfile
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
BUILD = os.path.join(ROOT, "build", "bench")

# name: (generator arguments, vertices)
INPUTS = {
    "mixed": (["mixed"], 20_000_000),
    "mixed-10M": (["mixed"], 10_000_000),
    "tiny": (["tiny"], 6_000_000),
    "max": (["max"], 12_000_000),
}
GROWTH_MIXED = [f"mixed-{m}M" for m in (1, 2, 4, 8, 16)]
PATH_TOTAL = 16 * 299_994
PATH_LENGTHS = [100, 1000, 10_000, 100_000, 299_994]
GROWTH_PATHS = [f"paths-{k}" for k in PATH_LENGTHS]
for m in (1, 2, 4, 8, 16):
    INPUTS[f"mixed-{m}M"] = (["mixed"], m * 1_000_000)
for k in PATH_LENGTHS:
    INPUTS[f"paths-{k}"] = (["paths"], PATH_TOTAL, str(k))

SMALL_LL = "8388608,16,64"


def build():
    for cmd in (["cmake", "--preset", "bench"], ["cmake", "--build", "--preset", "bench"]):
        subprocess.run(cmd, cwd=ROOT, check=True, stdout=subprocess.DEVNULL)


def build_rev(rev):
    """Builds tarvik as of commit rev in build/against/REV, with the flags
    and hardening that the preset bench gives the program of this tree;
    returns the binary."""
    sha = subprocess.run(["git", "rev-parse", "--verify", rev + "^{commit}"], cwd=ROOT,
                         check=True, stdout=subprocess.PIPE, text=True).stdout.strip()
    folder = os.path.join(ROOT, "build", "against", sha[:12])
    src = os.path.join(folder, "src")
    if not os.path.exists(src):
        shutil.rmtree(folder, ignore_errors=True)
        os.makedirs(folder)
        with tempfile.TemporaryFile() as archive:
            subprocess.run(["git", "archive", sha], cwd=ROOT, check=True, stdout=archive)
            archive.seek(0)
            with tarfile.open(fileobj=archive) as t:
                t.extractall(src)
    subprocess.run(["cmake", "-S", src, "-B", os.path.join(folder, "build"),
                    "-DCMAKE_BUILD_TYPE=Release", "-DBUILD_TESTING=OFF",
                    "-DCMAKE_PROJECT_INCLUDE=" + os.path.join(ROOT, "cmake", "reproducible.cmake")],
                   check=True, stdout=subprocess.DEVNULL)
    subprocess.run(["cmake", "--build", os.path.join(folder, "build"), "--target", "tarvik"],
                   check=True, stdout=subprocess.DEVNULL)
    return os.path.join(folder, "build", "tarvik")


def cached(name):
    """Generates input name once; returns its folder, the number of vertices
    it holds, and its size in bytes."""
    args, vertices = INPUTS[name][0], INPUTS[name][1]
    base = os.environ.get("XDG_CACHE_HOME") or os.path.expanduser("~/.cache")
    folder = os.path.join(base, "tarvik-bench", f"{name}-{vertices}")
    path = os.path.join(folder, "tarvik.in")
    held = os.path.join(folder, "vertices")
    if not os.path.exists(held):
        os.makedirs(folder, exist_ok=True)
        with open(path, "wb") as f:
            p = subprocess.run([os.path.join(BUILD, "bench", "gen"), args[0], str(vertices),
                                *INPUTS[name][2:]], stdout=f, stderr=subprocess.PIPE, check=True)
        with open(held + ".part", "w") as f:
            f.write(p.stderr.decode())
        os.replace(held + ".part", held)
    with open(held) as f:
        return folder, int(f.read()), os.path.getsize(path)


def digest(argv, folder):
    """SHA-256 of the stdout of one run of argv in folder."""
    h = hashlib.sha256()
    with subprocess.Popen(argv, cwd=folder, stdin=subprocess.DEVNULL,
                          stdout=subprocess.PIPE) as p:
        for chunk in iter(lambda: p.stdout.read(1 << 20), b""):
            h.update(chunk)
    if p.returncode != 0:
        sys.exit(f"run.py: {argv[0]} failed in {folder}")
    return h.hexdigest()


def against(programs):
    """The name and argv of the tarvik of another commit, or None."""
    return next((p for p in programs if p[0] not in ("bound", "tarvik", "table")), None)


def same_output(programs, folder, name):
    other = against(programs)
    if other and digest(programs[1][1], folder) != digest(other[1], folder):
        sys.exit(f"run.py: tarvik and {other[0]} write different output on {name}")


def timed(argv, folder, cpu):
    """Wall seconds and peak RSS in KiB of one run in folder, on CPU cpu
    unless that is None."""
    # The launcher, not Python, forks the program: the kernel counts the
    # forked parent's footprint into the child's peak.
    measure = os.path.join(BUILD, "bench", "measure")
    pin = None if cpu is None else (lambda: os.sched_setaffinity(0, {cpu}))
    p = subprocess.run([measure, *argv], cwd=folder, stdin=subprocess.DEVNULL,
                       stdout=subprocess.PIPE, stderr=subprocess.PIPE, preexec_fn=pin)
    if p.returncode != 0:
        sys.exit(f"run.py: {argv[0]} failed in {folder}: {p.stderr.decode()}")
    seconds, rss = p.stdout.split()
    return float(seconds), int(rss)


def time_input(programs, folder, runs, cpu):
    """Median seconds and peak RSS of each program over runs alternating rounds."""
    times = {p: [] for p, _ in programs}
    rss = {p: 0 for p, _ in programs}
    for _ in range(runs):
        for prog, argv in programs:
            t, r = timed(argv, folder, cpu)
            times[prog].append(t)
            rss[prog] = max(rss[prog], r)
    return {p: statistics.median(v) for p, v in times.items()}, rss


def machine_caches():
    """This machine's caches from sysfs, {name: "size,associativity,line"}
    for I1, D1, L2 where there is a third level, and LL, the last; empty
    where sysfs has none."""
    caches, top = {}, 0
    base = "/sys/devices/system/cpu/cpu0/cache"
    indices = [i for i in os.listdir(base) if i.startswith("index")] if os.path.isdir(base) else []
    for index in sorted(indices):
        def read(field, index=index):
            with open(os.path.join(base, index, field)) as f:
                return f.read().strip()
        size = int(read("size").rstrip("K")) * 1024
        geometry = f"{size},{read('ways_of_associativity')},{read('coherency_line_size')}"
        level, kind = int(read("level")), read("type")
        if level == 1:
            caches["I1" if kind == "Instruction" else "D1"] = geometry
        elif level > top:
            if top == 2:
                caches["L2"] = caches["LL"]
            top, caches["LL"] = level, geometry
    return caches


def size_text(geometry):
    """'32 MiB' for the cache geometry '33554432,16,64': size, ways, line."""
    size = int(geometry.split(",")[0]) // 1024
    return f"{size // 1024} MiB" if size >= 1024 else f"{size} KiB"


def cache_text(geometry):
    return f"{size_text(geometry)} {geometry.split(',')[1]}-way"


def count(argv, folder, caches, ll):
    """cachegrind's totals of one run of argv in folder, with the last level ll."""
    # The environment and the program's path lie on its stack, and their
    # size moves the stack and with it the simulated misses. So the
    # environment is fixed, and every program runs as a copy whose path
    # has the same length wherever the clone lives and whatever it is.
    with tempfile.TemporaryDirectory(prefix="tarvik-count-", dir="/tmp") as tmp:
        out = os.path.join(tmp, "cachegrind.out")
        program = os.path.join(tmp, "program")
        shutil.copy2(argv[0], program)
        sim = [f"--{k}={caches[k]}" for k in ("I1", "D1") if k in caches] + [f"--LL={ll}"]
        p = subprocess.run(["valgrind", "--tool=cachegrind", "--cache-sim=yes", *sim,
                            f"--cachegrind-out-file={out}", program, *argv[1:]], cwd=folder,
                           env={"PATH": "/usr/bin:/bin", "LC_ALL": "C"},
                           stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                           stderr=subprocess.PIPE)
        if p.returncode != 0:
            sys.exit(f"run.py: cachegrind of {argv[0]} failed in {folder}: {p.stderr.decode()}")
        with open(out) as f:
            lines = f.read().splitlines()
    events = next(line.split()[1:] for line in lines if line.startswith("events:"))
    summary = next(line.split()[1:] for line in lines if line.startswith("summary:"))
    return dict(zip(events, map(int, summary)))


def count_all(jobs):
    """Runs count(*job) for every job, in parallel; returns the results in order."""
    workers = os.cpu_count() or 1
    with concurrent.futures.ThreadPoolExecutor(max_workers=workers) as pool:
        return list(pool.map(lambda job: count(*job), jobs))


def print_timed(names, programs, runs, cpu):
    other = against(programs)
    other = other and other[0]
    print(f"{'input':<12} {'MB':>6} {'program':<7} {'median s':>9} {'MB/s':>7} "
          f"{'ns/vertex':>9} {'ratio':>6}" + (f" {'vs ' + other:>10}" if other else "")
          + f" {'RSS KiB':>8}")
    for name in names:
        folder, vertices, size = cached(name)
        same_output(programs, folder, name)
        med, rss = time_input(programs, folder, runs, cpu)
        for prog, _ in programs:
            t = med[prog]
            ratio = f"{t / med['bound']:.2f}" if prog != "bound" else ""
            vs = ""
            if other:
                vs = f" {t / med[other]:>10.3f}" if prog == "tarvik" else f" {'':>10}"
            print(f"{name:<12} {size / 1e6:>6.0f} {prog:<7} {t:>9.3f} {size / 1e6 / t:>7.0f} "
                  f"{t * 1e9 / vertices:>9.2f} {ratio:>6}{vs} {rss[prog]:>8}", flush=True)


def events(runs, lls):
    """(label, total) of every event shown, from one program's runs on one
    input, a run for each last level in lls."""
    first = runs[0]
    shown = [("instructions", first["Ir"]), ("data reads", first["Dr"]),
             ("data writes", first["Dw"]), ("D1 misses", first["D1mr"] + first["D1mw"])]
    return shown + [(f"LL misses {size_text(ll)}", r["DLmr"] + r["DLmw"])
                    for r, ll in zip(runs, lls)]


def print_counted(names, programs):
    caches = machine_caches()
    lls = [caches.get("LL", SMALL_LL), SMALL_LL]
    print("cachegrind, " + ", ".join(f"{k} {cache_text(caches[k])}" for k in ("I1", "D1") if k in caches)
          + f"; LL {cache_text(lls[0])} (this machine's) and {cache_text(lls[1])}; 64-byte lines")
    for name in names:
        same_output(programs, cached(name)[0], name)
    jobs = [(argv, cached(name)[0], caches, ll)
            for name in names for _, argv in programs for ll in lls]
    results = iter(count_all(jobs))
    names_p = [p for p, _ in programs]
    other = against(programs)
    other = other and other[0]
    head = f"{'input':<12} {'event':<16}" + "".join(f" {p + '/v':>10}" for p in names_p)
    head += f" {'/bound':>7}" + (f" {'/' + other:>9}" if other else "")
    head += "".join(f" {p + ' total':>16}" for p in names_p)
    print(head)
    for name in names:
        vertices = cached(name)[1]
        got = {p: events([next(results) for _ in lls], lls) for p in names_p}
        for row, (label, _) in enumerate(got["bound"]):
            v = {p: got[p][row][1] for p in names_p}
            line = f"{name:<12} {label:<16}" + "".join(f" {v[p] / vertices:>10.3f}" for p in names_p)
            line += f" {v['tarvik'] / v['bound']:>7.3f}" if v["bound"] else f" {'':>7}"
            if other:
                line += f" {v['tarvik'] / v[other]:>9.3f}" if v[other] else f" {'':>9}"
            line += "".join(f" {v[p]:>16,}" for p in names_p)
            print(line, flush=True)


def growth(programs, runs, cpu, plot, python):
    caches = machine_caches()
    ll = caches.get("LL", SMALL_LL)
    names = GROWTH_MIXED + GROWTH_PATHS
    for name in names:
        same_output(programs, cached(name)[0], name)
    jobs = [(argv, cached(name)[0], caches, ll) for name in names for _, argv in programs]
    counts = iter(count_all(jobs))
    data = {"caches": {k: cache_text(v) for k, v in caches.items()}, "programs": [p for p, _ in programs],
            "series": {"mixed": [], "paths": []}}
    names_p = data["programs"]
    print(f"{'input':<14} {'vertices':>10}" + "".join(f" {p + ' ns/v':>12}" for p in names_p)
          + "".join(f" {p + ' Ir/v':>12}" for p in names_p)
          + "".join(f" {p + ' D1/v':>12}" for p in names_p))
    for name in names:
        folder, vertices, _ = cached(name)
        med, _ = time_input(programs, folder, runs, cpu)
        got = {p: next(counts) for p in names_p}
        point = {"name": name, "vertices": vertices,
                 "length": int(name.split("-")[1]) if name in GROWTH_PATHS else None,
                 "ns": {p: med[p] * 1e9 / vertices for p in names_p},
                 "ir": {p: got[p]["Ir"] / vertices for p in names_p},
                 "d1": {p: (got[p]["D1mr"] + got[p]["D1mw"]) / vertices for p in names_p}}
        data["series"]["paths" if point["length"] else "mixed"].append(point)
        print(f"{name:<14} {vertices:>10}" + "".join(f" {point['ns'][p]:>12.2f}" for p in names_p)
              + "".join(f" {point['ir'][p]:>12.1f}" for p in names_p)
              + "".join(f" {point['d1'][p]:>12.3f}" for p in names_p), flush=True)
    if plot:
        draw(data, plot, python)


def plotter():
    """A Python that imports matplotlib: this one, or Debian's own."""
    for python in (sys.executable, "/usr/bin/python3"):
        if os.path.exists(python) and subprocess.run(
                [python, "-c", "import matplotlib"], stderr=subprocess.DEVNULL).returncode == 0:
            return python
    sys.exit("run.py: no Python here imports matplotlib (Debian's python3-matplotlib)")


def draw(data, path, python):
    """Draws the growth series to path with bench/plot.py, run by python."""
    script = os.path.join(ROOT, "bench", "plot.py")
    subprocess.run([python, script, path], input=json.dumps(data).encode(), check=True)
    print(f"run.py: drew {path}")


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--runs", type=int, default=5)
    ap.add_argument("--inputs", default="mixed,mixed-10M,tiny,max")
    ap.add_argument("--against", metavar="REV", help="also measure the tarvik of commit REV")
    ap.add_argument("--table", action="store_true", help="also measure tarvik -t")
    ap.add_argument("--cpu", type=int, metavar="C", help="bind every timed run to CPU C")
    mode = ap.add_mutually_exclusive_group()
    mode.add_argument("--count", action="store_true", help="count under cachegrind, not time")
    mode.add_argument("--growth", action="store_true", help="time and count the growth series")
    mode.add_argument("--plot", metavar="FILE", help="as --growth, and draw them to FILE")
    args = ap.parse_args()
    names = args.inputs.split(",")
    unknown = [n for n in names if n not in INPUTS]
    if unknown:
        sys.exit(f"run.py: unknown input {unknown[0]}; the inputs are {', '.join(INPUTS)}")
    if (args.count or args.growth or args.plot) and not shutil.which("valgrind"):
        sys.exit("run.py: counting needs valgrind (Debian's valgrind)")
    # Found before anything is measured, so that a missing matplotlib does
    # not waste the measurements.
    python = plotter() if args.plot else None
    build()
    tarvik = os.path.join(BUILD, "tarvik")
    programs = [("bound", [os.path.join(BUILD, "bench", "bound")]), ("tarvik", [tarvik])]
    if args.against:
        programs.append((args.against[:7], [build_rev(args.against)]))
    if args.table:
        programs.append(("table", [tarvik, "-t"]))
    if args.count:
        print_counted(names, programs)
    elif args.growth or args.plot:
        growth(programs, args.runs, args.cpu, args.plot, python)
    else:
        print_timed(names, programs, args.runs, args.cpu)


if __name__ == "__main__":
    main()
