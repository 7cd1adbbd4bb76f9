# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 The tarvik authors
"""Runs the built tarvik in a fresh folder and checks what it did."""

import hashlib
import os
import pwd
import re
import shlex
import shutil
import subprocess
import sys
import tempfile

# A hang fails the test instead of stalling the suite.
TIMEOUT = int(os.environ.get("TARVIK_TEST_TIMEOUT", "120"))

# The command that runs a tarvik built for another machine, such as
# "qemu-s390x -L /usr/s390x-linux-gnu"; empty for a native build.
EMULATOR = shlex.split(os.environ.get("TARVIK_EMULATOR", ""))


class Run:
    def __init__(self, status, out, err):
        self.status = status
        self.out = out
        self.err = err


_native = {}


def native(tarvik):
    """True when the program at path tarvik runs without the emulator: when
    there is none, or when this machine's kernel runs it itself, as an
    x86-64 kernel runs an i686 program."""
    path = os.path.abspath(tarvik)
    if path not in _native:
        try:
            subprocess.run([path, "--version"], stdin=subprocess.DEVNULL,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=TIMEOUT)
            _native[path] = True
        except OSError:
            _native[path] = not EMULATOR
    return _native[path]


_fixed = None


def fixed():
    """["setarch", "-R"] where this machine lets a process turn off the
    randomisation of its address space, else [] (a container's seccomp
    filter may refuse it).

    Debian's wine has no preloader to hold the addresses that a Windows
    process needs before the kernel lays out the Unix one, and a heap that
    the kernel starts at random may cover one of them: CONTRIBUTING.md."""
    global _fixed
    if _fixed is None:
        try:
            ok = subprocess.run(["setarch", "-R", "true"], stdin=subprocess.DEVNULL,
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                timeout=TIMEOUT).returncode == 0
        except OSError:
            ok = False
        _fixed = ["setarch", "-R"] if ok else []
    return _fixed


def command(tarvik):
    """The argv that runs the program at path tarvik: natively where this
    machine can, under the emulator elsewhere; a Windows program with the
    address space laid out the same every time, where the machine allows."""
    fix = fixed() if tarvik.endswith(".exe") else []
    return fix + ([] if native(tarvik) else EMULATOR) + [os.path.abspath(tarvik)]


# The ways a run takes its input: (the input's name in error lines, the
# arguments). "tarvik.in" is the file of that name, "file" an operand,
# "stdin" standard input bound to a file, "pipe" standard input a pipe,
# "both" tarvik.in that is standard input too, with the arguments free.
WAYS = {"tarvik.in": ("tarvik.in", []), "file": ("case.in", ["case.in"]),
        "stdin": ("standard input", ["-"]), "pipe": ("standard input", ["-"]),
        "both": ("tarvik.in", [])}


def reason(code):
    """The C library's words for the error number code, as a pattern: the
    test's own library's, which is the program's where both are native."""
    return re.escape(os.strerror(code))


def run(tarvik, data, stdout=None, setup=None, user=None, env=None, args=(), preexec=None,
        via="tarvik.in", merged=False):
    """Runs tarvik with data as its input, taken the way via of WAYS; by
    default as tarvik.in (data None: no such file).

    setup(folder) may prepare the folder further; stdout may name a file
    to bind standard output to instead of a pipe, or be an open file
    descriptor. user, a pair of numeric user and group ids, runs a copy of
    tarvik in the folder under those ids instead, by setpriv; the folder
    is then open to every user. env adds variables to the environment,
    args are the arguments, and preexec runs in the child before tarvik
    starts. merged sends stderr where stdout goes. A run killed by signal
    N has the status -N.
    """
    with tempfile.TemporaryDirectory(prefix="tarvik-") as folder:
        stdin, given = subprocess.DEVNULL, None
        if data is not None:
            path = os.path.join(folder, "tarvik.in" if via in ("tarvik.in", "both") else "case.in")
            with open(path, "wb") as f:
                f.write(data)
            if via in ("stdin", "both"):
                stdin = open(path, "rb")
            elif via == "pipe":
                stdin, given = None, data
        args = WAYS[via][1] + list(args)
        if setup is not None:
            setup(folder)
        argv = command(tarvik)
        if user is not None:
            # The build tree may lie where the user cannot reach it.
            copy = os.path.join(folder, "tarvik")
            shutil.copy2(tarvik, copy)
            os.chmod(folder, 0o755)
            argv = ["setpriv", f"--reuid={user[0]}", f"--regid={user[1]}", "--clear-groups"]
            argv += command(copy)
        sink = open(stdout, "wb") if isinstance(stdout, str) else stdout or subprocess.PIPE
        try:
            # Where the layout cannot be fixed, a run under wine that ends
            # with status 1 and not a byte on either pipe, which no outcome
            # of the program's has, is the failure that fixed() prevents,
            # and is made once more; a fault of the program's own repeats.
            for attempt in range(2 if tarvik.endswith(".exe") and not fixed() else 1):
                if attempt and hasattr(stdin, "seek"):
                    stdin.seek(0)
                p = subprocess.run(argv + args, cwd=folder, stdin=stdin, input=given,
                                   stdout=sink,
                                   stderr=subprocess.STDOUT if merged else subprocess.PIPE,
                                   timeout=TIMEOUT,
                                   env=dict(os.environ, **env) if env else None,
                                   preexec_fn=preexec)
                if (p.returncode, p.stdout, p.stderr) != (1, b"", b""):
                    break
        except subprocess.TimeoutExpired:
            return Run("hung", b"", b"")
        finally:
            if isinstance(stdout, str):
                sink.close()
            if via in ("stdin", "both") and data is not None:
                stdin.close()
        return Run(p.returncode, p.stdout or b"", p.stderr or b"")


def version(path):
    """The version that the build wrote into the file at path, as the
    program was built: the build reads it anew, so a test does too."""
    with open(path, encoding="utf-8") as f:
        return f.readline().rstrip("\n")


def unprivileged():
    """(uid, gid) of the user nobody, whom setpriv makes the user of a
    run; the build has found both."""
    entry = pwd.getpwnam("nobody")
    return entry.pw_uid, entry.pw_gid


def sha256(path):
    """The SHA-256 of the file at path, in hex."""
    with open(path, "rb") as f:
        return hashlib.sha256(f.read()).hexdigest()


def breaches(r):
    """Problems with run r against what every run must do: status 0 with
    nothing on stderr, or status 1 (2 for a wrong command line) with one
    line "tarvik: ..." on stderr."""
    text = r.err.decode("utf-8", "replace")
    if r.status == 0:
        return [f"stderr {text!r}, want nothing"] if text else []
    if r.status not in (1, 2):
        return [f"status {r.status}, want 0, 1 or 2"]
    lines = text.split("\n")
    if len(lines) != 2 or lines[1] != "" or not lines[0].startswith("tarvik: "):
        return [f"stderr {text!r}, want one line starting 'tarvik: '"]
    return []


def contract(r, status, out, err=None):
    """Problems with run r against the expected status, stdout and stderr.

    On status 0 stderr must be empty; on status 1 or 2 it must be one line
    "tarvik: ..." that matches the regular expression err.
    """
    problems = []
    if r.status != status:
        problems.append(f"status {r.status}, want {status}")
    if out is not None and r.out != out:
        problems.append(f"stdout {r.out[:300]!r}, want {out[:300]!r}")
    problems += breaches(r)
    if not problems and status != 0 and err is not None:
        line = r.err.decode("utf-8", "replace").rstrip("\n")
        if not re.search(err, line):
            problems.append(f"stderr {line!r}, want a match of {err!r}")
    return problems


def report(failures, checked):
    for name, problems in failures:
        print(f"FAIL {name}: " + "; ".join(problems))
    print(f"{checked - len(failures)} of {checked} cases passed")
    sys.exit(1 if failures else 0)
