#!/usr/bin/env python3
"""The countdown through the real POSIX layer: each case runs once to count
the calls that can fail (the fault library counts them), then once for
every N with the Nth of them failing, on a fresh copy of its files; every
run must keep the invariants of the in-memory countdown, read here from the
files, the output and the status.  A second pass makes read, write and
fdatasync fail with EINTR, which must change nothing at all."""

import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from scenarios import MATCH, member, table  # noqa: E402

PROGRAM = None
INTERPOSER = None
LOST = b"KORVAL: the report could not be written in full\r\n"
RUN_LINE = re.compile(rb"\r\n   (Changing/fixing|Not changing/fixing|Cannot open|Cannot write) (\S+)")
CHECK_LINE = re.compile(rb"   (in step|out of step|empty|unreadable|not a member) +(?:[0-9A-F]{2} +)?(\S+)\r\n")


def family(folder=""):
    return {folder + "CUST.DB": table(MATCH), folder + "CUST.PX": member(0x11),
            folder + "CUST.F": member(0x21), folder + "CUST.F1": member(0x22),
            folder + "CUST.R": member(0x23), folder + "CUST.SET": b"",
            folder + "CUST.VAL": member(0x25), folder + "CUST": member(0x26),
            folder + "OTHER.F": member(0x28)}


def is_member(name):
    extension = name.rpartition(".")[2] if "." in name else ""
    return extension[:1] in ("F", "R") or extension in ("SET", "VAL")


# (what, arguments, files, the found names in order, keys, a check)
CASES = [
    ("a whole family", ["CUST.*"], family(),
     ["CUST.DB", "CUST.F", "CUST.F1", "CUST.PX", "CUST.R", "CUST.SET", "CUST.VAL"], b"xY", False),
    ("one member typed in lower case", ["cust.val"], family(), ["CUST.VAL"], b"Y", False),
    ("a family in a folder", ["DATA/CUST.F?"], family("DATA/"), ["CUST.F", "CUST.F1"], b"Y",
     False),
    ("a check of a whole family", ["--check", "CUST.*"], family(),
     ["CUST.DB", "CUST.F", "CUST.F1", "CUST.PX", "CUST.R", "CUST.SET", "CUST.VAL"], b"", True),
]


class RealPosixLayer(unittest.TestCase):

    def run_case(self, files, args, keys, mode, n):
        folder = Path(tempfile.mkdtemp(prefix="korval-countdown-"))
        try:
            for name, content in files.items():
                (folder / name).parent.mkdir(parents=True, exist_ok=True)
                (folder / name).write_bytes(content)
            log = folder.parent / (folder.name + ".count")
            environment = dict(os.environ, LD_PRELOAD=INTERPOSER,
                               KORVAL_FAULT="countdown:%s:%d" % (mode, n),
                               KORVAL_COUNT_LOG=str(log), ASAN_OPTIONS="verify_asan_link_order=0")
            done = subprocess.run([PROGRAM] + args, cwd=folder, input=keys, capture_output=True,
                                  env=environment, timeout=30, start_new_session=True)
            after = {name: (folder / name).read_bytes() for name in files}
            calls, call, file = log.read_text().split() if log.exists() else ("0", "?", "?")
            log.unlink(missing_ok=True)
            return done, after, int(calls), (call, file)
        finally:
            shutil.rmtree(folder)

    def expect_invariants(self, where, files, found, check, done, after, failed):
        status, out, err = done.returncode, done.stdout, done.stderr
        self.assertIn(status, (0, 1, 2), where)
        folder = next(iter(files)).rpartition("/")[0]
        prefix = folder + "/" if folder else ""
        stamped = set()
        for name, was in files.items():
            now = after[name]
            if now == was:
                continue
            base = name[len(prefix):]
            want = bytes([MATCH]) + was[1:] if was else bytes([MATCH])
            self.assertTrue(not check and base in found and is_member(base) and now == want,
                            "%s: %s changed" % (where, name))
            stamped.add(base)
        lines = CHECK_LINE.findall(out) if check else RUN_LINE.findall(out)
        kinds = {name.decode(): kind.decode() for kind, name in lines}
        for name, kind in kinds.items():
            if kind == "Changing/fixing":
                self.assertIn(name, stamped, "%s: %s reported changed" % (where, name))
        lost = err == LOST   # the report stops where its write failed
        for name in stamped if not lost else ():
            self.assertIn(kinds.get(name), ("Changing/fixing", "Cannot write"),
                          "%s: %s stamped without its line" % (where, name))
        error = b"ERROR:" in out or lost
        self.assertEqual(status == 1, error, "%s: status %d, %r" % (where, status, out[-80:]))
        call, file = failed
        if call in ("readdir", "fdopendir") and status != 1:
            self.fail("%s: a failed folder read ended as a finished walk" % where)
        if call in ("write", "fdatasync", "close") and file in found:
            self.assertNotEqual(kinds.get(file), "Changing/fixing",
                                "%s: reported changed though its %s failed" % (where, call))
        if status == 1:
            return
        finished = b" unreadable\r\n" in out if check else b"   Done!" in out
        if not finished:   # the prompt's read failed: the end of input, a No
            self.assertFalse(check or stamped or lines, where)
            self.assertEqual(status, 0, where)
            return
        self.assertEqual([name.decode() for _, name in lines], found, where)
        trouble = {"out of step", "empty", "unreadable"} if check else {"Cannot open",
                                                                       "Cannot write"}
        self.assertEqual(status == 2, any(kind in trouble for kind in kinds.values()),
                         "%s: status %d" % (where, status))

    def test_every_failing_call_keeps_the_invariants(self):
        started = time.monotonic()
        for what, args, files, found, keys, check in CASES:
            done, after, calls, _ = self.run_case(files, args, keys, "hard", 0)
            self.expect_invariants(what + ", no fault", files, found, check, done, after,
                                   ("-", "-"))
            self.assertGreater(calls, 10, what)
            for n in range(1, calls + 1):
                done, after, _, failed = self.run_case(files, args, keys, "hard", n)
                self.expect_invariants("%s, call %d (%s %s) failing" % ((what, n) + failed),
                                       files, found, check, done, after, failed)
            print("%s: %d fault points" % (what, calls))
        print("%.1f s" % (time.monotonic() - started))

    def test_an_interrupted_call_is_made_again(self):
        for what, args, files, found, keys, check in CASES:
            clean, clean_after, calls, _ = self.run_case(files, args, keys, "eintr", 0)
            for n in range(1, calls + 1):
                done, after, _, failed = self.run_case(files, args, keys, "eintr", n)
                where = "%s, call %d (%s %s) interrupted" % ((what, n) + failed)
                self.assertEqual((done.returncode, done.stdout, after),
                                 (clean.returncode, clean.stdout, clean_after), where)
            print("%s: %d interruption points" % (what, calls))


def main():
    global PROGRAM, INTERPOSER
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--program", required=True)
    parser.add_argument("--interposer", required=True)
    options, rest = parser.parse_known_args()
    PROGRAM = str(Path(options.program).resolve())
    INTERPOSER = str(Path(options.interposer).resolve())
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)


if __name__ == "__main__":
    main()
