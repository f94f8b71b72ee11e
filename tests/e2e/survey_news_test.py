#!/usr/bin/env python3
"""A POSIX survey's news as its user takes it: the family to repair among
many in the last lines, and the command given for it pasted into real
shells as it stands, which repairs that very table whatever the folder's
name holds (none is given where a name shows with "?")."""

import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from scenarios import MATCH, member, table  # noqa: E402

PROGRAM = None
OUT_OF_STEP = 0x99
# Folder names that a shell would take apart or expand unless quoted.
NAMES = [
    "o'brien",
    "''",
    "my data",
    "a&b^c(d)!e%f%",
    "back\\slash",
    "-dash",
    "--check",
    "$HOME`id`\"q\"$(id)",
    "star*[x]?{a,b}",
    "semi;colon|pipe<>#",
    "~tilde",
    "caf\u00e9",
]
# Names that show with "?": a pasted command would name another folder.
SHOWN_WITH_QUESTION_MARKS = ["tab\there", "new\nline", "bell\a", "c1\u0085"]
SHELLS = [shell for shell in ("sh", "dash", "bash") if shutil.which(shell)]


class PastedCommands(unittest.TestCase):

    def setUp(self):
        self.root = Path(tempfile.mkdtemp(prefix="korval-pasted-"))
        # The shells find the program by the name that the command gives.
        self.bin = self.root / "bin"
        self.bin.mkdir()
        (self.bin / "korval").symlink_to(PROGRAM)
        self.work = self.root / "work"
        self.work.mkdir()

    def tearDown(self):
        shutil.rmtree(self.root)

    def family_in(self, name):
        folder = self.work / name
        folder.mkdir()
        (folder / "CUST.DB").write_bytes(table(MATCH))
        (folder / "CUST.F").write_bytes(member(OUT_OF_STEP))
        return folder

    def news_line(self, name):
        """The survey's line for the table in folder NAME, as typed."""
        survey = subprocess.run([PROGRAM, "--check", name + "/*.*"], cwd=self.work,
                                stdout=subprocess.PIPE, timeout=60)
        self.assertEqual(survey.returncode, 2, survey.stdout)
        lines = [line for line in survey.stdout.decode("utf-8", "replace").split("\r\n")
                 if line.startswith("   To repair ")]
        self.assertEqual(len(lines), 1, survey.stdout)
        return lines[0]

    def test_the_command_repairs_the_table_in_every_shell(self):
        self.assertTrue(SHELLS, "no shell to paste into")
        for name in NAMES:
            folder = self.family_in(name)
            line = self.news_line(name)
            command = line[line.rindex(": korval ") + 2:]
            for shell in SHELLS:
                with self.subTest(name=name, shell=shell):
                    (folder / "CUST.F").write_bytes(member(OUT_OF_STEP))
                    environment = dict(os.environ, PATH="%s:%s" % (self.bin, os.environ["PATH"]))
                    run = subprocess.run([shell, "-c", command], cwd=self.work, input=b"Y",
                                         stdout=subprocess.PIPE, env=environment, timeout=60)
                    self.assertEqual(run.returncode, 0, run.stdout)
                    self.assertIn(b"Changing/fixing CUST.F", run.stdout)
                    self.assertEqual((folder / "CUST.F").read_bytes()[0], MATCH)

    def test_no_command_where_a_name_shows_with_question_marks(self):
        for name in SHOWN_WITH_QUESTION_MARKS:
            with self.subTest(name=repr(name)):
                self.family_in(name)
                self.assertTrue(self.news_line(name).endswith(": check the table on its own"))


class NewsAtTheEnd(unittest.TestCase):
    """One family out of step among 18 tables, beside tables passed over
    for their names: the last five lines name it and give its command."""

    def test_the_family_to_repair_is_in_the_last_five_lines(self):
        with tempfile.TemporaryDirectory(prefix="korval-news-") as work:
            folder = Path(work)
            for n in range(18):
                (folder / ("T%02d.DB" % n)).write_bytes(table(MATCH))
                for extension in ("F", "R", "SET", "VAL"):
                    byte = OUT_OF_STEP if n == 11 and extension == "R" else MATCH
                    (folder / ("T%02d.%s" % (n, extension))).write_bytes(member(byte))
            for name in ("destination.db", "paradox-ascii.db", "to multiple.db"):
                (folder / name).write_bytes(table(MATCH))
            survey = subprocess.run([PROGRAM, "--check", "*.*"], cwd=folder,
                                    stdout=subprocess.PIPE, timeout=60)
            self.assertEqual(survey.returncode, 2)
            lines = survey.stdout.decode().split("\r\n")
            self.assertEqual(lines[-1], "", "the report ends with a line end")
            last_five = lines[-6:-1]
            self.assertEqual(last_five[-1], "   To repair T11.DB: korval 'T11.*'")
            self.assertTrue(last_five[0].startswith("   Tables checked: 18; members: 71 in step, "
                                                    "1 out of step"), last_five)
            self.assertEqual(sum("T11" in line for line in lines[-6:]), 1, lines[-6:])


def main():
    global PROGRAM
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--program", required=True)
    options, rest = parser.parse_known_args()
    PROGRAM = str(Path(options.program).resolve())
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)


if __name__ == "__main__":
    main()
