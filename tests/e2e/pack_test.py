#!/usr/bin/env python3
"""The release packer (cmake/pack.py) on a small tree: the same bytes
whatever the time zone, umask, hash seed and clock; every entry's time the
source's; the modes 0755 for folders and files with an execute bit of their
own (also where the mount denies execution), 0644 for the rest; the entries
in name order; and a source archive that holds the commit, with git's
modes, never the working tree's edits.  It needs no cross compiler, so it
runs with every test, not only with the release."""

import io
import os
import shutil
import subprocess
import sys
import tarfile
import tempfile
import time
import unittest
import zipfile
from pathlib import Path

PACK = Path(__file__).resolve().parents[2] / "cmake" / "pack.py"
EPOCH = 1_766_577_600   # 2025-12-24 12:00:00 UTC
# The entries, given out of name order; PROGRAM is the one to run.
NAMES = ["zeta.txt", "bin/korval", "alpha.txt", "doc/guide.txt"]
PROGRAM = "bin/korval"

# Runs pack.py with the clock of the Python running it set to CLOCK, and
# os.access denying every execution, as on a noexec mount.
WITH_CLOCK = ("import os, runpy, sys, time\n"
              "clock = float(sys.argv.pop(1))\n"
              "time.time = lambda: clock\n"
              "allowed = os.access\n"
              "os.access = lambda path, mode, **kw: False if mode & os.X_OK else allowed(path, mode)\n"
              "sys.argv = sys.argv[1:]\n"
              "runpy.run_path(sys.argv[0], run_name='__main__')\n")


class Packer(unittest.TestCase):

    def setUp(self):
        self.scratch = Path(tempfile.mkdtemp(prefix="korval-pack-"))
        self.addCleanup(shutil.rmtree, self.scratch)

    def make_tree(self, where, umask):
        """The tree's files, made under UMASK, the program with its run bits."""
        old = os.umask(umask)
        try:
            for name in NAMES:
                path = where / name
                path.parent.mkdir(parents=True, exist_ok=True)
                path.write_bytes(("contents of %s\n" % name).encode())
                if name == PROGRAM:
                    path.chmod(0o777 & ~umask)
        finally:
            os.umask(old)

    def pack(self, kind, tree, environment, clock):
        archive = self.scratch / ("%s-%d.%s" % (tree.name, clock, kind))
        pairs = ["%s=%s" % (name, tree / name) for name in NAMES]
        subprocess.run([sys.executable, "-c", WITH_CLOCK, str(clock), str(PACK), kind,
                        str(archive), str(EPOCH)] + pairs,
                       check=True, env=dict(os.environ, **environment))
        return archive.read_bytes()

    def two_packs(self, kind):
        """The same tree packed twice, in two different settings."""
        first, second = self.scratch / "first", self.scratch / "second"
        self.make_tree(first, 0o022)
        self.make_tree(second, 0o077)
        return (self.pack(kind, first, {"TZ": "UTC", "PYTHONHASHSEED": "1"}, 1e9),
                self.pack(kind, second, {"TZ": "Asia/Tokyo", "PYTHONHASHSEED": "2"}, 2e9))

    def expected_mode(self, name):
        return 0o755 if name == PROGRAM or name.endswith("/") else 0o644

    def test_a_tar_is_the_same_whatever_the_setting(self):
        first, second = self.two_packs("tar")
        self.assertEqual(first, second)
        with tarfile.open(fileobj=io.BytesIO(first)) as tar:
            members = tar.getmembers()
        names = [m.name + ("/" if m.isdir() else "") for m in members]
        self.assertEqual(names, sorted(names))
        self.assertEqual(sorted(n for n in names if not n.endswith("/")), sorted(NAMES))
        for member, name in zip(members, names):
            self.assertEqual(member.mtime, EPOCH, name)
            self.assertEqual(member.mode, self.expected_mode(name), name)
            self.assertEqual((member.uid, member.gid, member.uname, member.gname),
                             (0, 0, "", ""), name)

    def test_a_zip_is_the_same_whatever_the_setting(self):
        first, second = self.two_packs("zip")
        self.assertEqual(first, second)
        with zipfile.ZipFile(io.BytesIO(first)) as z:
            infos = z.infolist()
        names = [info.filename for info in infos]
        self.assertEqual(names, sorted(names))
        self.assertEqual(sorted(n for n in names if not n.endswith("/")), sorted(NAMES))
        for info in infos:
            # The source's time in UTC, whatever the time zone; the mode as
            # the tarballs give it, in the Unix part of the attributes.
            self.assertEqual(info.date_time, time.gmtime(EPOCH)[:6], info.filename)
            self.assertEqual(info.create_system, 3, info.filename)
            self.assertEqual((info.external_attr >> 16) & 0o777, self.expected_mode(info.filename),
                             info.filename)

    def test_the_sums_cover_the_files_in_folders_too_and_hold(self):
        tree = self.scratch / "dist"
        self.make_tree(tree, 0o022)
        subprocess.run([sys.executable, str(PACK), "sums", str(tree)], check=True)
        listed = [line.split("  ", 1)[1] for line in (tree / "SHA256SUMS").read_text().splitlines()]
        self.assertEqual(listed, sorted(NAMES))
        checked = subprocess.run(["sha256sum", "-c", "--strict", "SHA256SUMS"], cwd=tree,
                                 stdout=subprocess.PIPE, text=True)
        self.assertEqual(checked.returncode, 0, checked.stdout)
        # Made again, it lists no file twice and not itself.
        subprocess.run([sys.executable, str(PACK), "sums", str(tree)], check=True)
        self.assertEqual(len((tree / "SHA256SUMS").read_text().splitlines()), len(NAMES))

    def test_a_source_archive_holds_the_commit_with_git_s_modes(self):
        # A clone with a script committed as 100755, and edits not committed:
        # the archive holds the commit, the script's run bit from git.
        clone = self.scratch / "clone"
        clone.mkdir()
        git = ["git", "-C", str(clone), "-c", "user.name=t", "-c", "user.email=t@t"]
        (clone / "README").write_text("committed\n")
        (clone / "run.sh").write_text("#!/bin/sh\n")
        (clone / "run.sh").chmod(0o755)
        subprocess.run(["git", "init", "-q", str(clone)], check=True)
        subprocess.run(git + ["add", "README", "run.sh"], check=True)
        subprocess.run(git + ["commit", "-q", "-m", "x"], check=True)
        (clone / "README").write_text("committed\nnot committed\n")
        (clone / "run.sh").chmod(0o644)
        (clone / "NEW").write_text("not committed\n")
        archive = self.scratch / "src.tar.gz"
        subprocess.run([sys.executable, str(PACK), "source", str(archive), str(EPOCH), str(clone),
                        "p"], check=True)
        with tarfile.open(archive) as tar:
            members = {m.name: m for m in tar.getmembers()}
            self.assertEqual(tar.extractfile("p/README").read(), b"committed\n")
            self.assertEqual(tar.extractfile("p/MANIFEST").read(), b"README\nrun.sh\n")
        self.assertEqual(sorted(members), ["p", "p/MANIFEST", "p/README", "p/SOURCE_DATE_EPOCH",
                                           "p/run.sh"])
        self.assertEqual(members["p/run.sh"].mode, 0o755)
        self.assertEqual(members["p/README"].mode, 0o644)


if __name__ == "__main__":
    unittest.main(verbosity=2)
