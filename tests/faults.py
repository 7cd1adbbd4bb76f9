# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 The tarvik authors
"""Faults from outside: a read of tarvik.in that fails, and many runs that
fail at once into one stderr.

Usage: faults.py TARVIK read PRELOAD
       faults.py TARVIK close PRELOAD VERSION_FILE
       faults.py TARVIK writes PRELOAD HAVE
       faults.py TARVIK shared_stderr

read: the preload built from readfault.cpp makes every read of tarvik.in
fail with EIO once its first K bytes are read. A number that touches byte
K is then unfinished, so the run must end as the model ends on the input
cut before that number: its stdout, then "tarvik.in: Input/output error"
where the model finds the input ended; and status 0 where the numbers
before byte K are all the run needs. With no fault, every read asks for
the 64 KiB of the program's buffer, as the preload's log of the reads
shows.

close: the same preload makes the close of standard output fail with EIO
after every write has succeeded, at the end of a run and after
--version, which names the version on the line of VERSION_FILE: status 1, "cannot write output" with the reason, and all the
output kept.

writes: with the same preload's log, the output of a large input must go
out in writes of the 64 KiB of the program's buffer, and, where HAVE
holds "full", a write to a full disk must be reported while standard
output is still open: a C library may drop an error from the close.

shared_stderr: 15 runs at once, several rounds, write their errors into
one pipe, as under xargs -P: every line must be exactly one of the
messages, none torn or joined to another.
"""

import errno
import os
import random
import subprocess
import sys
import tempfile

import differential
import harness
import model

EIO = b"tarvik: tarvik.in: %s\n" % os.strerror(errno.EIO).encode()


def digit(byte):
    return 0x30 <= byte <= 0x39


def expected(data, k):
    """The model's run when reading fails after byte k of data."""
    j = min(k, len(data))
    while j > 0 and digit(data[j - 1]):
        j -= 1
    m = model.outcome(data[:j])
    if b"input ends" in m.err:
        m.err = EIO
    return m


def boundary_input():
    """A path of 30000 vertices in mixed separators, padded in front so
    that one number's last digit is byte 65535: the fault then falls
    between two reads of 64 KiB, right after a digit."""
    rng = random.Random(65536)
    base = differential.layout(rng, [(30000, differential.random_path(rng, 30000))])
    i = max(i for i in range(1, 65537) if digit(base[i - 1]) and not digit(base[i]))
    return b" " * (65536 - i) + base


def preloaded(preload):
    """The environment that loads the preload. LD_PRELOAD splits at
    blanks, so it names the file alone, which the loader then looks for
    in LD_LIBRARY_PATH, split at colons only."""
    asan = os.environ.get("ASAN_OPTIONS", "")
    folder, name = os.path.split(os.path.abspath(preload))
    paths = os.environ.get("LD_LIBRARY_PATH", "")
    # The sanitizer runtime wants to come first among the loaded
    # libraries; the preload does not touch what it checks. The leak check
    # at exit, which stops the threads under a tracer of its own, hangs on
    # the trapped writes; the program allocates nothing, and the other
    # tests keep the check.
    return {"LD_PRELOAD": name, "LD_LIBRARY_PATH": folder + (":" + paths if paths else ""),
            "ASAN_OPTIONS": (asan + ":" if asan else "") + "verify_asan_link_order=0:detect_leaks=0"}


def close_faults(tarvik, preload, version):
    env = dict(preloaded(preload), TARVIK_CLOSEFAULT="1")
    err = b"tarvik: cannot write output: %s\n" % os.strerror(errno.EIO).encode()
    example = b"1\n5\n3 1\n1 5\n5 2\n2 4\n"
    cases = [("end of a run", [], example, b"sfsdsdf\n5\n33\n"),
             ("--version", ["--version"], None, b"tarvik %s\n" % version.encode())]
    failures = []
    for name, args, data, out in cases:
        r = harness.run(tarvik, data, env=env, args=args)
        problems = model.differences(r, harness.Run(1, out, err))
        if problems:
            failures.append((name, problems))
    harness.report(failures, len(cases))


def read_faults(tarvik, preload):
    env = preloaded(preload)
    with open(os.path.join(os.path.dirname(__file__), "..", "example", "tarvik.in"), "rb") as f:
        example = f.read()
    big = boundary_input()
    inside = next(k for k in range(1000, len(big)) if digit(big[k - 1]) and digit(big[k]))
    after = next(k for k in range(1000, len(big)) if digit(big[k - 1]) and not digit(big[k]))
    cases = [(f"example, fault after byte {k}", example, k) for k in range(len(example) + 2)]
    cases += [(f"large input, {what}", big, k) for what, k in [
        ("fault at the start", 0),
        ("fault inside a number", inside),
        ("fault right after a number's last digit", after),
        ("fault at 64 KiB, right after a digit", 65536),
        ("fault one byte past 64 KiB", 65537),
        ("fault at the end less one", len(big) - 1),
        ("fault at the end", len(big)),
    ]]
    failures = []
    for name, data, k in cases:
        r = harness.run(tarvik, data, env=dict(env, TARVIK_READFAULT_AT=str(k)))
        problems = harness.breaches(r) or model.differences(r, expected(data, k))
        if problems:
            failures.append((name, problems))
    problems = blocks(tarvik, env, big)
    if problems:
        failures.append(("the input read in blocks of 64 KiB", problems))
    harness.report(failures, len(cases) + 1)


def blocks(tarvik, env, data):
    """Problems of the reads of data, with no fault: each must ask for the
    64 KiB of the program's buffer, as many as the input takes, and one
    more at most, which finds its end."""
    with tempfile.TemporaryDirectory(prefix="tarvik-reads-") as folder:
        log = os.path.join(folder, "reads")
        r = harness.run(tarvik, data, env=dict(env, TARVIK_LOG=log))
        asked = [int(call[1]) for call in logged(log) if call[0] == "read"]
    problems = model.differences(r, model.outcome(data))
    least = -(-len(data) // 65536)
    if any(k != 65536 for k in asked) or not least <= len(asked) <= least + 1:
        shown = asked if len(asked) <= 8 else asked[:4] + ["..."] + asked[-2:]
        problems.append(f"{len(asked)} reads of {len(data)} bytes, asking for {shown}; "
                        f"want {least} or {least + 1}, each of 65536")
    return problems


def logged(log):
    """The calls of the preload's log: a list of its lines' words."""
    with open(log, encoding="ascii") as f:
        return [line.split() for line in f]


def writes(tarvik, preload, have):
    """The output goes out in blocks of the program's buffer, and a write
    that fails is reported while standard output is still open."""
    env = preloaded(preload)
    failures = []
    checked = 0
    # 150000 test cases of two vertices: 900 KB of output, many times the
    # buffer, from an input of its size.
    big = b"150000\n" + b"2\n1 2\n" * 150000
    cases = [("default output", big, []), ("table", big, ["-t"])]
    with tempfile.TemporaryDirectory(prefix="tarvik-writes-") as folder:
        log = os.path.join(folder, "calls")
        for name, data, args in cases:
            checked += 1
            r = harness.run(tarvik, data, args=args, env=dict(env, TARVIK_LOG=log))
            m = model.outcome(data, table=bool(args))
            # Descriptor 1 may be another file once standard output is
            # closed, as a coverage build's counts are.
            calls = logged(log)
            calls = calls[:calls.index(["close", "1"])] if ["close", "1"] in calls else calls
            sizes = [int(call[2]) for call in calls if call[:2] == ["write", "1"]]
            problems = model.differences(r, m)
            full, rest = divmod(len(m.out), 65536)
            whole = [65536] * full + ([rest] if rest else [])
            if sizes != whole:
                shown = sizes if len(sizes) <= 8 else sizes[:4] + ["..."] + sizes[-2:]
                problems.append(f"{len(sizes)} writes of {len(m.out)} bytes: {shown}; "
                                f"want {len(whole)}, each of 65536 but the last")
            if problems:
                failures.append((f"{name} in blocks of 64 KiB", problems))
        if "full" in have:
            checked += 1
            example = b"1\n5\n3 1\n1 5\n5 2\n2 4\n"
            r = harness.run(tarvik, example, stdout="/dev/full", env=dict(env, TARVIK_LOG=log))
            calls = [" ".join(call[:2]) for call in logged(log) if call[0] != "read"]
            problems = harness.contract(r, 1, None, r"^tarvik: cannot write output: " +
                                        harness.reason(errno.ENOSPC) + "$")
            if "write 2" not in calls or "close 1" in calls[:calls.index("write 2")]:
                problems.append(f"calls {calls}: want the error written before any close of "
                                "standard output")
            if problems:
                failures.append(("a full disk, told before standard output is closed", problems))
    harness.report(failures, checked)


COPIES = 15
ROUNDS = 20


def failing_input(i):
    """A path of 200000 vertices that ends at edge 100001 + i: a run of some
    milliseconds that then fails with a message of its own."""
    edges = 100000 + i
    return b"1\n200000\n" + b"".join(b"%d %d\n" % (v, v + 1) for v in range(1, edges + 1))


def shared_stderr(tarvik):
    inputs = [failing_input(i) for i in range(COPIES)]
    want = sorted(f"tarvik: tarvik.in: input ends inside the edges of test case 1, "
                  f"at edge {100001 + i}" for i in range(COPIES))
    failures = []
    with tempfile.TemporaryDirectory(prefix="tarvik-") as top:
        folders = []
        for i, data in enumerate(inputs):
            folders.append(os.path.join(top, str(i)))
            os.mkdir(folders[-1])
            with open(os.path.join(folders[-1], "tarvik.in"), "wb") as f:
                f.write(data)
        for rnd in range(ROUNDS):
            read_end, write_end = os.pipe()
            runs = [subprocess.Popen(harness.command(tarvik), cwd=folder,
                                     stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                     stderr=write_end) for folder in folders]
            os.close(write_end)
            with os.fdopen(read_end, "rb") as f:
                text = f.read().decode("utf-8", "replace")
            statuses = [p.wait(timeout=harness.TIMEOUT) for p in runs]
            problems = [f"status {s}, want 1" for s in statuses if s != 1]
            lines = text.split("\n")
            if lines[-1] != "" or sorted(lines[:-1]) != want:
                torn = [line for line in lines[:-1] if line not in want]
                problems.append(f"{len(lines) - 1} lines, {len(torn)} not a message: {torn[:3]!r}")
            if problems:
                failures.append((f"round {rnd + 1}", problems))
    harness.report(failures, ROUNDS)


def main():
    tarvik, group = sys.argv[1], sys.argv[2]
    if group == "read":
        read_faults(tarvik, sys.argv[3])
    elif group == "close":
        close_faults(tarvik, sys.argv[3], harness.version(sys.argv[4]))
    elif group == "writes":
        writes(tarvik, sys.argv[3], sys.argv[4])
    elif group == "shared_stderr":
        shared_stderr(tarvik)
    else:
        sys.exit(f"faults.py: unknown group {group}")


if __name__ == "__main__":
    main()
