#!/usr/bin/env python3
"""The texts' packed blank runs (cmake/pack-texts.cmake), as the core's run
is compiled: a small program compiled through the script, with the host's
compiler and with clang, warnings as errors, writes out the bytes of its
literals, which must be those of the sources with every run of three or
more blanks as one byte, the run's length plus KORVAL_BLANK_RUN, whatever
stands around it (escapes, digits, a quote as a character, a header's
text); the dependency file names the header; a text that holds a byte of
80h or more is refused, a source folder's name of any bytes is not."""

import argparse
import shutil
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

SCRIPT = Path(__file__).resolve().parents[2] / "cmake" / "pack-texts.cmake"
CMAKE = BLANK_RUN = None
COMPILERS = []   # the host's compiler, and clang


def cases(longest):
    """(the literal as the source writes it, its bytes once packed as a
    function of RUN, which gives a run's byte), where LONGEST is the
    longest run that one byte holds."""
    return [
        ('"a  b"', lambda run: b"a  b"),
        ('"a   b"', lambda run: b"a" + run(3) + b"b"),
        ('"   "', lambda run: run(3)),
        ('"\\n         KORVAL   -"', lambda run: b"\n" + run(9) + b"KORVAL" + run(3) + b"-"),
        ('"\\x41   B"', lambda run: b"A" + run(3) + b"B"),
        ('"   123"', lambda run: run(3) + b"123"),
        ('"\\\\   \\""', lambda run: b"\\" + run(3) + b'"'),
        ('"a;   [b]"', lambda run: b"a;" + run(3) + b"[b]"),
        ('"%s' + " " * (longest + 73) + '|"', lambda run: b"%s" + run(longest) + run(73) + b"|"),
        ('"x' + " " * (longest + 2) + 'y"', lambda run: b"x" + run(longest) + b"  y"),
        ('("one   " "two   three")', lambda run: b"one" + run(3) + b"two" + run(3) + b"three"),
    ]


PROGRAM = """#include <stdio.h>
#include "texts.h"
// A quote as a character, and an apostrophe, ahead of the texts.
#if QUOTES
static const char quote = '"', apostrophe = '\\'';
#endif
static const char* const texts[] = {%s, HEADER_TEXT};
int main() {
    for (const char* text : texts) {
        for (const char* p = text; *p != '\\0'; ++p) {
            printf("%%02x", static_cast<unsigned char>(*p));
        }
        printf("\\n");
    }
    return quote == apostrophe;
}
"""
HEADER = '#define HEADER_TEXT "Usage:     KORVAL"\n'


class BlankRuns(unittest.TestCase):

    def setUp(self):
        self.scratch = Path(tempfile.mkdtemp(prefix="korval-blank-runs-"))
        self.addCleanup(shutil.rmtree, self.scratch)

    def compile(self, literals, compiler=None, folder=None):
        """Compiles the program with LITERALS through the script in FOLDER
        (the scratch folder by default), with COMPILER (the host's by
        default) and its options as CMake gives them, warnings as errors;
        answers the script's run."""
        folder = folder or self.scratch
        (folder / "texts.h").write_text(HEADER, encoding="utf-8")
        (folder / "program.cpp").write_text(PROGRAM % ", ".join(literals), encoding="utf-8")
        return subprocess.run(
            [CMAKE, "-DKORVAL_BLANK_RUN=%d" % BLANK_RUN, "-P", str(SCRIPT), "--",
             compiler or COMPILERS[0], "-DQUOTES=1", "-I" + str(folder), "-isystem",
             str(folder), "-Wall", "-Wextra", "-Werror", "-MD", "-MT", "program.o",
             "-MF", "program.o.d", "-o", "program.o", "-c", str(folder / "program.cpp")],
            cwd=folder, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)

    def test_each_run_of_three_blanks_or_more_is_one_byte(self):
        table = cases(255 - BLANK_RUN)

        def run(blanks):
            return bytes([BLANK_RUN + blanks])
        wanted = [packed(run) for _, packed in table] + [b"Usage:" + run(5) + b"KORVAL"]
        for compiler in COMPILERS:
            with self.subTest(compiler=compiler):
                done = self.compile([literal for literal, _ in table], compiler)
                self.assertEqual(done.returncode, 0, done.stdout)
                self.assertEqual(done.stdout, "")
                subprocess.run([compiler, "program.o", "-o", "program"], cwd=self.scratch, check=True)
                written = subprocess.run([str(self.scratch / "program")], stdout=subprocess.PIPE,
                                         text=True, check=True).stdout.split()
                for (literal, _), text, bytes_wanted in zip(table + [(HEADER, None)], written, wanted):
                    with self.subTest(literal=literal):
                        self.assertEqual(bytes.fromhex(text), bytes_wanted)
                self.assertEqual(len(written), len(wanted))
                dependencies = (self.scratch / "program.o.d").read_text()
                self.assertIn("texts.h", dependencies)
                self.assertIn("program.cpp", dependencies)

    def test_a_text_with_a_byte_of_80h_or_more_is_refused(self):
        for literal in ('"caf\\xe9"', '"caf\\351"', '"caf\u00e9"', '"\\x80"'):
            with self.subTest(literal=literal):
                done = self.compile(['"ok"', literal])
                self.assertNotEqual(done.returncode, 0)
                # (CMake folds the message's lines.)
                self.assertIn("holds a byte of 80h or more", " ".join(done.stdout.split()))
                self.assertFalse((self.scratch / "program.o").exists())

    def test_a_source_folder_of_any_name_keeps_its_name(self):
        # The preprocessor's line markers name the folder: a byte of 80h or
        # more there is no text's, and its blank run stays as it is.
        folder = self.scratch / "S\u00fcd   Ordner"
        folder.mkdir()
        done = self.compile(['"a   b"'], folder=folder)
        self.assertEqual(done.returncode, 0, done.stdout)
        preprocessed = (folder / "program.o.ii").read_bytes()
        self.assertIn(b'"' + str(folder / "program.cpp").encode() + b'"', preprocessed)
        self.assertIn(('"a\\%03ob"' % (BLANK_RUN + 3)).encode(), preprocessed)

    def test_a_failed_compile_fails_the_script(self):
        done = self.compile(['"ok"', "undeclared"])
        self.assertNotEqual(done.returncode, 0)
        self.assertIn("undeclared", done.stdout)
        self.assertFalse((self.scratch / "program.o").exists())


def main():
    global CMAKE, BLANK_RUN
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--cmake", required=True)
    parser.add_argument("--compiler", required=True, help="the host's")
    parser.add_argument("--blank-run", type=int, required=True, help="KORVAL_BLANK_RUN")
    options, rest = parser.parse_known_args()
    CMAKE, BLANK_RUN = options.cmake, options.blank_run
    COMPILERS.extend([options.compiler, "clang++"])
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)


if __name__ == "__main__":
    main()
