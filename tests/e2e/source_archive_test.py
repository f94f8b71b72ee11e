#!/usr/bin/env python3
"""The source archive rebuilds the release, byte for byte.

build/release/dist/korval-VERSION-src.tar.gz is unpacked into an empty folder elsewhere,
with nothing from the clone (no .git: the archive carries the commit's time
itself).  There:
- the release is built again, in another folder, later, in another time
  zone and locale, with another umask and (when the test runs as root) as
  another user; every release file must have the same bytes as build/release/dist/'s;
  on a difference, diffoscope (when installed) shows where;
- the README's build command and the test workflow pass;
- no configure of either warns, the builds inside them included.
"""

import argparse
import os
import shutil
import subprocess
import sys
import tarfile
import tempfile
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
import wine  # noqa: E402

DIST = None
VERSION = None
SOURCE = Path(__file__).resolve().parents[2]
# Unlike the build that made build/release/dist/: UTC+14, a UTF-8 locale, files for the
# owner alone.
OTHER_ENVIRONMENT = {"TZ": "Pacific/Kiritimati", "LC_ALL": "C.UTF-8", "LANG": "C.UTF-8"}
OTHER_UMASK = 0o077
OTHER_USER = "nobody"
BUILD_SECONDS = 1800


def unpack(into):
    """The source archive unpacked into INTO; answers the tree's folder."""
    with tarfile.open(DIST / ("korval-%s-src.tar.gz" % VERSION)) as archive:
        archive.extractall(into)
    return into / ("korval-%s" % VERSION)


def cmake_warnings(log):
    """Each CMake warning in LOG, with the lines that say what it is."""
    lines = log.splitlines()
    return ["\n".join(lines[i:i + 6]) for i, line in enumerate(lines) if "CMake Warning" in line]


def files_in(folder):
    """Every file under FOLDER, as folder/name."""
    return sorted(p.relative_to(folder).as_posix() for p in folder.rglob("*") if p.is_file())


def environment(home, **extra):
    """The environment of a build from the archive: the caller's, without a
    SOURCE_DATE_EPOCH of its own, so that the archive's is the one used."""
    env = {k: v for k, v in os.environ.items() if k != "SOURCE_DATE_EPOCH"}
    env.update(HOME=str(home), **extra)
    return env


def run(command, cwd, env, user=None, umask=None):
    prefix = ["runuser", "-u", user, "--"] if user else []
    done = subprocess.run(prefix + ["bash", "-c", ("umask %03o; " % umask if umask else "")
                                    + command], cwd=cwd, env=env, stdout=subprocess.PIPE,
                          stderr=subprocess.STDOUT, text=True, timeout=BUILD_SECONDS)
    return done.returncode, done.stdout


class SourceArchive(unittest.TestCase):
    def setUp(self):
        self.scratch = Path(tempfile.mkdtemp(prefix="korval-source-"))
        os.chmod(self.scratch, 0o755)
        self.addCleanup(shutil.rmtree, self.scratch)

    def test_it_carries_the_commits_time_and_no_git(self):
        tree = unpack(self.scratch)
        self.assertFalse((tree / ".git").exists())
        if (SOURCE / ".git").exists():
            commit_time = subprocess.run(["git", "-C", str(SOURCE), "log", "-1", "--format=%ct"],
                                         stdout=subprocess.PIPE, text=True, check=True).stdout
            self.assertEqual((tree / "SOURCE_DATE_EPOCH").read_text(), commit_time)

    def test_a_release_built_from_it_elsewhere_has_the_same_bytes(self):
        folder = self.scratch / "another" / "place"
        folder.mkdir(parents=True)
        tree = unpack(folder)
        user = OTHER_USER if os.geteuid() == 0 else None
        if user:
            shutil.chown(self.scratch, user)
            for root, dirs, files in os.walk(self.scratch):
                for name in dirs + files:
                    shutil.chown(os.path.join(root, name), user)
        status, log = run("cmake --preset release >/dev/null && "
                          "cmake --build --preset release --target dist", tree,
                          environment(self.scratch, **OTHER_ENVIRONMENT), user, OTHER_UMASK)
        self.assertEqual(status, 0, log[-3000:])
        # No configure warns, those of the builds inside the release included.
        self.assertEqual(cmake_warnings(log), [])
        rebuilt = tree / "build" / "release" / "dist"
        names = files_in(DIST)
        self.assertEqual(files_in(rebuilt), names)
        differing = [n for n in names if (DIST / n).read_bytes() != (rebuilt / n).read_bytes()]
        shown = ""
        if differing and shutil.which("diffoscope"):
            for name in differing[:3]:
                shown += subprocess.run(["diffoscope", "--text", "-", str(DIST / name),
                                         str(rebuilt / name)], stdout=subprocess.PIPE,
                                        text=True).stdout[:4000]
        self.assertEqual(differing, [], shown)
        checked = subprocess.run(["sha256sum", "-c", "SHA256SUMS"], cwd=rebuilt,
                                 stdout=subprocess.PIPE, text=True)
        self.assertEqual(checked.returncode, 0, checked.stdout)

    def test_the_readme_build_and_the_test_workflow_pass_in_it(self):
        tree = unpack(self.scratch)
        env = environment(self.scratch)
        status, log = run("cmake -P cmake/need-cmake.cmake && cmake --preset posix >/dev/null && "
                          "cmake --build --preset posix --target example </dev/null", tree, env)
        self.assertEqual(status, 0, log[-3000:])
        self.assertIn("stamped nothing", log)
        # The Windows tests' Wine prefix is made in the tree's build, beside korval.exe.
        self.addCleanup(wine.wait_for_server,
                        wine.environment(str(tree / "build" / "test" / "windows" / "korval.exe")))
        # DOSBox-X for the DOS tests, as .ci/install installs it: from its lock file.
        status, log = run("npm ci --prefix tests/dosbox-x --no-audit --no-fund --loglevel=error"
                          " && cmake --workflow --preset test", tree, env)
        self.assertEqual(status, 0, log[-6000:])
        self.assertIn("100% tests passed", log)
        self.assertEqual(cmake_warnings(log), [])


def main():
    global DIST, VERSION
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--dist", required=True)
    parser.add_argument("--version", required=True)
    options, rest = parser.parse_known_args()
    DIST = Path(options.dist).resolve()
    VERSION = options.version
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)


if __name__ == "__main__":
    main()
