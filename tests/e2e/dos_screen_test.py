#!/usr/bin/env python3
"""KORVAL.COM on the DOS text screen and keyboard, under DOSBox.

Each case types keys into the BIOS keyboard buffer (KEYIN.COM), runs
KORVAL.COM with the console as its input, dumps the 80x25 text screen and
the cursor (SCRDUMP.COM), and compares them with the screen that the
program's text must leave, cell by cell and attribute by attribute.
"""

import argparse
import shutil
import sys
import tempfile
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
import dosbox  # noqa: E402
from scenarios import (BANNER, DONE, HEADER, MATCH, NO_EXTENSION, changing,  # noqa: E402
                       member, not_changing, table)

ROWS, COLUMNS = 25, 80
GREY_ON_BLACK = 7

UP_ARROW = "4800"
KEY_N = "314E"
KEY_Y = "1579"
# After Ctrl-C DOSBox's DOS, which looks for no Ctrl-C in the keyboard
# buffer, leaves the ending to the program: status 130.
STOPPED = b""
BREAK_STATUS = 130
KEY_ESC = "011B"
KEY_CTRL_Z = "2C1A"
KEY_CTRL_C = "2E03"
KEY_CTRL_BREAK = "0000"   # then INT 1Bh, as the BIOS does
KEY_CTRL_BREAK_TYPED_AHEAD = "FFFF"   # the key 0000h alone, before the program runs
REFUSED = ["2D78", "1C0D", "3920", "0161"]   # x, Enter, Space, a


def render(text):
    """The screen that TEXT leaves when written from the top-left corner of a
    cleared screen: DOS's console expands tabs to the next multiple of 8."""
    screen = [[" "] * COLUMNS for _ in range(ROWS)]
    row = column = 0
    for byte in text:
        c = chr(byte)
        if c == "\r":
            column = 0
        elif c == "\n":
            row += 1
        elif c == "\t":
            column = (column // 8 + 1) * 8
        else:
            if column == COLUMNS:
                row, column = row + 1, 0
            if row == ROWS:
                screen = screen[1:] + [[" "] * COLUMNS]
                row = ROWS - 1
            screen[row][column] = c
            column += 1
        if row == ROWS:
            screen = screen[1:] + [[" "] * COLUMNS]
            row = ROWS - 1
    return ["".join(line) for line in screen], (row, column)


class ScreenCase:
    def __init__(self, name, keys, args, shows, status, stamped=(), redirect=False,
                 dos_looks_for_ctrl_c=False, emulators=dosbox.EMULATORS, raw_keys=False):
        self.name, self.keys, self.args = name, keys, args
        self.shows, self.status, self.stamped = shows, status, stamped
        self.redirect = redirect   # standard output to a file, the screen still cleared
        # DOSBREAK.COM makes DOS look for Ctrl-C as MS-DOS does, and stands
        # for DOS's own Ctrl-C ending, which must then end the program.
        self.dos_looks_for_ctrl_c = dos_looks_for_ctrl_c
        self.emulators = emulators   # the emulators whose BIOS can show the case
        # RAWKEYS.COM reads keys as MS-DOS does, a key 0000h as any other.
        self.raw_keys = raw_keys


FILES = {"CUST.DB": table(MATCH), "CUST.F": member(), "CUST.PX": member(0x11)}
WALK = HEADER + not_changing("CUST.DB") + changing("CUST.F") + not_changing("CUST.PX") + DONE

CASES = [
    ScreenCase("N leaves a blank grey screen", [KEY_N], "CUST.*", b"", 0),
    ScreenCase("refused keys, then Y: the walk on a cleared screen",
               REFUSED + [KEY_Y], "CUST.*", WALK, 0, ["CUST.F"]),
    ScreenCase("Esc is No: a blank grey screen", [KEY_ESC], "CUST.*", b"", 0),
    ScreenCase("Ctrl-Z is No: a blank grey screen", [KEY_CTRL_Z], "CUST.*", b"", 0),
    ScreenCase("Ctrl-C stops at the prompt, the banner left as it was", [KEY_CTRL_C], "CUST.*",
               BANNER + STOPPED, BREAK_STATUS),
    ScreenCase("Ctrl-Break stops at the prompt, the banner left as it was", [KEY_CTRL_BREAK],
               "CUST.*", BANNER + STOPPED, BREAK_STATUS),
    # Under DOSBox the key 0000h put there never reaches the program, which
    # then waits for a key for ever; DOSBox-X's BIOS gives it, and DOS's key
    # calls read it as MS-DOS does (RAWKEYS.COM), so that only the program
    # can tell it from an extended key.
    ScreenCase("a Ctrl-Break typed ahead stops at the prompt, the banner left as it was",
               [KEY_CTRL_BREAK_TYPED_AHEAD], "CUST.*", BANNER + STOPPED, BREAK_STATUS,
               emulators=("dosbox-x",), raw_keys=True),
    ScreenCase("an argument error is shown on a cleared screen", [KEY_Y], "CUST",
               NO_EXTENSION, 1),
    ScreenCase("the screen is cleared also when output goes to a file", [KEY_Y], "CUST.*",
               b"", 0, ["CUST.F"], redirect=True),
    # On a DOS that looks for Ctrl-C, the program's ending hands the break to
    # DOS, whose own ending (DOSBREAK's, status 0) ends it: one ^C shown.
    ScreenCase("Ctrl-C at the prompt ends through DOS's Ctrl-C ending, one ^C shown",
               [KEY_CTRL_C], "CUST.*", BANNER + b"^C\r\n", 0, dos_looks_for_ctrl_c=True),
    ScreenCase("Ctrl-Break at the prompt ends through DOS's Ctrl-C ending, one ^C shown",
               [KEY_CTRL_BREAK], "CUST.*", BANNER + b"^C\r\n", 0, dos_looks_for_ctrl_c=True),
    # Last: the second code of the key stays in the keyboard buffer.
    ScreenCase("the prompt waits behind the banner; a cursor key leaves it there",
               [UP_ARROW], "CUST.*", BANNER, 0),
]


def check(case, dump, status, folder):
    problems = []
    if len(dump) != ROWS * COLUMNS * 2 + 2:
        return ["the screen dump has %d bytes" % len(dump)]
    cells = dump[:ROWS * COLUMNS * 2]
    shown = ["".join(chr(cells[2 * (r * COLUMNS + c)]) for c in range(COLUMNS))
             for r in range(ROWS)]
    attributes = {cells[2 * i + 1] for i in range(ROWS * COLUMNS)}
    want, cursor = render(case.shows)
    for r in range(ROWS):
        if shown[r] != want[r]:
            problems.append("row %d is %r, expected %r" % (r, shown[r], want[r]))
    if attributes != {GREY_ON_BLACK}:
        problems.append("attributes on the screen: %s" % sorted(attributes))
    if tuple(dump[-2:]) != cursor:
        problems.append("cursor at %s, expected %s" % (tuple(dump[-2:]), cursor))
    if status != case.status:
        problems.append("exit status %s, expected %d" % (status, case.status))
    for name, content in FILES.items():
        expected = bytes([MATCH]) + content[1:] if name in case.stamped else content
        if (folder / name).read_bytes() != expected:
            problems.append("%s has the wrong bytes" % name)
    return problems


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--programs", required=True,
                        help="folder holding KORVAL.COM, KEYIN.COM and SCRDUMP.COM")
    parser.add_argument("--emulator", choices=dosbox.EMULATORS, default="dosbox")
    options = parser.parse_args()
    dosbox.skip_unless_installed(options.emulator)
    programs = Path(options.programs)

    scratch = Path(tempfile.mkdtemp(prefix="korval-screen-"))
    drive_c = scratch / "C"
    drive_c.mkdir()
    try:
        for program in ("KORVAL.COM", "KEYIN.COM", "SCRDUMP.COM", "DOSBREAK.COM", "RAWKEYS.COM"):
            shutil.copy(programs / program, drive_c / program)
        lines = []
        cases = [case for case in CASES if options.emulator in case.emulators]
        for number, case in enumerate(cases, 1):
            tag = "T%d" % number
            folder = drive_c / tag
            folder.mkdir()
            for name, content in FILES.items():
                (folder / name).write_bytes(content)
            output = " >C:\\%s.OUT" % tag if case.redirect else ""
            # Something on the screen first, so a clear can be seen.
            lines += ["CD C:\\" + tag] + ["ECHO not yet cleared %d" % i for i in range(30)]
            if case.raw_keys:
                lines += ["C:\\RAWKEYS.COM"]
            lines += ["C:\\KEYIN.COM " + " ".join(case.keys)]
            if case.dos_looks_for_ctrl_c:
                lines += ["C:\\DOSBREAK.COM C:\\%s.END" % tag]
            lines += ["C:\\KORVAL.COM %s%s" % (case.args, output)]
            lines += dosbox.errorlevel_lines(tag, "C:\\%s.RC" % tag)
            lines += ["C:\\SCRDUMP.COM C:\\%s.SCR" % tag]
        dosbox.run_batch(drive_c, lines, emulator=options.emulator, helpers=programs)

        passed = failed = 0
        for number, case in enumerate(cases, 1):
            tag = "T%d" % number
            dump_file = drive_c / (tag + ".SCR")
            dump = dump_file.read_bytes() if dump_file.exists() else b""
            problems = check(case, dump, dosbox.read_status(drive_c / (tag + ".RC")),
                             drive_c / tag)
            ended_by_dos = (drive_c / (tag + ".END")).exists()
            if ended_by_dos != case.dos_looks_for_ctrl_c:
                problems.append("ended by DOS's Ctrl-C ending: %s" % ended_by_dos)
            if case.redirect:
                out = (drive_c / (tag + ".OUT")).read_bytes()
                if out != BANNER + WALK:
                    problems.append("redirected output differs: %r" % out)
            if problems:
                failed += 1
                print("FAIL - " + case.name)
                for problem in problems:
                    print("    " + problem)
            else:
                passed += 1
                print("ok   - " + case.name)
    finally:
        shutil.rmtree(scratch)
    print("%d passed, %d failed" % (passed, failed))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
