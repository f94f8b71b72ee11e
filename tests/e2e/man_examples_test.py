#!/usr/bin/env python3
"""The man page's POSIX examples, run in the order the page gives them in
a scratch home folder, with every prompt answered Y: every folder they
stamp has its copy kept first, unchanged, and the page's undo puts the
families back.  And the DOS batch lines of the guide and the page follow
COMMAND.COM's rules."""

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
from scenarios import MATCH, member, table  # noqa: E402

MAN_PAGE = Path(__file__).resolve().parents[2] / "doc" / "korval.1.in"
GUIDE = Path(__file__).resolve().parents[2] / "doc" / "KORVAL.TXT.in"
PROGRAM = None
ROFF_ESCAPES = [("\\-", "-"), ("\\(dq", '"'), ("\\(aq", "'"), ("\\e", "\\")]


def commands_of(section_start, section_end):
    """The command lines (.B) of the man page between two headings or
    texts, as a shell takes them."""
    page = MAN_PAGE.read_text()
    section = page[page.index(section_start):page.index(section_end)]
    commands = []
    for line in section.splitlines():
        if line.startswith(".B "):
            command = line[3:]
            for escape, character in ROFF_ESCAPES:
                command = command.replace(escape, character)
            commands.append(command)
    return commands


# The bundled example's names; CUST.F's byte 0 is the one that the page's
# undo example puts back.
def family():
    return {"CUST.DB": table(MATCH), "CUST.F": member(0x3C), "CUST.F1": member(0x22),
            "CUST.R": member(0x23), "CUST.SET": member(0x24), "CUST.VAL": member(0x25),
            "CUST.PX": member(0x11)}


FOLDERS = ("sales", "stock")


class ManPageExamples(unittest.TestCase):
    """The POSIX examples in the order the page gives them, as an ordinary
    user in a home folder of the test's own, every prompt answered Y."""

    def setUp(self):
        self.home = Path(tempfile.mkdtemp(prefix="korval-man-"))
        self.addCleanup(shutil.rmtree, self.home)
        self.px = self.home / "px"
        for folder in FOLDERS:
            (self.px / folder).mkdir(parents=True)
            for name, content in family().items():
                (self.px / folder / name).write_bytes(content)
        self.environment = dict(os.environ, HOME=str(self.home),
                                PATH=os.path.dirname(PROGRAM) + os.pathsep + os.environ["PATH"])

    def run_script(self, commands):
        result = subprocess.run(["bash", "-c", "\n".join(commands) + "\n"], input=b"Y" * 32,
                                cwd=self.home, env=self.environment, capture_output=True,
                                timeout=60)
        self.assertEqual(result.returncode, 0, result.stderr)
        return result

    def test_the_examples_in_order_keep_a_copy_of_all_they_stamp(self):
        commands = commands_of(".SH EXAMPLES", "On Windows")
        self.assertTrue(commands[0].startswith("mkdir ~/px-saved && cp"), commands)
        self.assertTrue(any(c.startswith("for ") for c in commands), commands)
        self.run_script(commands)
        saved = self.home / "px-saved"
        for folder in FOLDERS:
            for name, content in family().items():
                now = (self.px / folder / name).read_bytes()
                if name in ("CUST.DB", "CUST.PX"):
                    self.assertEqual(now, content, "%s/%s changed" % (folder, name))
                else:
                    self.assertEqual(now[0], MATCH, "%s/%s was not stamped" % (folder, name))
                # Every folder stamped has its copy, as it was before.
                self.assertEqual((saved / folder / name).read_bytes(), content,
                                 "the kept copy of %s/%s" % (folder, name))
        listing = (self.home / "px-check.txt").read_bytes()
        self.assertIn(b"out of step   3C  CUST.F\r\n", listing)
        log = (self.home / "korval.log").read_bytes()
        for folder in FOLDERS:
            self.assertIn(b"== %s/" % str(self.px / folder).encode(), log)
        self.assertNotIn(b"\r", log)

        # The undo: one member's old byte back, as the listing shows it; then
        # the whole kept copy back.
        undo = commands_of('.SH "UNDOING A REPAIR"', "On DOS,")
        byte_back = [c for c in undo if c.startswith("printf ")]
        self.assertEqual(len(byte_back), 1, undo)
        self.run_script(["cd ~/px/sales", byte_back[0]])
        self.assertEqual((self.px / "sales" / "CUST.F").read_bytes(), family()["CUST.F"])
        copy_back = re.search(r'Copy the kept folder back:\n\.BR "([^"]*)"', MAN_PAGE.read_text())
        self.assertIsNotNone(copy_back)
        self.run_script([copy_back.group(1).replace("\\-", "-")])
        for folder in FOLDERS:
            for name, content in family().items():
                self.assertEqual((self.px / folder / name).read_bytes(), content)


class BatchLines(unittest.TestCase):
    """COMMAND.COM takes a redirection or a pipe on a FOR line for the FOR
    line itself: no FOR line of the guide or the man page may hold one."""

    def test_no_for_line_redirects_or_pipes(self):
        for document in (MAN_PAGE, GUIDE):
            lines = [line for line in document.read_text().splitlines()
                     if re.match(r"\s*(\.B\s+)?FOR\s", line)]
            with self.subTest(document=document.name):
                self.assertTrue(lines, "no FOR line in %s" % document.name)
                for line in lines:
                    self.assertIsNone(re.search(r"[<>|]", line), line)


class RenderedPage(unittest.TestCase):
    """The page as man shows it: each switch stands apart from the quoted
    pattern after it (.BR alternates its words without a blank)."""

    def test_no_switch_runs_into_its_pattern(self):
        rendered = subprocess.run(["groff", "-man", "-Tascii", "-P-cbou", str(MAN_PAGE)],
                                  stdout=subprocess.PIPE, check=True, text=True).stdout
        self.assertIn("--check '*.*'", rendered)
        self.assertEqual(re.findall(r"(?<![\w-])--?[a-z]+['\"]\S*", rendered), [])


def main():
    global PROGRAM
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--program", required=True)
    options, rest = parser.parse_known_args()
    PROGRAM = str(Path(options.program).resolve())
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)


if __name__ == "__main__":
    main()
