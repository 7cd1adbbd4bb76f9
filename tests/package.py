# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 The tarvik authors
"""Installing and packaging.

Usage: package.py SOURCE_DIR BUILD_DIR CMAKE CPACK CXX LINTIAN USER

LINTIAN "-": lintian is missing, and its part is left out.
USER: "nobody" to make the second build as nobody, as root does.

- cmake --install puts exactly the program and its plain manual page into
  a prefix, and the installed program runs the example.
- Two builds of the source, by CXX, in two temporary folders, as a Debian
  packager makes them, with build type None and the flags of
  dpkg-buildflags, hardening and debug information (-g) among them, the
  second as the user nobody, from a copy of the source, when the test
  runs as root, the first under umask 022 and the second under 077: cpack
  gives byte-identical .deb files in both. The .deb
  holds the program, the compressed manual page, Debian's copyright file
  and changelog. Its files carry the time of the last commit, from git in
  a checkout or from cmake/commit.cmake in a source tarball, or the
  user's SOURCE_DATE_EPOCH.
  The .deb depends on libc6, and lintian reports no error, no warning and
  no hardening tag on it.
- A cross build's cpack makes no package and says why in one line.
"""

import io
import os
import re
import shutil
import subprocess
import sys
import tarfile
import tempfile

import harness
import reference

INSTALLED = ["bin/tarvik", "share/man/man1/tarvik.1"]
DEB = ["bin/tarvik", "share/man/man1/tarvik.1.gz", "share/doc/tarvik/copyright",
       "share/doc/tarvik/changelog.gz"]
PACKAGER = "Test Packager <packager@example.org>"
LINTIAN = "-"


def example_cases(data):
    """The (n, edges) test cases of an input in plain decimal numbers."""
    nums = [int(v) for v in data.split()]
    cases, k = [], 1
    for _ in range(nums[0]):
        n = nums[k]
        edges = [(nums[k + 1 + 2 * j], nums[k + 2 + 2 * j]) for j in range(n - 1)]
        cases.append((n, edges))
        k += 2 * n - 1
    return cases


def quiet(cmd, umask=None, **kw):
    """Runs cmd with no output, under umask where one is given."""
    preexec = None if umask is None else lambda: os.umask(umask)
    subprocess.run(cmd, check=True, stdout=subprocess.DEVNULL, preexec_fn=preexec, **kw)


def installed(source, build, cmake):
    problems = []
    with tempfile.TemporaryDirectory(prefix="tarvik-prefix-") as prefix:
        quiet([cmake, "--install", build, "--prefix", prefix])
        files = sorted(os.path.relpath(os.path.join(d, f), prefix)
                       for d, _, names in os.walk(prefix) for f in names)
        if files != INSTALLED:
            problems.append(f"cmake --install installed {files}, want {INSTALLED}")
        if not problems:
            with open(os.path.join(source, "example", "tarvik.in"), "rb") as f:
                data = f.read()
            want = reference.expected_output(example_cases(data))
            r = harness.run(os.path.join(prefix, "bin", "tarvik"), data)
            problems += ["installed program on the example: " + p
                         for p in harness.contract(r, 0, want)]
    return problems


def buildflags(source):
    """The flags dpkg-buildflags gives a package built in source, with all
    its hardening, as debhelper hands them to CMake: CMake reads no
    CPPFLAGS, so they go in front of CXXFLAGS."""
    env = dict(os.environ, DEB_BUILD_MAINT_OPTIONS="hardening=+all")
    get = {name: subprocess.run(["dpkg-buildflags", "--get", name], cwd=source, env=env,
                                check=True, stdout=subprocess.PIPE).stdout.decode().strip()
           for name in ("CXXFLAGS", "CPPFLAGS", "LDFLAGS")}
    return {"CXXFLAGS": f"{get['CPPFLAGS']} {get['CXXFLAGS']}", "LDFLAGS": get["LDFLAGS"]}


def release(source, folder, cmake, cpack, cxx, env, umask, user=None):
    """Configures, builds and packages a release in folder under umask;
    returns the path of the .deb.
    user, a pair of numeric user and group ids, makes all of it under those
    ids instead, from a copy of the source that the user owns: the source
    may lie where the user cannot read, and git tells another user's
    checkout nothing."""
    os.mkdir(folder)
    as_user = []
    if user is not None:
        copy = os.path.join(folder, "source")
        shutil.copytree(source, copy, symlinks=True,
                        ignore=lambda d, names: ["build"] if d == source else [])
        for d, dirs, files in os.walk(folder):
            for name in [d] + [os.path.join(d, n) for n in dirs + files]:
                os.lchown(name, *user)
        source = copy
        folder = os.path.join(folder, "build")
        as_user = ["setpriv", f"--reuid={user[0]}", f"--regid={user[1]}", "--clear-groups"]
        env = dict(env, HOME=os.path.dirname(folder))
    # A Debian package's flags: debug information, which names the folders
    # of the build, and the binary's build ID, computed over it, survives
    # stripping; and the distribution's hardening, as the program adds none.
    flags = dict(env, **buildflags(source))
    quiet(as_user + [cmake, "-S", source, "-B", folder, "-DCMAKE_BUILD_TYPE=None",
                     "-DBUILD_TESTING=OFF", f"-DCMAKE_CXX_COMPILER={cxx}",
                     f"-DTARVIK_MAINTAINER={PACKAGER}"], umask, env=flags)
    quiet(as_user + [cmake, "--build", folder], umask, env=env)
    return make_packages(folder, cpack, env, "packages", umask, as_user)


def make_packages(folder, cpack, env, name, umask=None, as_user=()):
    out = os.path.join(folder, name)
    quiet(list(as_user) + [cpack, "--config", os.path.join(folder, "CPackConfig.cmake"), "-B", out],
          umask, env=env)
    made = sorted(f for f in os.listdir(out) if os.path.isfile(os.path.join(out, f)))
    if len(made) != 1 or not made[0].endswith(".deb"):
        raise AssertionError(f"cpack made {made}, want one .deb")
    return os.path.join(out, made[0])


def deb_members(deb):
    """The members of the .deb's file system tree."""
    tree = subprocess.run(["dpkg-deb", "--fsys-tarfile", deb], check=True,
                          stdout=subprocess.PIPE).stdout
    with tarfile.open(fileobj=io.BytesIO(tree)) as t:
        return t.getmembers()


def contents(deb):
    problems = []
    names = sorted(m.name for m in deb_members(deb) if not m.isdir())
    if names != [f"./usr/{f}" for f in sorted(DEB)]:
        problems.append(f"the .deb holds {names}, want /usr/ and {DEB}")
    depends = subprocess.run(["dpkg-deb", "-f", deb, "Depends"], check=True,
                             stdout=subprocess.PIPE).stdout.decode()
    if "libc6" not in depends:
        problems.append(f"the .deb Depends {depends.strip()!r}, want libc6 among them")
    return problems


def dated(deb, epoch, why):
    times = sorted({m.mtime for m in deb_members(deb)})
    return [] if times == [epoch] else [f"files in the .deb dated {times}, want {epoch}, {why}"]


def lintian(deb):
    if LINTIAN == "-":
        return []
    p = subprocess.run([LINTIAN, "-I", "--pedantic", deb], stdout=subprocess.PIPE,
                       stderr=subprocess.PIPE)
    tags = p.stdout.decode().splitlines()
    print("lintian: " + ("; ".join(tags) or "no tags"))
    bad = [t for t in tags if t[:2] in ("E:", "W:") or " hardening-" in t]
    if p.returncode != 0 and not bad:
        bad.append(f"lintian status {p.returncode}: {p.stderr.decode().strip()}")
    return bad


def commit_time(source):
    """The time of the commit the source is: from git in a checkout, else
    as git archive filled it into cmake/commit.cmake."""
    if os.path.exists(os.path.join(source, ".git")):
        return int(subprocess.run(["git", "-C", source, "log", "-1", "--format=%ct"],
                                  check=True, stdout=subprocess.PIPE).stdout)
    with open(os.path.join(source, "cmake", "commit.cmake"), encoding="utf-8") as f:
        return int(re.search(r'tarvik_commit_time "([0-9]+)"', f.read()).group(1))


def cross(source, cmake, cpack, env):
    """cpack in a cross build: one line of reason, and no package, also
    when a generator is asked for. The build is configured only: cpack
    reads its config first."""
    with tempfile.TemporaryDirectory(prefix="tarvik-cross-") as tmp:
        quiet([cmake, "-S", source, "-B", tmp, "-DBUILD_TESTING=OFF",
               "-DCMAKE_SYSTEM_NAME=Linux", "-DCMAKE_CROSSCOMPILING=ON"], env=env)
        problems = []
        for generator in ([], ["-G", "DEB"]):
            p = subprocess.run([cpack, "--config", os.path.join(tmp, "CPackConfig.cmake"),
                                "-B", os.path.join(tmp, "out")] + generator, cwd=tmp, env=env,
                               stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
            lines = p.stdout.decode().splitlines()
            if not generator and (len(lines) != 1 or "packages are made natively" not in lines[0]):
                problems.append(f"cpack of a cross build said {lines!r}, want one line")
            if generator and p.returncode == 0:
                problems.append("cpack -G DEB of a cross build succeeded")
        out = os.path.join(tmp, "out")
        made = [f for d, _, names in os.walk(out) for f in names
                if f.endswith(".deb")] if os.path.isdir(out) else []
    return problems + ([f"cpack of a cross build made {made}"] if made else [])


def packaged(source, cmake, cpack, cxx, user):
    # The builds are the test's own, not jobs of a make that may run it.
    env = {k: v for k, v in os.environ.items()
           if k not in ("SOURCE_DATE_EPOCH", "MAKEFLAGS", "MFLAGS", "MAKELEVEL")}
    ids = harness.unprivileged() if user == "nobody" else None
    with tempfile.TemporaryDirectory(prefix="tarvik-release-") as tmp:
        os.chmod(tmp, 0o755)
        first = release(source, os.path.join(tmp, "one"), cmake, cpack, cxx, env, 0o022)
        second = release(source, os.path.join(tmp, "two"), cmake, cpack, cxx, env, 0o077, ids)
        a, b = harness.sha256(first), harness.sha256(second)
        problems = [] if a == b else [f"{os.path.basename(first)} differs between two builds: {a} {b}"]
        print(f"sha256: {os.path.basename(first)} {a}")
        problems += contents(first)
        epoch = commit_time(source)
        problems += dated(first, epoch, "the commit's time")
        own = make_packages(os.path.join(tmp, "one"), cpack, dict(env, SOURCE_DATE_EPOCH="86400"),
                            "dated")
        problems += dated(own, 86400, "the SOURCE_DATE_EPOCH given")
        problems += lintian(first)
    return problems


def main():
    global LINTIAN
    source, build, cmake, cpack, cxx, LINTIAN, user = sys.argv[1:8]
    env = {k: v for k, v in os.environ.items() if k not in ("MAKEFLAGS", "MFLAGS", "MAKELEVEL")}
    checks = [("cmake --install", installed(source, build, cmake)),
              ("release packages", packaged(source, cmake, cpack, cxx, user)),
              ("no package from a cross build", cross(source, cmake, cpack, env))]
    harness.report([c for c in checks if c[1]], len(checks))


if __name__ == "__main__":
    main()
