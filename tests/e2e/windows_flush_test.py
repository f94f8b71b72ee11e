#!/usr/bin/env python3
"""korval.exe makes each stamp durable: under Wine, FlushFileBuffers becomes
an fsync of the member's host file, which strace sees (with the Wine server
started under it, in a copy of the test's Wine prefix of its own).  And its
check's report reaches a pipe in the blocks of the Windows layer's
TARGET_REPORT_BLOCK_SIZE, each WriteFile a write of the host's."""

import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
import wine  # noqa: E402
from scenarios import MATCH, member, table  # noqa: E402

PROGRAM = None


class Flush(unittest.TestCase):

    def setUp(self):
        self.scratch = Path(tempfile.mkdtemp(prefix="korval-flush-"))
        self.addCleanup(shutil.rmtree, self.scratch, True)
        self.environment = wine.environment(PROGRAM)
        prefix = self.scratch / "wineprefix"
        # The shared prefix is in use by the other Wine tests: their
        # wineserver writes the registry through reg*.tmp files that it
        # renames at once, which a copy made meanwhile must pass over.
        shutil.copytree(self.environment["WINEPREFIX"], prefix, symlinks=True,
                        ignore=shutil.ignore_patterns("reg*.tmp"))
        self.environment["WINEPREFIX"] = str(prefix)
        self.addCleanup(wine.wait_for_server, self.environment)
        self.folder = self.scratch / "F"
        self.folder.mkdir()
        for name, content in {"CUST.DB": table(MATCH), "CUST.F": member(),
                              "CUST.VAL": member(), "CUST.PX": member()}.items():
            (self.folder / name).write_bytes(content)

    def flushed_files(self, args, keys, status, failing=False, output=None):
        """The files under the folder that the run's processes fsync; the
        run must end with STATUS.  FAILING: every fsync fails with EIO, as a
        disk that cannot take the write does."""
        log = self.scratch / "strace.log"
        inject = ["-e", "inject=fsync,fdatasync:error=EIO"] if failing else []
        done = subprocess.run(["strace", "-f", "-qq", "-y", "-e", "trace=fsync,fdatasync",
                               "-e", "signal=none"] + inject +
                              ["-o", str(log), wine.WINE, PROGRAM] + args,
                              cwd=self.folder, input=keys, stdout=subprocess.PIPE,
                              stderr=subprocess.DEVNULL, env=self.environment, timeout=300)
        self.assertEqual(done.returncode, status)
        if output is not None:
            for line in output:
                self.assertIn(line, done.stdout)
        return sorted({Path(path).name for path in
                       re.findall(r"(?:fsync|fdatasync)\(\d+<([^>]*)>\) = 0", log.read_text())
                       if Path(path).parent == self.folder})

    def test_every_stamped_member_is_flushed_to_the_host(self):
        self.assertEqual(self.flushed_files(["CUST.*"], b"Y", 0), ["CUST.F", "CUST.VAL"])
        self.assertEqual((self.folder / "CUST.F").read_bytes()[0], MATCH)

    def test_a_flush_that_fails_is_cannot_write(self):
        self.flushed_files(["CUST.*"], b"Y", 2, failing=True,
                           output=[b"Cannot write CUST.F", b"Cannot write CUST.VAL"])

    def test_a_check_flushes_nothing(self):
        self.assertEqual(self.flushed_files(["/C", "CUST.*"], b"", 2), [])

    LIMITS = Path(__file__).resolve().parents[2] / "platform/windows/os_limits.h"

    def test_a_survey_reaches_a_pipe_in_the_layers_report_blocks(self):
        for n in range(120):
            (self.folder / ("T%03d.DB" % n)).write_bytes(table(MATCH))
            (self.folder / ("T%03d.F" % n)).write_bytes(member(MATCH))
        block = int(re.search(r"TARGET_REPORT_BLOCK_SIZE = (\d+);", self.LIMITS.read_text()).group(1))
        # One log for each thread (-ff), so that no write's line is split.
        log = self.scratch / "write.log"
        reading, writing = os.pipe()
        pipe = os.fstat(reading).st_ino
        run = subprocess.Popen(["strace", "-ff", "-qq", "-y", "-e", "trace=write", "-e",
                                "signal=none", "-o", str(log), wine.WINE, PROGRAM, "/C", "*.*"],
                               cwd=self.folder, stdin=subprocess.DEVNULL, stdout=writing,
                               stderr=subprocess.DEVNULL, env=self.environment)
        os.close(writing)
        with os.fdopen(reading, "rb") as output:
            report = output.read()
        self.assertEqual(run.wait(timeout=300), 2)   # CUST.F is out of step
        logs = "".join(path.read_text() for path in self.scratch.glob("write.log.*"))
        sizes = [int(size) for size in re.findall(r"write\(\d+<pipe:\[%d\]>, .*\) = (\d+)" % pipe,
                                                  logs)]
        self.assertGreater(len(report), 2 * block, "the report fills more than two blocks")
        self.assertEqual(sum(sizes), len(report))
        self.assertEqual(sizes[:-1], [block] * (len(sizes) - 1))
        self.assertLessEqual(sizes[-1], block)


def main():
    global PROGRAM
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--program", required=True)
    options, rest = parser.parse_known_args()
    PROGRAM = os.path.abspath(options.program)
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)


if __name__ == "__main__":
    main()
