#!/usr/bin/env python3
"""The example target's script (cmake/example.cmake): after Y it says that
the copy is stamped and how to see it; after N that nothing was stamped.
And the target itself, built with its output to a pipe: the prompt comes
through before the answer is read."""

import argparse
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from prompt_pipe import PROMPT, answer_after_prompt  # noqa: E402

ROOT = Path(__file__).resolve().parents[2]
PROGRAM = None
BUILD = None


class Example(unittest.TestCase):
    def run_example(self, answer):
        with tempfile.TemporaryDirectory(prefix="korval-example-") as scratch:
            copy = Path(scratch) / "example"
            result = subprocess.run(
                ["cmake", "-DPROGRAM=" + PROGRAM, "-DFAMILY=%s" % (ROOT / "example" / "family"),
                 "-DCOPY=%s" % copy, "-P", str(ROOT / "cmake" / "example.cmake")],
                input=answer, capture_output=True, check=True)
            family = sorted(p.name for p in (ROOT / "example" / "family").iterdir())
            changed = [name for name in family
                       if (copy / name).read_bytes() != (ROOT / "example" / "family" / name).read_bytes()]
            return result.stderr.decode(), changed

    def test_after_y_the_copy_is_stamped_and_said_so(self):
        said, changed = self.run_example(b"Y")
        self.assertEqual(changed, ["CUST.F", "CUST.F1", "CUST.R", "CUST.SET", "CUST.VAL"])
        self.assertIn("The stamped copy is in", said)
        self.assertIn("--check", said)

    def test_after_n_nothing_is_said_to_be_stamped(self):
        said, changed = self.run_example(b"N")
        self.assertEqual(changed, [])
        self.assertIn("stamped nothing", said)
        self.assertNotIn("The stamped copy", said)

    def test_the_target_shows_its_prompt_through_a_pipe(self):
        before, after, status = answer_after_prompt(
            ["cmake", "--build", BUILD, "--target", "example"], BUILD, b"Y", seconds=120)
        self.assertEqual(status, 0, after[-300:])
        self.assertIn(PROMPT, before)
        self.assertIn(b"stamped CUST.F CUST.F1 CUST.R CUST.SET CUST.VAL.", after)


def main():
    global PROGRAM, BUILD
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--program", required=True)
    parser.add_argument("--build", required=True, help="the build folder with the example target")
    options, rest = parser.parse_known_args()
    PROGRAM = str(Path(options.program).resolve())
    BUILD = str(Path(options.build).resolve())
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)


if __name__ == "__main__":
    main()
