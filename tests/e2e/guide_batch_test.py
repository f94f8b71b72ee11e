#!/usr/bin/env python3
"""The guide's DOS batch example, as the guide gives it, under DOSBox-X,
whose shell has FOR as COMMAND.COM has: the FOR line calls FOLDER.BAT for
each of two directories, and each directory comes out stamped with its
own log."""

import argparse
import re
import shutil
import sys
import tempfile
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
import dosbox  # noqa: E402
from scenarios import MATCH, MEMBERS, family  # noqa: E402

GUIDE = Path(__file__).resolve().parents[2] / "doc" / "KORVAL.TXT.in"
PROGRAMS = None   # the DOS build's folder


def guide_lines():
    """The example's lines: the answer file, the FOR line, and FOLDER.BAT's line."""
    guide = GUIDE.read_text()
    answer = re.search(r"^  (ECHO Y>Y\.TXT)$", guide, re.M).group(1)
    for_line = re.search(r"^  (FOR %%D IN .*)$", guide, re.M).group(1)
    folder_bat = re.search(r"where FOLDER\.BAT holds the line\n\n  (.*)\n", guide).group(1)
    return answer, for_line, folder_bat


class GuideBatch(unittest.TestCase):

    def test_the_for_line_calls_folder_bat_for_each_directory(self):
        answer, for_line, folder_bat = guide_lines()
        self.assertIn("CALL FOLDER.BAT", for_line)
        scratch = Path(tempfile.mkdtemp(prefix="korval-guide-"))
        self.addCleanup(shutil.rmtree, scratch)
        drive_c = scratch / "C"
        for folder in ("SALES", "STOCK"):
            (drive_c / folder).mkdir(parents=True)
            for name, content in family().items():
                (drive_c / folder / name).write_bytes(content)
        shutil.copy(Path(PROGRAMS) / "KORVAL.COM", drive_c / "KORVAL.COM")
        (drive_c / "FOLDER.BAT").write_bytes(folder_bat.encode("latin-1") + b"\r\n")
        dosbox.run_batch(drive_c, ["CD C:\\", answer, for_line], emulator="dosbox-x",
                         helpers=PROGRAMS)
        for folder in ("SALES", "STOCK"):
            log = (drive_c / folder / "KORVAL.LOG").read_bytes()
            self.assertIn(b"Done!", log)
            for name in MEMBERS:
                self.assertEqual((drive_c / folder / name).read_bytes()[0], MATCH,
                                 "%s\\%s" % (folder, name))


def main():
    global PROGRAMS
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--programs", required=True, help="the DOS build's folder")
    options, rest = parser.parse_known_args()
    dosbox.skip_unless_installed("dosbox-x")
    PROGRAMS = str(Path(options.programs).resolve())
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)


if __name__ == "__main__":
    main()
