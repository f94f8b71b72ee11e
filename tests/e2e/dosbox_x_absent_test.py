#!/usr/bin/env python3
"""Where DOSBox-X is not installed, each test that needs it skips at once
with CTest's skip status and one line that says how to install it; under
KORVAL_REQUIRE_DOSBOX_X=1 (CI) it fails instead.  The tests run from a copy
of the tree without tests/dosbox-x."""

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

# Each test of tests/CMakeLists.txt that runs DOSBox-X, as it is called
# there (the programs it is given need not exist: it ends before it looks).
NEEDING_DOSBOX_X = {
    "scenarios_dos_dosbox_x": ["run_scenarios.py", "--target", "dos", "--emulator", "dosbox-x",
                               "--program", "KORVAL.COM"],
    "scenarios_fat_dosbox_x": ["run_scenarios.py", "--target", "fat", "--emulator", "dosbox-x",
                               "--program", "KORVAL.COM"],
    "countdown_dos_dosbox_x": ["fault_countdown_test.py", "--dos-programs", "dos",
                               "--dos-emulator", "dosbox-x"],
    "screen_dos_dosbox_x": ["dos_screen_test.py", "--programs", "dos", "--emulator", "dosbox-x"],
    "processors_dos_dosbox_x": ["dos_processor_test.py", "--programs", "dos"],
    "guide_batch_dos_dosbox_x": ["guide_batch_test.py", "--programs", "dos"],
}


class WithoutDosboxX(unittest.TestCase):

    def setUp(self):
        scratch = Path(tempfile.mkdtemp(prefix="korval-no-dosbox-x-"))
        self.addCleanup(shutil.rmtree, scratch)
        for name in source_files():
            if not name.startswith("tests/dosbox-x/"):
                (scratch / name).parent.mkdir(parents=True, exist_ok=True)
                shutil.copy2(SOURCE / name, scratch / name)
        self.tests = scratch / "tests" / "e2e"

    def run_each(self, required, check):
        environment = {k: v for k, v in os.environ.items() if k != "KORVAL_REQUIRE_DOSBOX_X"}
        if required:
            environment["KORVAL_REQUIRE_DOSBOX_X"] = "1"
        for test, command in sorted(NEEDING_DOSBOX_X.items()):
            with self.subTest(test=test):
                done = subprocess.run([sys.executable, str(self.tests / command[0])] + command[1:],
                                      cwd=self.tests, env=environment, stdout=subprocess.PIPE,
                                      stderr=subprocess.PIPE, text=True, timeout=60)
                check(done)

    def test_each_skips_and_says_how_to_install_it(self):
        def check(done):
            self.assertEqual(done.returncode, dosbox.SKIPPED, done.stderr)
            self.assertEqual(done.stdout, "")
            self.assertRegex(done.stderr, r"^SKIPPED: DOSBox-X is not installed: npm ci --prefix "
                                          r"\S+/tests/dosbox-x \(or bash \.ci/install\) installs it\n$")
        self.run_each(False, check)

    def test_each_fails_where_it_is_required(self):
        def check(done):
            self.assertEqual(done.returncode, 1, done.stderr)
            self.assertRegex(done.stderr, r"^FAILED: DOSBox-X is not installed: ")
        self.run_each(True, check)


if __name__ == "__main__":
    unittest.main(verbosity=2)
