# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 The tarvik authors
"""Installing and packaging.

Usage: package.py SOURCE_DIR BUILD_DIR CMAKE CPACK CXX LINTIAN RPMLINT USER

LINTIAN or RPMLINT "-": the tool is missing, and its part is left out.
USER: "nobody" to make the second build as nobody, as root does.

- cmake --install puts exactly the program and its plain manual page into
  a prefix, and the installed program runs the example.
- Two release builds of the source, by CXX, in two temporary folders, as a
  packager makes them, with debug information (-g) in the flags, the
  second as the user nobody, from a copy of the source, when the test
  runs as root: cpack gives byte-identical .deb files in both. The .deb
  holds the program, the compressed manual page, Debian's copyright file
  and changelog. Its files carry the time of the last commit, from git in
  a checkout or from cmake/commit.cmake in a source tarball, or the
  user's SOURCE_DATE_EPOCH.
  The .deb depends on libc6, and lintian reports no error, no warning and
  no hardening tag on it.
- Where rpmbuild and rpmlint are at hand, the same two builds make a .rpm
  each, byte-identical, named as rpm names it, with License MIT, the
  maintainer as Packager, no Vendor or URL, the fixed build host, the
  commit's time as build time and file times, and exactly the program,
  the compressed manual page and the license under /usr/share/licenses.
  rpmlint, with tests/rpmlint.toml, reports only no-signature and
  no-url-tag.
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
LINTIAN = RPMLINT = "-"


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


def quiet(cmd, **kw):
    subprocess.run(cmd, check=True, stdout=subprocess.DEVNULL, **kw)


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


def release(source, folder, cmake, cpack, cxx, env, user=None):
    """Configures, builds and packages a release in folder; returns the
    paths of the .deb, and of the .rpm where one is made.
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
    # Debug information names the folders of the build; the binary's build
    # ID, computed over it, survives stripping.
    flags = dict(env, CXXFLAGS=(env.get("CXXFLAGS", "") + " -g").strip())
    quiet(as_user + [cmake, "-S", source, "-B", folder, "-DCMAKE_BUILD_TYPE=Release",
                     "-DBUILD_TESTING=OFF", f"-DCMAKE_CXX_COMPILER={cxx}",
                     f"-DTARVIK_MAINTAINER={PACKAGER}"], env=flags)
    quiet(as_user + [cmake, "--build", folder], env=env)
    made = make_packages(folder, cpack, env, "packages", as_user)
    if RPMLINT != "-":
        out = os.path.join(folder, "rpm")
        quiet(as_user + [cpack, "-G", "RPM", "--config", os.path.join(folder, "CPackConfig.cmake"),
                         "-B", out], env=env)
        made += tuple(os.path.join(out, f) for f in os.listdir(out) if f.endswith(".rpm"))
    return made


def make_packages(folder, cpack, env, name, as_user=()):
    out = os.path.join(folder, name)
    quiet(list(as_user) + [cpack, "--config", os.path.join(folder, "CPackConfig.cmake"), "-B", out],
          env=env)
    made = sorted(f for f in os.listdir(out) if os.path.isfile(os.path.join(out, f)))
    if len(made) != 1 or not made[0].endswith(".deb"):
        raise AssertionError(f"cpack made {made}, want one .deb")
    return (os.path.join(out, made[0]),)


def rpm_query(rpm, *args):
    return subprocess.run(["rpm", "-qp", *args, rpm], check=True, stdout=subprocess.PIPE,
                          stderr=subprocess.DEVNULL).stdout.decode()


def rpm_checks(rpm, epoch):
    """The .rpm's name, header, files and rpmlint's findings."""
    problems = []
    arch = rpm_query(rpm, "--qf", "%{ARCH}")
    version = rpm_query(rpm, "--qf", "%{VERSION}")
    if os.path.basename(rpm) != f"tarvik-{version}-1.{arch}.rpm":
        problems.append(f"the .rpm is named {os.path.basename(rpm)}, want tarvik-{version}-1.{arch}.rpm")
    header = rpm_query(rpm, "--qf", "%{LICENSE}|%{PACKAGER}|%{VENDOR}|%{URL}|%{BUILDHOST}|%{BUILDTIME}")
    want = f"MIT|{PACKAGER}|(none)|(none)|reproducible|{epoch}"
    if header != want:
        problems.append(f"the .rpm's License|Packager|Vendor|URL|host|time are {header!r}, want {want!r}")
    files = rpm_query(rpm, "-l").split()
    want_files = ["/usr/bin/tarvik", "/usr/share/licenses/tarvik", "/usr/share/licenses/tarvik/LICENSE",
                  "/usr/share/man/man1/tarvik.1.gz"]
    if files != want_files:
        problems.append(f"the .rpm holds {files}, want {want_files}")
    times = set(rpm_query(rpm, "--qf", "[%{FILEMTIMES}\n]").split())
    if times != {str(epoch)}:
        problems.append(f"files in the .rpm dated {sorted(times)}, want {epoch}")
    config = os.path.join(os.path.dirname(os.path.abspath(__file__)), "rpmlint.toml")
    p = subprocess.run([RPMLINT, "-c", config, rpm], stdout=subprocess.PIPE,
                       stderr=subprocess.STDOUT)
    found = [line.split(": ", 1)[1] for line in p.stdout.decode().splitlines()
             if line.startswith("tarvik.") and ": " in line]
    print("rpmlint: " + ("; ".join(found) or "nothing"))
    allowed = {"E: no-signature", "W: no-url-tag"}
    problems += [f"rpmlint: {f}" for f in found if f not in allowed]
    return problems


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
                if f.endswith((".deb", ".rpm"))] if os.path.isdir(out) else []
    return problems + ([f"cpack of a cross build made {made}"] if made else [])


def packaged(source, cmake, cpack, cxx, user):
    # The builds are the test's own, not jobs of a make that may run it.
    env = {k: v for k, v in os.environ.items()
           if k not in ("SOURCE_DATE_EPOCH", "MAKEFLAGS", "MFLAGS", "MAKELEVEL")}
    ids = harness.unprivileged() if user == "nobody" else None
    with tempfile.TemporaryDirectory(prefix="tarvik-release-") as tmp:
        os.chmod(tmp, 0o755)
        first = release(source, os.path.join(tmp, "one"), cmake, cpack, cxx, env)
        second = release(source, os.path.join(tmp, "two"), cmake, cpack, cxx, env, ids)
        problems = [f"{os.path.basename(a)} differs between two builds: "
                    f"{harness.sha256(a)} {harness.sha256(b)}"
                    for a, b in zip(first, second) if harness.sha256(a) != harness.sha256(b)]
        print("sha256: " + ", ".join(f"{os.path.basename(p)} {harness.sha256(p)}" for p in first))
        problems += contents(first[0])
        epoch = commit_time(source)
        problems += dated(first[0], epoch, "the commit's time")
        if len(first) > 1:
            problems += rpm_checks(first[1], epoch)
        own = make_packages(os.path.join(tmp, "one"), cpack, dict(env, SOURCE_DATE_EPOCH="86400"),
                            "dated")
        problems += dated(own[0], 86400, "the SOURCE_DATE_EPOCH given")
        problems += lintian(first[0])
    return problems


def main():
    global LINTIAN, RPMLINT
    source, build, cmake, cpack, cxx, LINTIAN, RPMLINT, user = sys.argv[1:9]
    env = {k: v for k, v in os.environ.items() if k not in ("MAKEFLAGS", "MFLAGS", "MAKELEVEL")}
    checks = [("cmake --install", installed(source, build, cmake)),
              ("release packages", packaged(source, cmake, cpack, cxx, user)),
              ("no package from a cross build", cross(source, cmake, cpack, env))]
    harness.report([c for c in checks if c[1]], len(checks))


if __name__ == "__main__":
    main()
