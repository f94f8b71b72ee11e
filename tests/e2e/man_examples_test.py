#!/usr/bin/env python3
"""The man page's POSIX examples, run in the order the page gives them, on
a scratch tree in place of /srv/px, with every prompt answered Y: the copy
that the first example keeps must come out as it went in, and the families
must come out stamped."""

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
PROGRAM = None
ROFF_ESCAPES = [("\\-", "-"), ("\\(dq", '"'), ("\\(aq", "'"), ("\\e", "\\")]


def posix_examples():
    """The command lines of the EXAMPLES section before its DOS and Windows
    part, as a shell takes them."""
    page = MAN_PAGE.read_text()
    section = page[page.index(".SH EXAMPLES"):page.index("On Windows")]
    commands = []
    for line in section.splitlines():
        if line.startswith(".B "):
            command = line[3:]
            for escape, character in ROFF_ESCAPES:
                command = command.replace(escape, character)
            commands.append(command)
    return commands


def family():
    return {"CUST.DB": table(MATCH), "CUST.F": member(0x21), "CUST.F2": member(0x22),
            "CUST.R": member(0x23), "CUST.VAL": member(0x24), "CUST.PX": member(0x11)}


class ManPageExamples(unittest.TestCase):
    def test_the_examples_in_order_keep_the_copy_and_stamp_the_families(self):
        commands = posix_examples()
        self.assertTrue(any(c.startswith("cp ") for c in commands), commands)
        self.assertTrue(any(c.startswith("for ") for c in commands), commands)
        scratch = Path(tempfile.mkdtemp(prefix="korval-man-"))
        try:
            root = scratch / "srv" / "px"
            for folder in ("sales", "stock"):
                (root / folder).mkdir(parents=True)
                for name, content in family().items():
                    (root / folder / name).write_bytes(content)
            script = "\n".join(re.sub(r"/srv/px", str(root), c) for c in commands) + "\n"
            environment = dict(os.environ, PATH=os.path.dirname(PROGRAM) + os.pathsep +
                               os.environ["PATH"])
            result = subprocess.run(["bash", "-c", script], input=b"Y" * 32, cwd=scratch,
                                    env=environment, capture_output=True, timeout=60)
            self.assertEqual(result.returncode, 0, result.stderr)

            saved = scratch / "srv" / "px-saved" / "sales"
            for name, content in family().items():
                self.assertEqual((saved / name).read_bytes(), content,
                                 "the kept copy of %s changed" % name)
            for folder in ("sales", "stock"):
                for name in ("CUST.F", "CUST.F2", "CUST.R", "CUST.VAL"):
                    self.assertEqual((root / folder / name).read_bytes()[0], MATCH,
                                     "%s/%s was not stamped" % (folder, name))
            log = (scratch / "srv" / "px-saved" / "korval.log").read_bytes()
            self.assertIn(b"== %s/sales/" % str(root).encode(), log)
            self.assertIn(b"== %s/stock/" % str(root).encode(), log)
            self.assertNotIn(b"\r", log)
        finally:
            shutil.rmtree(scratch)


def main():
    global PROGRAM
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--program", required=True)
    options, rest = parser.parse_known_args()
    PROGRAM = str(Path(options.program).resolve())
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)


if __name__ == "__main__":
    main()
