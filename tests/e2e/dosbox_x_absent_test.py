#!/usr/bin/env python3
"""Where DOSBox-X is not installed, each test that needs it skips at once
with CTest's skip status and one line that says how to install it; under
KORVAL_REQUIRE_DOSBOX_X=1 (CI) it fails instead.  The tests are those of the
build folder whose names end in _dosbox_x, as CTest lists them, each with
the skip status as its SKIP_RETURN_CODE; they run from a copy of the tree
without tests/dosbox-x."""

import argparse
import json
import os
import shutil
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

HERE = Path(__file__).resolve().parent
SOURCE = HERE.parents[1]
sys.path.insert(0, str(HERE))
import dosbox  # noqa: E402
from plain_build_test import source_files  # noqa: E402

CTEST = BUILD = None


def needing_dosbox_x():
    """The build's tests that run DOSBox-X, as CTest has them: name ->
    (command, properties)."""
    listing = subprocess.run([CTEST, "--show-only=json-v1"], cwd=BUILD, stdout=subprocess.PIPE,
                             text=True, check=True).stdout
    return {test["name"]: (test["command"], {p["name"]: p["value"] for p in test["properties"]})
            for test in json.loads(listing)["tests"] if test["name"].endswith("_dosbox_x")}


class WithoutDosboxX(unittest.TestCase):

    def setUp(self):
        scratch = Path(tempfile.mkdtemp(prefix="korval-no-dosbox-x-"))
        self.addCleanup(shutil.rmtree, scratch)
        for name in source_files():
            if not name.startswith("tests/dosbox-x/"):
                (scratch / name).parent.mkdir(parents=True, exist_ok=True)
                shutil.copy2(SOURCE / name, scratch / name)
        self.scratch = scratch
        self.tests = needing_dosbox_x()
        self.assertTrue(self.tests, "no DOSBox-X test in " + BUILD)

    def run_each(self, required, check):
        environment = {k: v for k, v in os.environ.items() if k != "KORVAL_REQUIRE_DOSBOX_X"}
        if required:
            environment["KORVAL_REQUIRE_DOSBOX_X"] = "1"
        for test, (command, properties) in sorted(self.tests.items()):
            with self.subTest(test=test):
                # The same script in the copy (the programs it is given need
                # not exist: it ends before it looks at them).
                script = self.scratch / Path(command[1]).resolve().relative_to(SOURCE)
                done = subprocess.run([sys.executable, str(script)] + command[2:],
                                      cwd=script.parent, env=environment, stdout=subprocess.PIPE,
                                      stderr=subprocess.PIPE, text=True, timeout=60)
                check(done, properties)

    def test_each_skips_and_says_how_to_install_it(self):
        def check(done, properties):
            self.assertEqual(properties.get("SKIP_RETURN_CODE"), dosbox.SKIPPED)
            self.assertEqual(done.returncode, dosbox.SKIPPED, done.stderr)
            self.assertEqual(done.stdout, "")
            self.assertRegex(done.stderr, r"^SKIPPED: DOSBox-X is not installed: npm ci --prefix "
                                          r"\S+/tests/dosbox-x \(or bash \.ci/install\) installs it\n$")
        self.run_each(False, check)

    def test_each_fails_where_it_is_required(self):
        def check(done, properties):
            self.assertEqual(done.returncode, 1, done.stderr)
            self.assertRegex(done.stderr, r"^FAILED: DOSBox-X is not installed: ")
        self.run_each(True, check)


def main():
    global CTEST, BUILD
    parser = argparse.ArgumentParser()
    parser.add_argument("--ctest", required=True)
    parser.add_argument("--build", required=True, help="the build folder whose tests are checked")
    arguments, rest = parser.parse_known_args()
    CTEST, BUILD = arguments.ctest, arguments.build
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)


if __name__ == "__main__":
    main()
