#!/usr/bin/env python3
"""KORVAL under changes made while it waits, broken output and big folders.

Each test runs the real program in a scratch folder.
"""

import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import time
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from scenarios import (BANNER, MATCH, changing, member, not_changing, table,  # noqa: E402
                       unable_to_read, walk)

PROGRAM = None
WAIT_SECONDS = 20


def wait_until_reading_input(process):
    """Waits until the program is blocked reading its standard input."""
    end = time.monotonic() + WAIT_SECONDS
    while time.monotonic() < end:
        try:
            fields = Path("/proc/%d/syscall" % process.pid).read_text().split()
        except OSError:
            fields = []
        # read(2) is system call 0 on x86-64, and its first argument the fd.
        if len(fields) > 1 and fields[0] == "0" and int(fields[1], 16) == 0:
            return
        time.sleep(0.01)
    raise AssertionError("the program never waited for a key")


class Faults(unittest.TestCase):

    def setUp(self):
        self.folder = Path(tempfile.mkdtemp(prefix="korval-faults-"))
        self.files = {"CUST.DB": table(MATCH), "CUST.F": member(), "CUST.VAL": member()}
        for name, content in self.files.items():
            (self.folder / name).write_bytes(content)

    def tearDown(self):
        shutil.rmtree(self.folder)

    def start(self, stdout=subprocess.PIPE, stderr=None):
        return subprocess.Popen([PROGRAM, "CUST.*"], cwd=self.folder, stdin=subprocess.PIPE,
                                stdout=stdout, stderr=stderr, start_new_session=True)

    def answer(self, process, key=b"Y"):
        process.stdin.write(key)
        process.stdin.close()
        output = b""
        if process.stdout:
            output = process.stdout.read()
            process.stdout.close()
        return output, process.wait(timeout=WAIT_SECONDS)

    def first_byte(self, name):
        return (self.folder / name).read_bytes()[0]

    def test_the_table_is_read_only_after_the_answer(self):
        process = self.start()
        wait_until_reading_input(process)
        (self.folder / "CUST.DB").write_bytes(table(0x77))
        output, status = self.answer(process)
        self.assertEqual(status, 0)
        self.assertEqual(output, walk(not_changing("CUST.DB"), changing("CUST.F"),
                                      changing("CUST.VAL")))
        self.assertEqual(self.first_byte("CUST.F"), 0x77)
        self.assertEqual(self.first_byte("CUST.VAL"), 0x77)

    def test_a_table_cut_short_while_waiting_stamps_nothing(self):
        process = self.start()
        wait_until_reading_input(process)
        os.truncate(self.folder / "CUST.DB", 40)
        output, status = self.answer(process)
        self.assertEqual(status, 1)
        self.assertEqual(output, BANNER + unable_to_read("CUST.DB"))
        for name in ("CUST.F", "CUST.VAL"):
            self.assertEqual((self.folder / name).read_bytes(), self.files[name])

    def test_broken_standard_output_does_not_stop_the_stamping_but_is_an_error(self):
        # The walk that was answered Y finishes; the lost report is status 1
        # and one line on standard error.
        for how in ("closed", "a full disk", "a reader that went away"):
            with self.subTest(output=how):
                for name, content in self.files.items():
                    (self.folder / name).write_bytes(content)
                errors = tempfile.TemporaryFile()
                if how == "closed":
                    process = subprocess.Popen(
                        ["/bin/sh", "-c", 'exec "$0" "CUST.*" >&-', PROGRAM], cwd=self.folder,
                        stdin=subprocess.PIPE, stderr=errors, start_new_session=True)
                elif how == "a full disk":
                    with open("/dev/full", "wb") as full:
                        process = self.start(stdout=full, stderr=errors)
                else:
                    reader, writer = os.pipe()
                    os.close(reader)
                    process = self.start(stdout=writer, stderr=errors)
                    os.close(writer)
                _, status = self.answer(process)
                errors.seek(0)
                self.assertEqual(errors.read(),
                                 b"KORVAL: the report could not be written in full\r\n")
                self.assertEqual(status, 1)
                self.assertEqual(self.first_byte("CUST.F"), MATCH)
                self.assertEqual(self.first_byte("CUST.VAL"), MATCH)

    def test_a_report_that_fits_ends_with_nothing_on_standard_error(self):
        process = self.start(stderr=subprocess.PIPE)
        output, status = self.answer(process)
        self.assertEqual(status, 0)
        self.assertEqual(process.stderr.read(), b"")
        self.assertIn(b"Done!", output)


class BigFolder(unittest.TestCase):
    """A walk over a folder of 100,000 entries completes, in memory that grows
    with the matches, not with the folder."""

    ENTRIES = 100_000

    def make_folder(self, entries):
        folder = Path(tempfile.mkdtemp(prefix="korval-big-"))
        self.addCleanup(shutil.rmtree, folder)
        (folder / "CUST.DB").write_bytes(table(MATCH))
        (folder / "CUST.F").write_bytes(member())
        for i in range(entries):
            (folder / ("%08d.DAT" % i)).touch()
        return folder

    def test_memory_does_not_grow_with_unmatched_entries(self):
        small = self.make_folder(100)
        big = self.make_folder(self.ENTRIES)
        peaks = {}
        for name, folder in (("small", small), ("big", big)):
            # GNU time reports the peak resident size of the program alone.
            done = subprocess.run(["/usr/bin/time", "-f", "%M", PROGRAM, "CUST.*"], cwd=folder,
                                  input=b"Y", stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                                  check=True, timeout=300)
            peaks[name] = int(done.stderr.split()[-1])
        # One matching file either way: the 100,000 others may cost the
        # directory reading's buffers, not a record each.
        print("peak memory in KiB:", peaks, file=sys.stderr)
        self.assertLess(peaks["big"], peaks["small"] + 2048, peaks)
        changed = (big / "CUST.F").read_bytes()[0]
        self.assertEqual(changed, MATCH)


def main():
    global PROGRAM
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--program", required=True)
    options, rest = parser.parse_known_args()
    PROGRAM = os.path.abspath(options.program)
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)


if __name__ == "__main__":
    main()
