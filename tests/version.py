# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2027 The tarvik authors
"""A checkout's version holds to its history.

Usage: version.py SOURCE_DIR GIT CMAKE

The version of a tree is that of cmake/version.cmake, or, before that file,
of project() in CMakeLists.txt. The commit that makes a release is the
oldest that claims it.

- A tree that claims a release, a version without "+dev", is the tree of
  the commit that made it: it differs from that commit in no tracked file.
- A tree that says "R+dev" follows the newest release R of the history,
  and its commit is later than R's, as the changelog entry that it dates
  must be. Its version, as cmake -P cmake/version.cmake prints it, is
  "R+gitDATE.TIME.HASH", from the UTC time and the hash of HEAD, and
  ".dirty" after it where the tracked files differ from HEAD; dpkg, where
  it is present, sorts it after R and after the version of HEAD's parent.
- A build reads the version anew: in a clone of the checkout, configured
  once, an edit of a tracked file makes the next build's --version end in
  ".dirty", a commit of it gives the new commit's version, and a build
  with nothing changed links no program again.
- A release tree with an edit is "R+dirty", which dpkg sorts after R and
  before R's snapshots, and the set's build and configure stop on it with
  the line that names the file; a checkout that git cannot read, as git
  refuses nobody one that root owns, stops cmake/version.cmake with one
  line that gives git's reason.
- The release headings of CHANGELOG.md, "## VERSION (YYYY-MM-DD HH:MM:SS
  UTC)", newest first, are the releases of the history with the times of
  the commits that made them. A "+dev" tree heads them with
  "## Unreleased"; the tree of a release has none.
"""

import datetime
import os
import re
import shutil
import subprocess
import sys
import tempfile

import harness

GIT = "git"
SOURCE = "."
HEADING = re.compile(r"^## (\S+) \((.*)\)$|^## Unreleased$", re.M)


def git(*args, check=True):
    p = subprocess.run([GIT, "-C", SOURCE, *args], stdout=subprocess.PIPE,
                       stderr=subprocess.DEVNULL, check=check)
    return p.stdout.decode() if p.returncode == 0 else None


def claimed(text_of):
    """The version that a tree claims, given text_of(path), the text of one
    of its files or None."""
    script = text_of("cmake/version.cmake")
    if script is not None:
        release = re.search(r"^set\(tarvik_release (\S+)\)$", script, re.M).group(1)
        version = re.search(r'^set\(tarvik_version "(.*)"\)$', script, re.M).group(1)
        return version.replace("${tarvik_release}", release)
    return re.search(r"^project\(tarvik VERSION (\S+)", text_of("CMakeLists.txt"), re.M).group(1)


def stamp(seconds, form="%Y-%m-%d %H:%M:%S UTC"):
    return datetime.datetime.fromtimestamp(seconds, datetime.timezone.utc).strftime(form)


def snapshot(base, commit):
    """The version of the "+dev" tree of commit, as its time and hash make it."""
    seconds, full = git("log", "-1", "--format=%ct %H", commit).split()
    return f"{base}+git{stamp(int(seconds), '%Y%m%d.%H%M%S')}.{full[:7]}"


def later(dpkg, a, b):
    """True when dpkg sorts version a after version b."""
    return subprocess.run([dpkg, "--compare-versions", a, "gt", b]).returncode == 0


def moves(cmake, base):
    """The problems of a build's version in a clone, configured once, after
    an edit and after its commit."""
    problems = []
    with tempfile.TemporaryDirectory(prefix="tarvik-version-") as tmp:
        clone, build = os.path.join(tmp, "clone"), os.path.join(tmp, "build")
        subprocess.run([GIT, "clone", "-q", SOURCE, clone], check=True)
        subprocess.run([cmake, "-S", clone, "-B", build, "-DBUILD_TESTING=OFF"], check=True,
                       stdout=subprocess.DEVNULL)
        program = os.path.join(build, "tarvik")

        def built():
            subprocess.run([cmake, "--build", build, "--target", "tarvik"], check=True,
                           stdout=subprocess.DEVNULL)
            out = subprocess.run([program, "--version"], check=True, stdout=subprocess.PIPE)
            return out.stdout.decode().strip().removeprefix("tarvik "), os.stat(program).st_mtime_ns

        first, _ = built()
        with open(os.path.join(clone, "README.md"), "a", encoding="utf-8") as f:
            f.write("\nAn edit.\n")
        edited, when = built()
        again, later_ = built()
        env = dict(os.environ, GIT_AUTHOR_NAME="t", GIT_AUTHOR_EMAIL="t@invalid",
                   GIT_COMMITTER_NAME="t", GIT_COMMITTER_EMAIL="t@invalid")
        subprocess.run([GIT, "-C", clone, "commit", "-q", "-a", "-m", "An edit"], check=True,
                       env=env)
        seconds, full = subprocess.run([GIT, "-C", clone, "log", "-1", "--format=%ct %H"],
                                       check=True, stdout=subprocess.PIPE).stdout.decode().split()
        committed, _ = built()
    want = first + ".dirty"
    print(f"a build in a clone: {first}; after an edit {edited}; after its commit {committed}")
    if edited != want:
        problems.append(f"after an edit the build's --version says {edited}, want {want}")
    if (again, later_) != (edited, when):
        problems.append("a build with nothing changed linked the program again")
    want = f"{base}+git{stamp(int(seconds), '%Y%m%d.%H%M%S')}.{full[:7]}"
    if committed != want:
        problems.append(f"after a commit the build's --version says {committed}, want {want}")
    return problems


def release_edit(cmake, dpkg):
    """The problems of a release tree with an edit, in a clone where a
    commit makes HEAD's tree a release: its version must be the release's
    with "+dirty", sorting after the release and before the release's
    snapshots, and neither the set's build nor its configure may go on."""
    problems = []
    with tempfile.TemporaryDirectory(prefix="tarvik-release-") as tmp:
        clone = os.path.join(tmp, "clone")
        subprocess.run([GIT, "clone", "-q", SOURCE, clone], check=True)
        script = os.path.join(clone, "cmake", "version.cmake")
        with open(script, encoding="utf-8") as f:
            text = f.read()
        release = re.search(r"^set\(tarvik_release (\S+)\)$", text, re.M).group(1)
        with open(script, "w", encoding="utf-8") as f:
            f.write(re.sub(r'^set\(tarvik_version .*\)$', 'set(tarvik_version "${tarvik_release}")',
                           text, flags=re.M))
        env = dict(os.environ, GIT_AUTHOR_NAME="t", GIT_AUTHOR_EMAIL="t@invalid",
                   GIT_COMMITTER_NAME="t", GIT_COMMITTER_EMAIL="t@invalid")
        subprocess.run([GIT, "-C", clone, "commit", "-q", "-a", "-m", "A release"], check=True,
                       env=env)

        def printed():
            return subprocess.run([cmake, "-P", script], check=True,
                                  stdout=subprocess.PIPE).stdout.decode().strip()
        clean = printed()
        with open(os.path.join(clone, "README.md"), "a", encoding="utf-8") as f:
            f.write("\nAn edit.\n")
        edited = printed()
        print(f"a release tree: {clean}; after an edit {edited}")
        if (clean, edited) != (release, release + "+dirty"):
            problems.append(f"a release tree says {clean} and after an edit {edited}, want "
                            f"{release} and {release}+dirty")
        if dpkg and not (later(dpkg, edited, release) and
                         later(dpkg, f"{release}+git20270101.000000.0000000", edited)):
            problems.append(f"dpkg sorts {edited} before {release}, or after its snapshots")
        line = ("tarvik: the release set is made from a commit, and the checkout differs from "
                "HEAD in README.md; commit or stash the change first")
        build = subprocess.run([sys.executable, os.path.join(clone, "cmake", "archive.py"),
                                "current", clone, tmp, cmake, edited], stdout=subprocess.PIPE,
                               stderr=subprocess.STDOUT, text=True)
        if build.returncode == 0 or build.stdout.strip() != line:
            problems.append(f"the set's build of an edited release tree exited "
                            f"{build.returncode} and said {build.stdout.strip()!r}")
        configure = subprocess.run([cmake, "-S", clone, "-B", os.path.join(tmp, "set"),
                                    "-DTARVIK_BINARIES=ON", "-DBUILD_TESTING=OFF"],
                                   stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        if configure.returncode == 0 or "the checkout differs from HEAD in README.md" not in \
                " ".join(configure.stdout.split()):
            problems.append(f"the set's configure of an edited release tree exited "
                            f"{configure.returncode}: {configure.stdout[-400:]!r}")
    return problems


def refused(cmake):
    """The problems of the version of a checkout that git cannot read: one
    whose .git names no repository, and, run as root, one that root owns,
    as nobody, whom git refuses; each must stop cmake/version.cmake with
    one line that gives git's reason."""
    problems = []
    with tempfile.TemporaryDirectory(prefix="tarvik-refused-") as tmp:
        os.chmod(tmp, 0o755)
        clone = os.path.join(tmp, "clone")
        subprocess.run([GIT, "clone", "-q", SOURCE, clone], check=True)
        script = os.path.join(clone, "cmake", "version.cmake")
        cases = [("a root-owned clone, as nobody", "dubious ownership", ["setpriv",
                  f"--reuid={harness.unprivileged()[0]}", f"--regid={harness.unprivileged()[1]}",
                  "--clear-groups", "env", f"HOME={tmp}"])] if os.geteuid() == 0 else []
        cases.append((".git naming no repository", "not a git repository", []))
        for case, reason, prefix in cases:
            if not prefix:
                shutil.rmtree(os.path.join(clone, ".git"))
                with open(os.path.join(clone, ".git"), "w", encoding="utf-8") as f:
                    f.write(f"gitdir: {tmp}/none\n")
            p = subprocess.run(prefix + [cmake, "-P", script], stdout=subprocess.PIPE,
                               stderr=subprocess.PIPE, text=True)
            said = [line.strip() for line in p.stderr.splitlines()
                    if line.strip().startswith("tarvik: ")]
            print(f"{case}: status {p.returncode}; {said[0] if said else p.stderr.strip()}")
            if p.returncode == 0 or len(said) != 1 or reason not in said[0] or p.stdout:
                problems.append(f"{case}: cmake/version.cmake exited {p.returncode}, printed "
                                f"{p.stdout.strip()!r} and said {p.stderr.strip()!r}, want one "
                                f"line with git's {reason!r}")
    return problems


def main():
    global GIT, SOURCE
    SOURCE, GIT, cmake = sys.argv[1:4]
    with open(f"{SOURCE}/CHANGELOG.md", encoding="utf-8") as f:
        changelog = f.read()

    def here(path):
        try:
            with open(f"{SOURCE}/{path}", encoding="utf-8") as f:
                return f.read()
        except FileNotFoundError:
            return None
    version = claimed(here)
    # The releases of the history, oldest first: (version, commit, time).
    releases = []
    for line in git("log", "--reverse", "--first-parent", "--format=%H %ct").splitlines():
        commit, seconds = line.split()
        v = claimed(lambda path, c=commit: git("show", f"{c}:{path}", check=False))
        if not v.endswith("+dev") and all(v != r[0] for r in releases):
            releases.append((v, commit, int(seconds)))
    problems = []
    print(f"version {version}; releases " + ", ".join(f"{v} at {c[:7]}" for v, c, _ in releases))
    if version.endswith("+dev"):
        base = version.removesuffix("+dev")
        if not releases or base != releases[-1][0]:
            problems.append(f"version {version} does not follow the newest release, "
                            f"{releases[-1][0] if releases else 'none'}")
        head = int(git("log", "-1", "--format=%ct"))
        if releases and head <= releases[-1][2]:
            problems.append(f"the commit of this tree, at {stamp(head)}, is no later than "
                            f"release {base}'s, at {stamp(releases[-1][2])}, which a changelog "
                            "entry of this version cannot follow")
        printed = subprocess.run([cmake, "-P", f"{SOURCE}/cmake/version.cmake"], check=True,
                                 stdout=subprocess.PIPE).stdout.decode().strip()
        dirty = subprocess.run([GIT, "-C", SOURCE, "diff", "--quiet", "HEAD", "--"]).returncode
        want = snapshot(base, "HEAD") + (".dirty" if dirty else "")
        print(f"cmake/version.cmake prints {printed}")
        if printed != want:
            problems.append(f"cmake/version.cmake prints {printed}, want {want}")
        dpkg = shutil.which("dpkg")
        if dpkg and not later(dpkg, printed, base):
            problems.append(f"dpkg sorts {printed} before {base}")
        parent = git("rev-parse", "--verify", "-q", "HEAD^", check=False)
        if dpkg and parent and claimed(lambda path: git("show", f"HEAD^:{path}", check=False)) \
                == version:
            before = snapshot(base, "HEAD^")
            if not later(dpkg, printed, before):
                problems.append(f"dpkg sorts {printed} before {before}, the version of HEAD^")
        problems += moves(cmake, base)
        problems += release_edit(cmake, dpkg)
        problems += refused(cmake)
    else:
        made = next((c for v, c, _ in releases if v == version), None)
        changed = git("diff", "--name-only", made, "--").split() if made else []
        if changed:
            problems.append(f"the tree claims release {version} but differs from {made[:7]}, "
                            f"the commit that made it, in {', '.join(changed)}; move the version "
                            f"to {version}+dev first")
    headings = [(m.group(1) or "Unreleased", m.group(2)) for m in HEADING.finditer(changelog)]
    want = [(v, stamp(t)) for v, _, t in reversed(releases)]
    if version.endswith("+dev"):
        want.insert(0, ("Unreleased", None))
    if headings != want:
        problems.append(f"CHANGELOG.md's headings {headings}, want {want}")
    harness.report([("the version and its history", problems)] if problems else [], 1)


if __name__ == "__main__":
    main()
