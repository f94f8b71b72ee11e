#!/usr/bin/env python3
"""From the quick start to an installed korval: the quick start's two
steps alone (the posix preset's configure and the example target, answered
N) in a build folder of the test's own, then cmake --install into a scratch
DESTDIR, then the uninstall that the README gives (xargs rm over the
install manifest, here with DESTDIR put in front of each name)."""

import os
import shutil
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

SOURCE = Path(__file__).resolve().parents[2]
README = SOURCE / "README.md"
INSTALLED = ["/usr/local/bin/korval", "/usr/local/share/man/man1/korval.1",
             "/usr/local/share/doc/korval/copyright"]


class Install(unittest.TestCase):

    def setUp(self):
        self.scratch = Path(tempfile.mkdtemp(prefix="korval-install-"))
        self.addCleanup(shutil.rmtree, self.scratch)

    def run_command(self, command, cwd=SOURCE, **options):
        done = subprocess.run(command, cwd=cwd, stdout=subprocess.PIPE,
                              stderr=subprocess.STDOUT, **options)
        self.assertEqual(done.returncode, 0, done.stdout.decode(errors="replace")[-2000:])
        return done.stdout

    def test_the_quick_start_build_installs_and_uninstalls(self):
        build = self.scratch / "build"
        self.run_command(["cmake", "--preset", "posix", "-B", str(build)])
        self.run_command(["cmake", "--build", str(build), "--target", "example"], input=b"N")
        # The build made the manifest, so that a root install rewrites a
        # file of the user's instead of making one of root's.
        manifest = build / "install_manifest.txt"
        self.assertTrue(manifest.is_file(), "the build made no install_manifest.txt")

        root = self.scratch / "root"
        self.run_command(["cmake", "--install", str(build)], env=dict(os.environ, DESTDIR=str(root)))
        self.assertEqual(sorted(manifest.read_text().splitlines()), sorted(INSTALLED))
        installed = sorted("/" + str(p.relative_to(root)) for p in root.rglob("*") if p.is_file())
        self.assertEqual(installed, sorted(INSTALLED))
        self.assertEqual(os.stat(root / "usr/local/bin/korval").st_mode & 0o777, 0o755)
        version = self.run_command([str(root / "usr/local/bin/korval"), "--version"])
        self.assertTrue(version.startswith(b"KORVAL "), version)

        self.run_command(["sh", "-c", 'sed "s|^|$1|" "$2" | xargs rm', "uninstall",
                          str(root), str(manifest)])
        self.assertEqual([p for p in root.rglob("*") if not p.is_dir()], [])

    def test_the_readmes_uninstall_leaves_the_prefix_as_it_was(self):
        # The README's uninstall, as an ordinary user gives it (no sudo), in
        # a folder that holds the build as build/posix; the install goes to
        # a scratch prefix that has folders of its own, one of them empty.
        build = self.scratch / "build" / "posix"
        self.run_command(["cmake", "--preset", "posix", "-B", str(build)])
        self.run_command(["cmake", "--build", str(build), "--target", "korval", "install_manifest"])
        prefix = self.scratch / "prefix"
        (prefix / "share").mkdir(parents=True)
        (prefix / "bin").mkdir()
        (prefix / "bin" / "other").write_bytes(b"another program")
        before = tree_of(prefix)
        # Installed twice: the second install finds the first one's folders.
        for _ in range(2):
            self.run_command(["cmake", "--install", str(build), "--prefix", str(prefix)])
        self.assertTrue((prefix / "share/man/man1/korval.1").is_file())
        self.run_command(["bash", "-c", readme_uninstall().replace("sudo ", "")], cwd=self.scratch)
        self.assertEqual(tree_of(prefix), before)


def tree_of(folder):
    """Every folder and file under FOLDER, with each file's bytes."""
    return sorted((str(p.relative_to(folder)), p.read_bytes() if p.is_file() else None)
                  for p in folder.rglob("*"))


def readme_uninstall():
    """The README's uninstall of the quick start's install: its one line."""
    lines = [line for line in README.read_text().splitlines()
             if line.startswith("sudo xargs rm < build/posix/install_manifest.txt")]
    if len(lines) != 1:
        raise AssertionError("the README has %d uninstall lines" % len(lines))
    return lines[0]


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0]] + sys.argv[1:], verbosity=2)
