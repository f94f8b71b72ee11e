#!/usr/bin/env python3
"""The release artefacts in dist/, tried as a user would: the Debian package
installed into a scratch root and run, the DOS ZIP unpacked and its program
run under DOSBox, the Windows ZIP unpacked and its program run under Wine.
"""

import argparse
import gzip
import os
import shutil
import subprocess
import sys
import tempfile
import unittest
import zipfile
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from scenarios import MATCH, member, table  # noqa: E402

DIST = None
VERSION = None
HERE = Path(__file__).resolve().parent
FLOPPY_BYTES = 360 * 1024


def run_scenarios(target, program, only):
    done = subprocess.run([sys.executable, str(HERE / "run_scenarios.py"), "--target", target,
                           "--program", str(program), "--only", only],
                          stdout=subprocess.PIPE, text=True, timeout=600)
    return done.returncode, done.stdout


class Release(unittest.TestCase):

    def setUp(self):
        self.scratch = Path(tempfile.mkdtemp(prefix="korval-release-"))

    def tearDown(self):
        shutil.rmtree(self.scratch)

    def unpack(self, name, expected_names):
        archive = DIST / name
        with zipfile.ZipFile(archive) as z:
            self.assertEqual(sorted(z.namelist()), sorted(expected_names))
            z.extractall(self.scratch)
        for text_file in ("KORVAL.TXT", "LICENSE.TXT"):
            text = (self.scratch / text_file).read_bytes()
            self.assertNotIn(b"\r", text.replace(b"\r\n", b""), text_file + ": a CR without its LF")
            self.assertEqual(text.count(b"\n"), text.count(b"\r\n"), text_file + ": an LF without its CR")
            text.decode("ascii")
        licence = (self.scratch / "LICENSE.TXT").read_bytes().replace(b"\r\n", b"\n")
        self.assertEqual(licence, (Path(__file__).resolve().parents[2] / "LICENSE").read_bytes())
        guide = (self.scratch / "KORVAL.TXT").read_bytes()
        self.assertTrue(guide.startswith(b"KORVAL %s - " % VERSION.encode()), guide[:40])
        widths = [len(line) for line in guide.split(b"\r\n")]
        self.assertLessEqual(max(widths), 79, "a line of the guide is wider than 79 columns")
        return archive

    def test_the_dos_zip_fits_a_floppy_and_its_program_runs_under_dosbox(self):
        archive = self.unpack("korval-%s-dos.zip" % VERSION, ["KORVAL.COM", "KORVAL.TXT", "LICENSE.TXT"])
        self.assertLess(archive.stat().st_size, FLOPPY_BYTES)
        status, report = run_scenarios("dos", self.scratch / "KORVAL.COM", "whole family")
        self.assertEqual(status, 0, report)
        self.assertIn("1 passed, 0 failed", report)

    def test_the_windows_zip_runs_under_wine(self):
        self.unpack("korval-%s-windows.zip" % VERSION, ["korval.exe", "KORVAL.TXT", "LICENSE.TXT"])
        status, report = run_scenarios("windows", self.scratch / "korval.exe", "whole family")
        self.assertEqual(status, 0, report)
        self.assertIn("1 passed, 0 failed", report)

    def test_the_debian_package_installs_runs_and_removes_cleanly(self):
        package = DIST / ("korval_%s_amd64.deb" % VERSION)
        fields = subprocess.run(["dpkg-deb", "-f", str(package)], stdout=subprocess.PIPE,
                                text=True, check=True).stdout
        self.assertIn("Package: korval\n", fields)
        self.assertIn("Section: utils\n", fields)
        self.assertIn("MIT License", fields)
        depends = next(line for line in fields.splitlines() if line.startswith("Depends:"))
        packages = {d.split()[0] for d in depends[len("Depends:"):].split(",")}
        self.assertEqual(packages, {"libc6"})

        root = self.scratch / "root"
        for folder in ("var/lib/dpkg/info", "var/lib/dpkg/updates"):
            (root / folder).mkdir(parents=True)
        (root / "var/lib/dpkg/status").touch()
        # An ordinary user installs into the scratch root too (--force-not-root;
        # dpkg looks for ldconfig and start-stop-daemon in /usr/sbin).
        dpkg = ["dpkg", "--root=%s" % root, "--force-script-chrootless", "--force-depends",
                "--force-not-root", "--log=/dev/null"]
        dpkg_environment = dict(os.environ, PATH=os.pathsep.join(
            [os.environ.get("PATH", ""), "/usr/sbin", "/sbin"]))
        subprocess.run(dpkg + ["-i", str(package)], check=True, stdout=subprocess.DEVNULL,
                       env=dpkg_environment)
        installed = root / "usr/bin/korval"
        self.assertTrue((root / "usr/share/man/man1/korval.1.gz").exists())
        self.assertTrue((root / "usr/share/doc/korval/copyright").exists())
        changelog = gzip.decompress((root / "usr/share/doc/korval/changelog.gz").read_bytes())
        self.assertTrue(changelog.startswith(b"korval (%s) " % VERSION.encode()), changelog[:40])
        manual = gzip.decompress((root / "usr/share/man/man1/korval.1.gz").read_bytes())
        self.assertIn(b'"KORVAL %s"' % VERSION.encode(), manual.splitlines()[0])
        version = subprocess.run([str(root / "usr/bin/korval"), "--version"],
                                 stdout=subprocess.PIPE, check=True, timeout=30).stdout
        self.assertEqual(version, b"KORVAL %s\r\n" % VERSION.encode())

        family = self.scratch / "family"
        family.mkdir()
        (family / "CUST.DB").write_bytes(table(MATCH))
        (family / "CUST.VAL").write_bytes(member())
        done = subprocess.run([str(installed), "CUST.*"], cwd=family, input=b"Y",
                              stdout=subprocess.PIPE, timeout=30)
        self.assertEqual(done.returncode, 0)
        self.assertIn(b"Changing/fixing CUST.VAL", done.stdout)
        self.assertEqual((family / "CUST.VAL").read_bytes()[0], MATCH)

        subprocess.run(dpkg + ["--purge", "korval"], check=True, stdout=subprocess.DEVNULL,
                       env=dpkg_environment)
        left = [str(p.relative_to(root)) for p in root.rglob("*")
                if p.is_file() and not str(p.relative_to(root)).startswith("var/lib/dpkg")]
        self.assertEqual(left, [])
        self.assertFalse((root / "usr/bin").exists() and any((root / "usr/bin").iterdir()))


def main():
    global DIST, VERSION
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--dist", required=True)
    parser.add_argument("--version", required=True)
    options, rest = parser.parse_known_args()
    DIST = Path(options.dist)
    VERSION = options.version
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)


if __name__ == "__main__":
    main()
