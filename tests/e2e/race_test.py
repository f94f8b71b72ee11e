#!/usr/bin/env python3
"""KORVAL under changes made while it waits, broken output and big folders.

Each test runs the real program in a scratch folder.
"""

import argparse
import os
import re
import resource
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from scenarios import (BANNER, EXAMPLE, EXAMPLE_CHECKED, EXAMPLE_MEMBERS,  # noqa: E402
                       EXAMPLE_REPAIRED, EXAMPLE_SCREEN, MATCH, changing, listing_error, member,
                       not_changing, table, unable_to_read, walk)

PROGRAM = None
INTERPOSER = None
WAIT_SECONDS = 20


def wait_until_reading_input(process):
    """Waits until the program is blocked reading its standard input."""
    end = time.monotonic() + WAIT_SECONDS
    while time.monotonic() < end:
        try:
            fields = Path("/proc/%d/syscall" % process.pid).read_text().split()
        except OSError:
            fields = []
        # read(2) is system call 0 on x86-64, and its first argument the fd.
        if len(fields) > 1 and fields[0] == "0" and int(fields[1], 16) == 0:
            return
        time.sleep(0.01)
    raise AssertionError("the program never waited for a key")


def wait_until_held(held):
    """Waits until the fault library has made HELD, the mark of a write it
    holds."""
    end = time.monotonic() + WAIT_SECONDS
    while not held.exists() and time.monotonic() < end:
        time.sleep(0.01)
    if not held.exists():
        raise AssertionError("the write was never held")


class Faults(unittest.TestCase):

    def setUp(self):
        self.folder = Path(tempfile.mkdtemp(prefix="korval-faults-"))
        self.files = {"CUST.DB": table(MATCH), "CUST.F": member(), "CUST.VAL": member()}
        for name, content in self.files.items():
            (self.folder / name).write_bytes(content)

    def tearDown(self):
        shutil.rmtree(self.folder)

    def start(self, stdout=subprocess.PIPE, stderr=None):
        return subprocess.Popen([PROGRAM, "CUST.*"], cwd=self.folder, stdin=subprocess.PIPE,
                                stdout=stdout, stderr=stderr, start_new_session=True)

    def answer(self, process, key=b"Y"):
        process.stdin.write(key)
        process.stdin.close()
        output = b""
        if process.stdout:
            output = process.stdout.read()
            process.stdout.close()
        return output, process.wait(timeout=WAIT_SECONDS)

    def first_byte(self, name):
        return (self.folder / name).read_bytes()[0]

    def test_the_table_is_read_only_after_the_answer(self):
        process = self.start()
        wait_until_reading_input(process)
        (self.folder / "CUST.DB").write_bytes(table(0x77))
        output, status = self.answer(process)
        self.assertEqual(status, 0)
        self.assertEqual(output, walk(not_changing("CUST.DB"), changing("CUST.F"),
                                      changing("CUST.VAL")))
        self.assertEqual(self.first_byte("CUST.F"), 0x77)
        self.assertEqual(self.first_byte("CUST.VAL"), 0x77)

    def test_a_table_cut_short_while_waiting_stamps_nothing(self):
        process = self.start()
        wait_until_reading_input(process)
        os.truncate(self.folder / "CUST.DB", 40)
        output, status = self.answer(process)
        self.assertEqual(status, 1)
        self.assertEqual(output, BANNER + unable_to_read("CUST.DB"))
        for name in ("CUST.F", "CUST.VAL"):
            self.assertEqual((self.folder / name).read_bytes(), self.files[name])

    def test_broken_standard_output_does_not_stop_the_stamping_but_is_an_error(self):
        # The walk that was answered Y finishes; the lost report is status 1
        # and one line on standard error.
        for how in ("closed", "a full disk", "a reader that went away"):
            with self.subTest(output=how):
                for name, content in self.files.items():
                    (self.folder / name).write_bytes(content)
                errors = tempfile.TemporaryFile()
                if how == "closed":
                    process = subprocess.Popen(
                        ["/bin/sh", "-c", 'exec "$0" "CUST.*" >&-', PROGRAM], cwd=self.folder,
                        stdin=subprocess.PIPE, stderr=errors, start_new_session=True)
                elif how == "a full disk":
                    with open("/dev/full", "wb") as full:
                        process = self.start(stdout=full, stderr=errors)
                else:
                    reader, writer = os.pipe()
                    os.close(reader)
                    process = self.start(stdout=writer, stderr=errors)
                    os.close(writer)
                _, status = self.answer(process)
                errors.seek(0)
                self.assertEqual(errors.read(),
                                 b"KORVAL: the report could not be written in full\r\n")
                self.assertEqual(status, 1)
                self.assertEqual(self.first_byte("CUST.F"), MATCH)
                self.assertEqual(self.first_byte("CUST.VAL"), MATCH)

    def test_a_report_that_fits_ends_with_nothing_on_standard_error(self):
        process = self.start(stderr=subprocess.PIPE)
        output, status = self.answer(process)
        self.assertEqual(status, 0)
        self.assertEqual(process.stderr.read(), b"")
        self.assertIn(b"Done!", output)


class SignalsDuringTheWalk(unittest.TestCase):
    """SIGINT, SIGTERM, SIGHUP and SIGQUIT during a walk whose report goes to
    a file or a pipe: the walk ends after the member in hand, every member
    stamped has its line in the report, and the program ends by the very
    signal it was sent (status 128 + N to a shell), without a core dump."""

    SIGNALS = (signal.SIGINT, signal.SIGTERM, signal.SIGHUP, signal.SIGQUIT)

    def run_with_signal(self, folder, signal_number, stdout):
        # The fault library holds the write of CUST.F for a second; the
        # signal comes meanwhile.  Core dumps are allowed, so that one would
        # show in the status.
        def allow_core_dumps():
            soft, hard = resource.getrlimit(resource.RLIMIT_CORE)
            resource.setrlimit(resource.RLIMIT_CORE, (hard, hard))
        environment = dict(os.environ, LD_PRELOAD=INTERPOSER, KORVAL_FAULT="write:CUST.F:hold",
                           ASAN_OPTIONS="verify_asan_link_order=0")
        process = subprocess.Popen([PROGRAM, "CUST.*"], cwd=folder, stdin=subprocess.PIPE,
                                   stdout=stdout, env=environment, start_new_session=True,
                                   preexec_fn=allow_core_dumps)
        process.stdin.write(b"Y")
        process.stdin.close()
        held = folder / "CUST.F.held"
        wait_until_held(held)
        process.send_signal(signal_number)
        return process

    def test_every_member_stamped_has_its_line(self):
        members = ("CUST.F", "CUST.R", "CUST.VAL")
        for signal_number in self.SIGNALS:
            for output in ("a file", "a pipe"):
                with self.subTest(signal=signal_number.name, output=output):
                    folder = Path(tempfile.mkdtemp(prefix="korval-signal-"))
                    self.addCleanup(shutil.rmtree, folder)
                    (folder / "CUST.DB").write_bytes(table(MATCH))
                    for name in members:
                        (folder / name).write_bytes(member())
                    if output == "a file":
                        with open(folder / "REPORT", "wb") as report:
                            process = self.run_with_signal(folder, signal_number, report)
                        _, raw = os.waitpid(process.pid, 0)
                        shown = (folder / "REPORT").read_bytes()
                    else:
                        process = self.run_with_signal(folder, signal_number, subprocess.PIPE)
                        shown = process.stdout.read()
                        _, raw = os.waitpid(process.pid, 0)
                    process.returncode = 0   # reaped here
                    self.assertTrue(os.WIFSIGNALED(raw), raw)
                    self.assertEqual(os.WTERMSIG(raw), signal_number)
                    self.assertFalse(os.WCOREDUMP(raw))
                    stamped = {name for name in members
                               if (folder / name).read_bytes()[0] == MATCH}
                    reported = {name for name in members
                                if b"Changing/fixing " + name.encode() in shown}
                    self.assertEqual(stamped, {"CUST.F"})
                    self.assertEqual(reported, stamped, shown[-200:])
                    self.assertNotIn(b"Done!", shown)


class TheRestore(unittest.TestCase):
    """The restore of the bundled example as a repair left it, from its saved
    check, under changes made while it waits and signals while it writes."""

    def setUp(self):
        self.folder = Path(tempfile.mkdtemp(prefix="korval-restore-"))
        self.addCleanup(shutil.rmtree, self.folder)
        for name, content in EXAMPLE_REPAIRED.items():
            (self.folder / name).write_bytes(content)
        self.listing = self.folder / "BEFORE.TXT"
        self.listing.write_bytes(self.spelled(EXAMPLE_CHECKED))

    def spelled(self, expected):
        """EXPECTED with the folder's full name in place of {folder}."""
        return expected.replace(b"{folder}", os.path.realpath(self.folder).encode())

    def start(self, environment=None, stdout=subprocess.PIPE):
        return subprocess.Popen([PROGRAM, "--restore", "BEFORE.TXT"], cwd=self.folder,
                                stdin=subprocess.PIPE, stdout=stdout, env=environment,
                                start_new_session=True)

    def members_now(self):
        return {name: (self.folder / name).read_bytes() for name in EXAMPLE_MEMBERS}

    def test_a_listing_changed_while_waiting_restores_nothing(self):
        process = self.start()
        wait_until_reading_input(process)
        with open(self.listing, "ab") as listing:
            listing.write(b"\r\n")
        process.stdin.write(b"Y")
        process.stdin.close()
        output = process.stdout.read()
        process.stdout.close()
        self.assertEqual(process.wait(timeout=WAIT_SECONDS), 1)
        self.assertEqual(output, self.spelled(EXAMPLE_SCREEN) + listing_error(
            "BEFORE.TXT", 0, "the listing has changed since it was read"))
        self.assertEqual(self.members_now(),
                         {name: EXAMPLE_REPAIRED[name] for name in EXAMPLE_MEMBERS})

    def test_a_listing_grown_while_restoring_is_not_read_past_its_size(self):
        # The fault library holds the write of CUST.F until the test has
        # added another table's block to the listing.
        for name, content in EXAMPLE_REPAIRED.items():
            (self.folder / name.replace("CUST", "ORD")).write_bytes(content)
        environment = dict(os.environ, LD_PRELOAD=INTERPOSER,
                           KORVAL_FAULT="write:CUST.F:hold-until-released",
                           ASAN_OPTIONS="verify_asan_link_order=0")
        process = self.start(environment)
        process.stdin.write(b"Y")
        process.stdin.close()
        held = self.folder / "CUST.F.held"
        wait_until_held(held)
        with open(self.listing, "ab") as listing:
            listing.write(self.spelled(EXAMPLE_CHECKED).replace(b"CUST", b"ORD"))
        held.unlink()
        output = process.stdout.read()
        process.stdout.close()
        self.assertEqual(process.wait(timeout=WAIT_SECONDS), 1)
        self.assertTrue(output.endswith(listing_error(
            "BEFORE.TXT", 0, "the listing has changed since it was read")), output[-300:])
        self.assertNotIn(b"ORD", output)
        for name in EXAMPLE_MEMBERS:
            ord_name = name.replace("CUST", "ORD")
            self.assertEqual((self.folder / ord_name).read_bytes(), EXAMPLE_REPAIRED[name],
                             ord_name)

    def test_a_signal_ends_the_restore_after_the_member_in_hand_with_its_line(self):
        # The fault library holds the write of CUST.F1 for a second; the
        # signal comes meanwhile.
        for signal_number in SignalsDuringTheWalk.SIGNALS:
            with self.subTest(signal=signal_number.name):
                self.setUp()
                environment = dict(os.environ, LD_PRELOAD=INTERPOSER,
                                   KORVAL_FAULT="write:CUST.F1:hold",
                                   ASAN_OPTIONS="verify_asan_link_order=0")
                with open(self.folder / "REPORT", "wb") as report:
                    process = self.start(environment, stdout=report)
                    process.stdin.write(b"Y")
                    process.stdin.close()
                    held = self.folder / "CUST.F1.held"
                    wait_until_held(held)
                    process.send_signal(signal_number)
                    _, raw = os.waitpid(process.pid, 0)
                    process.returncode = 0   # reaped here
                held.unlink()
                self.assertTrue(os.WIFSIGNALED(raw), raw)
                self.assertEqual(os.WTERMSIG(raw), signal_number)
                shown = (self.folder / "REPORT").read_bytes()
                restored = {name for name, content in self.members_now().items()
                            if content == EXAMPLE[name]}
                # Each line starts with its line end: the last one has none after it.
                reported = {name for name in EXAMPLE_MEMBERS
                            if re.search(rb"\r\n   Restored %s(\r\n|$)" % re.escape(name.encode()),
                                         shown)}
                self.assertEqual(restored, {"CUST.F", "CUST.F1"})
                self.assertEqual(reported, restored, shown[-200:])
                self.assertNotIn(b"Done!", shown)
                for name in set(EXAMPLE_MEMBERS) - restored:
                    self.assertEqual((self.folder / name).read_bytes(), EXAMPLE_REPAIRED[name])


class ReportBlocks(unittest.TestCase):
    """The check's report goes to a pipe in blocks of the POSIX layer's
    TARGET_REPORT_BLOCK_SIZE, as strace sees its writes; the walk keeps
    its blocks of 512 bytes."""

    LIMITS = Path(__file__).resolve().parents[2] / "platform/posix/os_limits.h"

    def setUp(self):
        self.folder = Path(tempfile.mkdtemp(prefix="korval-blocks-"))

    def tearDown(self):
        shutil.rmtree(self.folder)

    def report_block_size(self):
        import re
        found = re.search(r"TARGET_REPORT_BLOCK_SIZE = (\d+);", self.LIMITS.read_text())
        return int(found.group(1))

    def writes_to_standard_output(self, args, keys=b""):
        """The sizes of the program's writes to standard output, and what it wrote."""
        log = self.folder.parent / (self.folder.name + ".strace")
        try:
            done = subprocess.run(["strace", "-qq", "-e", "trace=write", "-e", "signal=none",
                                   "-o", str(log), PROGRAM] + args, cwd=self.folder,
                                  input=keys, stdout=subprocess.PIPE, timeout=60)
            import re
            sizes = [int(m.group(1)) for m in re.finditer(r"^write\(1, .*\) = (\d+)$",
                                                          log.read_text(), re.MULTILINE)]
        finally:
            log.unlink(missing_ok=True)
        return sizes, done.stdout

    def test_a_survey_is_written_in_the_layers_report_blocks(self):
        for n in range(1, 121):
            (self.folder / ("T%03d.DB" % n)).write_bytes(table(MATCH))
            (self.folder / ("T%03d.F" % n)).write_bytes(member(MATCH))
        sizes, output = self.writes_to_standard_output(["--check", "*.*"])
        block = self.report_block_size()
        self.assertGreater(len(output), 2 * block, "the report fills more than two blocks")
        self.assertEqual(sum(sizes), len(output))
        self.assertEqual(sizes[:-1], [block] * (len(sizes) - 1))
        self.assertLessEqual(sizes[-1], block)

    def test_a_walk_keeps_its_blocks_of_512_bytes(self):
        (self.folder / "T.DB").write_bytes(table(MATCH))
        for n in range(60):
            (self.folder / ("T.F%02d" % n)).write_bytes(member())
        sizes, output = self.writes_to_standard_output(["T.*"], keys=b"Y")
        self.assertEqual(sum(sizes), len(output))
        self.assertGreater(len(output), 3 * 512)
        self.assertEqual(max(sizes), 512)


class CallsPerFileRead(unittest.TestCase):
    """A survey reads each table and member with four system calls, as
    strace sees them: open, fstat, read and close, and no other call names
    the file; the run's calls that name no file do not grow with the
    files.  On a file system whose listing numbers are the files' own and
    whose mode bits the kernel applies (search.cpp's, tmpfs among them)."""

    SEARCH = Path(__file__).resolve().parents[2] / "platform/posix/search.cpp"
    # strace's names for the four calls, on every Linux processor.
    CALLS = {"open": "open", "openat": "open", "fstat": "fstat", "fstat64": "fstat",
             "newfstatat": "fstat", "fstatat64": "fstat", "statx": "fstat",
             "read": "read", "close": "close"}
    MEMBERS = ("F", "R", "SET")

    def file_systems_of_the_mode_bits(self):
        """The file system types (fstatfs's) on which the layer lets the
        mode bits tell who may write, as search.cpp names them."""
        import re
        source = self.SEARCH.read_text()
        values = dict(re.findall(r"(\w+_MAGIC) = (0x[0-9a-fA-F]+)", source))
        rule = re.search(r"folder_access_by_mode_bits = (type ==[^;]*);", source).group(1)
        return {int(values[name], 16) for name in re.findall(r"\w+_MAGIC", rule)}

    def scratch_root(self):
        """/dev/shm or the temporary folder, whichever is on such a file system."""
        wanted = self.file_systems_of_the_mode_bits()
        for root in ("/dev/shm", tempfile.gettempdir()):
            kind = subprocess.run(["stat", "-f", "-c", "%t", root], capture_output=True,
                                  text=True)
            if kind.returncode == 0 and int(kind.stdout, 16) in wanted:
                return root
        self.skipTest("no scratch folder on a file system whose mode bits tell")

    def survey_under_strace(self, tables):
        """The calls of a survey of TABLES tables of three members each, by
        the file each names (None: no table or member)."""
        import re
        folder = Path(tempfile.mkdtemp(prefix="korval-calls-", dir=self.scratch_root()))
        self.addCleanup(shutil.rmtree, folder)
        for n in range(tables):
            (folder / ("T%04d.DB" % n)).write_bytes(table(MATCH))
            for extension in self.MEMBERS:
                (folder / ("T%04d.%s" % (n, extension))).write_bytes(member(MATCH))
        log = folder / "strace.log"
        # LeakSanitizer, in a sanitized build, cannot run under ptrace.
        environment = dict(os.environ, ASAN_OPTIONS="detect_leaks=0")
        done = subprocess.run(["strace", "-qq", "-y", "-e", "signal=none", "-o", str(log),
                               PROGRAM, "--check", "*.*"], cwd=folder, env=environment,
                              stdout=subprocess.DEVNULL, timeout=120)
        self.assertEqual(done.returncode, 0)
        calls = {}
        for line in log.read_text().splitlines():
            call = re.match(r"(\w+)\(", line)
            if call is None:
                continue   # the exit, and resumed calls
            named = set(re.findall(r'[/"](T\d{4}\.[A-Z]+)[>"]', line))
            self.assertLessEqual(len(named), 1, line)
            calls.setdefault(named.pop() if named else None, []).append(call.group(1))
        return calls

    def test_a_survey_reads_each_file_with_four_calls(self):
        small, big = self.survey_under_strace(10), self.survey_under_strace(100)
        files = ["T%04d.%s" % (n, extension) for n in range(100)
                 for extension in ("DB",) + self.MEMBERS]
        self.assertEqual(set(big) - {None}, set(files))
        for name in files:
            self.assertEqual(sorted(self.CALLS.get(call, call) for call in big[name]),
                             ["close", "fstat", "open", "read"], name)
        # Ninety more tables: the report's blocks and the memory's growth
        # add calls, far fewer than one for each table.
        grown = len(big[None]) - len(small[None])
        self.assertLess(grown, 0.6 * 90, "calls that name no file grew with the files")


class BigFolder(unittest.TestCase):
    """A walk over a folder of 100,000 entries completes, in memory that grows
    with the matches, not with the folder."""

    ENTRIES = 100_000

    def make_folder(self, entries):
        folder = Path(tempfile.mkdtemp(prefix="korval-big-"))
        self.addCleanup(shutil.rmtree, folder)
        (folder / "CUST.DB").write_bytes(table(MATCH))
        (folder / "CUST.F").write_bytes(member())
        for i in range(entries):
            (folder / ("%08d.DAT" % i)).touch()
        return folder

    def test_memory_does_not_grow_with_unmatched_entries(self):
        small = self.make_folder(100)
        big = self.make_folder(self.ENTRIES)
        peaks = {}
        for name, folder in (("small", small), ("big", big)):
            # GNU time reports the peak resident size of the program alone.
            done = subprocess.run(["/usr/bin/time", "-f", "%M", PROGRAM, "CUST.*"], cwd=folder,
                                  input=b"Y", stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                                  check=True, timeout=300)
            peaks[name] = int(done.stderr.split()[-1])
        # One matching file either way: the 100,000 others may cost the
        # directory reading's buffers, not a record each.
        print("peak memory in KiB:", peaks, file=sys.stderr)
        self.assertLess(peaks["big"], peaks["small"] + 2048, peaks)
        changed = (big / "CUST.F").read_bytes()[0]
        self.assertEqual(changed, MATCH)


def main():
    global PROGRAM, INTERPOSER
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--program", required=True)
    parser.add_argument("--interposer", required=True, help="the fault library")
    options, rest = parser.parse_known_args()
    PROGRAM = os.path.abspath(options.program)
    INTERPOSER = os.path.abspath(options.interposer)
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)


if __name__ == "__main__":
    main()
