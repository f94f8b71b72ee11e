#!/usr/bin/env python3
"""The countdown through the real POSIX, Windows and DOS layers: each case runs
once to count the calls that can fail, then once for every N with the Nth
of them failing, on a fresh copy of its files; every run must keep the
invariants of the in-memory countdown, read here from the files, the output
and the status.

On POSIX the fault library counts and fails the calls; a second pass makes
read, write and fdatasync fail with EINTR, which must change nothing at
all.  On Windows the countdown build of korval.exe (its kernel32 calls
through tests/windows/countdown_calls.cpp) runs under Wine, once with each
call's first way to fail and, for the whole family, once with its second.
On DOS, FAILDOS.COM fails KORVAL.COM's file and search calls in turn under
DOSBox with a critical error, as a real DOS raises one."""

import argparse
import concurrent.futures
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
import dosbox  # noqa: E402
import wine  # noqa: E402
from scenarios import (MATCH, checked, empty, in_step, member, not_a_member,  # noqa: E402
                       out_of_step, table)

PROGRAM = None
INTERPOSER = None
WINDOWS_PROGRAM = None   # the countdown build, korval-countdown.exe
DOS_PROGRAMS = None      # the folder of KORVAL.COM and FAILDOS.COM
DOS_EMULATOR = "dosbox"
LOST = b"KORVAL: the report could not be written in full\r\n"
RUN_LINE = re.compile(rb"\r\n   (Changing/fixing|Not changing/fixing|Cannot open|Cannot write) (\S+)")
CHECK_LINE = re.compile(rb"   (in step|out of step|empty|unreadable|not a member) +(?:[0-9A-F]{2} +)?(\S+)"
                        rb"(?:  \([a-z -]+\))?\r\n")


def family(folder=""):
    return {folder + "CUST.DB": table(MATCH), folder + "CUST.PX": member(0x11),
            folder + "CUST.F": member(0x21), folder + "CUST.F1": member(0x22),
            folder + "CUST.R": member(0x23), folder + "CUST.SET": b"",
            folder + "CUST.VAL": member(0x25), folder + "CUST": member(0x26),
            folder + "OTHER.F": member(0x28)}


# The tests' record of the member table (tests/member_kinds.txt): how an
# extension makes a member ("begins" or "is") and with what.
MEMBER_KINDS = [tuple(line.split()) for line in
                (Path(__file__).resolve().parents[1] / "member_kinds.txt").read_text().splitlines()
                if line.strip() and not line.startswith("#")]


def is_member(name):
    extension = name.rpartition(".")[2] if "." in name else None
    return extension is not None and any(
        extension == what if how == "is" else extension.startswith(what)
        for how, what in MEMBER_KINDS)


# (what, arguments, files, the found names in order, keys, a check)
CASES = [
    ("a whole family", ["CUST.*"], family(),
     ["CUST.DB", "CUST.F", "CUST.F1", "CUST.PX", "CUST.R", "CUST.SET", "CUST.VAL"], b"xY", False),
    ("one member typed in lower case", ["cust.val"], family(), ["CUST.VAL"], b"Y", False),
    ("a family in a folder", ["DATA/CUST.F?"], family("DATA/"), ["CUST.F", "CUST.F1"], b"Y",
     False),
    ("a check of a whole family", ["--check", "CUST.*"], family(),
     ["CUST.DB", "CUST.F", "CUST.F1", "CUST.PX", "CUST.R", "CUST.SET", "CUST.VAL"], b"", True),
    ("a survey", ["--check", "*.*"], dict(family(), **{"OTHER.DB": table(0x77)}),
     ["CUST.DB", "CUST.F", "CUST.F1", "CUST.PX", "CUST.R", "CUST.SET", "CUST.VAL", "OTHER.DB",
      "OTHER.F"], b"", True),
]

# POSIX and Windows: a table of no 8.3 name, which the survey passes over
# and names after its totals, its name kept in memory that may be refused.
LONG_NAMED = (CASES[-1][0] + " that passes over a table of a long name", CASES[-1][1],
              dict(CASES[-1][2], **{"customers.db": table(0x33)}), CASES[-1][3], b"", True)


# More members than the match list's first room (16), so that it grows
# while the folder is listed.
MANY_MEMBERS = ("a family that outgrows the match list's first room", ["CUST.*"],
                dict({"CUST.DB": table(MATCH)}, **{"CUST.F%02d" % i: member() for i in range(20)}),
                ["CUST.DB"] + ["CUST.F%02d" % i for i in range(20)], b"Y", False)


# The restore: a family as a repair left it, and the check saved before
# the repair ("{folder}": the run's folder, named in full).  CUST.SET was
# empty, the others out of step; CUST.PX is no member, CUST.F2 in step.
BEFORE_REPAIR = {"CUST.F": member(0x21), "CUST.F1": member(0x22), "CUST.R": member(0x23),
                 "CUST.SET": b"", "CUST.VAL": member(0x25)}
RESTORED_MEMBERS = sorted(BEFORE_REPAIR)
REPAIRED = dict({"CUST.DB": table(MATCH), "CUST.PX": member(0x11), "CUST.F2": member(MATCH),
                 "BEFORE.TXT": checked(
                     "CUST.*", "CUST.DB", MATCH, not_a_member("CUST.DB"),
                     out_of_step("CUST.F", 0x21), out_of_step("CUST.F1", 0x22),
                     in_step("CUST.F2"), not_a_member("CUST.PX"), out_of_step("CUST.R", 0x23),
                     empty("CUST.SET"), out_of_step("CUST.VAL", 0x25), counts=(1, 4, 1, 0))},
                **{name: bytes([MATCH]) + was[1:] if was else bytes([MATCH])
                   for name, was in BEFORE_REPAIR.items()})
RESTORE_LINE = re.compile(rb"\r\n   (Restored|Already as before:|Not as the repair left it:"
                          rb"|Cannot open|Cannot read|Cannot write|Cannot find) ([^\s,]+)")


class Invariants:
    """What every run of the countdown must keep; a target's class gives
    command and environment (for a run with the Nth failable call failing,
    0 for none), spelled (a word with the target's separator and switch),
    named (a folder's full name as the program names it) and PARALLEL."""

    def run_all(self, files, args, keys, mode, points):
        """run_case for every N of POINTS, a few at a time."""
        with concurrent.futures.ThreadPoolExecutor(self.PARALLEL) as pool:
            return list(pool.map(lambda n: self.run_case(files, args, keys, mode, n), points))

    def run_case(self, files, args, keys, mode, n):
        """One run on a fresh copy of FILES: its result, the files after it,
        the count of failable calls and the call that failed (and its file)."""
        folder = Path(tempfile.mkdtemp(prefix="korval-countdown-"))
        for name, content in files.items():
            (folder / name).parent.mkdir(parents=True, exist_ok=True)
            (folder / name).write_bytes(content.replace(b"{folder}", self.named(folder).encode()))
        log = folder.parent / (folder.name + ".count")
        done = subprocess.run(self.command(args), cwd=folder, input=keys, capture_output=True,
                              env=self.environment(mode, n, log), timeout=120,
                              start_new_session=True)
        # The check's folder line names the run's own scratch folder (on Wine,
        # through drive Z:): one name for all, so that runs compare.
        done.stdout = done.stdout.replace(self.named(folder).encode(), b"{folder}")
        # Wine's own messages may go to standard error: only KORVAL's lines count.
        done.stderr = b"".join(line + b"\n" for line in done.stderr.split(b"\n")
                               if line.startswith(b"KORVAL: "))
        after = {name: (folder / name).read_bytes() for name in files if name != "BEFORE.TXT"}
        counts = log.read_text().split("\n") if log.exists() else ["0 ? ?"]
        calls, call, file = counts[0].split()
        # The Windows countdown's counts of FindFirstFileW calls and of the
        # whole folder's listings, with this run.
        done.folder_looks = int(counts[1].split()[1]) if len(counts) > 2 else None
        done.folder_listings = int(counts[2].split()[1]) if len(counts) > 3 else None
        log.unlink(missing_ok=True)
        shutil.rmtree(folder)
        return done, after, int(calls), (call, file)

    def expect_invariants(self, where, files, found, check, done, after, failed):
        """FOUND: the names that the search finds with an extension, in order."""
        status, out, err = done.returncode, done.stdout, done.stderr
        self.assertIn(status, (0, 1, 2), where)
        folder = next(iter(files)).rpartition("/")[0]   # the files' names use "/"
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
        error = b"ERROR:" in out or err.startswith(b"KORVAL: ")
        self.assertEqual(status == 1, error, "%s: status %d, %r" % (where, status, out[-80:]))
        call, file = failed
        if call in self.SEARCH_CALLS and status != 1:
            self.fail("%s: a failed folder read ended as a finished walk" % where)
        if call in self.MEMORY_CALLS and status != 1:
            self.fail("%s: memory that could not be had ended as a finished walk" % where)
        if call in self.STAMP_CALLS and file in found:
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

    def expect_restore_invariants(self, where, done, after, false_end=False):
        """Each member restored or as the repair left it, and said so: a
        member restored has its line (unless the report was lost), and a
        line "Restored" names a member restored.  FALSE_END: a read that
        failed by giving no byte and no error, which by the system's own
        rule is a file's end: a one-byte member so read is taken for empty,
        already as before, and the status may be 0 with it not restored."""
        status, out, err = done.returncode, done.stdout, done.stderr
        self.assertIn(status, (0, 1, 2), where)
        restored = set()
        for name, now in after.items():
            if name in BEFORE_REPAIR and now == BEFORE_REPAIR[name]:
                restored.add(name)
            else:
                self.assertEqual(now, REPAIRED[name], "%s: %s changed" % (where, name))
        kinds = {name.decode(): kind.decode() for kind, name in RESTORE_LINE.findall(out)}
        for name, kind in kinds.items():
            if kind == "Restored":
                self.assertIn(name, restored, "%s: %s reported restored" % (where, name))
        for name in restored if err != LOST else ():
            self.assertIn(kinds.get(name), ("Restored", "Cannot write"),
                          "%s: %s restored without its line" % (where, name))
        # Status 1 for an error, and for a block refused, each said.
        error = b"ERROR:" in out or b"   Not restoring " in out or err.startswith(b"KORVAL: ")
        self.assertEqual(status == 1, error, "%s: status %d, %r" % (where, status, out[-80:]))
        if status == 1:
            return
        if b"   Done!" not in out:   # the prompt's read failed: the end of input, a No
            self.assertFalse(restored or kinds, where)
            self.assertEqual(status, 0, where)
            return
        self.assertEqual(sorted(kinds), RESTORED_MEMBERS, where)
        # A member written whose write could not be made durable is said
        # not to be restored: status 2.
        trouble = any(kind not in ("Restored", "Already as before:") for kind in kinds.values())
        self.assertEqual(status == 2, trouble, "%s: status %d, %r" % (where, status, kinds))
        if status == 0 and not false_end:
            self.assertEqual(restored, set(RESTORED_MEMBERS), where)

    def restore_countdown(self, mode):
        """The restore of REPAIRED with each of its failable calls failing."""
        args = [self.spelled("--restore"), "BEFORE.TXT"]
        done, after, calls, _ = self.run_case(REPAIRED, args, b"Y", mode, 0)
        self.expect_restore_invariants("the restore, no fault", done, after)
        self.assertEqual(done.returncode, 0, done.stdout)
        runs = self.run_all(REPAIRED, args, b"Y", mode, range(1, calls + 1))
        for n, (done, after, _, failed) in enumerate(runs, 1):
            self.expect_restore_invariants("the restore, call %d (%s %s) failing" % ((n,) + failed),
                                           done, after, failed[0] in self.FALSE_ENDS.get(mode, ()))
        print("the restore: %d fault points" % calls)

    def countdown(self, mode, cases):
        started = time.monotonic()
        for what, args, files, found, keys, check in cases:
            args = [self.spelled(a) for a in args]
            done, after, calls, _ = self.run_case(files, args, keys, mode, 0)
            self.expect_invariants(what + ", no fault", files, found, check, done, after,
                                   ("-", "-"))
            self.assertGreater(calls, 3, what)
            runs = self.run_all(files, args, keys, mode, range(1, calls + 1))
            for n, (done, after, _, failed) in enumerate(runs, 1):
                self.expect_invariants("%s, call %d (%s %s) failing" % ((what, n) + failed),
                                       files, found, check, done, after, failed)
            print("%s: %d fault points" % (what, calls))
        print("%.1f s" % (time.monotonic() - started))


class RealPosixLayer(Invariants, unittest.TestCase):
    PARALLEL = 4
    FALSE_ENDS = {}   # a short read gives at least one byte
    SEARCH_CALLS = ("readdir", "fdopendir")
    MEMORY_CALLS = ("realloc",)
    STAMP_CALLS = ("write", "fdatasync", "close")

    @staticmethod
    def spelled(word):
        return word

    @staticmethod
    def named(folder):
        return os.path.realpath(folder)

    @staticmethod
    def command(args):
        return [PROGRAM] + args

    @staticmethod
    def environment(mode, n, log):
        return dict(os.environ, LD_PRELOAD=INTERPOSER, KORVAL_FAULT="countdown:%s:%d" % (mode, n),
                    KORVAL_COUNT_LOG=str(log), ASAN_OPTIONS="verify_asan_link_order=0")

    def test_every_failing_call_keeps_the_invariants(self):
        self.countdown("hard", CASES + [LONG_NAMED])

    def test_a_short_read_or_write_keeps_the_invariants(self):
        self.countdown("short", CASES)

    def test_every_failing_call_leaves_each_member_restored_or_as_it_was(self):
        self.restore_countdown("hard")
        self.restore_countdown("short")

    def test_an_interrupted_call_is_made_again(self):
        restore = ("the restore", ["--restore", "BEFORE.TXT"], REPAIRED, None, b"Y", None)
        for what, args, files, found, keys, check in CASES + [restore]:
            clean, clean_after, calls, _ = self.run_case(files, args, keys, "eintr", 0)
            runs = self.run_all(files, args, keys, "eintr", range(1, calls + 1))
            for n, (done, after, _, failed) in enumerate(runs, 1):
                where = "%s, call %d (%s %s) interrupted" % ((what, n) + failed)
                self.assertEqual((done.returncode, done.stdout, after),
                                 (clean.returncode, clean.stdout, clean_after), where)
            print("%s: %d interruption points" % (what, calls))


class RealWindowsLayer(Invariants, unittest.TestCase):
    """The countdown build of korval.exe under Wine."""
    PARALLEL = 8
    FALSE_ENDS = {"second": ("ReadFile",)}   # its short read gives no byte
    SEARCH_CALLS = ("FindFirstFileW", "FindNextFileW")
    MEMORY_CALLS = ("HeapAlloc", "HeapReAlloc")
    STAMP_CALLS = ("WriteFile", "FlushFileBuffers", "CloseHandle")

    @staticmethod
    def spelled(word):
        return {"--check": "/C", "--restore": "/R"}.get(word, word.replace("/", "\\"))

    @staticmethod
    def named(folder):
        return "Z:" + str(folder).replace("/", "\\")   # Wine's drive Z: is /

    @staticmethod
    def command(args):
        return [wine.WINE, WINDOWS_PROGRAM] + args

    CTRL_C_EVENT, CTRL_CLOSE_EVENT = 0, 2
    BREAK_STATUS = 0xC000013A & 0xFF   # STATUS_CONTROL_C_EXIT, as Wine hands it to the host

    @staticmethod
    def environment(mode, n, log):
        environment = dict(wine.environment(WINDOWS_PROGRAM), KORVAL_COUNTDOWN=str(n),
                           KORVAL_COUNTDOWN_MODE="2" if mode == "second" else "1",
                           KORVAL_COUNT_LOG="Z:" + str(log).replace("/", "\\"))
        if mode.startswith("event "):
            environment["KORVAL_COUNTDOWN_EVENT"] = mode.split()[1]
        return environment

    def test_every_failing_call_keeps_the_invariants(self):
        self.countdown("first", CASES + [MANY_MEMBERS, LONG_NAMED])

    def test_a_break_at_every_call_ends_between_members_with_every_line(self):
        # At the Nth call the console handler gets a Ctrl-C, or the console
        # is closed, on a thread of its own, as Windows calls it.  Whenever
        # it comes, the run ends by the break's status (unless it came while
        # the last lines went out, after the walk), and a walk only between
        # two members: those stamped are the first ones found, each with
        # its line.
        what, args, files, found, keys, _ = CASES[0]
        _, _, calls, _ = self.run_case(files, args, keys, "first", 0)
        members = [name for name in found if is_member(name)]
        for event in (self.CTRL_C_EVENT, self.CTRL_CLOSE_EVENT):
            for n, (done, after, _, failed) in enumerate(
                    self.run_all(files, args, keys, "event %d" % event, range(1, calls + 1)), 1):
                where = "%s, console event %d at call %d (%s %s)" % ((what, event, n) + failed)
                finished = b"Done!" in done.stdout
                self.assertEqual(done.returncode, 0 if finished else self.BREAK_STATUS, where)
                stamped = [name for name in members if after[name] != files[name]]
                reported = [name.decode() for kind, name in RUN_LINE.findall(done.stdout)
                            if kind == b"Changing/fixing"]
                self.assertEqual(stamped, reported, where)
                self.assertEqual(stamped, members if finished else members[:len(stamped)], where)
        print("%s: %d points for each console event" % (what, calls))

    def test_the_second_way_each_call_fails_keeps_them_too(self):
        self.countdown("second", CASES[:1])

    def test_every_failing_call_leaves_each_member_restored_or_as_it_was(self):
        self.restore_countdown("first")
        self.restore_countdown("second")

    def test_every_spelling_looks_at_the_folder_as_often(self):
        # The table's search lists the folder and keeps the family, with
        # what the listing told of each member: once, whatever the spelling
        # typed.
        for args in (["CUST.*"], ["cust.*"], ["Cust.F"], ["cust.f"]):
            with self.subTest(args=args):
                done, _, _, _ = self.run_case(family(), args, b"Y", "first", 0)
                self.assertEqual(done.returncode, 0)
                self.assertEqual(done.folder_looks, 1)

    def test_a_survey_lists_the_folder_once(self):
        # The tables' search keeps the families of the tables it finds: no
        # member is looked up by its name.
        files = dict(family(), **{"ORDERS.DB": table(0x51), "ORDERS.F": member(0x51),
                                  "PARTS.DB": table(0x61)})
        for args in (["/C", "*.*"], ["/C", "*.F*"]):
            with self.subTest(args=args):
                done, _, _, _ = self.run_case(files, args, b"", "first", 0)
                self.assertIn(b"   Tables checked: 3; ", done.stdout)
                self.assertEqual(done.folder_listings, 1)
                self.assertEqual(done.folder_looks, 1)

    # The counted kernel32 calls for each table and member that a survey
    # reads: its entry in the one listing (FindNextFileW), its name made
    # UTF-16, the open, the look at the open file, one read (the table's
    # 47 bytes too) and the close.
    CALLS_FOR_EACH_FILE_READ = 6

    def test_a_survey_makes_six_counted_calls_for_each_file_read(self):
        def tables(count):
            return dict(kv for n in range(count) for kv in (
                ("T%03d.DB" % n, table(MATCH)), ("T%03d.F" % n, member(MATCH)),
                ("T%03d.R" % n, member(0x99))))
        counted = {}
        for count in (20, 40):
            done, _, calls, _ = self.run_case(tables(count), ["/C", "*.*"], b"", "first", 0)
            self.assertIn(b"   Tables checked: %d; " % count, done.stdout)
            counted[count] = calls
        # Twenty more tables of two members: sixty more files read, and the
        # report's blocks and the lists' growth beside them.
        per_file = (counted[40] - counted[20]) / 60
        print("counted kernel32 calls for each file read: %.2f" % per_file)
        self.assertLess(per_file, self.CALLS_FOR_EACH_FILE_READ + 0.5)


class RealDosLayer(Invariants, unittest.TestCase):
    """KORVAL.COM under DOSBox, FAILDOS.COM's countdown failing its file and
    search calls in turn with a critical error that allows Fail (general
    failure), as a real DOS raises it: every run of every case in one
    DOSBox session, each on a copy of the files of its own."""
    SEARCH_CALLS = STAMP_CALLS = MEMORY_CALLS = ()   # FAILDOS does not say which call it failed
    FALSE_ENDS = {}   # a call FAILDOS fails returns DOS's error

    @staticmethod
    def spelled(word):
        return {"--check": "/C", "--restore": "/R"}.get(word, word.replace("/", "\\"))

    CHUNK = 50   # runs in one start of DOSBox
    LEVELS = (1, 2, 130)

    def run_dos(self, runs):
        """RUNS: (files, args, keys, n); answers, for each, what run_case does."""
        if len(runs) > self.CHUNK:
            return self.run_dos(runs[:self.CHUNK]) + self.run_dos(runs[self.CHUNK:])
        drive_c = Path(tempfile.mkdtemp(prefix="korval-dos-countdown-")) / "C"
        try:
            drive_c.mkdir()
            for program in ("KORVAL.COM", "FAILDOS.COM"):
                shutil.copy(Path(DOS_PROGRAMS) / program, drive_c / program)
            lines = []
            for number, (files, args, keys, n) in enumerate(runs):
                folder = drive_c / ("R%d" % number)
                here = "C:\\R%d" % number
                for name, content in files.items():
                    (folder / name).parent.mkdir(parents=True, exist_ok=True)
                    (folder / name).write_bytes(content.replace(b"{folder}", here.encode()))
                (drive_c / ("K%d" % number)).write_bytes(keys)
                lines += ["CD " + here, "C:\\FAILDOS.COM 0000 %X F 0C" % n,
                          "C:\\KORVAL.COM %s <C:\\K%d >C:\\O%d" % (" ".join(args), number,
                                                                      number)]
                # No GOTO: DOSBox looks for a label from the top of a long batch
                # file.  And it makes an IF's file also when the IF is false: one
                # file for each level, the status the highest that holds a line.
                lines += ["IF ERRORLEVEL %d ECHO %d>C:\\S%d_%d" % (level, level, number, level)
                          for level in self.LEVELS]
                lines += ["COPY C:\\FAILDOS.CNT C:\\N%d >NUL" % number]
            dosbox.run_batch(drive_c, lines, emulator=DOS_EMULATOR, helpers=DOS_PROGRAMS)
            results = []
            for number, (files, args, keys, n) in enumerate(runs):
                status = max([level for level in self.LEVELS
                              if (drive_c / ("S%d_%d" % (number, level))).read_text().strip()],
                             default=0)
                done = subprocess.CompletedProcess(args, status,
                                                   (drive_c / ("O%d" % number)).read_bytes(), b"")
                after = {name: (drive_c / ("R%d" % number) / name).read_bytes() for name in files
                         if name != "BEFORE.TXT"}
                count = drive_c / ("N%d" % number)
                calls = int(count.read_text()[:4], 16) if count.exists() else 0
                results.append((done, after, calls, ("?", "?")))
            return results
        finally:
            shutil.rmtree(drive_c.parent)

    def test_every_failing_call_keeps_the_invariants(self):
        started = time.monotonic()
        cases = [(what, [self.spelled(a) for a in args], files, found, keys, check)
                 for what, args, files, found, keys, check in CASES]
        clean = self.run_dos([(files, args, keys, 0) for _, args, files, _, keys, _ in cases])
        runs, where = [], []
        for (what, args, files, found, keys, check), (done, after, calls, _) in zip(cases, clean):
            self.expect_invariants(what + ", no fault", files, found, check, done, after,
                                   ("-", "-"))
            self.assertGreater(calls, 3, what)
            runs += [(files, args, keys, n) for n in range(1, calls + 1)]
            where += [(what, n, files, found, check) for n in range(1, calls + 1)]
            print("%s: %d fault points" % (what, calls))
        for (what, n, files, found, check), (done, after, _, failed) in zip(where,
                                                                            self.run_dos(runs)):
            self.expect_invariants("%s, call %d failing" % (what, n), files, found, check, done,
                                   after, failed)
        print("%.1f s" % (time.monotonic() - started))

    def test_every_failing_call_leaves_each_member_restored_or_as_it_was(self):
        args = [self.spelled("--restore"), "BEFORE.TXT"]
        [(done, after, calls, _)] = self.run_dos([(REPAIRED, args, b"Y", 0)])
        self.expect_restore_invariants("the restore, no fault", done, after)
        self.assertEqual(done.returncode, 0, done.stdout)
        runs = self.run_dos([(REPAIRED, args, b"Y", n) for n in range(1, calls + 1)])
        for n, (done, after, _, failed) in enumerate(runs, 1):
            self.expect_restore_invariants("the restore, call %d failing" % n, done, after)
        print("the restore: %d fault points" % calls)


def main():
    global PROGRAM, INTERPOSER, WINDOWS_PROGRAM, DOS_PROGRAMS, DOS_EMULATOR
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--program", help="korval, for the POSIX countdown")
    parser.add_argument("--interposer", help="the fault library, for the POSIX countdown")
    parser.add_argument("--windows-program", help="korval-countdown.exe, for the Windows one")
    parser.add_argument("--dos-programs", help="the folder of KORVAL.COM and FAILDOS.COM")
    parser.add_argument("--dos-emulator", choices=dosbox.EMULATORS, default="dosbox")
    options, rest = parser.parse_known_args()
    if options.dos_programs:
        DOS_PROGRAMS = str(Path(options.dos_programs).resolve())
        DOS_EMULATOR = options.dos_emulator
        rest.append("RealDosLayer")
    elif options.windows_program:
        WINDOWS_PROGRAM = str(Path(options.windows_program).resolve())
        rest.append("RealWindowsLayer")
    else:
        PROGRAM = str(Path(options.program).resolve())
        INTERPOSER = str(Path(options.interposer).resolve())
        rest.append("RealPosixLayer")
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)


if __name__ == "__main__":
    main()
