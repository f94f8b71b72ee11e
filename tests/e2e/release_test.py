#!/usr/bin/env python3
"""The release artefacts in build/release/dist/, tried as a user would: the Debian package
installed into a scratch root and run, the others unpacked into scratch
roots and run under qemu, all with their fields and contents checked
(nothing is installed on the building machine); the static Linux archives
unpacked and their programs run under qemu; the DOS ZIP unpacked and its
program run under DOSBox, the Windows ZIP unpacked and its program run
under Wine.
"""

import argparse
import gzip
import io
import os
import re
import shutil
import subprocess
import sys
import tarfile
import tempfile
import unittest
import zipfile
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from elf import elf_header_field, static_pie_faults  # noqa: E402
import wine  # noqa: E402
from scenarios import MATCH, member, table  # noqa: E402

DIST = None
VERSION = None
LINUX = {}      # Debian architecture: (the emulator command it runs under, its objdump)
PACKAGES = []   # the Debian architectures with a package
DOS_HELPERS = None   # the folder of the DOS test helpers, which the ZIPs do not hold
HERE = Path(__file__).resolve().parent
FLOPPY_BYTES = 360 * 1024
# A 360 KiB floppy's data area: 708 sectors of 512 bytes in 354 clusters
# of two, after its boot sector, two FATs and its root directory.
FLOPPY_DATA_CLUSTERS = 354


def release_files():
    """Every file of the release, those in its folders too, as folder/name."""
    return sorted(p.relative_to(DIST).as_posix() for p in DIST.rglob("*") if p.is_file())


ELF_MACHINES = {"amd64": "Advanced Micro Devices X86-64", "i386": "Intel 80386",
                "arm64": "AArch64", "armhf": "ARM", "armel": "ARM"}


def libc6_needed(program, architecture, objdump):
    """The libc6 version that PROGRAM needs, as Debian's own record of the C
    library says it (the symbols file of libc6 for ARCHITECTURE, which dpkg
    keeps for each installed architecture): the highest minimal version
    among the symbols the program takes from it.  A symbol the record does
    not know fails the test."""
    record = Path("/var/lib/dpkg/info/libc6:%s.symbols" % architecture)
    minimal = {}
    for line in record.read_text().splitlines():
        fields = line.split()
        if line.startswith(" ") and len(fields) >= 2 and "@" in fields[0]:
            minimal[fields[0]] = fields[1]
    undefined = subprocess.run([objdump, "-T", str(program)], stdout=subprocess.PIPE, text=True,
                               check=True).stdout
    wanted = re.findall(r"\*UND\*\s+\S+\s+\((GLIBC_[\d.]+)\)\s+(\S+)", undefined)
    versions = []
    for version, name in wanted:
        key = "%s@%s" % (name, version)
        if key not in minimal:
            raise AssertionError("%s is not in %s" % (key, record))
        versions.append(minimal[key])
    return max(versions, key=lambda v: tuple(int(n) for n in re.findall(r"\d+", v)))


def run_scenarios(target, program, only):
    helpers = ["--dos-helpers", DOS_HELPERS] if target == "dos" else []
    done = subprocess.run([sys.executable, str(HERE / "run_scenarios.py"), "--target", target,
                           "--program", str(program), "--only", only] + helpers,
                          stdout=subprocess.PIPE, text=True, timeout=600)
    return done.returncode, done.stdout


class Release(unittest.TestCase):

    def setUp(self):
        self.scratch = Path(tempfile.mkdtemp(prefix="korval-release-"))
        self.addCleanup(shutil.rmtree, self.scratch)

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

    def test_the_checksums_cover_every_release_file_and_hold(self):
        listed = sorted(line.split("  ", 1)[1] for line in
                        (DIST / "SHA256SUMS").read_text().splitlines())
        self.assertEqual(listed, sorted(name for name in release_files() if name != "SHA256SUMS"))
        self.assertIn("korval-%s-dos/KORVAL.COM" % VERSION, listed)
        checked = subprocess.run(["sha256sum", "-c", "SHA256SUMS"], cwd=DIST,
                                 stdout=subprocess.PIPE, text=True)
        self.assertEqual(checked.returncode, 0, checked.stdout)

    def test_the_dos_zip_fits_a_floppy_and_its_program_runs_under_dosbox(self):
        archive = self.unpack("korval-%s-dos.zip" % VERSION, ["KORVAL.COM", "KORVAL.TXT", "LICENSE.TXT"])
        self.assertLess(archive.stat().st_size, FLOPPY_BYTES)
        status, report = run_scenarios("dos", self.scratch / "KORVAL.COM", "whole family")
        self.assertEqual(status, 0, report)
        self.assertIn("1 passed, 0 failed", report)

    def test_the_dos_folder_holds_the_zips_files_plain_on_one_floppy(self):
        """korval-VERSION-dos/, for a DOS without UNZIP: the ZIP's three
        files, byte for byte, which fit one 360 KiB floppy together (in its
        1 KiB clusters), and whose program runs under DOSBox."""
        folder = DIST / ("korval-%s-dos" % VERSION)
        self.unpack("korval-%s-dos.zip" % VERSION, ["KORVAL.COM", "KORVAL.TXT", "LICENSE.TXT"])
        self.assertEqual(sorted(p.name for p in folder.iterdir()),
                         ["KORVAL.COM", "KORVAL.TXT", "LICENSE.TXT"])
        for name in ("KORVAL.COM", "KORVAL.TXT", "LICENSE.TXT"):
            self.assertEqual((folder / name).read_bytes(), (self.scratch / name).read_bytes(), name)
        clusters = sum(-(-p.stat().st_size // 1024) for p in folder.iterdir())
        self.assertLessEqual(clusters, FLOPPY_DATA_CLUSTERS)
        status, report = run_scenarios("dos", folder / "KORVAL.COM", "whole family")
        self.assertEqual(status, 0, report)
        self.assertIn("1 passed, 0 failed", report)

    def test_the_freedos_package_has_the_layout_names_and_metadata_freedos_asks(self):
        """FreeDOS's package rules: a ZIP named for the package (at most 8
        of a-z, 0-9, _), deflated; every name 8.3; APPINFO holds the LSM,
        BIN the program, DOC and SOURCE a folder named for the package."""
        package = DIST / "KORVAL.ZIP"
        self.assertRegex(package.stem.lower(), r"^[a-z0-9_]{1,8}$")
        with zipfile.ZipFile(package) as z:
            files = sorted(i.filename for i in z.infolist() if not i.is_dir())
            self.assertEqual(files, ["APPINFO/KORVAL.LSM", "BIN/KORVAL.COM",
                                     "DOC/KORVAL/KORVAL.TXT", "DOC/KORVAL/LICENSE.TXT",
                                     "SOURCE/KORVAL/SOURCES.ZIP"])
            for info in z.infolist():
                self.assertIn(info.compress_type, (zipfile.ZIP_STORED, zipfile.ZIP_DEFLATED))
                mode = (info.external_attr >> 16) & 0o777
                program = info.is_dir() or info.filename == "BIN/KORVAL.COM"
                self.assertEqual(mode, 0o755 if program else 0o644, info.filename)
                for part in info.filename.rstrip("/").split("/"):
                    self.assertRegex(part, r"^[A-Z0-9_]{1,8}(\.[A-Z0-9_]{1,3})?$", info.filename)
            lsm = z.read("APPINFO/KORVAL.LSM")
            contents = {name: z.read(name) for name in files}
        with zipfile.ZipFile(DIST / ("korval-%s-dos.zip" % VERSION)) as dos:
            self.assertEqual(contents["BIN/KORVAL.COM"], dos.read("KORVAL.COM"))
            self.assertEqual(contents["DOC/KORVAL/KORVAL.TXT"], dos.read("KORVAL.TXT"))
            self.assertEqual(contents["DOC/KORVAL/LICENSE.TXT"], dos.read("LICENSE.TXT"))
        self.assertEqual(lsm.count(b"\n"), lsm.count(b"\r\n"), "an LF without its CR")
        lines = lsm.decode("ascii").split("\r\n")
        self.assertEqual((lines[0], lines[-2], lines[-1]), ("Begin3", "End", ""))
        fields = {}
        for line in lines[1:-2]:
            if line.startswith(" "):
                continue   # a field's continuation line
            key, value = line.split(":", 1)
            fields[key] = value.strip()
        for key in ("Title", "Version", "Entered-date", "Description", "Summary", "Keywords",
                    "Author", "Maintained-by", "Primary-site", "Platforms", "Copying-policy"):
            self.assertTrue(fields.get(key), "LSM field %s" % key)
        self.assertEqual(fields["Title"], "KORVAL")
        self.assertEqual(fields["Version"], VERSION)
        self.assertRegex(fields["Entered-date"], r"^\d{4}-\d\d-\d\d$")
        self.assertEqual(fields["Copying-policy"], "MIT License")
        # Its source: the source archive's files, names, bytes and modes, as a ZIP.
        with tarfile.open(DIST / ("korval-%s-src.tar.gz" % VERSION)) as tar:
            tarred = {m.name + ("/" if m.isdir() else ""):
                      (m.mode, tar.extractfile(m).read() if m.isfile() else b"")
                      for m in tar.getmembers()}
        with zipfile.ZipFile(io.BytesIO(contents["SOURCE/KORVAL/SOURCES.ZIP"])) as sources:
            zipped = {info.filename: ((info.external_attr >> 16) & 0o777, sources.read(info))
                      for info in sources.infolist()}
        self.assertEqual(zipped, tarred)

    def test_the_windows_zip_runs_under_wine(self):
        self.unpack("korval-%s-windows.zip" % VERSION, ["korval.exe", "KORVAL.TXT", "LICENSE.TXT"])
        # The scenarios' Wine prefix is made beside the program, in the scratch folder.
        self.addCleanup(wine.wait_for_server, wine.environment(str(self.scratch / "korval.exe")))
        status, report = run_scenarios("windows", self.scratch / "korval.exe", "whole family")
        self.assertEqual(status, 0, report)
        self.assertIn("1 passed, 0 failed", report)

    def test_the_readmes_tarball_commands_install_for_a_new_account(self):
        """The README's commands for a tarball, as written, in a folder that
        holds the download, for an account as new as Debian makes one (a
        home with /etc/skel's files alone, no ~/.local); then its shell
        finds korval and man finds the manual after . ~/.profile; and the
        README's rm takes both away."""
        readme = (HERE.parents[1] / "README.md").read_text()
        tarball = "korval-%s-linux-amd64.tar.gz" % VERSION
        blocks = [b for b in re.findall(r"^```sh\n(.*?)^```$", readme, re.M | re.S)
                  if b.startswith("tar xzf ")]
        self.assertEqual(len(blocks), 1, "the README's tarball commands")
        self.assertIn(tarball, blocks[0])
        home, downloads = self.scratch / "home", self.scratch / "downloads"
        shutil.copytree("/etc/skel", home)
        downloads.mkdir()
        shutil.copy(DIST / tarball, downloads)
        # The system may have a korval of its own (the .deb's, or the quick
        # start's install): one in a folder ahead on the PATH stands for it,
        # so that the machine's own never decides what the shell finds.
        system = self.scratch / "system"
        system.mkdir()
        (system / "korval").write_text("#!/bin/sh\necho the system's korval\n")
        (system / "korval").chmod(0o755)
        login = {"HOME": str(home), "PATH": "%s:/usr/local/bin:/usr/bin:/bin" % system,
                 "LANG": "C"}

        def shell(command, cwd=home):
            return subprocess.run(["bash", "-c", command], cwd=cwd, env=login,
                                  stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)

        done = shell("set -e\n" + blocks[0], downloads)
        self.assertEqual(done.returncode, 0, done.stdout)
        self.assertEqual(shell("command -v korval").stdout, "%s/korval\n" % system,
                         "the tarball's korval on the PATH before the login")
        done = shell(". ~/.profile && command -v korval && korval --version && man -w korval")
        self.assertEqual(done.returncode, 0, done.stdout)
        self.assertEqual(done.stdout.splitlines(),
                         [str(home / ".local/bin/korval"), "KORVAL %s" % VERSION,
                          str(home / ".local/share/man/man1/korval.1")])
        removal = re.search(r"`(rm ~/\.local/bin/korval\s+~/\.local/share/man/man1/korval\.1)`", readme)
        self.assertIsNotNone(removal, "the README's removal of a tarball's install")
        done = shell(" ".join(removal.group(1).split()))   # as Markdown shows it, on one line
        self.assertEqual(done.returncode, 0, done.stdout)
        self.assertEqual([p for p in (home / ".local").rglob("*") if p.is_file()], [])

    def stamp_a_family(self, command):
        """Runs COMMAND (a program and what it runs under) on a new family,
        answered Y, and checks that it stamped the member."""
        family = self.scratch / "family"
        shutil.rmtree(family, ignore_errors=True)
        family.mkdir()
        (family / "CUST.DB").write_bytes(table(MATCH))
        (family / "CUST.VAL").write_bytes(member())
        done = subprocess.run(command + ["CUST.*"], cwd=family, input=b"Y",
                              stdout=subprocess.PIPE, timeout=60)
        self.assertEqual(done.returncode, 0)
        self.assertIn(b"Changing/fixing CUST.VAL", done.stdout)
        self.assertEqual((family / "CUST.VAL").read_bytes()[0], MATCH)

    def test_the_static_linux_archives_hold_a_program_that_runs_alone(self):
        self.assertEqual(sorted(LINUX), sorted(ELF_MACHINES))
        licence = (Path(__file__).resolve().parents[2] / "LICENSE").read_bytes()
        for architecture, (emulator, _) in sorted(LINUX.items()):
            with self.subTest(architecture=architecture):
                name = "korval-%s-linux-%s" % (VERSION, architecture)
                with tarfile.open(DIST / (name + ".tar.gz")) as archive:
                    self.assertEqual(sorted(archive.getnames()),
                                     [name, name + "/C-LIBRARY", name + "/COPYRIGHT.musl",
                                      name + "/LICENSE", name + "/korval", name + "/korval.1"])
                    archive.extractall(self.scratch)
                folder = self.scratch / name
                program = folder / "korval"
                self.assertEqual((folder / "LICENSE").read_bytes(), licence)
                # The C library inside, named with its version, and its notice.
                self.assertRegex((folder / "C-LIBRARY").read_text(),
                                 r"^korval is linked statically with musl \d+\.\d+\.\d+ "
                                 r"\(Debian's musl-dev [^)]+\); its copyright notice is in "
                                 r"COPYRIGHT.musl.\n$")
                self.assertIn(b"Upstream-Name: musl", (folder / "COPYRIGHT.musl").read_bytes())
                # musl, not the GNU C library: small, and position-independent.
                # 64 KiB, and 8 KiB more for the restore (stripped, i386
                # 67,068 bytes and armel 68,076 with it).
                self.assertLessEqual(program.stat().st_size, 72 * 1024)
                self.assertEqual(static_pie_faults(program), [])
                self.assertIn(b'"KORVAL %s"' % VERSION.encode(),
                              (folder / "korval.1").read_bytes().splitlines()[0])
                self.assertEqual(elf_header_field(program, "Machine"), ELF_MACHINES[architecture])
                command = emulator.split() + [str(program)]
                version = subprocess.run(command + ["--version"], stdout=subprocess.PIPE,
                                         check=True, timeout=60).stdout
                self.assertEqual(version, b"KORVAL %s\r\n" % VERSION.encode())
                self.stamp_a_family(command)

    def test_every_debian_package_is_for_its_architecture(self):
        self.assertEqual(sorted(PACKAGES), ["amd64", "arm64", "armhf", "i386"])
        contents = {}
        for architecture in PACKAGES:
            with self.subTest(architecture=architecture):
                package = DIST / ("korval_%s_%s.deb" % (VERSION, architecture))
                fields = {}
                for line in subprocess.run(["dpkg-deb", "-f", str(package), "Architecture",
                                            "Depends", "Installed-Size"],
                                           stdout=subprocess.PIPE, text=True,
                                           check=True).stdout.splitlines():
                    key, value = line.split(": ", 1)
                    fields[key] = value
                unpacked = self.scratch / architecture
                subprocess.run(["dpkg-deb", "-x", str(package), str(unpacked)], check=True)
                program = unpacked / "usr/bin/korval"
                self.assertEqual(fields["Architecture"], architecture)
                # deb-substvars(5): each regular file in KiB rounded up, one
                # KiB for each other object (the folders, the root included).
                objects = [unpacked] + list(unpacked.rglob("*"))
                size = sum((p.stat().st_size + 1023) // 1024 if p.is_file() else 1
                           for p in objects)
                self.assertEqual(int(fields["Installed-Size"]), size)
                self.assertEqual(elf_header_field(program, "Machine"), ELF_MACHINES[architecture])
                needed = libc6_needed(program, architecture, LINUX[architecture][1])
                self.assertEqual(fields["Depends"], "libc6 (>= %s)" % needed)
                listing = subprocess.run(["dpkg-deb", "-c", str(package)], stdout=subprocess.PIPE,
                                         text=True, check=True).stdout
                contents[architecture] = sorted(line.split()[-1] for line in listing.splitlines())
        self.assertEqual(len({tuple(c) for c in contents.values()}), 1, contents)

    def test_each_foreign_package_runs_from_a_scratch_root(self):
        # Unpacked, never installed on this machine: each foreign package's
        # program runs under qemu-user on the oldest processor it is for,
        # with its C library from the cross toolchain's own root.
        for architecture in sorted(set(PACKAGES) - {"amd64"}):
            with self.subTest(architecture=architecture):
                emulator, objdump = LINUX[architecture]
                sysroot = "/usr/" + Path(objdump).name[:-len("-objdump")]
                root = self.scratch / ("root-" + architecture)
                subprocess.run(["dpkg-deb", "-x", str(DIST / ("korval_%s_%s.deb" % (
                    VERSION, architecture))), str(root)], check=True)
                command = emulator.split() + ["-L", sysroot, str(root / "usr/bin/korval")]
                version = subprocess.run(command + ["--version"], stdout=subprocess.PIPE,
                                         check=True, timeout=60).stdout
                self.assertEqual(version, b"KORVAL %s\r\n" % VERSION.encode())
                self.stamp_a_family(command)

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

        self.stamp_a_family([str(installed)])

        subprocess.run(dpkg + ["--purge", "korval"], check=True, stdout=subprocess.DEVNULL,
                       env=dpkg_environment)
        left = [str(p.relative_to(root)) for p in root.rglob("*")
                if p.is_file() and not str(p.relative_to(root)).startswith("var/lib/dpkg")]
        self.assertEqual(left, [])
        self.assertFalse((root / "usr/bin").exists() and any((root / "usr/bin").iterdir()))


def main():
    global DIST, VERSION, DOS_HELPERS
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--dist", required=True)
    parser.add_argument("--version", required=True)
    parser.add_argument("--linux", action="append", default=[],
                        metavar="ARCHITECTURE=OBJDUMP=EMULATOR",
                        help="a Linux architecture: its objdump, and the emulator it runs under")
    parser.add_argument("--package", action="append", default=[], metavar="ARCHITECTURE",
                        help="a Debian architecture with a package")
    parser.add_argument("--dos-helpers", required=True,
                        help="the folder of the DOS test helpers (VEC1B.COM and the others)")
    options, rest = parser.parse_known_args()
    DIST = Path(options.dist)
    DOS_HELPERS = options.dos_helpers
    VERSION = options.version
    for value in options.linux:
        architecture, objdump, emulator = value.split("=", 2)
        LINUX[architecture] = (emulator, objdump)
    PACKAGES.extend(options.package)
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)


if __name__ == "__main__":
    main()
