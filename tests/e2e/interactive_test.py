#!/usr/bin/env python3
"""The confirmation prompt on a real terminal, driven through a pseudo-terminal.

Each test starts the built program on a fresh family in a scratch folder,
with a pseudo-terminal as its controlling terminal and its standard input
and output, types keys at it, and reads what the terminal shows.
"""

import argparse
import contextlib
import fcntl
import itertools
import os
import re
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import termios
import time
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
import wine  # noqa: E402
from prompt_pipe import PROMPT, answer_after_prompt  # noqa: E402
from scenarios import BANNER, DONE, MATCH, member, table  # noqa: E402

PROGRAM = None
INTERPOSER = None
WINDOWS_PROGRAM = None
BELL = b"\x07"
CLEAR = b"\x1b[H\x1b[2J"
OWN_COLOURS = b"\x1b[0m"   # light grey on black, as the terminal's default colours
STATUS_CONTROL_C_EXIT = 0xC000013A
# What CONKEYS.EXE sets before it starts the program: the text attribute
# (yellow on blue) and the input mode (processed, line and echo input).
CONSOLE_FOUND_ATTRIBUTE = 0x1E
CONSOLE_FOUND_INPUT_MODE = 0x7
CURSOR_HIDDEN_OR_SHOWN = re.compile(rb"\x1b\[\?25[lh]")


class Terminal:
    """The program running on a pseudo-terminal that the test holds both ends of."""

    def __init__(self, args, folder, command=None, environment=None):
        self.master, self.slave = os.openpty()
        # Show the program's bytes as they are: the terminal adds no CR of its own.
        modes = termios.tcgetattr(self.slave)
        modes[1] &= ~termios.ONLCR
        termios.tcsetattr(self.slave, termios.TCSANOW, modes)
        self.modes_before = termios.tcgetattr(self.slave)
        self.seen = b""

        def take_terminal():
            os.setsid()
            fcntl.ioctl(0, termios.TIOCSCTTY, 0)

        # A terminal that takes escape sequences, whatever the test's own is.
        if environment is None:
            environment = dict(os.environ, TERM="xterm")
        self.process = subprocess.Popen(command or [PROGRAM] + args, cwd=folder,
                                        stdin=self.slave, stdout=self.slave,
                                        stderr=self.slave, preexec_fn=take_terminal,
                                        env=environment)

    def read_for(self, seconds):
        end = time.monotonic() + seconds
        while time.monotonic() < end:
            ready, _, _ = select.select([self.master], [], [], max(0.0, end - time.monotonic()))
            if not ready:
                break
            try:
                chunk = os.read(self.master, 4096)
            except OSError:
                break
            if not chunk:
                break
            self.seen += chunk
        return self.seen

    def shown(self):
        """What was seen, without the cursor's hiding and showing that Wine's
        console puts around each update of the screen (even inside a line
        that the program wrote in two pieces)."""
        return CURSOR_HIDDEN_OR_SHOWN.sub(b"", self.seen)

    def wait_for(self, text, seconds=5.0):
        end = time.monotonic() + seconds
        while text not in self.shown() and time.monotonic() < end:
            self.read_for(0.05)
        return text in self.shown()

    def type(self, keys):
        os.write(self.master, keys)

    def finish(self, seconds=10.0):
        end = time.monotonic() + seconds
        while self.process.poll() is None and time.monotonic() < end:
            self.read_for(0.05)
        self.read_for(0.1)
        status = self.process.wait(timeout=1)
        return status

    def modes_now(self):
        return termios.tcgetattr(self.slave)

    def close(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()
        os.close(self.master)
        os.close(self.slave)


class TerminalCase(unittest.TestCase):
    """A fresh family in a scratch folder, and the program on a terminal."""

    def setUp(self):
        self.folder = Path(tempfile.mkdtemp(prefix="korval-pty-"))
        self.original = {"CUST.DB": table(MATCH), "CUST.F": member(), "CUST.VAL": member()}
        for name, content in self.original.items():
            (self.folder / name).write_bytes(content)
        self.terminals = []

    def tearDown(self):
        for terminal in self.terminals:
            terminal.close()
        shutil.rmtree(self.folder)

    def start(self, args=("CUST.*",), command=None):
        terminal = Terminal(list(args), self.folder, command)
        self.terminals.append(terminal)
        self.assertTrue(terminal.wait_for(PROMPT), "the prompt never showed: %r" % terminal.seen)
        return terminal

    def assert_untouched(self):
        for name, content in self.original.items():
            self.assertEqual((self.folder / name).read_bytes(), content, name)

    def assert_stamped(self):
        for name in ("CUST.F", "CUST.VAL"):
            self.assertEqual((self.folder / name).read_bytes()[0], MATCH, name)



class Prompt(TerminalCase):
    """The POSIX program on a pseudo-terminal."""

    def test_prompt_is_visible_before_a_key_and_follows_a_clear(self):
        terminal = self.start()
        screen = terminal.seen
        self.assertTrue(screen.startswith(OWN_COLOURS + CLEAR), screen[:40])
        self.assertNotIn(b"\x1b[0;", screen)   # no colour of its own on any cell
        self.assertTrue(screen.endswith(BANNER), screen[-80:])
        self.assertIsNone(terminal.process.poll())

    def test_refused_keys_ring_without_echo_and_the_prompt_waits(self):
        terminal = self.start()
        for key in (b"x", b"\r", b" ", b"\x1c", b"q"):
            before = len(terminal.seen)
            terminal.type(key)
            terminal.read_for(0.4)
            self.assertEqual(terminal.seen[before:], BELL, "after key %r" % key)
            self.assertIsNone(terminal.process.poll(), "ended after key %r" % key)
        self.assert_untouched()
        terminal.type(b"y")
        self.assertEqual(terminal.finish(), 0)
        self.assertTrue(terminal.seen.endswith(DONE), terminal.seen[-40:])
        self.assert_stamped()

    def test_a_key_typed_during_the_beep_is_kept(self):
        terminal = self.start()
        terminal.type(b"x")
        time.sleep(0.01)
        terminal.type(b"Y")
        self.assertEqual(terminal.finish(), 0)
        self.assertNotIn(b"xY", terminal.seen)
        self.assert_stamped()

    def test_cursor_and_function_keys_end_the_run_and_leave_nothing_behind(self):
        for key in (b"\x1b[A", b"\x1b[15~", b"\x1bOP", b"\x1by"):
            with self.subTest(key=key):
                # A second program on the same terminal reports what input is
                # left after KORVAL has ended.
                leftover = ("import os, select, tty; tty.setraw(0); "
                            "r, _, _ = select.select([0], [], [], 0.5); "
                            "os.write(1, b'LEFT[' + (os.read(0, 64) if r else b'') + b']')")
                shell = ["/bin/sh", "-c", '"$0" "CUST.*"; echo "STATUS[$?]"; "$1" -c "$2"',
                         PROGRAM, sys.executable, leftover]
                terminal = self.start(command=shell)
                prompt_end = len(terminal.seen)
                terminal.type(key)
                self.assertEqual(terminal.finish(), 0)
                after = terminal.seen[prompt_end:]
                self.assertIn(b"STATUS[0]", after)
                self.assertIn(b"LEFT[]", after)
                self.assertNotIn(CLEAR, after, "the banner must stay on the screen")
                self.assert_untouched()

    def test_help_and_the_usage_screen_clear_as_they_should(self):
        # Help is text to read after the command that asked for it: no clear.
        # The usage screen is a full screen: cleared first.
        for args, clears in ((["--help"], False), (["-c"], True), ([], True)):
            with self.subTest(args=args):
                terminal = Terminal(args, self.folder)
                self.terminals.append(terminal)
                self.assertEqual(terminal.finish(), 0 if args == ["--help"] else 1)
                self.assertEqual(CLEAR in terminal.seen, clears, terminal.seen[:60])
                self.assertNotIn(BELL, terminal.seen)
                self.assertNotIn(PROMPT, terminal.seen)

    def test_no_escape_sequence_without_a_terminal_type(self):
        # TERM unset, empty or dumb: no clear and no colours, only the text.
        environments = {"unset": {k: v for k, v in os.environ.items() if k != "TERM"},
                        "empty": dict(os.environ, TERM=""), "dumb": dict(os.environ, TERM="dumb")}
        for case, environment in environments.items():
            with self.subTest(TERM=case):
                terminal = Terminal(["CUST.*"], self.folder, environment=environment)
                self.terminals.append(terminal)
                self.assertTrue(terminal.wait_for(PROMPT), terminal.seen)
                terminal.type(b"y")
                self.assertEqual(terminal.finish(), 0)
                self.assertTrue(terminal.seen.startswith(b"*" * 79), terminal.seen[:20])
                self.assertIn(DONE, terminal.seen)
                self.assertNotIn(b"\x1b", terminal.seen)

    def test_a_redirected_run_clears_its_terminal_unless_it_has_none(self):
        # The clear goes to the controlling terminal whatever the output;
        # setsid -w runs KORVAL with no controlling terminal, and no clear.
        for setsid, shown in (("", OWN_COLOURS + CLEAR + OWN_COLOURS + CLEAR), ("setsid -w ", b"")):
            with self.subTest(setsid=setsid):
                for name, content in self.original.items():
                    (self.folder / name).write_bytes(content)
                script = 'echo Y | %s"$0" "CUST.*" > report.txt; echo "STATUS[$?]"' % setsid
                terminal = Terminal([], self.folder, ["/bin/sh", "-c", script, PROGRAM])
                self.terminals.append(terminal)
                self.assertEqual(terminal.finish(), 0)
                self.assertEqual(terminal.seen, shown + b"STATUS[0]\n")
                report = (self.folder / "report.txt").read_bytes()
                self.assertTrue(report.startswith(b"*" * 79) and report.endswith(DONE), report)
                self.assert_stamped()

    def test_n_clears_the_screen_and_ends_with_status_0(self):
        terminal = self.start()
        prompt_end = len(terminal.seen)
        terminal.type(b"N")
        self.assertEqual(terminal.finish(), 0)
        self.assertEqual(terminal.seen[prompt_end:], OWN_COLOURS + CLEAR)
        self.assert_untouched()

    def test_esc_and_ctrl_d_are_no_and_a_y_after_them_starts_nothing(self):
        for key in (b"\x1b", b"\x04"):
            with self.subTest(key=key):
                terminal = self.start()
                prompt_end = len(terminal.seen)
                terminal.type(key)
                time.sleep(0.2)   # more than the wait for the rest of a key sequence
                terminal.type(b"y")
                self.assertEqual(terminal.finish(), 0)
                # The y comes after the program has ended: the terminal echoes it.
                self.assertEqual(terminal.seen[prompt_end:],
                                 OWN_COLOURS + CLEAR + b"y")
                self.assertEqual(terminal.modes_now(), terminal.modes_before)
                self.assert_untouched()

    def test_ctrl_c_at_the_prompt_ends_by_sigint_and_a_y_after_it_starts_nothing(self):
        terminal = self.start()
        prompt_end = len(terminal.seen)
        terminal.type(b"\x03y")
        self.assertEqual(terminal.finish(), -signal.SIGINT)
        self.assertEqual(terminal.seen[prompt_end:], b"")
        self.assertEqual(terminal.modes_now(), terminal.modes_before)
        self.assert_untouched()

    def test_ctrl_c_at_the_first_prompt_stops_a_shell_loop(self):
        loop = 'for i in 1 2; do "$0" "CUST.*"; echo "STATUS[$?]"; done; echo LOOP-ENDED'
        terminal = self.start(command=["/bin/sh", "-c", loop, PROGRAM])
        terminal.type(b"\x03")
        status = terminal.finish()
        self.assertEqual(status, -signal.SIGINT, terminal.seen[-200:])
        self.assertEqual(terminal.shown().count(PROMPT), 1)
        self.assertNotIn(b"LOOP-ENDED", terminal.seen)
        self.assert_untouched()

    def test_ctrl_c_during_the_walk_ends_after_the_member_in_hand(self):
        # The fault library holds the write of CUST.F for a second; SIGINT
        # comes meanwhile.  CUST.F is stamped with its line, CUST.VAL is not.
        faults = {"LD_PRELOAD": INTERPOSER, "KORVAL_FAULT": "write:CUST.F:hold",
                  "ASAN_OPTIONS": "verify_asan_link_order=0"}   # under AddressSanitizer too
        saved = {name: os.environ.get(name) for name in faults}
        os.environ.update(faults)
        try:
            terminal = self.start()
        finally:
            for name, value in saved.items():
                if value is None:
                    del os.environ[name]
                else:
                    os.environ[name] = value
        terminal.type(b"y")
        held = self.folder / "CUST.F.held"
        end = time.monotonic() + 5
        while not held.exists() and time.monotonic() < end:
            time.sleep(0.01)
        self.assertTrue(held.exists(), "the write was never held")
        terminal.process.send_signal(signal.SIGINT)
        self.assertEqual(terminal.finish(), -signal.SIGINT)
        self.assertIn(b"Changing/fixing CUST.F", terminal.seen)
        self.assertNotIn(b"CUST.VAL", terminal.seen)
        self.assertNotIn(b"Done!", terminal.seen)
        self.assertEqual((self.folder / "CUST.F").read_bytes()[0], MATCH)
        self.assertEqual((self.folder / "CUST.VAL").read_bytes(), self.original["CUST.VAL"])
        self.assertEqual(terminal.modes_now(), terminal.modes_before)

    def test_terminal_modes_are_the_same_after_every_ending(self):
        for keys in (b"n", b"y", b"\x1b[B"):
            with self.subTest(keys=keys):
                terminal = self.start()
                terminal.type(keys)
                self.assertEqual(terminal.finish(), 0)
                self.assertEqual(terminal.modes_now(), terminal.modes_before)

    def test_modes_are_raw_while_the_prompt_waits(self):
        terminal = self.start()
        terminal.type(b"x")
        self.assertTrue(terminal.wait_for(BELL))
        modes = terminal.modes_now()
        self.assertEqual(modes[3] & (termios.ICANON | termios.ECHO | termios.ISIG), 0)
        terminal.type(b"n")
        self.assertEqual(terminal.finish(), 0)

    def test_a_signal_at_the_prompt_restores_the_terminal_and_touches_nothing(self):
        for signal_number in (signal.SIGTERM, signal.SIGHUP):
            with self.subTest(signal=signal_number):
                terminal = self.start()
                terminal.type(b"x")   # the first key puts the terminal in key mode
                self.assertTrue(terminal.wait_for(BELL))
                terminal.process.send_signal(signal_number)
                self.assertEqual(terminal.finish(), -signal_number)
                self.assertEqual(terminal.modes_now(), terminal.modes_before)
                self.assertTrue(terminal.seen.endswith(BELL), terminal.seen[-20:])
                self.assert_untouched()


class PromptInAPipe(TerminalCase):
    """The POSIX program with its output to a pipe: the banner and its
    prompt are in the pipe before the key is read.  (No terminal: the test
    runs it in a session of its own.)"""

    def test_the_prompt_reaches_a_pipe_before_the_key_is_read(self):
        for key, stamped in ((b"N", False), (b"Y", True)):
            with self.subTest(key=key):
                before, after, status = answer_after_prompt([PROGRAM, "CUST.*"], self.folder, key)
                self.assertEqual(status, 0)
                self.assertTrue(before.endswith(BANNER), before[-80:])
                self.assertEqual(DONE in after, stamped, after[-80:])
                if stamped:
                    self.assert_stamped()
                else:
                    self.assert_untouched()


class WindowsPipe(TerminalCase):
    """korval.exe under Wine with its output to a pipe."""

    def test_the_prompt_reaches_a_pipe_before_the_key_is_read(self):
        program = os.environ["KORVAL_WINDOWS_PROGRAM"]
        before, after, status = answer_after_prompt([wine.WINE, program, "CUST.*"], self.folder,
                                                    b"Y", wine.environment(program), seconds=60)
        self.assertEqual(status, 0)
        self.assertTrue(before.endswith(BANNER), before[-80:])
        self.assertIn(DONE, after)
        self.assert_stamped()


class WindowsConsole(TerminalCase):
    """korval.exe on the console that Wine makes of a terminal: the keys
    come through the console input API."""

    def start(self, args=("CUST.*",), command=None):
        program = os.environ["KORVAL_WINDOWS_PROGRAM"]
        os.environ.update(wine.environment(program))
        terminal = Terminal(list(args), self.folder, [wine.WINE, program] + list(args))
        self.terminals.append(terminal)
        self.assertTrue(terminal.wait_for(PROMPT, seconds=60), "no prompt: %r" % terminal.seen)
        return terminal

    def test_refused_keys_keep_the_prompt_and_y_walks(self):
        terminal = self.start()
        # Ctrl-C is left out: Wine's console on a terminal lets the terminal
        # turn it into a signal that ends Wine itself.
        for key in (b"x", b" ", b"\r"):
            terminal.type(key)
            terminal.read_for(0.5)
            self.assertIsNone(terminal.process.poll(), "ended after key %r" % key)
        self.assert_untouched()
        terminal.type(b"y")
        self.assertEqual(terminal.finish(seconds=30), 0)
        self.assertIn(b"Done!", terminal.shown())
        self.assert_stamped()

    def test_a_cursor_key_ends_the_run_and_touches_nothing(self):
        terminal = self.start()
        terminal.type(b"\x1b[A")
        self.assertEqual(terminal.finish(seconds=30), 0)
        self.assertNotIn(b"KORVAL is processing", terminal.shown())
        self.assert_untouched()

    def test_n_ends_the_run_and_touches_nothing(self):
        terminal = self.start()
        terminal.type(b"n")
        self.assertEqual(terminal.finish(seconds=30), 0)
        self.assert_untouched()

    def run_with_keys(self, keys, program=None):
        """korval.exe (or PROGRAM beside it) run by CONKEYS.EXE, which types
        KEYS as console key events once the prompt waits; answers its exit
        status.  The console's text attribute and input mode after it go to
        self.attribute and self.input_mode."""
        korval = os.environ["KORVAL_WINDOWS_PROGRAM"]
        program = os.path.join(os.path.dirname(korval), program) if program else korval
        os.environ.update(wine.environment(korval))
        conkeys = os.path.join(os.path.dirname(korval), "CONKEYS.exe")
        terminal = Terminal([], self.folder, [wine.WINE, conkeys] + keys + ["--", program, "CUST.*"])
        self.terminals.append(terminal)
        self.assertEqual(terminal.finish(seconds=60), 0, terminal.shown()[-300:])
        found = re.search(rb"STATUS\[(\d+)\]", terminal.shown())
        self.assertIsNotNone(found, terminal.shown()[-300:])
        attribute = re.search(rb"ATTRIBUTE\[([0-9a-f]+)\]", terminal.shown())
        self.attribute = int(attribute.group(1), 16) if attribute else None
        input_mode = re.search(rb"INPUT\[([0-9a-f]+)\]", terminal.shown())
        self.input_mode = int(input_mode.group(1), 16) if input_mode else None
        return int(found.group(1))

    @contextlib.contextmanager
    def counted_runs(self):
        """For runs of the countdown build: its log of the calls counted
        (COUNT.LOG in the folder), with no call failed until the test sets
        KORVAL_COUNTDOWN; the countdown's variables leave the environment
        after."""
        log = self.folder / "COUNT.LOG"
        os.environ.update(KORVAL_COUNTDOWN="0", KORVAL_COUNT_LOG="Z:" + str(log).replace("/", "\\"))
        try:
            yield log
        finally:
            for name in ("KORVAL_COUNTDOWN", "KORVAL_COUNT_LOG", "KORVAL_COUNTDOWN_EVENT",
                         "KORVAL_COUNTDOWN_MODE"):
                os.environ.pop(name, None)

    def test_ctrl_c_and_ctrl_break_end_as_the_console_ends_a_program(self):
        # (That the console's other programs hear the Ctrl-C too cannot be
        # seen here: Wine sends a generated Ctrl-C to the sender alone.)
        for key in ("03", "BREAK"):
            with self.subTest(key=key):
                self.assertEqual(self.run_with_keys([key, "79"]), STATUS_CONTROL_C_EXIT)
                self.assert_untouched()

    def test_a_ctrl_c_during_the_walk_gives_the_console_back_as_found(self):
        # The countdown build calls the console handler with a Ctrl-C at a
        # call of the walk (one of the last ones counted: the last member's),
        # after the screen was cleared to grey on black.
        with self.counted_runs() as log:
            self.assertEqual(self.run_with_keys(["79"], "korval-countdown.exe"), 0)
            self.assertEqual(self.attribute, CONSOLE_FOUND_ATTRIBUTE)
            calls = int(log.read_text().split()[0])
            for name, content in self.original.items():
                (self.folder / name).write_bytes(content)
            os.environ.update(KORVAL_COUNTDOWN=str(calls - 3), KORVAL_COUNTDOWN_EVENT="0")
            self.assertEqual(self.run_with_keys(["79"], "korval-countdown.exe"),
                             STATUS_CONTROL_C_EXIT)
            self.assertEqual((self.attribute, self.input_mode),
                             (CONSOLE_FOUND_ATTRIBUTE, CONSOLE_FOUND_INPUT_MODE))

    def test_a_console_event_at_any_call_of_a_run_answered_n_gives_the_console_back_as_found(self):
        # The countdown build calls the console handler with a Ctrl-C, or
        # closes the console, at each call of a run answered N: while the
        # banner shows (after the screen was cleared to grey on black), in
        # key mode, as the key mode is left and after, breaks not held.
        # The handler ends the program itself, from its own thread, and
        # gives the console back first; meanwhile the program's thread goes
        # on to its next call, as it may on Windows, and no change of the
        # console's mode or colours that it makes may land after the giving
        # back.  (At the first call the handler is not set yet: a Ctrl-C
        # then reaches none, and N answers.)
        with self.counted_runs() as log:
            self.assertEqual(self.run_with_keys(["6E"], "korval-countdown.exe"), 0)
            calls = int(log.read_text().split()[0])
            for event in (0, 2):   # CTRL_C_EVENT, CTRL_CLOSE_EVENT
                os.environ["KORVAL_COUNTDOWN_EVENT"] = str(event)
                calls_met = set()
                for n in range(1, calls + 1):
                    os.environ["KORVAL_COUNTDOWN"] = str(n)
                    status = self.run_with_keys(["6E"], "korval-countdown.exe")
                    call = log.read_text().split()[1]
                    where = "console event %d at call %d (%s)" % (event, n, call)
                    self.assertIn(status, (0, STATUS_CONTROL_C_EXIT), where)
                    self.assertEqual(status == 0, event == 0 and n == 1, where)
                    self.assertEqual((self.attribute, self.input_mode),
                                     (CONSOLE_FOUND_ATTRIBUTE, CONSOLE_FOUND_INPUT_MODE), where)
                    self.assert_untouched()
                    calls_met.add(call)
                self.assertIn("ReadConsoleInputW", calls_met, "console event %d" % event)

    def test_a_console_write_that_fails_at_any_of_its_calls_ends_with_status_1_and_says_so(self):
        # The countdown build fails each call of a run answered N; those of
        # the console's writes (the text's conversion to UTF-16 and the
        # write itself) lose the report from there on, which the run's end
        # says on standard error, with status 1.  Each fails in both its
        # ways: the write's second is a count of none with no error.
        with self.counted_runs() as log:
            self.assertEqual(self.run_with_keys(["6E"], "korval-countdown.exe"), 0)
            calls = int(log.read_text().split()[0])
            # Which call each is, told by a Ctrl-C sent at it (a failed key
            # mode would leave CONKEYS waiting for it).
            writes = []
            os.environ["KORVAL_COUNTDOWN_EVENT"] = "0"
            for n in range(1, calls + 1):
                os.environ["KORVAL_COUNTDOWN"] = str(n)
                self.run_with_keys(["6E"], "korval-countdown.exe")
                call = log.read_text().split()[1]
                if call in ("MultiByteToWideChar", "WriteConsoleW"):
                    writes.append((n, call))
            del os.environ["KORVAL_COUNTDOWN_EVENT"]
            calls_met = set()
            for (n, call), mode in itertools.product(writes, ("1", "2")):
                os.environ.update(KORVAL_COUNTDOWN=str(n), KORVAL_COUNTDOWN_MODE=mode)
                status = self.run_with_keys(["6E"], "korval-countdown.exe")
                self.assertEqual(log.read_text().split()[1], call)
                where = "%s failed at call %d, its way %s" % (call, n, mode)
                self.assertEqual(status, 1, where)
                self.assertIn(b"KORVAL: the report could not be written in full",
                              self.terminals[-1].shown(), where)
                self.assert_untouched()
                calls_met.add((call, mode))
            self.assertEqual(calls_met, set(itertools.product(
                ("MultiByteToWideChar", "WriteConsoleW"), ("1", "2"))))

    def test_esc_and_ctrl_z_are_no_and_a_y_after_them_starts_nothing(self):
        for key in ("1B", "1A"):
            with self.subTest(key=key):
                self.assertEqual(self.run_with_keys([key, "79"]), 0)
                self.assert_untouched()

    def test_keys_typed_as_console_events_reach_the_prompt(self):
        self.assertEqual(self.run_with_keys(["78", "79"]), 0)
        self.assert_stamped()


def main():
    global PROGRAM, INTERPOSER
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--program", required=True)
    parser.add_argument("--interposer", help="the fault library, for a write held by it")
    parser.add_argument("--windows-program",
                        help="also try korval.exe on Wine's console (only these tests then)")
    options, rest = parser.parse_known_args()
    PROGRAM = os.path.abspath(options.program)
    if options.interposer:
        INTERPOSER = os.path.abspath(options.interposer)
    if options.windows_program:
        os.environ["KORVAL_WINDOWS_PROGRAM"] = os.path.abspath(options.windows_program)
        rest = rest + ["WindowsConsole", "WindowsPipe"]
    else:
        rest = rest + ["Prompt", "PromptInAPipe"]
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)


if __name__ == "__main__":
    main()
