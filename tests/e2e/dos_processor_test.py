#!/usr/bin/env python3
"""KORVAL.COM on an emulated 8086, 80286 and 80386, under DOSBox-X.

Its compiled code needs an 80386; the start tests for one in 8086
instructions.  On an 8086 or an 80286 the run must say so in its one line,
end with status 1 and touch nothing; on an 80386 it runs as always.  A start
that ran 32-bit code on an 80286 would hang or crash the emulated machine,
and the batch file would never end.
"""

import argparse
import shutil
import sys
import tempfile
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
import dosbox  # noqa: E402
from scenarios import MATCH, MEMBERS, WHOLE_WALK, family  # noqa: E402

PROGRAMS = None   # the DOS build's folder
NEEDS_386 = b"KORVAL needs an 80386 or later.\r\n"
SECONDS = 30      # twenty times a run; a start that hangs fails the test


class Processors(unittest.TestCase):
    def run_on(self, cputype):
        """Runs KORVAL.COM CUST.* with the answer y on an emulated CPUTYPE;
        answers its output, its status and the family's files after it."""
        scratch = Path(tempfile.mkdtemp(prefix="korval-cpu-"))
        try:
            drive_c = scratch / "C"
            (drive_c / "F").mkdir(parents=True)
            shutil.copy(Path(PROGRAMS) / "KORVAL.COM", drive_c / "KORVAL.COM")
            for name, content in family().items():
                (drive_c / "F" / name).write_bytes(content)
            (drive_c / "KEYS").write_bytes(b"y")
            lines = ["CD C:\\F", "C:\\KORVAL.COM CUST.* <C:\\KEYS >C:\\OUT"]
            lines += dosbox.errorlevel_lines("R", "C:\\RC")
            dosbox.run_batch(drive_c, lines, emulator="dosbox-x", cputype=cputype,
                             helpers=PROGRAMS, timeout=SECONDS)
            after = {p.name: p.read_bytes() for p in (drive_c / "F").iterdir()}
            return (drive_c / "OUT").read_bytes(), dosbox.read_status(drive_c / "RC"), after
        finally:
            shutil.rmtree(scratch)

    def test_an_8086_and_an_80286_get_the_one_line_and_nothing_is_touched(self):
        for cputype in ("8086", "286"):
            with self.subTest(cputype=cputype):
                output, status, after = self.run_on(cputype)
                self.assertEqual(output, NEEDS_386)
                self.assertEqual(status, 1)
                self.assertEqual(after, family())

    def test_an_80386_runs_as_always(self):
        output, status, after = self.run_on("386")
        self.assertEqual(output, WHOLE_WALK)
        self.assertEqual(status, 0)
        want = family()
        for name in MEMBERS:
            want[name] = bytes([MATCH]) + want[name][1:]
        self.assertEqual(after, want)


def main():
    global PROGRAMS
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--programs", required=True, help="folder of KORVAL.COM and CLOSEOUT.COM")
    options, rest = parser.parse_known_args()
    dosbox.skip_unless_installed("dosbox-x")
    PROGRAMS = str(Path(options.programs).resolve())
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)


if __name__ == "__main__":
    main()
