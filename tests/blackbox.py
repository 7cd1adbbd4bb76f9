# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 The tarvik authors
"""Black-box cases: tarvik.in in, stdout, exit status and stderr out.

Usage: blackbox.py TARVIK GROUP [HAVE ARG], with GROUP one of the tables
below. The groups output_errors and arguments take as HAVE the facilities
of the machine, a comma-separated list of full (/dev/full) and fifo, or
"-" for none, and leave out the cases whose facility is missing; then as
ARG, the first the user of its unreadable input, the second the file
whose line is the version that --version names.
"""

import errno
import os
import pty
import re
import resource
import select
import signal
import subprocess
import sys
import tempfile
import threading
import time

import harness
import model
import reference

B = b"sfsdsdf\n"

# (name, tarvik.in, stdout); all of these end with status 0.
SCANNER = [
    ("minus directly before", b"1 -7", B + b"-7\n0\n"),
    ("minus then blank", b"1 - 7", B + b"-7\n0\n"),
    ("minus then letter", b"1 -x7", B + b"-7\n0\n"),
    ("two minus signs", b"1 --7", B + b"-7\n0\n"),
    ("minus ending a number", b"1 2 1-2", B + b"2\n3\n"),
    ("plus is a separator", b"1 +2 1 +2", B + b"2\n3\n"),
    ("leading zeros", b"001 002 001 002", B + b"2\n3\n"),
    ("zero", b"1 0", B + b"0\n0\n"),
    ("byte 0xff separates", b"1 \xff2\xff\xff1 \xff2", B + b"2\n3\n"),
    ("byte 0x80 separates", b"1 \x802\x80\x801 \x802", B + b"2\n3\n"),
    ("NUL separates", b"1 \x002\x00\x001 \x002", B + b"2\n3\n"),
    ("letters separate", b"1x2y1z2", B + b"2\n3\n"),
    # The bytes right below '0' and above '9'.
    ("'/' and ':' separate", b"1/2:1/2:", B + b"2\n3\n"),
    ("carriage returns", b"1\r\n2\r\n1\r\n2\r\n", B + b"2\n3\n"),
    # Byte 0x1A ends the input of a Windows program in text mode.
    ("byte 0x1a separates", b"1\n3\n1 2\x1a\n2 3\n", B + b"3\n12\n"),
    ("CR LF, 0x1a and 0xff together", b"2\r\n2\r\n1\x1a2\r\n3\xff\r\n1 2\x1a\r\n2 3\r\n",
     B + b"2\n3\n3\n12\n"),
    ("numbers across lines", b"1\n2\n1\n2\n", B + b"2\n3\n"),
    ("last number ends the file", b"1\n2\n1 2", B + b"2\n3\n"),
    ("junk before the count", b"count: 1 n=2 1 2", B + b"2\n3\n"),
    ("bytes after the last number are not read", b"1 2 1 2 -x\xff 9 9", B + b"2\n3\n"),
    ("test cases beyond the count are not read", b"1 1 2 1 2", B + b"1\n0\n"),
    ("a count of 0 ends the input", b"0", B),
    # A vertex count of -2^31 once overflowed a signed subtraction in the
    # edge intake; the sanitizer build caught it on these two.
    ("2^31 wraps to -2^31", b"1 2147483648", B + b"-2147483648\n0\n"),
    ("2^32 wraps to 0", b"1 4294967296", B + b"0\n0\n"),
    ("3000000000 wraps to a negative count", b"1 3000000000 1 2", B + b"-1294967296\n0\n"),
    ("2^32 + 2 wraps to 2", b"4294967297 4294967298 1 2", B + b"2\n3\n"),
    ("-2^31 stays", b"1 -2147483648", B + b"-2147483648\n0\n"),
    ("negation wraps", b"1 -4294967295", B + b"1\n0\n"),
]

SHAPES = [
    ("no test case", b"0\n", B),
    ("one vertex", b"1\n1\n", B + b"1\n0\n"),
    ("zero vertices", b"1\n0\n", B + b"0\n0\n"),
    ("negative vertex count", b"2\n-3\n-1\n", B + b"-3\n0\n-1\n0\n"),
    ("one edge", b"1\n2\n1 2\n", B + b"2\n3\n"),
    ("one edge reversed", b"1\n2\n2 1\n", B + b"2\n3\n"),
    ("path 1-2-3-4", b"1\n4\n1 2\n2 3\n3 4\n", B + b"4\n20\n"),
    ("path 2-3-1", b"1\n3\n2 3\n3 1\n", B + b"3\n12\n"),
    ("path 3-1-5-2-4", b"1\n5\n3 1\n1 5\n5 2\n2 4\n", B + b"5\n33\n"),
    ("same path, edges reordered and turned", b"1\n5\n4 2\n1 3\n2 5\n5 1\n", B + b"5\n33\n"),
    ("star", b"2\n4\n1 2\n1 3\n1 4\n2\n1 2\n", B + b"4\n2\n3\n"),
    # A vertex on three edges rules out an answer whatever else is wrong.
    ("three records, one of a doubled edge", b"1\n4\n1 2\n1 2\n1 3\n", B + b"4\n"),
    ("three records and a cycle", b"1\n6\n1 2\n1 3\n1 4\n5 6\n6 5\n", B + b"6\n"),
    ("path after a longer path", b"2\n5\n3 1\n1 5\n5 2\n2 4\n3\n2 3\n3 1\n",
     B + b"5\n33\n3\n12\n"),
    ("path after a star", b"2\n5\n1 2\n1 3\n1 4\n1 5\n4\n1 2\n2 3\n3 4\n",
     B + b"5\n4\n20\n"),
    # The lone vertex's list must be emptied, or the star's three records
    # at vertex 1 would still be there.
    ("one vertex after a star on vertex 1", b"2\n4\n1 2\n1 3\n1 4\n1\n", B + b"4\n1\n0\n"),
    # A loop is two records at its vertex: here vertex 2 lies on three.
    ("loop beside an edge", b"1\n3\n1 2\n2 2\n", B + b"3\n"),
]

# (name, tarvik.in or None for no file, stdout, stderr pattern); status 1.
BAD_INPUT = [
    ("no input file", None, b"", r"^tarvik: tarvik\.in: " + harness.reason(errno.ENOENT) +
     "; name a FILE, or - for standard input$"),
    ("empty input", b"", b"", r"before the test-case count"),
    ("only separators", b" \n\xff-", b"", r"before the test-case count"),
    ("no test case after the count", b"1\n", B, r"before test case 1$"),
    ("0xff before the end", b"1 \xff", B, r"before test case 1$"),
    ("second test case missing", b"2\n1\n", B + b"1\n0\n", r"before test case 2$"),
    ("edge missing", b"1\n3\n1 2\n", B + b"3\n", r"edges of test case 1, at edge 2$"),
    ("edge half missing", b"1\n3\n1 2\n2", B + b"3\n", r"edges of test case 1, at edge 2$"),
    ("negative count", b"-1\n1\n", b"", r"^tarvik: tarvik\.in: test-case count -1 is negative$"),
    ("count wrapping negative", b"4294967295\n", b"", r"count -1 is negative"),
    ("vertex count above the limit", b"1\n299995\n", B + b"299995\n",
     r"^tarvik: tarvik\.in: test case 1: 299995 vertices exceed the limit of 299994$"),
    ("vertex count 2^31 - 1", b"1\n2147483647\n", B + b"2147483647\n", r"test case 1: "),
    ("label above n", b"1\n3\n1 2\n2 4\n", B + b"3\n",
     r"^tarvik: tarvik\.in: test case 1, edge 2: label 4 is outside 1\.\.3$"),
    ("first label n + 1", b"1\n3\n4 1\n1 2\n", B + b"3\n", r"test case 1, edge 1: label 4 "),
    ("label 0", b"1\n2\n0 1\n", B + b"2\n", r"test case 1, edge 1: label 0 "),
    ("negative label", b"1\n2\n1 -2\n", B + b"2\n", r"test case 1, edge 1: label -2 "),
    ("negative first label", b"1\n2\n-1 2\n", B + b"2\n", r"test case 1, edge 1: label -1 "),
    ("both labels outside, the first named", b"1\n2\n3 4\n", B + b"2\n",
     r"test case 1, edge 1: label 3 is outside 1\.\.2$"),
    ("label of N", b"1\n2\n1 299995\n", B + b"2\n", r"edge 1: label 299995 "),
    ("label 2^31 - 1", b"1\n2\n2147483647 1\n", B + b"2\n", r"edge 1: label 2147483647 "),
    ("label error in a later test case", b"2\n2\n1 2\n3\n1 2\n2 7\n", B + b"2\n3\n3\n",
     r"test case 2, edge 2: label 7 "),
    ("bad label beside a star", b"1\n5\n1 2\n1 3\n1 4\n1 6\n", B + b"5\n", r"edge 4: label 6 "),
    ("doubled edge", b"1\n3\n1 2\n2 1\n", B + b"3\n",
     r"^tarvik: tarvik\.in: test case 1: the edges do not form a tree$"),
    ("loop", b"1\n3\n1 1\n2 3\n", B + b"3\n", r"test case 1: .*not form a tree"),
    ("loop on two vertices", b"1\n2\n2 2\n", B + b"2\n", r"not form a tree"),
    ("cycle beside a path", b"1\n5\n1 2\n3 4\n4 5\n5 3\n", B + b"5\n", r"not form a tree"),
    ("path one short, beside a loop", b"1\n4\n1 2\n2 3\n4 4\n", B + b"4\n", r"not form a tree"),
    # The walks from both ends run off a path of 2 long before they would
    # meet in the middle of 14.
    ("short path beside four cycles", b"1\n14\n1 2\n3 4\n4 5\n5 3\n6 7\n7 8\n8 6\n"
     b"9 10\n10 11\n11 9\n12 13\n13 14\n14 12\n", B + b"14\n", r"not form a tree"),
    ("cycle after a good test case", b"2\n2\n1 2\n4\n1 2\n2 1\n3 4\n", B + b"2\n3\n4\n",
     r"test case 2: .*not form a tree"),
]


def mkdir_input(folder):
    os.mkdir(os.path.join(folder, "tarvik.in"))


def looping_input(folder):
    os.symlink("tarvik.in", os.path.join(folder, "tarvik.in"))


def unreadable_input(folder):
    os.chmod(os.path.join(folder, "tarvik.in"), 0)


def untabled(table):
    """The default output that the table output stands for: the banner,
    then per line its count and, unless it is '-', its sum."""
    lines = [B]
    for line in table.splitlines():
        n, tab, value = line.partition(b"\t")
        lines += [n + b"\n"] + ([value + b"\n"] if value != b"-" else [])
    return b"".join(lines)


def agreement(default, table, status):
    """Problems of the two outputs of one input against each other: the
    same counts, and the same sums where there are some, line for line.
    Where the run ends in an error, the default has no banner when it
    came before the first test case, and may hold one count line more:
    that of the test case which ended in it."""
    if status != 0 and not default:
        return [] if not table else [f"table {table!r} where the default wrote nothing"]
    want = untabled(table)
    rest = default[len(want):] if default.startswith(want) else None
    if rest is None or rest and (status == 0 or not re.fullmatch(rb"-?[0-9]+\n", rest)):
        return [f"table {table!r} stands for {want!r}, the default wrote {default!r}"]
    return []


def check_cases(tarvik, table, status):
    """Runs tarvik on every case of the table, with the input as tarvik.in,
    and as an operand, standard input from a file and from a pipe: each
    the same bytes, and the same errors with the input's name. The model,
    which the fuzz replay trusts, must give the same outcome as the
    table. The output of -t, before the operand or after it, must be the
    model's too, and hold the same numbers as the default output."""
    failures = []
    for case in table:
        name, data, out = case[:3]
        err = case[3] if len(case) > 3 else None
        r = harness.run(tarvik, data)
        problems = harness.contract(r, status, out, err)
        if data is not None:
            m = model.outcome(data)
            problems += ["model: " + p for p in harness.contract(m, status, out, err)]
            for via in ("file", "stdin", "pipe"):
                want = model.outcome(data, harness.WAYS[via][0])
                problems += [f"{via}: {p}" for p in
                             model.differences(harness.run(tarvik, data, via=via), want)]
            for via, option in (("tarvik.in", "-t"), ("pipe", "--table")):
                want = model.outcome(data, harness.WAYS[via][0], table=True)
                t = harness.run(tarvik, data, via=via, args=[option])
                problems += [f"{via} {option}: {p}" for p in model.differences(t, want)]
                problems += [f"{via} {option} against the default: {p}"
                             for p in agreement(r.out, t.out, status)]
        if problems:
            failures.append((name, problems))
    harness.report(failures, len(table))


def wrapping(tarvik):
    # Paths 1-2-...-n whose true cut sums pass 2^31 and 2^32 several times,
    # read back as signed 32-bit numbers; the first size lands in the upper
    # half, so it must print negative.
    sizes = [40000, 65536, 100000, 299994]
    cases = [(k, [(i, i + 1) for i in range(1, k)]) for k in sizes]
    want = reference.expected_output(cases)
    assert want.split(b"\n")[2].startswith(b"-"), "the first size should print negative"
    data = b"%d\n" % len(cases) + b"".join(
        b"%d\n" % k + b"".join(b"%d %d\n" % e for e in edges) for k, edges in cases)
    problems = harness.contract(harness.run(tarvik, data), 0, want)
    harness.report([("identity paths", problems)] if problems else [], 1)


def closed_pipe():
    """The write end of a pipe whose reader has gone."""
    r, w = os.pipe()
    os.close(r)
    return w


def ignoring(sig):
    """A preexec that starts tarvik with signal sig ignored."""
    return lambda: signal.signal(sig, signal.SIG_IGN)


def file_limit(ignore):
    """A preexec that limits the files tarvik writes to 4 bytes, with
    SIGXFSZ ignored or not."""
    def preexec():
        resource.setrlimit(resource.RLIMIT_FSIZE, (4, 4))
        if ignore:
            signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
    return preexec


def fifo(data, delay, close_after=None):
    """A setup that makes tarvik.in a FIFO, whose writer opens it after
    delay seconds and writes data, or only its first close_after bytes,
    then closes it."""
    def setup(folder):
        path = os.path.join(folder, "tarvik.in")
        os.mkfifo(path)

        def writer():
            time.sleep(delay)
            with open(path, "wb") as f:
                f.write(data[:close_after])
        threading.Thread(target=writer, daemon=True).start()
    return setup


def output_errors(tarvik, have, user):
    """have: the facilities of the machine (full for /dev/full, fifo),
    whose cases are left out where one is missing. user: how the unreadable
    input is run: "self", "nobody" (for root, whom a file's mode does not
    stop), or "-" where root cannot, and the case is left out."""
    failures = []
    out_dir = tempfile.TemporaryDirectory(prefix="tarvik-out-")
    limited = os.path.join(out_dir.name, "out")
    pipe = [closed_pipe(), closed_pipe(), closed_pipe()]
    example = b"1\n5\n3 1\n1 5\n5 2\n2 4\n"
    bad = b"1\n3\n1 2\n2 4\n"  # a label error after two lines of output
    # (name, run, status, stdout, stderr pattern); a negative status is
    # the signal that ends the run, with nothing on stderr.
    checks = [
        ("input is a folder", harness.run(tarvik, None, setup=mkdir_input),
         1, b"", r"^tarvik: tarvik\.in: " + harness.reason(errno.EISDIR) + "$"),
        # Only a missing tarvik.in gets the hint of the other inputs.
        ("input a link to itself", harness.run(tarvik, None, setup=looping_input),
         1, b"", r"^tarvik: tarvik\.in: " + harness.reason(errno.ELOOP) + "$"),
        ("reader gone", harness.run(tarvik, example, stdout=pipe[0]),
         -signal.SIGPIPE, None, None),
        # The output is flushed before the error line is written, and the
        # signal of that flush ends the run before it.
        ("reader gone, then an input error", harness.run(tarvik, bad, stdout=pipe[2]),
         -signal.SIGPIPE, None, None),
        ("reader gone, SIGPIPE ignored", harness.run(
            tarvik, example, stdout=pipe[1], preexec=ignoring(signal.SIGPIPE)),
         1, None, r"^tarvik: cannot write output: " + harness.reason(errno.EPIPE) + "$"),
        ("file size limit", harness.run(
            tarvik, example, stdout=limited, preexec=file_limit(False)),
         -signal.SIGXFSZ, None, None),
        ("file size limit, SIGXFSZ ignored", harness.run(
            tarvik, example, stdout=limited, preexec=file_limit(True)),
         1, None, r"^tarvik: cannot write output: " + harness.reason(errno.EFBIG) + "$"),
        ("standard output closed", harness.run(tarvik, example, preexec=lambda: os.close(1)),
         1, None, r"^tarvik: cannot write output: " + harness.reason(errno.EBADF) + "$"),
    ]
    if "full" in have:
        checks += [
            ("full disk", harness.run(tarvik, b"1 2 1 2", stdout="/dev/full"),
             1, None, r"^tarvik: cannot write output: " + harness.reason(errno.ENOSPC) + "$"),
            ("full disk on a large output", harness.run(
                tarvik, b"100000 " + b"1 " * 100000, stdout="/dev/full"),
             1, None, r"cannot write output"),
            ("full disk on a large table, then the input ends", harness.run(
                tarvik, b"100000 " + b"1 " * 30000, stdout="/dev/full", args=["-t"]),
             1, None, r"^tarvik: cannot write output: " + harness.reason(errno.ENOSPC) + "$"),
            # Past the first 64 KiB the output fails while the run goes on;
            # the error is the output's, not the input's end that comes later.
            # Into a file the output goes in blocks: the lines before a
            # label error are still in the buffer when it is found, so it is
            # the error told, not the full disk.
            ("full disk, then a label error", harness.run(
                tarvik, b"1\n3\n1 2\n2 4\n", via="pipe", stdout="/dev/full"),
             1, None, r"^tarvik: standard input: test case 1, edge 2: label 4 is outside 1\.\.3$"),
            ("full disk, then the input ends", harness.run(
                tarvik, b"100000 " + b"1 " * 30000, stdout="/dev/full"),
             1, None, r"^tarvik: cannot write output: " + harness.reason(errno.ENOSPC) + "$"),
        ]
    if "fifo" in have:
        checks += [
            ("input a FIFO whose writer comes late",
             harness.run(tarvik, None, setup=fifo(example, 0.5)), 0, B + b"5\n33\n", None),
            ("input a FIFO whose writer stops early", harness.run(
                tarvik, None, setup=fifo(example, 0.2, close_after=8)), 1, B + b"5\n",
             r"^tarvik: tarvik\.in: input ends inside the edges of test case 1, at edge 2$"),
        ]
    for fd in pipe:
        os.close(fd)
    if user != "-":
        ids = harness.unprivileged() if user == "nobody" else None
        checks.append(("unreadable input",
                       harness.run(tarvik, b"1 1", setup=unreadable_input, user=ids),
                       1, b"", r"^tarvik: tarvik\.in: " + harness.reason(errno.EACCES) + "$"))
    # Written into one file, the error line comes after the lines written
    # before it.
    with open(limited, "wb") as f:
        r = harness.run(tarvik, bad, stdout=f.fileno(), merged=True)
    with open(limited, "rb") as f:
        both = f.read()
    want = B + b"3\ntarvik: tarvik.in: test case 1, edge 2: label 4 is outside 1..3\n"
    if r.status != 1 or both != want:
        failures.append(("stdout and stderr into one file",
                         [f"status {r.status}, want 1; file {both!r}, want {want!r}"]))
    out_dir.cleanup()
    for name, r, status, out, err in checks:
        if status < 0:
            problems = [] if r.status == status else [f"status {r.status}, want {status}"]
            problems += [f"stderr {r.err!r}, want nothing"] if r.err else []
        else:
            problems = harness.contract(r, status, out, err)
        if problems:
            failures.append((name, problems))
    harness.report(failures, len(checks) + 1)


# The whole usage that --help and -h print.
USAGE = model.USAGE
VERSION = None  # stands for "tarvik VERSION\n"
SEE = "; see 'tarvik --help'$"
# (name, arguments, status, stdout, stderr pattern), run where there is no
# tarvik.in, so that a run which opens it fails at once. Arguments of
# bytes are for POSIX systems only.
ARGUMENTS = [
    ("--help", ["--help"], 0, USAGE, None),
    ("-h", ["-h"], 0, USAGE, None),
    ("--version", ["--version"], 0, VERSION, None),
    ("unknown option", ["--verbose"], 2, b"", r"^tarvik: unknown option '--verbose'" + SEE),
    # One that sorts before every known option, as strcmp orders them.
    ("unknown option first in order", ["--all"], 2, b"", r"^tarvik: unknown option '--all'" + SEE),
    ("unknown short option", ["-x", "case.in"], 2, b"", r"^tarvik: unknown option '-x'" + SEE),
    ("option after an operand", ["case.in", "-v"], 2, b"", r"^tarvik: unknown option '-v'; "),
    ("two operands", ["a", "b"], 2, b"", r"^tarvik: unexpected argument 'b' after 'a'" + SEE),
    ("two operands beyond --", ["--", "a", "b"], 2, b"",
     r"^tarvik: unexpected argument 'b' after 'a'" + SEE),
    ("argument after --help", ["--help", "x"], 2, b"",
     r"^tarvik: unexpected argument 'x' after '--help'" + SEE),
    ("--help after an operand", ["x", "--help"], 2, b"",
     r"^tarvik: unexpected argument '--help' after 'x'" + SEE),
    ("argument after --version", ["--version", "-h"], 2, b"",
     r"^tarvik: unexpected argument '-h' after '--version'" + SEE),
    ("-- after --help", ["--help", "--"], 2, b"", r"^tarvik: unexpected argument '--' after '--help'" + SEE),
    ("-- after -h", ["-h", "--"], 2, b"", r"^tarvik: unexpected argument '--' after '-h'" + SEE),
    ("-- after --version", ["--version", "--"], 2, b"",
     r"^tarvik: unexpected argument '--' after '--version'" + SEE),
    ("-- before --version", ["--", "--version"], 1, b"",
     r"^tarvik: --version: " + harness.reason(errno.ENOENT) + "$"),
    ("missing file", ["nope.in"], 1, b"", r"^tarvik: nope\.in: " + harness.reason(errno.ENOENT) + "$"),
    ("-- ends the options", ["--", "-h"], 1, b"", r"^tarvik: -h: " + harness.reason(errno.ENOENT) + "$"),
    ("empty operand", [""], 1, b"", r"^tarvik: : "),
    ("space in a file name", ["no such"], 1, b"", r"^tarvik: no such: " + harness.reason(errno.ENOENT) + "$"),
    ("-- alone reads tarvik.in", ["--"], 1, b"", r"^tarvik: tarvik\.in: "),
    ("-t alone reads tarvik.in", ["-t"], 1, b"", r"^tarvik: tarvik\.in: .*; name a FILE, "),
    ("-t with a missing file", ["-t", "nope.in"], 1, b"", r"^tarvik: nope\.in: "),
    ("-t after --", ["--", "-t"], 1, b"", r"^tarvik: -t: " + harness.reason(errno.ENOENT) + "$"),
    ("-t beside --help", ["-t", "--help"], 2, b"",
     r"^tarvik: unexpected argument '--help' after '-t'" + SEE),
    ("--table after --version", ["--version", "--table"], 2, b"",
     r"^tarvik: unexpected argument '--table' after '--version'" + SEE),
    ("-t joined to another letter", ["-tx"], 2, b"", r"^tarvik: unknown option '-tx'" + SEE),
    ("line end in an argument", ["-a\nb\x1b"], 2, b"", r"^tarvik: unknown option '-a\?b\?'; "),
    ("DEL in an argument", [b"-a\x7f"], 2, b"", r"^tarvik: unknown option '-a\?'; "),
    # C1 controls, U+0080..U+009F or a lone byte 0x80..0x9F, as a terminal
    # takes them (CSI, NEL), show as '?'; characters above them stay.
    ("byte 0x80 in an argument", [b"-a\x80"], 2, b"", r"^tarvik: unknown option '-a\?'; "),
    ("C1 controls as UTF-8", [b"x\xc2\x9b2J\xc2\x85y"], 1, b"",
     r"^tarvik: x\?2J\?y: " + harness.reason(errno.ENOENT) + "$"),
    ("lone C1 byte", [b"x\x9b2Jy"], 1, b"", r"^tarvik: x\?2Jy: "),
    ("first and last C1 control", [b"x\xc2\x80\xc2\x9f\x9fy"], 1, b"", r"^tarvik: x\?\?\?y: "),
    ("characters above U+009F, the first and last of each length",
     ["\u00a0é\u07ff\u0800€\ud7ff\ue000\uffff\U00010000😀\U0010ffff".encode()], 1, b"",
     "^tarvik: \u00a0é\u07ff\u0800€\ud7ff\ue000\uffff\U00010000😀\U0010ffff: "),
    # Overlong forms (of U+0085 here), surrogates, code points above
    # U+10FFFF and a lead without its continuation are no characters.
    ("bytes that form no character", [b"a\xe0\x82\x85b\xed\xa0\x80c\xf4\x90\x80\x80d"
                                      b"\xf0\x80\x82\x85e\xc2y\xc1\x85"], 1, b"",
     "^tarvik: a\ufffd\\?\\?b\ufffd\ufffd\\?c\ufffd\\?\\?\\?d\ufffd\\?\\?\\?e\ufffdy\ufffd\\?: "),
    # A lead byte, then a byte just outside the range that may follow it:
    # below and above the continuation bytes, and the ends of the narrower
    # ranges after E0, ED, F0 and F4. That byte shows as it would alone.
    ("a lead byte, then one just outside its range",
     [b"a\xc3\x7fb\xc3\xc0c\xe0\x9f\x80d\xed\xa0\x80e\xf0\x8f\x80\x80f\xf4\x90\x80\x80g"], 1, b"",
     "^tarvik: " + re.escape(b"a\xc3?b\xc3\xc0c\xe0??d\xed\xa0?e\xf0???f\xf4???g".decode(
         "utf-8", "replace")) + ": " + harness.reason(errno.ENOENT) + "$"),
    ("long option", ["-" + "x" * 300], 2, b"", r"^tarvik: unknown option '-x{63}\.\.\.'" + SEE),
    ("long file name", ["y" * 300], 1, b"", r"^tarvik: y{128}\.\.\.: "),
    # A cut falls before a UTF-8 character that it would split, and where
    # the bytes are none, where it stands.
    ("long option of two-byte characters", [b"-" + "é".encode() * 40], 2, b"",
     r"^tarvik: unknown option '-é{31}\.\.\.'" + SEE),
    ("long file name of two-byte characters", [b"a" + "é".encode() * 70], 1, b"",
     r"^tarvik: aé{63}\.\.\.: "),
    ("long file name, a four-byte character at the cut", [b"y" * 126 + "😀".encode() * 2], 1, b"",
     r"^tarvik: y{126}\.\.\.: "),
    # Both ends of the two-byte leads, a three-byte character, and a C1
    # control.
    *[(f"long file name, U+{ord(c):04X} at the cut", [b"y" * 127 + c.encode()], 1, b"",
       r"^tarvik: y{127}\.\.\.: ") for c in "\u00a9\u07ff€\u0085"],
    ("long file name, a character ending at the cut", [b"y" * 126 + "é".encode() * 2], 1, b"",
     r"^tarvik: y{126}é\.\.\.: "),
    ("long file name of stray continuation bytes", [b"y" * 124 + b"\x80" * 8], 1, b"",
     r"^tarvik: y{124}\?{4}\.\.\.: "),
    ("long file name, a byte that leads no character at the cut", [b"y" * 127 + b"\xf8\x80"], 1,
     b"", "^tarvik: y{127}\ufffd\\.\\.\\.: "),
    ("long file name, a character broken off after the cut", [b"y" * 127 + b"\xe2\x82y"], 1, b"",
     "^tarvik: y{127}\ufffd\\.\\.\\.: "),
]

EXAMPLE = b"1\n5\n3 1\n1 5\n5 2\n2 4\n"


def writerless(folder):
    """tarvik.in a FIFO that nobody writes: a run that opens it hangs."""
    os.mkfifo(os.path.join(folder, "tarvik.in"))


def other_input(folder):
    with open(os.path.join(folder, "tarvik.in"), "wb") as f:
        f.write(b"1 2 1 2")


def beside(other):
    """A setup that writes EXAMPLE as case.in, and calls other(folder) to
    put a tarvik.in beside it that must not be read."""
    def setup(folder):
        with open(os.path.join(folder, "case.in"), "wb") as f:
            f.write(EXAMPLE)
        other(folder)
    return setup


def arguments(tarvik, have, version):
    failures = []
    windows = tarvik.endswith(".exe")
    checked = 0
    for name, args, status, out, err in ARGUMENTS:
        if windows and any(isinstance(a, bytes) for a in args):
            continue
        checked += 1
        r = harness.run(tarvik, None, args=args)
        want = b"tarvik %s\n" % version.encode() if out is VERSION else out
        problems = harness.contract(r, status, want, err)
        if problems:
            failures.append((name, problems))
    # The operand, not tarvik.in, is the input: beside a tarvik.in that
    # says something else, or a FIFO that hangs a run which opens it.
    runs = [("operand beside another tarvik.in",
             harness.run(tarvik, None, args=["case.in"], setup=beside(other_input)), B + b"5\n33\n"),
            ("-t, -- and an operand", harness.run(tarvik, None, args=["-t", "--", "case.in"],
                                                  setup=beside(other_input)), b"5\t33\n"),
            ("an operand, then --table", harness.run(tarvik, None, args=["case.in", "--table"],
                                                     setup=beside(other_input)), b"5\t33\n")]
    # A name outside the ANSI code pages, in UTF-8 as the locale has it,
    # is read, and named in UTF-8 where it is missing: on Windows by the
    # manifest's code page.
    def named(folder):
        with open(os.path.join(folder, "inğ.txt"), "wb") as f:
            f.write(EXAMPLE)
    utf8 = {"LC_ALL": "C.UTF-8"}
    runs.append(("an operand named inğ.txt",
                 harness.run(tarvik, None, args=["inğ.txt"], setup=named, env=utf8),
                 B + b"5\n33\n"))
    r = harness.run(tarvik, None, args=["nosuchü.txt"], env=utf8)
    checked += 1
    problems = harness.contract(r, 1, b"", "^tarvik: nosuchü\\.txt: " +
                                harness.reason(errno.ENOENT) + "$")
    if problems:
        failures.append(("a missing operand named nosuchü.txt", problems))
    if "fifo" in have:
        runs += [("operand beside a writerless FIFO tarvik.in",
                  harness.run(tarvik, None, args=["case.in"], setup=beside(writerless)),
                  B + b"5\n33\n"),
                 ("- beside a writerless FIFO tarvik.in",
                  harness.run(tarvik, EXAMPLE, via="pipe", setup=writerless), B + b"5\n33\n")]
    if "full" in have:
        runs += [("--help on a full disk",
                  harness.run(tarvik, None, args=["--help"], stdout="/dev/full"), None)]
    for name, r, out in runs:
        if out is None:
            problems = harness.contract(r, 1, None, r"^tarvik: cannot write output: " +
                                        harness.reason(errno.ENOSPC) + "$")
        else:
            problems = harness.contract(r, 0, out)
        if problems:
            failures.append((name, problems))
    harness.report(failures, checked + len(runs))


# How long a terminal test waits for a line that should show at once: a
# bound on a hang, not a measure of speed.
SHOWS = 30


def read_until(fd, want, got=b""):
    """The bytes read from the terminal's master fd, with the line ends
    that the terminal writes as CR LF back to LF, until they end with want,
    the end of the output, or SHOWS seconds have passed."""
    deadline = time.monotonic() + SHOWS
    while not got.endswith(want):
        left = deadline - time.monotonic()
        if left <= 0 or not select.select([fd], [], [], left)[0]:
            break
        try:
            chunk = os.read(fd, 4096)
        except OSError:  # EIO once no process holds the terminal open
            break
        if not chunk:
            break
        got += chunk.replace(b"\r\n", b"\n")
    return got


def asleep(pid):
    """Waits until process pid sleeps, as it does once it waits for its
    input, or has ended, or SHOWS seconds have passed."""
    deadline = time.monotonic() + SHOWS
    while time.monotonic() < deadline:
        try:
            with open(f"/proc/{pid}/stat", "rb") as f:
                if f.read().rsplit(b")", 1)[1].split()[0] in (b"S", b"Z"):
                    return
        except OSError:  # no /proc, or the process is gone
            return
        time.sleep(0.01)


def terminal(tarvik):
    """Standard output a terminal: each line shows as soon as it is
    complete, a count line before its edges are typed; and a write to a terminal that
    has gone, before the run or during it, fails as an output error."""
    failures = []
    # (name, arguments, what is typed and what then shows, step by step)
    typing = [("lines show as typed", [], [(b"2\n3\n", B + b"3\n"), (b"1 2\n2 3\n", b"12\n"),
                                           (b"2\n1 2\n", b"2\n3\n")]),
              ("table lines show as their test cases end", ["-t"],
               [(b"3\n3\n1 2\n2 3\n", b"3\t12\n"), (b"4\n1 2\n1 3\n1 4\n", b"4\t-\n"),
                (b"2\n1 2\n", b"2\t3\n")])]
    for name, args, steps in typing:
        master, slave = pty.openpty()
        with tempfile.TemporaryDirectory(prefix="tarvik-") as folder:
            p = subprocess.Popen(harness.command(tarvik) + args + ["-"], cwd=folder,
                                 stdin=subprocess.PIPE, stdout=slave, stderr=subprocess.PIPE)
            os.close(slave)
            got, problems = b"", []
            for typed, shows in steps:
                p.stdin.write(typed)
                p.stdin.flush()
                got = read_until(master, shows, got)
                if not got.endswith(shows):
                    problems.append(f"after {typed!r} the terminal shows {got!r}, "
                                    f"want {shows!r} last")
                    break
            p.stdin.close()
            got = read_until(master, b"\0", got)
            status = p.wait(timeout=harness.TIMEOUT)
            err = p.stderr.read()
            p.stderr.close()
            os.close(master)
        if status != 0 or err or got != b"".join(shows for _, shows in steps):
            problems.append(f"status {status}, stderr {err!r}, output {got!r}")
        if problems:
            failures.append((name, problems))
    # A terminal that goes while the program waits for the count: the
    # banner is the write that fails.
    master, slave = pty.openpty()
    with tempfile.TemporaryDirectory(prefix="tarvik-") as folder:
        p = subprocess.Popen(harness.command(tarvik) + ["-"], cwd=folder, stdin=subprocess.PIPE,
                             stdout=slave, stderr=subprocess.PIPE)
        os.close(slave)
        asleep(p.pid)
        os.close(master)
        _, err = p.communicate(b"1\n2\n1 2\n", timeout=harness.TIMEOUT)
    r = harness.Run(p.returncode, b"", err)
    problems = harness.contract(r, 1, None, r"^tarvik: cannot write output: " +
                                harness.reason(errno.EIO) + "$")
    if problems:
        failures.append(("a terminal that goes before the banner", problems))
    # A terminal whose other end has gone fails each write as it comes.
    gone = [("--help", None, "tarvik.in", ["--help"]), ("a run", b"1\n2\n1 2\n", "pipe", [])]
    for name, data, via, args in gone:
        master, slave = pty.openpty()
        os.close(master)
        r = harness.run(tarvik, data, via=via, args=args, stdout=slave)
        os.close(slave)
        problems = harness.contract(r, 1, None, r"^tarvik: cannot write output: " +
                                    harness.reason(errno.EIO) + "$")
        if problems:
            failures.append((f"{name} to a terminal that has gone", problems))
    harness.report(failures, len(typing) + 1 + len(gone))


def large_file(tarvik):
    """A tarvik.in of 5 GiB, sparse, whose first bytes are a small input:
    a 32-bit build without 64-bit file offsets cannot open it. qemu-user
    opens it for such a build all the same, so only a native run shows."""
    if not harness.native(tarvik):
        sys.exit(f"large_file: {tarvik} runs only under {' '.join(harness.EMULATOR)}, "
                 "which would hide the fault")

    def grow(folder):
        os.truncate(os.path.join(folder, "tarvik.in"), 5 << 30)
    r = harness.run(tarvik, b"1\n2\n1 2\n", setup=grow)
    problems = harness.contract(r, 0, B + b"2\n3\n")
    harness.report([("tarvik.in of 5 GiB", problems)] if problems else [], 1)


def main():
    tarvik, group = sys.argv[1], sys.argv[2]
    if group == "scanner":
        check_cases(tarvik, SCANNER, 0)
    elif group == "shapes":
        check_cases(tarvik, SHAPES, 0)
    elif group == "bad_input":
        check_cases(tarvik, BAD_INPUT, 1)
    elif group == "wrapping":
        wrapping(tarvik)
    elif group == "output_errors":
        output_errors(tarvik, sys.argv[3].split(","), sys.argv[4])
    elif group == "arguments":
        arguments(tarvik, sys.argv[3].split(","), harness.version(sys.argv[4]))
    elif group == "terminal":
        terminal(tarvik)
    elif group == "large_file":
        large_file(tarvik)
    else:
        sys.exit(f"blackbox.py: unknown group {group}")


if __name__ == "__main__":
    main()
