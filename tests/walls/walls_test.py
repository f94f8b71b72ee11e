#!/usr/bin/env python3
"""The core's wall, from the compiler's own record of what it read.

Every object of the core rooms (driver/, repair/, screens/) in every build
has a dependency file, written by the compiler, that lists each header the
source read.  The core may read only its own driver/korval.h, the generated
version header, platform/os.h and platform/names.h, its target's os_limits.h
with the DOS spellings that header takes in, on DOS the freestanding C
headers, and the system's headers.  Two probes prove that the wall holds: a core source
asking for a layer's header by name does not build, and one reaching it by
a relative path builds but is caught here.
"""

import argparse
import subprocess
import sys
import unittest
from pathlib import Path

SOURCE = Path(__file__).resolve().parents[2]
BUILDS = []          # (build folder, the target whose limits its core takes)
HOST_BUILD = None
CORE_ROOMS = ("rules", "run")


def headers_read(depfile):
    """The files a dependency file lists after its target's colon."""
    text = depfile.read_text().replace("\\\n", " ")
    return [Path(word).resolve() for word in text.split(":", 1)[1].split()]


def allowed_headers(build, target):
    """The project's headers that the core of TARGET, built in BUILD, may read."""
    allowed_files = {SOURCE / "driver/korval.h", SOURCE / "platform/os.h",
                     SOURCE / "platform/names.h",
                     SOURCE / "platform" / target / "os_limits.h",
                     build.resolve() / "generated/korval_version.h"}
    if target in ("dos", "windows"):
        allowed_files.add(SOURCE / "platform/cmdline/dos_spellings.h")
    if target == "dos":   # the freestanding string.h, and what it takes in
        allowed_files.add(SOURCE / "platform/freestanding/strings.h")
        allowed_files |= set((SOURCE / "platform/freestanding/include").glob("*.h"))
    return allowed_files


def is_project_file(path, build):
    """False for the compiler's and the system's own headers."""
    return path.is_relative_to(SOURCE) or path.is_relative_to(build.resolve())


def breaches(build, prefix, target, rooms=CORE_ROOMS):
    """Each header outside the wall that a core room of PREFIX read, by source;
    and the number of dependency files read."""
    found, count = [], 0
    allowed = allowed_headers(build, target)
    for room in rooms:
        # A room is defined at the top of its build, or in tests/.
        folders = [build / sub / "CMakeFiles" / ("%s_%s.dir" % (prefix, room))
                   for sub in ("", "tests")]
        for depfile in sorted(d for folder in folders for d in folder.rglob("*.d")):
            count += 1
            source, *headers = headers_read(depfile)
            for header in headers:
                if header != source and is_project_file(header, build) \
                        and header not in allowed:
                    found.append("%s reads %s" % (source.relative_to(SOURCE),
                                                  header.relative_to(SOURCE)))
    return found, count


def build_probe(name):
    return subprocess.run(["cmake", "--build", str(HOST_BUILD), "--target", name],
                          stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)


class Walls(unittest.TestCase):
    def test_every_core_source_of_every_build_reads_only_what_it_may(self):
        for build, prefix, target in BUILDS:
            with self.subTest(build=str(build), rooms=prefix):
                found, count = breaches(build, prefix, target)
                self.assertGreaterEqual(count, 9, "the core's dependency files are missing")
                self.assertEqual(found, [])

    def test_a_layer_header_asked_for_by_name_does_not_build(self):
        done = build_probe("korval_wall_by_name")
        self.assertNotEqual(done.returncode, 0, done.stdout)
        self.assertIn("layer.h", done.stdout)

    def test_a_layer_header_reached_by_a_relative_path_is_caught(self):
        done = build_probe("korval_wall_by_path")
        self.assertEqual(done.returncode, 0, done.stdout)
        found, count = breaches(HOST_BUILD, "korval_wall", "posix", rooms=("by_path",))
        self.assertEqual(count, 1)
        self.assertEqual(found, ["tests/walls/by_path.cpp reads platform/common/layer.h"])


def main():
    global HOST_BUILD
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--host-build", required=True, help="the POSIX build's folder")
    parser.add_argument("--cross-build", action="append", default=[], metavar="TARGET=FOLDER",
                        help="a DOS or Windows build's folder")
    options, rest = parser.parse_known_args()
    HOST_BUILD = Path(options.host_build)
    BUILDS.append((HOST_BUILD, "korval", "posix"))
    BUILDS.append((HOST_BUILD, "korval_dos", "dos"))   # the in-memory countdown's core
    for pair in options.cross_build:
        target, folder = pair.split("=", 1)
        BUILDS.append((Path(folder), "korval", target))
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)


if __name__ == "__main__":
    main()
