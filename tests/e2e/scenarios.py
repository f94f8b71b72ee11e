"""The scenario table: every end-to-end case, for every target that it fits.

Each scenario lays out files in a scratch folder, runs the real program with
its arguments and its keys on standard input, and states the exact standard
output, the exit status and which files have their byte 0 stamped.  Every
other byte of every file must stay as it was.

In arguments, folder names and expected texts, "{sep}" stands for the
target's directory separator ("/" on POSIX, a backslash on DOS and Windows),
"{check}", "{restore}", "{help}" and "{version}" for the target's switches,
and "{folder}" for the scenario's folder named in full as the target's
program names it (in expected texts and in saved listings).  An
expected text may also be a dict of texts by target.  A scenario may run
the program more than once on the same folder (its "then" steps).
"""

import os
import re
import subprocess
import sys
from pathlib import Path
from dataclasses import dataclass, field
from typing import Callable, Dict, List, Optional, Sequence

ALL = ("posix", "dos", "windows")
HOSTED = ("posix", "windows")
POSIX = ("posix",)
WINDOWS = ("windows",)
DOS_NAMES = ("dos", "windows")  # targets that take backslash and colon


def text(s: str) -> bytes:
    """Program text as it reaches standard output: CR LF line ends, names in
    the UTF-8 of the host's file names."""
    return s.replace("\n", "\r\n").encode("utf-8")


RULE = "*" * 79

# The version, from the one place it is set.
VERSION = re.search(
    r"project\(korval VERSION (\S+)",
    (Path(__file__).resolve().parents[2] / "CMakeLists.txt").read_text(),
).group(1)

BANNER = text(
    RULE + "\n"
    "\n" + " " * 25 + "KORVAL - Paradox Family Member Repair\n"
    "\n\n" + " " * 13 + "A free utility from the KORVAL developers\n"
    "\n\n\n\tThis Program is offered AS IS, free of charge, with no guarantees.\n"
    "\tThe KORVAL developers assume no liability for its use.\n"
    "\n\tKORVAL will \"de-corrupt\" paradox family members (forms, reports,\n"
    "\tsettings and val-check files).  It will work only on objects that\n"
    "\thave been marked as corrupt by copying from one generation of a\n"
    "\ttable to another, and are not damaged.\n"
    "\n\n\n\tDo you wish to continue? (Y/N)"
)

USAGE_ABOVE_LAST_LINE = (
    "\n\nKORVAL " + VERSION + " - Paradox Family Member Repair\n\n"
    "Copyright (C) 2026 the KORVAL developers\n"
    "Free software under the MIT License.\n\n"
    "News of other KORVAL tools comes with its guide, KORVAL.TXT or man korval.\n\n\n"
    "Usage:     KORVAL table.object\n"
    "   or:     KORVAL table.*\n\n"
    "Example:   KORVAL customer.f2\n\n\n\n\n\n\n\n\n"
)
# DOS and Windows end the screen with an empty line; POSIX, whose shell
# splits an unquoted pattern, with how to quote one, the screen as high.
USAGE = {
    "posix": text(USAGE_ABOVE_LAST_LINE
                  + "Quote a pattern: korval 'CUST.*'; korval --help says more.\n"),
    "dos": text(USAGE_ABOVE_LAST_LINE + "\n"),
    "windows": text(USAGE_ABOVE_LAST_LINE + "\n"),
}

HEADER = text("\n" + RULE + "\n" + "\n   KORVAL is processing\n\n")
DONE = text("\n\n   Done!\n\n\n")
NO_EXTENSION = text(
    "\n\n\n\n   ERROR:  No filename extension given\n"
    "\n   You must include an object extesion or * for ALL objects\n\n\n\n"
)
IMPROPER = text("\n\n   ERROR:  Improper filename\n\n\n\n")


def unable_to_find(name):
    return text("\n\n   ERROR: Unable to find %s\n\n\n\n" % name)


def unable_to_open(name):
    return text("\n\n   ERROR: Unable to open file %s\n\n\n\n" % name)


def unable_to_read(name):
    return text("\n\n   ERROR: Unable to read file %s\n\n\n\n" % name)


def unable_to_search(name):
    return text("\n\n   ERROR: Unable to search for %s\n\n\n\n" % name)


def more_than_one_table(name, *spellings):
    """The refusal of a table name that more than one file answers to."""
    return text(
        "\n\n   ERROR: More than one file is table %s:\n" % name
        + "".join("   %s\n" % spelling for spelling in spellings)
        + "\n\n\n"
    )


def changing(name):
    return text("\n   Changing/fixing %s" % name)


def not_changing(name):
    return text("\n   Not changing/fixing %s" % name)


def cannot_open(name):
    return text("\n   Cannot open %s" % name)


def cannot_write(name):
    return text("\n   Cannot write %s" % name)


# The status of a walk that could not stamp every member it found.
PARTIAL_WALK = 2
# DOS: a Ctrl-C or Ctrl-Break that DOSBox leaves to the program to end.
BREAK = 130


def walk(*lines: bytes) -> bytes:
    """The banner, a Y, the processing header, the report lines and Done!"""
    return BANNER + HEADER + b"".join(lines) + DONE


def table(match_byte: int, size: int = 2048) -> bytes:
    """A table file: a recognisable header with MATCH_BYTE at offset 46."""
    body = bytearray((i * 7 + 3) & 0xFF for i in range(size))
    if size > 46:
        body[46] = match_byte
    return bytes(body)


def member(first_byte: int = 0x99, size: int = 300) -> bytes:
    """A family member whose byte 0 disagrees with its table."""
    body = bytearray((i * 13 + 5) & 0xFF for i in range(size))
    body[0] = first_byte
    return bytes(body)


MATCH = 0x42


def check_heading(pattern, table_name, match_byte=MATCH, folder=None):
    """The heading, then the folder read in full: the case's folder (the
    runner's {folder}), then the prefix's folders; by default those of the
    table's name."""
    if folder is None:
        folder = table_name.replace("{sep}", "/").replace("\\", "/").rpartition("/")[0]
        folder = folder[2:] if folder[1:2] == ":" else folder   # a drive's: the case's too
    where = "{folder}" + "".join("{sep}" + part for part in folder.split("/") if part)
    return text(
        "KORVAL check of %s against %s, match byte %02X\n   in %s\n\n"
        % (pattern, table_name, match_byte, where)
    )


@dataclass(kw_only=True)
class Step:
    """One more run of the program, on the folder as the runs before left it."""

    args: Sequence[str]
    expect: object
    status: int
    keys: bytes = b""
    fits_screen: bool = False
    listings: Optional[int] = None  # POSIX: how often the run may read a folder


@dataclass(kw_only=True)
class Scenario:
    name: str
    args: Sequence[str]
    expect: object  # bytes, or a dict of bytes by target
    status: int
    files: Dict[str, bytes] = field(default_factory=dict)
    stamped: Sequence[str] = ()  # files whose byte 0 becomes the match byte
    match_byte: int = MATCH
    keys: bytes = b"Y"
    cwd: str = ""  # folder, inside the scratch folder, to run in
    folders: Sequence[str] = ()  # empty folders to make
    targets: Sequence[str] = ALL
    # Host-only set-up: given the scratch folder, returns an object whose
    # close() ends whatever it holds (a lock) once the program has run.
    prepare: Optional[Callable] = None
    # POSIX only: a fault made to happen to one file while the program runs
    # (see tests/faults/interpose.cpp), and what the test itself leaves in
    # place of files it changed (None: removed).
    fault: Optional[str] = None
    after: Dict[str, object] = field(default_factory=dict)
    then: Sequence[Step] = ()
    fits_screen: bool = False  # the output fits one text screen
    # FAT images (target "fat"): the DOS scenarios run there too unless
    # on_fat is False; files given the read-only attribute; and a disk
    # filled to its last cluster after the files are in place.
    on_fat: bool = True
    read_only: Sequence[str] = ()
    fill_disk: bool = False
    # FAT images: only under these emulators, for what their FAT drivers
    # do differently (None: under each).
    fat_emulators: Optional[Sequence[str]] = None
    # Standard output to this file rather than to the runner (DOS: a file
    # beside the family, whose bytes "after" states; POSIX and Windows: a
    # host device such as /dev/full).
    output_to: Optional[str] = None
    dos_helper: Optional[str] = None  # DOS: a test program of tests/dos (and its words)
    # run just before
    listings: Optional[int] = None  # POSIX: how often the run may read a folder
    # Saved listings: text files laid out with the target's spellings in
    # place of the placeholders, {folder} (the scenario's folder named in
    # full) among them.
    saved: Dict[str, object] = field(default_factory=dict)
    # POSIX: the file system that the fault library models ("overlay",
    # "vfat", "exfat", "cifs", "smb": listings whose numbers are not the
    # files' own; "untyped": listings that give no entry's type; "nfs": a
    # server decides who may write; "read-only": a read-only mount).
    file_system: Optional[str] = None

    def steps(self):
        return [
            Step(
                args=self.args,
                expect=self.expect,
                status=self.status,
                keys=self.keys,
                fits_screen=self.fits_screen,
                listings=self.listings,
            )
        ] + list(self.then)


def family(match_byte=MATCH, **extra):
    files = {
        "CUST.DB": table(match_byte),
        "CUST.PX": member(0x11),
        "CUST.F": member(0x21),
        "CUST.F1": member(0x22),
        "CUST.R": member(0x23),
        "CUST.SET": member(0x24),
        "CUST.VAL": member(0x25),
        "CUST.X02": member(0x26),
        "CUST": member(0x27),
        "OTHER.F": member(0x28),
        "OTHER.DB": table(0x77),
    }
    files.update(extra)
    return files


MIXED_CASE_FAMILY = {
    "Cust.DB": table(MATCH),
    "cust.px": member(0x11),
    "cust.f": member(0x21),
    "Cust.F1": member(0x22),
    "cust.fam": member(0x23),
    "CUST.r": member(0x24),
    "cust.set": member(0x25),
    "CUST.val": member(0x26),
    "cust.xgl": member(0x27),
    "cust": member(0x28),
    "CASH.F": member(0x29),
}

ALL_OF_MIXED_CASE_FAMILY = [
    not_changing("CUST.DB"),
    changing("CUST.F"),
    changing("CUST.F1"),
    changing("CUST.FAM"),
    not_changing("CUST.PX"),
    changing("CUST.R"),
    changing("CUST.SET"),
    changing("CUST.VAL"),
    not_changing("CUST.XGL"),
]
EVERY_MIXED_CASE_MEMBER = ["cust.f", "Cust.F1", "cust.fam", "CUST.r", "cust.set", "CUST.val"]

MEMBERS = ["CUST.F", "CUST.F1", "CUST.R", "CUST.SET", "CUST.VAL"]
WHOLE_WALK = walk(
    not_changing("CUST.DB"),
    changing("CUST.F"),
    changing("CUST.F1"),
    not_changing("CUST.PX"),
    changing("CUST.R"),
    changing("CUST.SET"),
    changing("CUST.VAL"),
    not_changing("CUST.X02"),
)


SCENARIOS: List[Scenario] = (
    [
        # The run sequence and its screens.
        Scenario(
            name="no argument shows the usage screen",
            args=[],
            expect=USAGE,
            status=1,
            files=family(),
        ),
        Scenario(
            name="two arguments show the usage screen",
            args=["CUST.F", "CUST.R"],
            expect=USAGE,
            status=1,
            files=family(),
        ),
        # An unquoted CUST.* reaches the program as the shell expands it.
        Scenario(
            name="an unquoted pattern that the shell expanded shows the usage screen",
            args=sorted(name for name in family() if name.startswith("CUST.")),
            expect=USAGE,
            status=1,
            files=family(),
            targets=POSIX,
        ),
    ]
    + [
        # The answers that end the run at the prompt, before anything is read.
        Scenario(name=name, args=["CUST.*"], expect=BANNER, status=0, files=family(), keys=keys)
        for name, keys in [
            ("N ends the run before anything is read", b"N"),
            ("n ends the run too", b"n"),
            ("an extended key ends the run", b"\x00H"),
            ("end of input at the prompt ends the run", b""),
        ]
    ]
    + [
        Scenario(
            name="other keys are refused until y",
            args=["CUST.*"],
            expect=WHOLE_WALK,
            status=0,
            files=family(),
            stamped=MEMBERS,
            keys=b"x\r \x1cqy",
        ),
        Scenario(
            name="a whole family is walked in name order",
            args=["CUST.*"],
            expect=WHOLE_WALK,
            status=0,
            files=family(),
            stamped=MEMBERS,
        ),
    ]
    + [
        # Read from redirected input, Ctrl-C, Ctrl-D, Ctrl-Z and Esc are No.
        Scenario(
            name="the byte %02Xh is No and a y after it starts nothing" % key[0],
            args=["CUST.*"],
            expect=BANNER,
            status=0,
            files=family(),
            keys=key + b"y",
        )
        for key in (b"\x03", b"\x04", b"\x1a", b"\x1b")
    ]
    + [
        Scenario(
            name="a lower-case pattern finds upper-case files",
            args=["cust.f?"],
            expect=walk(changing("CUST.F"), changing("CUST.F1")),
            status=0,
            files=family(),
            stamped=["CUST.F", "CUST.F1"],
        ),
        Scenario(
            name="mixed-case host names are found and stamped",
            args=["Cust.*"],
            expect=walk(not_changing("CUST.DB"), changing("CUST.F"), changing("CUST.VAL")),
            status=0,
            files={"cust.db": table(MATCH), "Cust.F": member(), "cust.Val": member()},
            stamped=["Cust.F", "cust.Val"],
        ),
        Scenario(
            name="extensions that begin with F or R are stamped",
            args=["CUST.*"],
            expect=walk(
                not_changing("CUST.DB"),
                changing("CUST.FAM"),
                not_changing("CUST.QRS"),
                changing("CUST.RPT"),
                not_changing("CUST.SE"),
                not_changing("CUST.VA"),
            ),
            status=0,
            files={
                "CUST.DB": table(MATCH),
                "CUST.FAM": member(),
                "CUST.RPT": member(),
                "CUST.VA": member(),
                "CUST.SE": member(),
                "CUST.QRS": member(),
            },
            stamped=["CUST.FAM", "CUST.RPT"],
        ),
        Scenario(
            name="a pattern that matches nothing walks nothing",
            args=["CUST.ZZZ"],
            expect=walk(),
            status=0,
            files=family(),
        ),
        # A name without wildcards follows DOS's rules as a pattern does: the
        # extension is cut to three characters, the name to eight.
        Scenario(
            name="an extension of four characters names the member of three",
            args=["CUST.FORM"],
            expect=walk(changing("CUST.FOR")),
            status=0,
            files={"CUST.DB": table(MATCH), "CUST.FOR": member()},
            stamped=["CUST.FOR"],
        ),
        Scenario(
            name="a lower-case extension of four characters names the member of three",
            args=["cust.form"],
            expect=walk(changing("CUST.FOR")),
            status=0,
            files={"CUST.DB": table(MATCH), "CUST.FOR": member(), "CUST.FORM": member()},
            stamped=["CUST.FOR"],
            targets=HOSTED,
        ),
    ]
    + [
        # A name typed without wildcards that DOS's rules read as no name of the
        # folder finds nothing on every system, also where the host's own
        # look-up would take it (Windows drops a trailing period).
        Scenario(
            name="the name %s finds nothing" % name,
            args=[name],
            expect=walk(),
            status=0,
            files={"CUST.DB": table(MATCH), "CUST.F": member(), "CUST.FO": member()},
        )
        for name in ("CUST.F.", "CUST.F+", "CUST.F*.")
    ]
    + [
        Scenario(
            name="a name in mixed case finds its member",
            args=["CUST.Fo"],
            expect=walk(changing("CUST.FO")),
            status=0,
            files={"CUST.DB": table(MATCH), "CUST.F": member(), "CUST.FO": member()},
            stamped=["CUST.FO"],
        ),
        Scenario(
            name="one member by name",
            args=["CUST.VAL"],
            expect=walk(changing("CUST.VAL")),
            status=0,
            files=family(),
            stamped=["CUST.VAL"],
        ),
        Scenario(
            name="a member that already holds the byte is written again",
            args=["CUST.F"],
            expect=walk(changing("CUST.F")),
            status=0,
            files={"CUST.DB": table(MATCH), "CUST.F": member(MATCH)},
            stamped=["CUST.F"],
        ),
        Scenario(
            name="an empty member becomes one byte long",
            args=["CUST.*"],
            expect=walk(not_changing("CUST.DB"), changing("CUST.F")),
            status=0,
            files={"CUST.DB": table(MATCH), "CUST.F": b""},
            stamped=["CUST.F"],
        ),
        Scenario(
            name="the table is taken from the folder the argument names",
            args=["DATA{sep}CUST.F"],
            expect=walk(changing("CUST.F")),
            status=0,
            files={
                "DATA/CUST.DB": table(MATCH),
                "DATA/CUST.F": member(),
                "CUST.DB": table(0x55),
                "CUST.F": member(),
            },
            stamped=["DATA/CUST.F"],
        ),
        Scenario(
            name="a relative prefix with two periods",
            args=["..{sep}CUST.*"],
            expect=walk(not_changing("CUST.DB"), changing("CUST.R")),
            status=0,
            files={"CUST.DB": table(MATCH), "CUST.R": member(), "WORK/CUST.R": member()},
            stamped=["CUST.R"],
            cwd="WORK",
        ),
        Scenario(
            name="a period in a folder name does not end the table name",
            args=["V1.2{sep}CUST.F"],
            expect=walk(changing("CUST.F")),
            status=0,
            files={"V1.2/CUST.DB": table(MATCH), "V1.2/CUST.F": member()},
            stamped=["V1.2/CUST.F"],
            targets=HOSTED,
        ),
        # Argument errors.
        Scenario(
            name="no period is the no-extension error",
            args=["CUST"],
            expect=BANNER + NO_EXTENSION,
            status=1,
            files=family(),
        ),
        Scenario(
            name="no period in the last component",
            args=["V1.2{sep}CUST"],
            expect=BANNER + NO_EXTENSION,
            status=1,
            files={"V1.2/CUST.DB": table(MATCH)},
            targets=HOSTED,
        ),
        Scenario(
            name="an empty table name is improper",
            args=[".F"],
            expect=BANNER + IMPROPER,
            status=1,
            files=family(),
        ),
        Scenario(
            name="an empty table name after a folder is improper",
            args=["DATA{sep}.F"],
            expect=BANNER + IMPROPER,
            status=1,
            files={"DATA/CUST.DB": table(MATCH), "DATA/.F": member()},
            targets=POSIX,
        ),
        Scenario(
            name="an empty table name after a drive is improper",
            args=["A:.F"],
            expect=BANNER + IMPROPER,
            status=1,
            files=family(),
            targets=DOS_NAMES,
        ),
        Scenario(
            name="a table name of nine characters is improper",
            args=["CUSTOMERS.F"],
            expect=BANNER + IMPROPER,
            status=1,
            files={"CUSTOMER.DB": table(MATCH), "CUSTOMER.F": member()},
        ),
        # Table errors.
        Scenario(
            name="a missing table",
            args=["CUST.F"],
            expect=BANNER + unable_to_find("CUST.DB"),
            status=1,
            files={"CUST.F": member()},
        ),
        Scenario(
            name="a missing folder",
            args=["NOWHERE{sep}CUST.F"],
            expect=BANNER + unable_to_find("NOWHERE{sep}CUST.DB"),
            status=1,
            files=family(),
        ),
        Scenario(
            name="a table too short to hold the match byte",
            args=["CUST.*"],
            expect=BANNER + unable_to_read("CUST.DB"),
            status=1,
            files={"CUST.DB": table(MATCH, 46), "CUST.F": member()},
        ),
        Scenario(
            name="a table of exactly 47 bytes is enough",
            args=["CUST.F"],
            expect=walk(changing("CUST.F")),
            status=0,
            files={"CUST.DB": table(MATCH, 47), "CUST.F": member()},
            stamped=["CUST.F"],
        ),
        Scenario(
            name="a table name with wildcards is found but does not open",
            args=["CU?T.F"],
            expect=BANNER + unable_to_open("CU?T.DB"),
            status=1,
            files=family(),
        ),
        Scenario(
            name="a typed lower-case table name opens the upper-case table",
            args=["cust.f"],
            expect=walk(changing("CUST.F")),
            status=0,
            files=family(),
            stamped=["CUST.F"],
        ),
        # DOS and Windows: names holding '/' are no file names here.
        Scenario(
            name="a forward slash in the argument finds nothing",
            args=["SUB/CUST.F"],
            expect=BANNER + unable_to_find("SUB/CUST.DB"),
            status=1,
            files={"SUB/CUST.DB": table(MATCH), "SUB/CUST.F": member(), "CUST.F": member()},
            targets=DOS_NAMES,
        ),
        # The DOS command tail, split by the program itself.
        Scenario(
            name="a quoted argument between tabs is one word",
            args=['\t"CUST.F"\t'],
            expect=walk(changing("CUST.F")),
            status=0,
            files=family(),
            stamped=["CUST.F"],
            targets=("dos",),
        ),
        Scenario(
            name="an empty pair of quotes is no word",
            args=['"" CUST.R ""'],
            expect=walk(changing("CUST.R")),
            status=0,
            files=family(),
            stamped=["CUST.R"],
            targets=("dos",),
        ),
        Scenario(
            name="two quoted words are two arguments",
            args=['"CUST.F"\t"CUST.R"'],
            expect=USAGE,
            status=1,
            files=family(),
            targets=("dos",),
        ),
    ]
    + [
        # Patterns over one mixed-case family: the same report on every target.
        Scenario(
            name="the pattern %s over a mixed-case family" % pattern,
            args=[pattern],
            expect=walk(*lines),
            status=0,
            files=MIXED_CASE_FAMILY,
            stamped=stamped,
        )
        for pattern, lines, stamped in [
            ("cust.?", [changing("CUST.F"), changing("CUST.R")], ["cust.f", "CUST.r"]),
            (
                "CUST.F*",
                [changing("CUST.F"), changing("CUST.F1"), changing("CUST.FAM")],
                ["cust.f", "Cust.F1", "cust.fam"],
            ),
            (
                "CUST.*AL",
                ALL_OF_MIXED_CASE_FAMILY,
                EVERY_MIXED_CASE_MEMBER,
            ),  # after '*', nothing counts
            ("CUST.S?T", [changing("CUST.SET")], ["cust.set"]),
            ("cust.???", ALL_OF_MIXED_CASE_FAMILY, EVERY_MIXED_CASE_MEMBER),
            ("CUST.D?", [not_changing("CUST.DB")], []),
        ]
    ]
    + [
        Scenario(
            name="the match byte %02X is written as it is" % byte,
            args=["CUST.*"],
            expect=walk(not_changing("CUST.DB"), changing("CUST.SET")),
            status=0,
            files={"CUST.DB": table(byte), "CUST.SET": member()},
            stamped=["CUST.SET"],
            match_byte=byte,
        )
        for byte in (0x0A, 0x0D, 0x1A, 0x00, 0xFF)
    ]
)


# Host matters: permissions, links, special files, locks and long names.


class Held:
    """A lock held by another process while the program runs."""

    HOLDER = (
        "import fcntl, os, sys\n"
        "fd = os.open(sys.argv[2], os.O_RDWR)\n"
        "kind = sys.argv[1]\n"
        "if kind == 'flock': fcntl.flock(fd, fcntl.LOCK_SH)\n"
        "elif kind == 'fcntl read': fcntl.lockf(fd, fcntl.LOCK_SH)\n"
        "else: fcntl.lockf(fd, fcntl.LOCK_EX)\n"
        "print('locked', flush=True)\n"
        "sys.stdin.read()\n"
    )

    def __init__(self, kind, path):
        self.holder = subprocess.Popen(
            [sys.executable, "-c", self.HOLDER, kind, str(path)],
            stdin=subprocess.PIPE,
            stdout=subprocess.PIPE,
        )
        if self.holder.stdout.readline() != b"locked\n":
            raise RuntimeError("the lock holder did not take its lock")

    def close(self):
        self.holder.stdin.close()
        self.holder.wait(timeout=10)


class HeldOnWindows:
    """A member that another Windows program (HOLDOPEN.EXE, under Wine) holds
    open while korval.exe runs, sharing it with nobody or with everyone."""

    def __init__(self, sharing, path):
        import wine

        program = os.environ["KORVAL_WINDOWS_PROGRAM"]
        holder = os.path.join(os.path.dirname(program), "HOLDOPEN.exe")
        self.holder = subprocess.Popen(
            [wine.WINE, holder, sharing, str(path)],
            env=wine.environment(program),
            stdin=subprocess.PIPE,
            stdout=subprocess.PIPE,
            stderr=subprocess.DEVNULL,
        )
        if self.holder.stdout.readline().strip() != b"held":
            raise RuntimeError("HOLDOPEN did not open " + str(path))

    def close(self):
        self.holder.stdin.close()
        self.holder.wait(timeout=30)


def held_on_windows(sharing, name):
    def prepare(folder):
        return HeldOnWindows(sharing, folder / name)

    return prepare


def make_read_only(name):
    return set_mode(name, 0o444)


def set_mode(name, mode):
    def prepare(folder):
        os.chmod(folder / name, mode)

    return prepare


def lock_with(kind, name):
    def prepare(folder):
        return Held(kind, folder / name)

    return prepare


def link_outside(name, target):
    def prepare(folder):
        os.symlink(folder / target, folder / name)

    return prepare


def hard_link(name, target):
    """NAME becomes a second name of the file TARGET (replacing any NAME)."""

    def prepare(folder):
        if (folder / name).exists():
            os.unlink(folder / name)
        (folder / name).parent.mkdir(parents=True, exist_ok=True)
        os.link(folder / target, folder / name)

    return prepare


def make_fifo(name):
    def prepare(folder):
        os.mkfifo(folder / name)

    return prepare


LONG_FOLDER = "/".join(["d" * 200] * 21)  # more than a path may hold

SCENARIOS += (
    [
        Scenario(
            name="a read-only member is not opened, also for root",
            args=["CUST.*"],
            expect=walk(not_changing("CUST.DB"), cannot_open("CUST.F"), changing("CUST.R")),
            status=PARTIAL_WALK,
            files={"CUST.DB": table(MATCH), "CUST.F": member(), "CUST.R": member()},
            stamped=["CUST.R"],
            targets=HOSTED,
            prepare=make_read_only("CUST.F"),
        ),
        Scenario(
            name="a read-only table is read",
            args=["CUST.F"],
            expect=walk(changing("CUST.F")),
            status=0,
            files={"CUST.DB": table(MATCH), "CUST.F": member()},
            stamped=["CUST.F"],
            targets=HOSTED,
            prepare=make_read_only("CUST.DB"),
        ),
    ]
    + [
        Scenario(
            name="a member locked with %s is in use" % kind,
            args=["CUST.*"],
            expect=walk(not_changing("CUST.DB"), cannot_open("CUST.F"), changing("CUST.VAL")),
            status=PARTIAL_WALK,
            files={"CUST.DB": table(MATCH), "CUST.F": member(), "CUST.VAL": member()},
            stamped=["CUST.VAL"],
            targets=POSIX,
            prepare=lock_with(kind, "CUST.F"),
        )
        for kind in ("flock", "fcntl read", "fcntl write")
    ]
    + [
        Scenario(
            name="a member another program holds open without sharing is in use",
            args=["CUST.*"],
            expect=walk(not_changing("CUST.DB"), cannot_open("CUST.F"), changing("CUST.VAL")),
            status=PARTIAL_WALK,
            files={"CUST.DB": table(MATCH), "CUST.F": member(), "CUST.VAL": member()},
            stamped=["CUST.VAL"],
            targets=("windows",),
            prepare=held_on_windows("none", "CUST.F"),
        )
    ]
    + [
        # A file with a second name is not stamped: the byte would change that
        # other file too (the table itself, or a backup made with hard links).
        Scenario(
            name="a member that is the table under a second name is not stamped",
            args=["CUST.*"],
            expect=walk(not_changing("CUST.DB"), cannot_open("CUST.F"), changing("CUST.R")),
            status=PARTIAL_WALK,
            files={"CUST.DB": table(MATCH), "CUST.F": member(), "CUST.R": member()},
            stamped=["CUST.R"],
            targets=HOSTED,
            prepare=hard_link("CUST.F", "CUST.DB"),
        ),
        Scenario(
            name="a member with a second name outside the family is not stamped",
            args=["CUST.*"],
            expect=walk(not_changing("CUST.DB"), cannot_open("CUST.F"), changing("CUST.R")),
            status=PARTIAL_WALK,
            files={"CUST.DB": table(MATCH), "CUST.F": member(), "CUST.R": member()},
            stamped=["CUST.R"],
            targets=HOSTED,
            prepare=hard_link("BACKUP/CUST.F", "CUST.F"),
        ),
        Scenario(
            name="a symbolic link named like a member is not found",
            args=["CUST.*"],
            expect=walk(not_changing("CUST.DB"), changing("CUST.R")),
            status=0,
            files={"CUST.DB": table(MATCH), "CUST.R": member(), "OUTSIDE/SECRET": member()},
            stamped=["CUST.R"],
            targets=POSIX,
            prepare=link_outside("CUST.F", "OUTSIDE/SECRET"),
        ),
        Scenario(
            name="a symbolic link named like the table is not found",
            args=["CUST.F"],
            expect=BANNER + unable_to_find("CUST.DB"),
            status=1,
            files={"REAL.DB": table(MATCH), "CUST.F": member()},
            targets=POSIX,
            prepare=link_outside("CUST.DB", "REAL.DB"),
        ),
        Scenario(
            name="a FIFO named like a member is not found and does not hang",
            args=["CUST.*"],
            expect=walk(not_changing("CUST.DB"), changing("CUST.SET")),
            status=0,
            files={"CUST.DB": table(MATCH), "CUST.SET": member()},
            stamped=["CUST.SET"],
            targets=POSIX,
            prepare=make_fifo("CUST.F"),
        ),
        Scenario(
            name="folders named like members are not found",
            args=["CUST.*"],
            expect=walk(not_changing("CUST.DB"), changing("CUST.VAL")),
            status=0,
            files={"CUST.DB": table(MATCH), "CUST.VAL": member(), "CUST.R/INSIDE": member()},
            stamped=["CUST.VAL"],
            folders=["CUST.F"],
            targets=POSIX,
        ),
        Scenario(
            name="names that are not 8.3 names are not found",
            args=["CUST.*"],
            expect=walk(not_changing("CUST.DB"), changing("CUST.F")),
            status=0,
            files={
                "CUST.DB": table(MATCH),
                "CUST.F": member(),
                "CUST.FORM": member(),
                "CUST.F.R": member(),
                "CUST .F": member(),
                "CUST.": member(),
                "CUST.R ": member(),
                "CUST.+": member(),
            },
            stamped=["CUST.F"],
            targets=POSIX,
        ),
    ]
    + [
        # Two files that DOS's rule takes for one member name (POSIX, and
        # Windows in a case-sensitive folder, as Wine's folders are): either
        # could be the member, so neither is stamped, whichever spelling was
        # typed.  DOSBox shows DOS one file of the two, which DOS takes as
        # the one file of that name.
        Scenario(
            name="two files of one member name typed as %s are both refused" % typed,
            args=[typed],
            expect=walk(cannot_open("CUST.F"), cannot_open("CUST.F")),
            status=PARTIAL_WALK,
            files={"CUST.DB": table(MATCH), "CUST.F": member(), "cust.f": member()},
            targets=HOSTED,
        )
        for typed in ("CUST.F", "cust.f")
    ]
    + [
        # Two files for the table's name: which of them the members belong to
        # cannot be told, so the run stamps nothing, whichever spelling was typed.
        Scenario(
            name="two files for the table's name typed as %s are refused" % typed,
            args=[typed],
            expect=BANNER + more_than_one_table(typed.split(".")[0] + ".DB", *spellings),
            status=1,
            files=dict({name: table(MATCH + i) for i, name in enumerate(spellings)},
                       **{"CUST.F": member(), "cust.f": member()}),
            targets=HOSTED,
        )
        for typed, spellings in [
            ("CUST.*", ["CUST.DB", "cust.db"]),
            ("cust.*", ["CUST.DB", "cust.db"]),
            ("cust.f", ["Cust.db", "cuST.db"]),
            ("CUST.F", ["CUST.DB", "CUST.db", "cust.DB"]),
        ]
    ]
    + [
        Scenario(
            name="a table that is a FIFO does not open and does not hang",
            args=["CUST.F"],
            expect=BANNER + unable_to_find("CUST.DB"),
            status=1,
            files={"CUST.F": member()},
            targets=POSIX,
            prepare=make_fifo("CUST.DB"),
        ),
        Scenario(
            name="a prefix longer than a path is improper",
            args=[LONG_FOLDER + "/CUST.F"],
            expect=BANNER + IMPROPER,
            status=1,
            files=family(),
            targets=POSIX,
        ),
        Scenario(
            name="a long prefix within the limit works",
            args=["d" * 200 + "{sep}" + "e" * 200 + "{sep}CUST.F"],
            expect=walk(changing("CUST.F")),
            status=0,
            files={
                "d" * 200 + "/" + "e" * 200 + "/CUST.DB": table(MATCH),
                "d" * 200 + "/" + "e" * 200 + "/CUST.F": member(),
            },
            stamped=["d" * 200 + "/" + "e" * 200 + "/CUST.F"],
            targets=HOSTED,
        ),
        Scenario(
            name="backslashes and colons are part of a POSIX name",
            args=["C:\\DATA\\CUST.F"],
            expect=BANNER + IMPROPER,
            status=1,
            files=family(),
            targets=POSIX,
        ),
        Scenario(
            name="a drive-like prefix is part of a POSIX table name",
            args=["A:CUST.F"],
            expect=BANNER + unable_to_find("A:CUST.DB"),
            status=1,
            files=family(),
            targets=POSIX,
        ),
    ]
)

# Races and faults, made real by the preloaded fault library.
THREE_MEMBERS = {
    "CUST.DB": table(MATCH),
    "CUST.F": member(),
    "CUST.R": member(),
    "CUST.SET": b"",
    "OUTSIDE/SECRET": member(0x33),
    "OTHER.DB": table(0x66),
}
# The countdown build's replacement of a member of 300 bytes by one of its size.
ANOTHER_FILE_OF_300 = (b"another file" * 25)[:300]
SYMLINK = "special 120000"
FIFO = "special 10000"

SCENARIOS += (
    [
        Scenario(
            name="a member deleted between the search and the open",
            args=["CUST.*"],
            expect=walk(
                not_changing("CUST.DB"),
                cannot_open("CUST.F"),
                changing("CUST.R"),
                changing("CUST.SET"),
            ),
            status=PARTIAL_WALK,
            files=THREE_MEMBERS,
            stamped=["CUST.R", "CUST.SET"],
            targets=POSIX,
            fault="open:CUST.F:delete",
            after={"CUST.F": None},
        ),
        Scenario(
            name="a member replaced by a link to a file outside",
            args=["CUST.*"],
            expect=walk(
                not_changing("CUST.DB"),
                cannot_open("CUST.F"),
                changing("CUST.R"),
                changing("CUST.SET"),
            ),
            status=PARTIAL_WALK,
            files=THREE_MEMBERS,
            stamped=["CUST.R", "CUST.SET"],
            targets=POSIX,
            fault="open:CUST.F:symlink=../F/OUTSIDE/SECRET",
            after={"CUST.F": SYMLINK},
        ),
    ]
    + [
        # A member replaced after its listing is refused. Windows's listing
        # gives no file index: there the member found is told by its size
        # and last write time, each of which alone refuses another file (the
        # countdown build's replacements).
        Scenario(
            name="a member replaced by another file" + what,
            args=["CUST.*"],
            expect=walk(
                not_changing("CUST.DB"),
                changing("CUST.F"),
                cannot_open("CUST.R"),
                changing("CUST.SET"),
            ),
            status=PARTIAL_WALK,
            files=THREE_MEMBERS,
            stamped=["CUST.F", "CUST.SET"],
            targets=targets,
            fault="open:CUST.R:" + action,
            after={"CUST.R": replacement},
        )
        for what, action, replacement, targets in [
            ("", "replace", b"another file", HOSTED),
            (" of another size at the listed time", "replace-keeping-time", b"another file",
             WINDOWS),
            (" of the listed size written later", "replace-keeping-size", ANOTHER_FILE_OF_300,
             WINDOWS),
            (
                " of the listed size a second apart, in the time's low half alone",
                "replace-a-second-apart",
                ANOTHER_FILE_OF_300,
                WINDOWS,
            ),
        ]
    ]
    + [
        Scenario(
            name="a member replaced by a second name of a file outside",
            args=["CUST.*"],
            expect=walk(
                not_changing("CUST.DB"),
                cannot_open("CUST.F"),
                changing("CUST.R"),
                changing("CUST.SET"),
            ),
            status=PARTIAL_WALK,
            files=THREE_MEMBERS,
            stamped=["CUST.R", "CUST.SET"],
            targets=HOSTED,
            fault="open:CUST.F:hardlink=OUTSIDE/SECRET",
            after={"CUST.F": member(0x33)},
        ),
        # The folder is opened once: swapped for a link to another folder after
        # the table's read, it still gives its own members, and the other
        # folder's stay as they were.
        Scenario(
            name="a folder swapped for a link after the table's read redirects nothing",
            args=["DATA/CUST.*"],
            expect=walk(not_changing("CUST.DB"), changing("CUST.F"), changing("CUST.R")),
            status=0,
            files={
                "DATA/CUST.DB": table(MATCH),
                "DATA/CUST.F": member(),
                "DATA/CUST.R": member(),
                "ELSE/CUST.DB": table(0x66),
                "ELSE/CUST.F": member(0x31),
                "ELSE/CUST.R": member(0x32),
            },
            targets=POSIX,
            fault="close:CUST.DB:swap-folder=ELSE",
            after={
                "DATA": SYMLINK,
                "DATA/CUST.DB": None,
                "DATA/CUST.F": None,
                "DATA/CUST.R": None,
                "DATA.was/CUST.DB": table(MATCH),
                "DATA.was/CUST.F": bytes([MATCH]) + member()[1:],
                "DATA.was/CUST.R": bytes([MATCH]) + member()[1:],
            },
        ),
        # The table's file renamed over a member after the table's read: the
        # member's name is then the table file's one name, which its link
        # count cannot show; the file is the table still, and is not stamped.
        # The members are those the folder's one listing gave, CUST.DB among
        # them: a name that is no member is named, not looked at.
        Scenario(
            name="a table renamed over a member after the table's read",
            args=["CUST.*"],
            expect=walk(
                not_changing("CUST.DB"),
                cannot_open("CUST.F"),
                changing("CUST.R"),
                changing("CUST.SET"),
            ),
            status=PARTIAL_WALK,
            files=THREE_MEMBERS,
            stamped=["CUST.R", "CUST.SET"],
            targets=HOSTED,
            fault="close:CUST.DB:rename=CUST.F",
            after={"CUST.DB": None, "CUST.F": table(MATCH)},
        ),
        # Three spellings of the table's name: the table's search sees them
        # all and refuses them before any open, so the deletion planned for
        # the open never comes, and no spelling is taken.
        Scenario(
            name="a table deleted before its open leaves two other spellings, neither taken",
            args=["CUST.F"],
            expect=BANNER + more_than_one_table("CUST.DB", "CUST.DB", "Cust.db", "cust.db"),
            status=1,
            files={
                "CUST.DB": table(MATCH),
                "cust.db": table(0x55),
                "Cust.db": table(0x66),
                "CUST.F": member(),
            },
            targets=POSIX,
            fault="open:CUST.DB:delete",
        ),
        # The table's one spelling, found by its search, is gone at its
        # open, and two others have come: neither is taken.
        Scenario(
            name="a table respelled twice between its search and its open, neither spelling taken",
            args=["CUST.F"],
            expect=BANNER + unable_to_open("CUST.DB"),
            status=1,
            files={"CUST.DB": table(MATCH), "CUST.F": member()},
            targets=POSIX,
            fault="open:CUST.DB:respell=cust.db,Cust.db",
            after={"CUST.DB": None, "cust.db": table(MATCH), "Cust.db": table(MATCH)},
        ),
        Scenario(
            name="a table swapped for a FIFO before the open",
            args=["CUST.*"],
            expect=BANNER + unable_to_open("CUST.DB"),
            status=1,
            files=THREE_MEMBERS,
            targets=POSIX,
            fault="open:CUST.DB:fifo",
            after={"CUST.DB": FIFO},
        ),
        Scenario(
            name="a table swapped for a link before the open",
            args=["CUST.*"],
            expect=BANNER + unable_to_open("CUST.DB"),
            status=1,
            files=THREE_MEMBERS,
            targets=POSIX,
            fault="open:CUST.DB:symlink=OTHER.DB",
            after={"CUST.DB": SYMLINK},
        ),
        Scenario(
            name="no space left for the byte of an empty member",
            args=["CUST.*"],
            expect=walk(
                not_changing("CUST.DB"),
                changing("CUST.F"),
                changing("CUST.R"),
                cannot_write("CUST.SET"),
            ),
            status=PARTIAL_WALK,
            files=THREE_MEMBERS,
            stamped=["CUST.F", "CUST.R"],
            targets=POSIX,
            fault="write:CUST.SET:ENOSPC",
        ),
        Scenario(
            name="an I/O error on the write",
            args=["CUST.*"],
            expect=walk(
                not_changing("CUST.DB"),
                cannot_write("CUST.F"),
                changing("CUST.R"),
                changing("CUST.SET"),
            ),
            status=PARTIAL_WALK,
            files=THREE_MEMBERS,
            stamped=["CUST.R", "CUST.SET"],
            targets=POSIX,
            fault="write:CUST.F:EIO",
        ),
    ]
    + [
        # A file system that keeps no locks (NFS without its lock service, some
        # FUSE and SMB mounts) refuses them as unsupported: no other program
        # can hold one there either, so the member is stamped.
        Scenario(
            name="a member on a file system that keeps no %s locks is stamped (%s)"
            % (kind, errno),
            args=["CUST.*"],
            expect=walk(
                not_changing("CUST.DB"),
                changing("CUST.F"),
                changing("CUST.R"),
                changing("CUST.SET"),
            ),
            status=0,
            files=THREE_MEMBERS,
            stamped=["CUST.F", "CUST.R", "CUST.SET"],
            targets=POSIX,
            fault="%s:*:%s" % (kind, errno),
        )
        for kind in ("flock", "fcntl")
        for errno in ("ENOLCK", "EOPNOTSUPP")
    ]
    + [
        Scenario(
            name="a lock that fails for another reason leaves the member untouched",
            args=["CUST.*"],
            expect=walk(
                not_changing("CUST.DB"),
                cannot_open("CUST.F"),
                cannot_open("CUST.R"),
                cannot_open("CUST.SET"),
            ),
            status=PARTIAL_WALK,
            files=THREE_MEMBERS,
            targets=POSIX,
            fault="flock:*:EIO",
        ),
        # A folder that cannot be read is a failed search, never a finished walk.
    ]
    + [
        # The folder is read for the table's search, which sees every
        # spelling of the table's name: a read that fails ends the run or the
        # check there, before any member is opened.
        Scenario(
            name="a folder read that fails ends %s with an error" % what,
            args=args,
            expect=expect + unable_to_search("CUST.DB"),
            status=1,
            files=THREE_MEMBERS,
            targets=POSIX,
            fault="readdir:*:EIO",
        )
        for what, args, expect in [
            ("the walk", ["CUST.*"], BANNER),
            ("the walk of one member", ["CUST.F"], BANNER),
            ("a check", ["{check}", "CUST.*"], b""),
        ]
    ]
    + [
        # A found name that cannot be looked at (its inode unreadable) is a
        # failed search too, not a name skipped: where the search looks at
        # each name, as on a file system whose listing's numbers are not
        # the files' own.
        Scenario(
            name="a member that cannot be looked at ends the walk with an error",
            args=["CUST.*"],
            expect=BANNER + unable_to_search("CUST.*"),
            status=1,
            files=THREE_MEMBERS,
            targets=POSIX,
            fault="fstatat:CUST.R:EIO",
            file_system="overlay",
        ),
        Scenario(
            name="a member that cannot be looked at ends a check with an error",
            args=["{check}", "CUST.*"],
            expect=check_heading("CUST.*", "CUST.DB") + unable_to_search("CUST.*"),
            status=1,
            files=THREE_MEMBERS,
            targets=POSIX,
            fault="fstatat:CUST.R:EACCES",
            file_system="overlay",
        ),
        Scenario(
            name="a table that cannot be looked at is a failed search",
            args=["CUST.*"],
            expect=BANNER + unable_to_search("CUST.DB"),
            status=1,
            files=THREE_MEMBERS,
            targets=POSIX,
            fault="fstatat:CUST.DB:EIO",
            file_system="overlay",
        ),
    ]
    + [
        # The byte reached the file, but not surely the disk: reported as not written.
        Scenario(
            name="an I/O error on the %s" % operation,
            args=["CUST.*"],
            expect=walk(
                not_changing("CUST.DB"),
                changing("CUST.F"),
                cannot_write("CUST.R"),
                changing("CUST.SET"),
            ),
            status=PARTIAL_WALK,
            files=THREE_MEMBERS,
            stamped=["CUST.F", "CUST.R", "CUST.SET"],
            targets=POSIX,
            fault="%s:CUST.R:EIO" % operation,
        )
        for operation in ("fdatasync", "close")
    ]
)


# The check: which members are out of step, touching nothing.

HELP_HEAD = (
    "KORVAL " + VERSION + " - Paradox Family Member Repair\n\n"
    "Copies a Paradox table's match byte (offset 46 of its .DB file) into\n"
    "byte 0 of each member: forms, reports, settings and validity checks.\n"
    "Every file whose extension begins with F or R is stamped as a form or a\n"
    "report: keep a copy of the folder before you run KORVAL.\n\n"
)
HELP_TAIL = (
    "\nExit status:  0  done, answered No, or every member checked is in step\n"
    "              1  wrong arguments, no table found or read, or no member to check\n"
    "              2  a member out of step: found so by the check, or not stamped\n"
)
HELP_DOS = text(
    HELP_HEAD + "  KORVAL table.object        stamp one member, after a Y/N prompt\n"
    "  KORVAL table.*             stamp every member of the table\n"
    "  KORVAL /C table.*          list members out of step, changing nothing\n"
    "  KORVAL /C *.*              the same for each table of the folder, and totals\n"
    "  KORVAL /R FILE             undo a repair from a check saved in FILE before it\n"
    "  KORVAL /? or /V            this help (also /H), the version\n\n"
    "A drive and directory may stand in front of the table name, which has at\n"
    "most 8 characters (rename a longer family first).\n"
    "At the prompt Y goes on; N, Esc, Ctrl-Z, a function or cursor key, or the\n"
    "end of input stops before any file is read; other keys beep.  Ctrl-C and\n"
    "Ctrl-Break stop at once at the prompt, during a walk after the member in hand.\n"
    + HELP_TAIL
    + "The guide: KORVAL.TXT beside the program, the check's words in THE CHECK\n"
)
HELP = {
    "posix": text(
        HELP_HEAD + "  korval table.object        stamp one member, after a Y/N prompt\n"
        "  korval 'table.*'           stamp every member of the table\n"
        "  korval --check 'table.*'   list members out of step, changing nothing (-c)\n"
        "  korval --check '*.*'       the same for each table of the folder, and totals\n"
        "  korval --restore FILE      undo a repair from a check saved in FILE before it\n"
        "  korval --help, --version   this help (also -h), the version\n\n"
        "A folder may stand in front of the table name, which has at most 8\n"
        "characters (rename a longer family first).  Quote a pattern for the shell.\n"
        "At the prompt Y goes on; N, Esc, Ctrl-D, a function or cursor key, or the\n"
        "end of input stops before any file is read; other keys beep.  Ctrl-C stops\n"
        "KORVAL at once at the prompt, and during a walk after the member in hand.\n"
        + HELP_TAIL
        + "The guide: man korval, or man ./korval.1 in a tarball; the check's words: CHECK\n"
    ),
    "dos": HELP_DOS,
    "windows": HELP_DOS,
}
VERSION_LINE = text("KORVAL %s\n" % VERSION)


def checked(pattern, table_name, match_byte, *lines, counts=(0, 0, 0, 0), folder=None):
    """The check's whole output: heading, one line per file, the counts."""
    return (
        check_heading(pattern, table_name, match_byte, folder)
        + text("".join(lines))
        + text("\n   %d in step, %d out of step, %d empty, %d unreadable\n" % counts)
    )


NO_MEMBER_MATCHED = text("   No member of the table matched.\n")


def why(reason):
    """The reason that follows a member's name, if any."""
    return "  (%s)" % reason if reason else ""


def in_step(name, byte=MATCH, reason=None):
    return "   in step       %02X  %s%s\n" % (byte, name, why(reason))


def out_of_step(name, byte, reason=None):
    return "   out of step   %02X  %s%s\n" % (byte, name, why(reason))


def empty(name, reason=None):
    return "   empty             %s%s\n" % (name, why(reason))


def unreadable(name, reason="read error"):
    return "   unreadable        %s%s\n" % (name, why(reason))


def not_a_member(name):
    return "   not a member      %s\n" % name


# On POSIX the fault library ends the program at once if a check opens any
# file for writing.
NO_WRITING = "open-for-writing:*:abort"

MIXED_STEPS = {
    "CUST.DB": table(MATCH),
    "CUST.F": member(MATCH),
    "CUST.F1": member(0x99),
    "CUST.R": b"",
    "CUST.VAL": member(0x00),
    "CUST.PX": member(0x11),
    "CUST": member(0x27),
    "CUST.SET": member(MATCH),
    "OTHER.F": member(0x28),
}
MIXED_STEPS_CHECKED = checked(
    "CUST.*",
    "CUST.DB",
    MATCH,
    not_a_member("CUST.DB"),
    in_step("CUST.F"),
    out_of_step("CUST.F1", 0x99),
    not_a_member("CUST.PX"),
    empty("CUST.R"),
    in_step("CUST.SET"),
    out_of_step("CUST.VAL", 0x00),
    counts=(2, 2, 1, 0),
)
EVERY_MEMBER_IN_STEP = checked(
    "CUST.*",
    "CUST.DB",
    MATCH,
    not_a_member("CUST.DB"),
    in_step("CUST.F"),
    in_step("CUST.F1"),
    not_a_member("CUST.PX"),
    in_step("CUST.R"),
    in_step("CUST.SET"),
    in_step("CUST.VAL"),
    not_a_member("CUST.X02"),
    counts=(5, 0, 0, 0),
)

SCENARIOS += [
    Scenario(
        name="a check reports each file and touches none",
        args=["{check}", "CUST.*"],
        expect=MIXED_STEPS_CHECKED,
        status=2,
        files=MIXED_STEPS,
        fault=NO_WRITING,
    ),
    Scenario(
        name="a check of one member in step",
        args=["{check}", "CUST.F"],
        expect=checked("CUST.F", "CUST.DB", MATCH, in_step("CUST.F"), counts=(1, 0, 0, 0)),
        status=0,
        files=MIXED_STEPS,
        fault=NO_WRITING,
    ),
    Scenario(
        name="a check of members only in step",
        args=["{check}", "CUST.S*"],
        expect=checked("CUST.S*", "CUST.DB", MATCH, in_step("CUST.SET"), counts=(1, 0, 0, 0)),
        status=0,
        files=MIXED_STEPS,
        fault=NO_WRITING,
    ),
    # Two files of one name: the check names them once, with the reason the
    # repair will refuse both; two files for the table's name are refused
    # as the run refuses them, without a clear or a beep.
    Scenario(
        name="a check names two files of one member name once, with the reason",
        args=["{check}", "CUST.*"],
        expect=checked(
            "CUST.*",
            "CUST.DB",
            MATCH,
            not_a_member("CUST.DB"),
            unreadable("CUST.F", "two files for one name"),
            out_of_step("CUST.R", 0x99),
            counts=(0, 1, 0, 1),
        ),
        status=2,
        files={"CUST.DB": table(MATCH), "CUST.F": member(MATCH), "cust.f": member(), "CUST.R": member()},
        targets=HOSTED,
        fault=NO_WRITING,
    ),
    Scenario(
        name="a check refuses two files for the table's name",
        args=["{check}", "cust.*"],
        expect=more_than_one_table("cust.DB", "CUST.DB", "cust.db"),
        status=1,
        files={"CUST.DB": table(MATCH), "cust.db": table(0x99), "CUST.F": member(MATCH)},
        targets=HOSTED,
        fault=NO_WRITING,
    ),
    # A check that finds no member says so, with status 1: a mistyped name
    # must not read as a family in step.
    Scenario(
        name="a check that finds only non-members",
        args=["{check}", "CUST.P?"],
        expect=checked("CUST.P?", "CUST.DB", MATCH, not_a_member("CUST.PX")) + NO_MEMBER_MATCHED,
        status=1,
        files=MIXED_STEPS,
        fault=NO_WRITING,
    ),
    Scenario(
        name="a check that finds nothing",
        args=["{check}", "CUST.ZZZ"],
        expect=checked("CUST.ZZZ", "CUST.DB", MATCH) + NO_MEMBER_MATCHED,
        status=1,
        files=MIXED_STEPS,
        fault=NO_WRITING,
    ),
    Scenario(
        name="a check of the table alone",
        args=["{check}", "CUST.DB"],
        expect=checked("CUST.DB", "CUST.DB", MATCH, not_a_member("CUST.DB")) + NO_MEMBER_MATCHED,
        status=1,
        files=MIXED_STEPS,
        fault=NO_WRITING,
    ),
    Scenario(
        name="a check in a folder, typed in lower case",
        args=["{check}", "data{sep}cust.f?"],
        expect=checked(
            "data{sep}cust.f?",
            "data{sep}CUST.DB",
            0x5A,
            in_step("CUST.F", 0x5A),
            out_of_step("CUST.F1", 0x99),
            counts=(1, 1, 0, 0),
        ),
        status=2,
        files={
            "DATA/CUST.DB": table(0x5A),
            "DATA/CUST.F": member(0x5A),
            "DATA/CUST.F1": member(0x99),
            "CUST.DB": table(MATCH),
            "CUST.F": member(),
        },
        targets=DOS_NAMES,
        fault=NO_WRITING,
    ),
    Scenario(
        name="a check typed in lower case names the table as found",
        args=["{check}", "cust.f"],
        expect=checked("cust.f", "CUST.DB", MATCH, in_step("CUST.F"), counts=(1, 0, 0, 0)),
        status=0,
        files=MIXED_STEPS,
        fault=NO_WRITING,
    ),
    Scenario(
        name="a check in a folder",
        args=["{check}", "DATA{sep}CUST.F?"],
        expect=checked(
            "DATA{sep}CUST.F?",
            "DATA{sep}CUST.DB",
            0x5A,
            in_step("CUST.F", 0x5A),
            out_of_step("CUST.F1", 0x99),
            counts=(1, 1, 0, 0),
        ),
        status=2,
        files={
            "DATA/CUST.DB": table(0x5A),
            "DATA/CUST.F": member(0x5A),
            "DATA/CUST.F1": member(0x99),
            "CUST.DB": table(MATCH),
            "CUST.F": member(),
        },
        fault=NO_WRITING,
    ),
    Scenario(
        name="a check reads a member with a second name as always",
        args=["{check}", "CUST.*"],
        expect=checked(
            "CUST.*",
            "CUST.DB",
            MATCH,
            not_a_member("CUST.DB"),
            out_of_step("CUST.F", 0x03, "the table itself"),
            out_of_step("CUST.R", 0x99),
            counts=(0, 2, 0, 0),
        ),
        status=2,
        files={"CUST.DB": table(MATCH), "CUST.F": member(), "CUST.R": member()},
        targets=HOSTED,
        prepare=hard_link("CUST.F", "CUST.DB"),
        fault=NO_WRITING,
    ),
    Scenario(
        name="a run, then a check that finds every member in step",
        args=["CUST.*"],
        expect=WHOLE_WALK,
        status=0,
        files=family(),
        stamped=MEMBERS,
        then=[Step(args=["{check}", "CUST.*"], expect=EVERY_MEMBER_IN_STEP, status=0)],
    ),
    Scenario(
        name="a check, a run, a check",
        args=["{check}", "CUST.V*"],
        expect=checked(
            "CUST.V*", "CUST.DB", MATCH, out_of_step("CUST.VAL", 0x25), counts=(0, 1, 0, 0)
        ),
        status=2,
        files=family(),
        stamped=["CUST.VAL"],
        then=[
            Step(args=["CUST.V*"], expect=walk(changing("CUST.VAL")), status=0, keys=b"Y"),
            Step(
                args=["{check}", "CUST.V*"],
                expect=checked(
                    "CUST.V*", "CUST.DB", MATCH, in_step("CUST.VAL"), counts=(1, 0, 0, 0)
                ),
                status=0,
            ),
        ],
    ),
    Scenario(
        name="a check of a read-only member reads it, also as root",
        args=["{check}", "CUST.*"],
        expect=checked(
            "CUST.*",
            "CUST.DB",
            MATCH,
            not_a_member("CUST.DB"),
            out_of_step("CUST.F", 0x99, "read-only"),
            in_step("CUST.R"),
            counts=(1, 1, 0, 0),
        ),
        status=2,
        files={"CUST.DB": table(MATCH), "CUST.F": member(), "CUST.R": member(MATCH)},
        targets=HOSTED,
        prepare=make_read_only("CUST.F"),
        fault=NO_WRITING,
    ),
    Scenario(
        name="a check of a member another program holds open reads it",
        args=["{check}", "CUST.*"],
        expect=checked(
            "CUST.*",
            "CUST.DB",
            MATCH,
            not_a_member("CUST.DB"),
            out_of_step("CUST.F", 0x99),
            counts=(0, 1, 0, 0),
        ),
        status=2,
        files={"CUST.DB": table(MATCH), "CUST.F": member()},
        targets=("windows",),
        prepare=held_on_windows("read", "CUST.F"),
    ),
    Scenario(
        name="a check of a locked member reads it",
        args=["{check}", "CUST.*"],
        expect=checked(
            "CUST.*",
            "CUST.DB",
            MATCH,
            not_a_member("CUST.DB"),
            out_of_step("CUST.F", 0x99),
            counts=(0, 1, 0, 0),
        ),
        status=2,
        files={"CUST.DB": table(MATCH), "CUST.F": member()},
        targets=POSIX,
        prepare=lock_with("fcntl write", "CUST.F"),
    ),
    Scenario(
        name="a check whose only trouble is an empty member",
        args=["{check}", "CUST.*"],
        expect=checked(
            "CUST.*",
            "CUST.DB",
            MATCH,
            not_a_member("CUST.DB"),
            in_step("CUST.F"),
            empty("CUST.R"),
            counts=(1, 0, 1, 0),
        ),
        status=2,
        files={"CUST.DB": table(MATCH), "CUST.F": member(MATCH), "CUST.R": b""},
        fault=NO_WRITING,
    ),
    Scenario(
        name="a check of a member that vanishes before it is read",
        args=["{check}", "CUST.*"],
        expect=checked(
            "CUST.*",
            "CUST.DB",
            MATCH,
            not_a_member("CUST.DB"),
            unreadable("CUST.F", "gone since listed"),
            in_step("CUST.R"),
            counts=(1, 0, 0, 1),
        ),
        status=2,
        files={"CUST.DB": table(MATCH), "CUST.F": member(), "CUST.R": member(MATCH)},
        targets=POSIX,
        fault="open:CUST.F:delete",
        after={"CUST.F": None},
    ),
    Scenario(
        name="a check of a member that cannot be read",
        args=["{check}", "CUST.*"],
        expect=checked(
            "CUST.*",
            "CUST.DB",
            MATCH,
            not_a_member("CUST.DB"),
            unreadable("CUST.F"),
            in_step("CUST.R"),
            counts=(1, 0, 0, 1),
        ),
        status=2,
        files={"CUST.DB": table(MATCH), "CUST.F": member(), "CUST.R": member(MATCH)},
        targets=POSIX,
        fault="read:CUST.F:EIO",
    ),
    Scenario(
        name="a check of a member replaced by a link",
        args=["{check}", "CUST.*"],
        expect=checked(
            "CUST.*",
            "CUST.DB",
            MATCH,
            not_a_member("CUST.DB"),
            unreadable("CUST.F", "not a plain file"),
            in_step("CUST.R"),
            counts=(1, 0, 0, 1),
        ),
        status=2,
        files={
            "CUST.DB": table(MATCH),
            "CUST.F": member(),
            "CUST.R": member(MATCH),
            "OUTSIDE/SECRET": member(MATCH),
        },
        targets=POSIX,
        fault="open:CUST.F:symlink=OUTSIDE/SECRET",
        after={"CUST.F": SYMLINK},
    ),
] + [
    # The check and the repair agree: for each reason, the check's line for
    # CUST.F, then, on the same files, the repair's "Cannot open" for it.
    scenario
    for reason, line, counts, extra, targets, prepare, fault, after in [
        ("read-only", out_of_step, (1, 1, 0, 0), {}, HOSTED, make_read_only("CUST.F"), None, {}),
        ("second name", out_of_step, (1, 1, 0, 0), {"BACKUP.X": member()}, HOSTED,
         hard_link("CUST.F", "BACKUP.X"), None, {}),
        ("the table itself", out_of_step, (1, 1, 0, 0), {}, HOSTED,
         hard_link("CUST.F", "CUST.DB"), None, {}),
        ("no permission", unreadable, (1, 0, 0, 1), {}, POSIX, None, "open:CUST.F:EACCES", {}),
        ("in use", unreadable, (1, 0, 0, 1), {}, POSIX, None, "open:CUST.F:EBUSY", {}),
        ("in use", unreadable, (1, 0, 0, 1), {}, ("windows",),
         held_on_windows("none", "CUST.F"), None, {}),
        ("gone since listed", unreadable, (1, 0, 0, 1), {}, POSIX, None, "open:CUST.F:delete",
         {"CUST.F": None}),
        ("not a plain file", unreadable, (1, 0, 0, 1), {"OUTSIDE/SECRET": member(MATCH)}, POSIX,
         None, "open:CUST.F:symlink=OUTSIDE/SECRET", {"CUST.F": SYMLINK}),
        ("read error", unreadable, (1, 0, 0, 1), {}, POSIX, None, "open:CUST.F:EIO", {}),
    ]
    for scenario in (
        Scenario(
            name="a check says %s on %s" % (reason, "/".join(targets)),
            args=["{check}", "CUST.*"],
            expect=checked(
                "CUST.*",
                "CUST.DB",
                MATCH,
                not_a_member("CUST.DB"),
                line("CUST.F", 0x03 if reason == "the table itself" else 0x99, reason)
                if line is out_of_step else line("CUST.F", reason),
                in_step("CUST.R"),
                counts=counts,
            ),
            status=2,
            files=dict({"CUST.DB": table(MATCH), "CUST.F": member(), "CUST.R": member(MATCH)},
                       **extra),
            targets=targets,
            prepare=prepare,
            fault=fault,
            after=after,
        ),
        Scenario(
            name="the repair cannot open what a check says is %s on %s" % (reason, "/".join(targets)),
            args=["CUST.*"],
            expect=walk(not_changing("CUST.DB"), cannot_open("CUST.F"), changing("CUST.R")),
            status=PARTIAL_WALK,
            files=dict({"CUST.DB": table(MATCH), "CUST.F": member(), "CUST.R": member(MATCH)},
                       **extra),
            stamped=["CUST.R"],
            targets=targets,
            prepare=prepare,
            fault=fault,
            after=after,
        ),
    )
] + [
    # Who may write a member, for the check's "read-only": where the file
    # system applies the mode bits itself (ext4, tmpfs and the like), the
    # owner's write bit tells for the owner, and nothing is asked; elsewhere,
    # and for an owner without that bit or another user's file, the system
    # is asked (faccessat, which the fault library refuses here); on a
    # read-only mount every member is read-only.
    Scenario(
        name="a check asks who may write %s" % where,
        args=["{check}", "CUST.*"],
        expect=checked(
            "CUST.*",
            "CUST.DB",
            MATCH,
            not_a_member("CUST.DB"),
            out_of_step("CUST.F", 0x99, first),
            in_step("CUST.R", reason=second),
            counts=(1, 1, 0, 0),
        ),
        status=2,
        files={"CUST.DB": table(MATCH), "CUST.F": member(), "CUST.R": member(MATCH)},
        targets=POSIX,
        prepare=prepare,
        fault=fault,
        file_system=file_system,
    )
    for where, file_system, fault, prepare, first, second in [
        ("on NFS, whose server decides", "nfs", "faccessat:CUST.F:EACCES", None, "read-only",
         None),
        ("of its owner, by the write bit", None, "faccessat:CUST.F:EACCES", None, None, None),
        ("of an owner without the write bit", None, "faccessat:CUST.F:EACCES",
         set_mode("CUST.F", 0o464), "read-only", None),
        ("of another user's file", None, "owner:CUST.F:EACCES", None, "read-only", None),
        ("on a read-only mount", "read-only", NO_WRITING, None, "read-only", "read-only"),
    ]
] + [
    # The check's errors are the run's, without banner, clear or beep.
    Scenario(
        name="a check: %s" % what,
        args=["{check}"] + args,
        expect=expect,
        status=1,
        files=files,
        targets=targets,
        fault=NO_WRITING,
    )
    for what, args, expect, files, targets in [
        ("no period", ["CUST"], NO_EXTENSION, family(), ALL),
        ("an empty table name", [".F"], IMPROPER, family(), ALL),
        (
            "a table name of nine characters",
            ["CUSTOMERS.*"],
            IMPROPER,
            {"CUSTOMERS.DB": table(MATCH)},
            ALL,
        ),
        ("a missing table", ["CUST.F"], unable_to_find("CUST.DB"), {"CUST.F": member()}, ALL),
        (
            "a missing folder",
            ["NOWHERE{sep}CUST.F"],
            unable_to_find("NOWHERE{sep}CUST.DB"),
            family(),
            ALL,
        ),
        (
            "a table too short",
            ["CUST.*"],
            unable_to_read("CUST.DB"),
            {"CUST.DB": table(MATCH, 46), "CUST.F": member()},
            ALL,
        ),
        (
            "a table that is a FIFO",
            ["CUST.F"],
            unable_to_find("CUST.DB"),
            {"CUST.F": member()},
            POSIX,
        ),
    ]
]

# Help, version, and what is neither a check nor a run.
SCENARIOS += (
    [
        Scenario(
            name="help", args=["{help}"], expect=HELP, status=0, files=family(), fits_screen=True
        ),
        Scenario(
            name="the version", args=["{version}"], expect=VERSION_LINE, status=0, files=family()
        ),
        Scenario(
            name="a check switch alone shows the usage screen",
            args=["{check}"],
            expect=USAGE,
            status=1,
            files=family(),
        ),
        Scenario(
            name="three words show the usage screen",
            args=["{check}", "CUST.*", "CUST.F"],
            expect=USAGE,
            status=1,
            files=family(),
        ),
        Scenario(
            name="a switch after the pattern shows the usage screen",
            args=["CUST.*", "{check}"],
            expect=USAGE,
            status=1,
            files=family(),
        ),
        Scenario(
            name="help with a pattern shows the usage screen",
            args=["{help}", "CUST.*"],
            expect=USAGE,
            status=1,
            files=family(),
        ),
        Scenario(
            name="version with a pattern shows the usage screen",
            args=["{version}", "CUST.*"],
            expect=USAGE,
            status=1,
            files=family(),
        ),
    ]
    + [
        Scenario(
            name="the spelling %s is help" % spelling,
            args=[spelling],
            expect=HELP,
            status=0,
            files=family(),
            targets=targets,
        )
        for spelling, targets in [("-h", POSIX), ("/H", DOS_NAMES), ("/h", DOS_NAMES)]
    ]
    + [
        Scenario(
            name="the spelling %s is a check" % spelling,
            args=[spelling, "CUST.F"],
            expect=checked(
                "CUST.F", "CUST.DB", MATCH, out_of_step("CUST.F", 0x21), counts=(0, 1, 0, 0)
            ),
            status=2,
            files=family(),
            targets=targets,
            fault=NO_WRITING,
        )
        for spelling, targets in [("-c", POSIX), ("/c", DOS_NAMES)]
    ]
    + [
        Scenario(
            name="the spelling /v is the version",
            args=["/v"],
            expect=VERSION_LINE,
            status=0,
            files=family(),
            targets=DOS_NAMES,
        )
    ]
    + [
        Scenario(
            name="%s before a pattern shows the usage screen" % word,
            args=[word, "CUST.*"],
            expect=USAGE,
            status=1,
            files=family(),
            targets=targets,
        )
        for word, targets in [
            ("-x", ALL),
            ("/X", DOS_NAMES),
            ("--", POSIX),
            ("-C", POSIX),
            ("--CHECK", POSIX),
            ("--check=x", POSIX),
            ("-ch", POSIX),
            ("/", DOS_NAMES),
            ("/CH", DOS_NAMES),
            ("-c", DOS_NAMES),
            ("/C", POSIX),
        ]
    ]
    + [
        # One word that looks like a switch is never a pattern: the usage
        # screen at once, before any banner, and no key is read.
        Scenario(
            name="%s alone shows the usage screen" % word,
            args=[word],
            expect=USAGE,
            status=1,
            files=family(),
            keys=b"Y",
            targets=targets,
        )
        for word, targets in [
            ("-c", POSIX),
            ("--check", POSIX),
            ("-V", POSIX),
            ("-H", POSIX),
            ("--Version", POSIX),
            ("/?", POSIX),
            ("--check=CUST.*", POSIX),
            ("-c=CUST.F", POSIX),
            ("/C", DOS_NAMES),
            ("/c", DOS_NAMES),
            ("/X", DOS_NAMES),
            ("/VV", DOS_NAMES),
            ("-h", DOS_NAMES),
            ("--version", DOS_NAMES),
            ("/C=CUST.*", DOS_NAMES),
            ("-", ALL),
        ]
    ]
    + [
        # A word with a period that is no switch stays a pattern.
        Scenario(
            name="a word that begins with - and holds a period is a pattern",
            args=["-x.f"],
            expect=walk(changing("-X.F")),
            status=0,
            files={"-X.DB": table(MATCH), "-X.F": member()},
            stamped=["-X.F"],
        )
    ]
)

# How often a run reads the folder (POSIX, counted by the fault library):
# once, whatever the spelling typed: the table is looked up by its name
# first, and where the disk spells it otherwise, the one read that finds
# it keeps the family for the table's open and the members' search.
SCENARIOS += (
    [
        Scenario(
            name="a run reads the folder once",
            args=["CUST.*"],
            expect=WHOLE_WALK,
            status=0,
            files=family(),
            stamped=MEMBERS,
            targets=POSIX,
            listings=1,
        ),
        Scenario(
            name="a run over one member reads the folder once",
            args=["CUST.F"],
            expect=walk(changing("CUST.F")),
            status=0,
            files=family(),
            stamped=["CUST.F"],
            targets=POSIX,
            listings=1,
        ),
        Scenario(
            name="a check reads the folder once",
            args=["{check}", "CUST.*"],
            expect=EVERY_MEMBER_IN_STEP,
            status=0,
            files=family(**{m: member(MATCH) for m in MEMBERS}),
            targets=POSIX,
            listings=1,
        ),
    ]
    + [
        Scenario(
            name="a run typed as %s reads the folder once" % typed,
            args=[typed],
            expect=expect,
            status=0,
            files=family(),
            stamped=stamped,
            targets=POSIX,
            listings=1,
        )
        for typed, expect, stamped in (
            ("cust.*", WHOLE_WALK, MEMBERS),
            ("Cust.F", walk(changing("CUST.F")), ["CUST.F"]),
            ("cust.f", walk(changing("CUST.F")), ["CUST.F"]),
        )
    ]
    + [
        # A family of many names is kept whole: the open and the members'
        # search do not read the folder again.
        Scenario(
            name="a family of a thousand names is read once",
            args=["{check}", "cust.f"],
            expect=checked("cust.f", "CUST.DB", MATCH, in_step("CUST.F"), counts=(1, 0, 0, 0)),
            status=0,
            files=dict(
                {"CUST.DB": table(MATCH), "CUST.F": member(MATCH)},
                **{"CUST.%03d" % n: member() for n in range(1000)}
            ),
            targets=POSIX,
            listings=1,
            fault=NO_WRITING,
        ),
        Scenario(
            name="a check typed in lower case reads the folder once",
            args=["{check}", "cust.*"],
            expect=checked(
                "cust.*",
                "CUST.DB",
                MATCH,
                not_a_member("CUST.DB"),
                *[in_step(m) for m in MEMBERS[:2]],
                not_a_member("CUST.PX"),
                *[in_step(m) for m in MEMBERS[2:]],
                not_a_member("CUST.X02"),
                counts=(5, 0, 0, 0)
            ),
            status=0,
            files=family(**{m: member(MATCH) for m in MEMBERS}),
            targets=POSIX,
            listings=1,
        ),
        Scenario(
            name="a No reads no folder",
            args=["CUST.*"],
            expect=BANNER,
            status=0,
            files=family(),
            keys=b"N",
            targets=POSIX,
            listings=0,
        ),
    ]
)

# Where a folder's listing gives numbers that are not the files' own (an
# overlay file system; Linux's FAT, exFAT, CIFS and SMB drivers, which make
# one up for a file not yet looked at; each modelled by the fault library)
# or no entry's type, each match is looked at as it is listed, and the open
# is compared with that look: every member is still found, read and
# stamped, and a member swapped after its listing is still refused.
LISTINGS_OF_OTHER_FILE_SYSTEMS = [
    ("overlay", "numbers not the files' own"),
    ("vfat", "FAT's numbers of its own making"),
    ("exfat", "exFAT's numbers of its own making"),
    ("cifs", "CIFS's numbers of its own making"),
    ("smb", "SMB's numbers of its own making"),
    ("untyped", "no entry's type"),
]
SCENARIOS += [
    scenario
    for file_system, gives in LISTINGS_OF_OTHER_FILE_SYSTEMS
    for scenario in [
        Scenario(
            name="a run where the listing gives %s stamps every member" % gives,
            args=["CUST.*"],
            expect=WHOLE_WALK,
            status=0,
            files=family(),
            stamped=MEMBERS,
            targets=POSIX,
            listings=1,
            file_system=file_system,
        ),
        Scenario(
            name="a check where the listing gives %s reads every member" % gives,
            args=["{check}", "CUST.*"],
            expect=EVERY_MEMBER_IN_STEP,
            status=0,
            files=family(**{m: member(MATCH) for m in MEMBERS}),
            targets=POSIX,
            listings=1,
            file_system=file_system,
        ),
        Scenario(
            name="a member replaced by another file where the listing gives %s" % gives,
            args=["CUST.*"],
            expect=walk(
                not_changing("CUST.DB"),
                changing("CUST.F"),
                cannot_open("CUST.R"),
                changing("CUST.SET"),
            ),
            status=PARTIAL_WALK,
            files=THREE_MEMBERS,
            stamped=["CUST.F", "CUST.SET"],
            targets=POSIX,
            fault="open:CUST.R:replace",
            after={"CUST.R": b"another file"},
            file_system=file_system,
        ),
    ]
]

# A check reads the file listed, on every file system: a member swapped
# for another file after the listing is not read.
SCENARIOS += [
    Scenario(
        name="a check of a member replaced by another file%s" % where,
        args=["{check}", "CUST.*"],
        expect=checked(
            "CUST.*",
            "CUST.DB",
            MATCH,
            not_a_member("CUST.DB"),
            in_step("CUST.F"),
            unreadable("CUST.R", "gone since listed"),
            in_step("CUST.SET"),
            counts=(2, 0, 0, 1),
        ),
        status=2,
        files={"CUST.DB": table(MATCH), "CUST.F": member(MATCH), "CUST.R": member(MATCH),
               "CUST.SET": member(MATCH)},
        targets=targets,
        fault="open:CUST.R:replace",
        after={"CUST.R": b"another file"},
        file_system=file_system,
    )
    for where, file_system, targets in [("", None, HOSTED)] + [
        (" where the listing gives %s" % gives, modelled, POSIX)
        for modelled, gives in LISTINGS_OF_OTHER_FILE_SYSTEMS
    ]
]

# DOS on a real FAT file system (floppy images), and DOS devices.
FAT = ("fat",)
SCENARIOS += (
    [
        Scenario(
            name="a read-only member on FAT is not opened",
            args=["CUST.*"],
            expect=walk(
                not_changing("CUST.DB"),
                changing("CUST.F"),
                cannot_open("CUST.R"),
                changing("CUST.SET"),
            ),
            status=PARTIAL_WALK,
            files={
                "CUST.DB": table(MATCH),
                "CUST.F": member(),
                "CUST.R": member(),
                "CUST.SET": member(),
            },
            stamped=["CUST.F", "CUST.SET"],
            targets=FAT,
            read_only=["CUST.R"],
        ),
        Scenario(
            name="a check of a read-only member on FAT reads it",
            args=["{check}", "CUST.R"],
            expect=checked(
                "CUST.R", "CUST.DB", MATCH, out_of_step("CUST.R", 0x99, "read-only"),
                counts=(0, 1, 0, 0)
            ),
            status=2,
            files={"CUST.DB": table(MATCH), "CUST.R": member()},
            targets=FAT,
            read_only=["CUST.R"],
        ),
        Scenario(
            name="an empty member on a full floppy cannot be written",
            args=["CUST.*"],
            expect=walk(
                not_changing("CUST.DB"),
                changing("CUST.F"),
                cannot_write("CUST.SET"),
                changing("CUST.VAL"),
            ),
            status=PARTIAL_WALK,
            files={
                "CUST.DB": table(MATCH),
                "CUST.F": member(),
                "CUST.SET": b"",
                "CUST.VAL": member(),
            },
            stamped=["CUST.F", "CUST.VAL"],
            targets=FAT,
            fill_disk=True,
        ),
        # DOS on a full disk writes none of the report: a short count, which
        # FAILDOS.COM makes where DOSBox would claim the write.  The walk
        # finishes, status 1, and nothing is written after the first failure.
        Scenario(
            name="a report to a full disk is lost and the run says so",
            args=["CUST.*"],
            expect=b"",
            status=1,
            files={"CUST.DB": table(MATCH), "CUST.F": member(), "CUST.R": member()},
            stamped=["CUST.F", "CUST.R"],
            targets=("dos",),
            output_to="REPORT.TXT",
            dos_helper="FAILDOS.COM 40FF 1 S 00 1",
            after={"REPORT.TXT": b""},
        ),
    ]
    + [
        # DOS's critical errors, raised as a real DOS raises them (FAILDOS.COM),
        # answered Fail by the program's own INT 24h handler: the call fails,
        # the usual texts follow, and nothing is claimed.
        Scenario(
            name="a write-protected disk at the %s" % where,
            args=args,
            expect=expect,
            status=status,
            files=THREE_MEMBERS,
            stamped=stamped,
            targets=("dos",),
            dos_helper="FAILDOS.COM %s" % fault,
        )
        for where, args, fault, expect, status, stamped in [
            (
                "member's open",
                ["CUST.*"],
                "3D02 1 F 00",
                walk(
                    not_changing("CUST.DB"),
                    cannot_open("CUST.F"),
                    changing("CUST.R"),
                    changing("CUST.SET"),
                ),
                PARTIAL_WALK,
                ["CUST.R", "CUST.SET"],
            ),
            (
                "member's write",
                ["CUST.*"],
                "40FF 2 F 00",
                walk(
                    not_changing("CUST.DB"),
                    changing("CUST.F"),
                    cannot_write("CUST.R"),
                    changing("CUST.SET"),
                ),
                PARTIAL_WALK,
                ["CUST.F", "CUST.SET"],
            ),
            (
                "member's commit",
                ["CUST.*"],
                "68FF 1 F 00",
                walk(
                    not_changing("CUST.DB"),
                    cannot_write("CUST.F"),
                    changing("CUST.R"),
                    changing("CUST.SET"),
                ),
                PARTIAL_WALK,
                ["CUST.F", "CUST.R", "CUST.SET"],
            ),
            (
                "member's close",
                ["CUST.*"],
                "3EFF 2 F 00",  # the table's close is the first
                walk(
                    not_changing("CUST.DB"),
                    cannot_write("CUST.F"),
                    changing("CUST.R"),
                    changing("CUST.SET"),
                ),
                PARTIAL_WALK,
                ["CUST.F", "CUST.R", "CUST.SET"],
            ),
            (
                "table's open, as a drive not ready",
                ["CUST.*"],
                "3D00 1 F 02",
                BANNER + unable_to_open("CUST.DB"),
                1,
                [],
            ),
            (
                "search, as a drive not ready",
                ["CUST.*"],
                "4EFF 1 F 02",
                BANNER + unable_to_search("CUST.DB"),
                1,
                [],
            ),
            (
                "check's read",
                ["{check}", "CUST.*"],
                "3FFF 30 F 0B",  # after the table's 47
                checked(
                    "CUST.*",
                    "CUST.DB",
                    MATCH,
                    not_a_member("CUST.DB"),
                    unreadable("CUST.F"),
                    out_of_step("CUST.R", 0x99),
                    empty("CUST.SET"),
                    counts=(0, 1, 1, 1),
                ),
                2,
                [],
            ),
            # DOS on a full disk ends a write with no error and a short count.
            (
                "member's write, as a full disk",
                ["CUST.*"],
                "40FF 2 S 00",
                walk(
                    not_changing("CUST.DB"),
                    changing("CUST.F"),
                    cannot_write("CUST.R"),
                    changing("CUST.SET"),
                ),
                PARTIAL_WALK,
                ["CUST.F", "CUST.SET"],
            ),
        ]
    ]
    + [
        # FreeDOS's find next answers "no more files" once the floppy is gone and
        # the error was answered Fail (FAILDOS.COM does so too): still a failed
        # search, never a finished walk.
        Scenario(
            name="a floppy taken out during a %s is a failed search" % what,
            args=args,
            expect=expect,
            status=1,
            files=THREE_MEMBERS,
            stamped=stamped,
            targets=("dos",),
            dos_helper="FAILDOS.COM %s" % fault,
        )
        for what, args, fault, expect, stamped in [
            (
                "walk",
                ["CUST.*"],
                "4FFF 2 F 02",
                walk(not_changing("CUST.DB"), changing("CUST.F"))[: -len(DONE)]
                + unable_to_search("CUST.*"),
                ["CUST.F"],
            ),
            (
                "check",
                ["{check}", "CUST.*"],
                "4FFF 1 F 02",
                check_heading("CUST.*", "CUST.DB")
                + text(not_a_member("CUST.DB"))
                + unable_to_search("CUST.*"),
                [],
            ),
        ]
    ]
    + [
        # A search that DOS ends with an error of its own, no critical error
        # before it, and not "no more files": access denied (5).  A failed
        # search, never the end of the names, at each of the run's searches.
        Scenario(
            name="a search denied at the %s is a failed search" % where,
            args=args,
            expect=expect,
            status=1,
            files=THREE_MEMBERS,
            targets=("dos",),
            dos_helper="FAILDOS.COM %s" % fault,
        )
        for where, args, fault, expect in [
            (
                "walk's table",
                ["CUST.*"],
                "4EFF 1 C 05",
                BANNER + unable_to_search("CUST.DB"),
            ),
            (
                "walk's first member",
                ["CUST.*"],
                "4EFF 2 C 05",
                BANNER + unable_to_search("CUST.*"),
            ),
            (
                "walk's next member",
                ["CUST.*"],
                "4FFF 1 C 05",
                walk(not_changing("CUST.DB"))[: -len(DONE)] + unable_to_search("CUST.*"),
            ),
            (
                "check's table",
                ["{check}", "CUST.*"],
                "4EFF 1 C 05",
                unable_to_search("CUST.DB"),
            ),
            (
                "check's first member",
                ["{check}", "CUST.*"],
                "4EFF 2 C 05",
                check_heading("CUST.*", "CUST.DB") + unable_to_search("CUST.*"),
            ),
            (
                "check's next member",
                ["{check}", "CUST.*"],
                "4FFF 1 C 05",
                check_heading("CUST.*", "CUST.DB")
                + text(not_a_member("CUST.DB"))
                + unable_to_search("CUST.*"),
            ),
        ]
    ]
    + [
        # The check opens members for reading only: an open for update (which
        # MS-DOS refuses a read-only member, error 5) is never asked for.
        Scenario(
            name="a check never opens a member for update",
            args=["{check}", "CUST.*"],
            expect=checked(
                "CUST.*",
                "CUST.DB",
                MATCH,
                not_a_member("CUST.DB"),
                out_of_step("CUST.F", 0x99),
                out_of_step("CUST.R", 0x99),
                empty("CUST.SET"),
                counts=(0, 2, 1, 0),
            ),
            status=2,
            files=THREE_MEMBERS,
            targets=("dos",),
            dos_helper="FAILDOS.COM 3D02 1 C 05",
        )
    ]
    + [
        # Where DOS allows no Fail the handler says so and answers Abort: DOS
        # ends the program, with the report held back for the file lost, and
        # the status is DOS's (FAILDOS.COM ends it with 0).
        Scenario(
            name="a disk error that allows no Fail stops the run, and the member is untouched",
            args=["CUST.*"],
            expect=BANNER + text("\nKORVAL: stopped by a disk error\n"),
            status=0,
            files=THREE_MEMBERS,
            targets=("dos",),
            dos_helper="FAILDOS.COM 40FF 1 N 00",
        ),
        # The disk buffers are written out before the program ends, while its
        # own handler answers their errors: after the whole report here.
        Scenario(
            name="a disk error as the buffers are written out at the end is answered",
            args=["CUST.*"],
            expect=walk(
                not_changing("CUST.DB"),
                changing("CUST.F"),
                changing("CUST.R"),
                changing("CUST.SET"),
            )
            + text("\nKORVAL: stopped by a disk error\n"),
            status=0,
            files=THREE_MEMBERS,
            stamped=["CUST.F", "CUST.R", "CUST.SET"],
            targets=("dos",),
            dos_helper="FAILDOS.COM 0D00 1 N 00",
        ),
        Scenario(
            name="a report to a full device is lost and the run says so",
            args=["CUST.*"],
            expect=b"",
            status=1,
            files={"CUST.DB": table(MATCH), "CUST.F": member(), "CUST.R": member()},
            stamped=["CUST.F", "CUST.R"],
            targets=HOSTED,
            output_to="/dev/full",
        ),
        Scenario(
            name="a device is no table",
            args=["NUL.F"],
            expect=BANNER + unable_to_open("NUL.DB"),
            status=1,
            files=family(),
            targets=("dos",),
        ),
        # A Ctrl-Break pressed during the second open (KEYIN.COM's FD02), the
        # member's: a walk or a check ends after that member, with its line.
        Scenario(
            name="a Ctrl-Break during a walk ends it after the member in hand",
            args=["CUST.*"],
            expect=BANNER + HEADER + not_changing("CUST.DB") + changing("CUST.F"),
            status=BREAK,
            files=THREE_MEMBERS,
            stamped=["CUST.F"],
            targets=("dos",),
            dos_helper="KEYIN.COM FD02",
        ),
        Scenario(
            name="a Ctrl-Break during a check ends it after the member in hand",
            args=["{check}", "CUST.*"],
            expect=check_heading("CUST.*", "CUST.DB")
            + text(not_a_member("CUST.DB") + out_of_step("CUST.F", 0x99)),
            status=BREAK,
            files=THREE_MEMBERS,
            targets=("dos",),
            dos_helper="KEYIN.COM FD02",
        ),
    ]
    + [
        # Before anything else, a DOS older than 3.0 is refused, whatever was asked.
        Scenario(
            name="DOS 2.11 is refused %s" % what,
            args=args,
            expect=text("KORVAL needs DOS 3.0 or later.\n"),
            status=1,
            files=family(),
            targets=("dos",),
            dos_helper="FAILDOS.COM 3000 1 V 0B02",
        )
        for what, args in [
            ("for a run", ["CUST.*"]),
            ("for a check", ["{check}", "CUST.*"]),
            ("for help", ["{help}"]),
            ("for the version", ["{version}"]),
            ("with no argument", []),
        ]
    ]
    + [
        Scenario(
            name="DOS 3.0 is enough",
            args=["CUST.F"],
            expect=walk(changing("CUST.F")),
            status=0,
            files=family(),
            stamped=["CUST.F"],
            targets=("dos",),
            dos_helper="FAILDOS.COM 3000 1 V 0003",
        ),
        Scenario(
            name="a device is no table for a check",
            args=["{check}", "CON.*"],
            expect=unable_to_open("CON.DB"),
            status=1,
            files=family(),
            targets=("dos",),
        ),
    ]
)

# The DOS prefix rule on a drive of the case's own (a FAT image as A:): a
# drive with a backslash names the drive's root, not its current folder;
# and the longest prefix the DOS build takes, and one more.
DOS_PATH_MAX = int(
    re.search(
        r"TARGET_PATH_MAX = (\d+)",
        (Path(__file__).resolve().parents[2] / "platform/dos/os_limits.h").read_text(),
    ).group(1)
)

DOS_LISTING_LINE_MAX = int(
    re.search(
        r"TARGET_LISTING_LINE_MAX = (\d+)",
        (Path(__file__).resolve().parents[2] / "platform/dos/os_limits.h").read_text(),
    ).group(1)
)


def dos_prefix(length):
    """Drive A: and folders of up to 8 characters, LENGTH characters in all."""
    rest, folders = length - len("A:\\"), []
    while rest > 0:
        take = min(9, rest - 2 if rest in (10, 11) else rest)  # no folder of 0 characters
        folders.append("D" * (take - 1) + "\\")
        rest -= take
    return "A:\\" + "".join(folders)


DOS_LONGEST_PREFIX = dos_prefix(DOS_PATH_MAX)
assert len(DOS_LONGEST_PREFIX) == DOS_PATH_MAX, DOS_LONGEST_PREFIX
SCENARIOS += [
    Scenario(
        name="a drive and a backslash name the drive's root",
        args=["A:\\CUST.F"],
        expect=walk(changing("CUST.F")),
        status=0,
        files={
            "CUST.DB": table(MATCH),
            "CUST.F": member(),
            "WORK/CUST.DB": table(0x55),
            "WORK/CUST.F": member(),
        },
        stamped=["CUST.F"],
        cwd="WORK",
        targets=FAT,
    ),
    Scenario(
        name="a drive without a backslash names its current folder",
        args=["A:CUST.F"],
        expect=walk(changing("CUST.F")),
        status=0,
        files={
            "CUST.DB": table(0x55),
            "CUST.F": member(),
            "WORK/CUST.DB": table(MATCH),
            "WORK/CUST.F": member(),
        },
        stamped=["WORK/CUST.F"],
        cwd="WORK",
        targets=FAT,
    ),
    # An empty member needs a free cluster, asked of the member's own drive
    # (C: here, drive 3): a question to the wrong one (B:, which DOSBox has
    # not) would answer "no space" and leave it unstamped.
    Scenario(
        name="the free space for an empty member is asked of its own drive",
        args=["C:CUST.*"],
        expect=walk(not_changing("CUST.DB"), changing("CUST.SET")),
        status=0,
        files={"CUST.DB": table(MATCH), "CUST.SET": b""},
        stamped=["CUST.SET"],
        targets=("dos",),
        on_fat=False,
    ),
    Scenario(
        name="the longest prefix DOS takes",
        args=[DOS_LONGEST_PREFIX + "CUST.F"],
        expect=walk(changing("CUST.F")),
        status=0,
        files={
            DOS_LONGEST_PREFIX[3:].replace("\\", "/") + "CUST.DB": table(MATCH),
            DOS_LONGEST_PREFIX[3:].replace("\\", "/") + "CUST.F": member(),
        },
        stamped=[DOS_LONGEST_PREFIX[3:].replace("\\", "/") + "CUST.F"],
        targets=FAT,
    ),
    Scenario(
        name="a prefix one longer than DOS takes",
        args=[DOS_LONGEST_PREFIX + "E\\CUST.F"],
        expect=BANNER + IMPROPER,
        status=1,
        files={
            DOS_LONGEST_PREFIX[3:].replace("\\", "/") + "E/CUST.DB": table(MATCH),
            DOS_LONGEST_PREFIX[3:].replace("\\", "/") + "E/CUST.F": member(),
        },
        targets=FAT,
    ),
]


def windows_attributes(attributes):
    """Gives files the DOS attributes that Wine keeps beside a file
    (hidden 0x2, system 0x4), by name."""

    def prepare(folder):
        for name, bits in attributes.items():
            os.setxattr(folder / name, "user.DOSATTRIB", b"0x%x" % bits)

    return prepare


SCENARIOS += [
    Scenario(
        name="hidden and system members are not found",
        args=["CUST.*"],
        expect=walk(not_changing("CUST.DB"), changing("CUST.SET")),
        status=0,
        files={
            "CUST.DB": table(MATCH),
            "CUST.F": member(),
            "CUST.R": member(),
            "CUST.SET": member(),
        },
        stamped=["CUST.SET"],
        targets=WINDOWS,
        prepare=windows_attributes({"CUST.F": 0x2, "CUST.R": 0x4}),
    ),
    Scenario(
        name="a hidden table is not found",
        args=["CUST.F"],
        expect=BANNER + unable_to_find("CUST.DB"),
        status=1,
        files={"CUST.DB": table(MATCH), "CUST.F": member()},
        targets=WINDOWS,
        prepare=windows_attributes({"CUST.DB": 0x2}),
    ),
    Scenario(
        name="a check does not find hidden members either",
        args=["{check}", "CUST.*"],
        expect=checked(
            "CUST.*",
            "CUST.DB",
            MATCH,
            not_a_member("CUST.DB"),
            out_of_step("CUST.SET", 0x99),
            counts=(0, 1, 0, 0),
        ),
        status=2,
        files={"CUST.DB": table(MATCH), "CUST.F": member(), "CUST.SET": member()},
        targets=WINDOWS,
        prepare=windows_attributes({"CUST.F": 0x2}),
    ),
    # Names beyond ASCII, in UTF-8 on the host and UTF-16 at Windows's calls.
    Scenario(
        name="a folder with a name beyond ASCII",
        args=["DONNÉES{sep}CUST.F"],
        expect=walk(changing("CUST.F")),
        status=0,
        files={"DONNÉES/CUST.DB": table(MATCH), "DONNÉES/CUST.F": member(), "CUST.F": member()},
        stamped=["DONNÉES/CUST.F"],
        targets=HOSTED,
    ),
    Scenario(
        name="a table name beyond ASCII",
        args=["CAFÉ.*"],
        expect=walk(not_changing("CAFÉ.DB"), changing("CAFÉ.F")),
        status=0,
        files={"CAFÉ.DB": table(MATCH), "CAFÉ.F": member(), "CAFE.F": member()},
        stamped=["CAFÉ.F"],
        targets=HOSTED,
    ),
    Scenario(
        name="a check of a table name beyond ASCII",
        args=["{check}", "DONNÉES{sep}CAFÉ.F"],
        expect=checked(
            "DONNÉES{sep}CAFÉ.F",
            "DONNÉES{sep}CAFÉ.DB",
            MATCH,
            out_of_step("CAFÉ.F", 0x99),
            counts=(0, 1, 0, 0),
        ),
        status=2,
        files={"DONNÉES/CAFÉ.DB": table(MATCH), "DONNÉES/CAFÉ.F": member()},
        targets=HOSTED,
    ),
]


# A list of matches too big for memory ends the run, and the check, before
# any member is opened (POSIX: realloc made to fail by the fault library).
def out_of_memory(pattern):
    return text("\n\n   ERROR: Not enough memory to list %s\n\n\n\n" % pattern)


TWENTY_MEMBERS = dict({"CUST.DB": table(MATCH)}, **{"CUST.F%d" % i: member() for i in range(20)})
SCENARIOS += [
    Scenario(
        name="no memory for the table's search",
        args=["CUST.*"],
        expect=BANNER + out_of_memory("CUST.DB"),
        status=1,
        files=family(),
        targets=POSIX,
        fault="realloc:*:0",
    ),
    # The table's listing keeps the family: the table names wanted, and its
    # 21 host names in two blocks (they outgrow the first room of 16), then
    # the table's search; the members' search takes over the table search's
    # room, and outgrows it.
    Scenario(
        name="no memory for the walk's list of matches",
        args=["CUST.*"],
        expect=BANNER + out_of_memory("CUST.*"),
        status=1,
        files=TWENTY_MEMBERS,
        targets=POSIX,
        fault="realloc:*:4",
    ),
    Scenario(
        name="no memory for the family kept from the table's listing",
        args=["CUST.F"],
        expect=BANNER + out_of_memory("CUST.DB"),
        status=1,
        files=TWENTY_MEMBERS,
        targets=POSIX,
        fault="realloc:*:2",
    ),
    Scenario(
        name="no memory for the check's list of matches",
        args=["{check}", "CUST.*"],
        expect=check_heading("CUST.*", "CUST.DB") + out_of_memory("CUST.*"),
        status=1,
        files=TWENTY_MEMBERS,
        targets=POSIX,
        fault="realloc:*:4",
    ),
    # Four blocks, as above: the eleven members take the table search's room.
    Scenario(
        name="twenty members fit when memory does",
        args=["{check}", "CUST.F1*"],
        expect=checked(
            "CUST.F1*",
            "CUST.DB",
            MATCH,
            *[out_of_step("CUST.F%d" % i, 0x99) for i in [1] + list(range(10, 20))],
            counts=(0, 11, 0, 0)
        ),
        status=2,
        files=TWENTY_MEMBERS,
        targets=POSIX,
        fault="realloc:*:4",
    ),
]
# Memory refused to the folder's listing itself, as it starts or as it is
# read, is memory refused too, in the walk, the check and the survey alike
# (Windows: ERROR_NOT_ENOUGH_MEMORY is 8, ERROR_OUTOFMEMORY 14).
SCENARIOS += [
    Scenario(
        name="no memory for the folder's %s (%s) ends %s" % (where, fault, what),
        args=args,
        expect=expect,
        status=1,
        files=family(),
        targets=targets,
        fault=fault,
    )
    for where, fault, targets in [
        ("open", "open:.:ENOMEM", POSIX),
        ("listing", "fdopendir:*:ENOMEM", POSIX),
        ("read", "readdir:*:ENOMEM", POSIX),
        ("listing", "FindFirstFileW:*:8", ("windows",)),
        ("listing", "FindFirstFileW:*:14", ("windows",)),
        ("read", "FindNextFileW:*:8", ("windows",)),
        ("read", "FindNextFileW:*:14", ("windows",)),
    ]
    for what, args, expect in [
        ("the walk", ["CUST.*"], BANNER + out_of_memory("CUST.DB")),
        ("a check", ["{check}", "CUST.*"], out_of_memory("CUST.DB")),
        ("a survey", ["{check}", "*.*"], out_of_memory("*.DB")),
    ]
]


# Names from outside (the argument and its folder, as a loop over folders
# on the disk passes them) never bring a control character to the
# terminal or the report: each shows as "?", and so does, on POSIX, a byte
# that is part of no UTF-8 character.  The bytes of a folder name on POSIX
# are written here with Python's surrogate escapes ("\udc9b" for 9Bh).
FORGED_FOLDERS = [
    # (what, the folder's name, as shown, the targets where a folder may be so named)
    ("escape sequences", "\x1b]0;owned\x07\x1b[2J", "?]0;owned??[2J", POSIX),
    ("a forged report line", "d\r\n\r\n   Done!\r\n", "d????   Done!??", POSIX),
    ("a bell", "b\x07ll", "b?ll", POSIX),
    ("a lone 9Bh", "\udc9b2J", "?2J", POSIX),
]
FORGED_ARGUMENTS = [
    # (what, the argument's folder part, as shown, targets)
    ("escape sequences", "\x1b[2J\x1b]0;owned", "?[2J?]0;owned", ALL),
    ("a bell", "b\x07ll", "b?ll", HOSTED),  # DOSBox's shell drops a BEL from a batch line
    ("the character U+009B", "\u009b2J", "?2J", HOSTED),
]


def forged(shown_folder, rest):
    return shown_folder + "{sep}" + rest


SCENARIOS += (
    [
        Scenario(
            name="a folder named with %s is shown with ? in the check's heading" % what,
            args=["{check}", folder + "{sep}CUST.*"],
            expect=checked(
                forged(shown, "CUST.*"),
                forged(shown, "CUST.DB"),
                MATCH,
                not_a_member("CUST.DB"),
                in_step("CUST.F"),
                counts=(1, 0, 0, 0),
            ),
            status=0,
            files={folder + "/CUST.DB": table(MATCH), folder + "/CUST.F": member(MATCH)},
            targets=targets,
        )
        for what, folder, shown, targets in FORGED_FOLDERS
    ]
    + [
        Scenario(
            name="a folder named with %s is shown with ? when its table is missing" % what,
            args=[folder + "{sep}CUST.F"],
            expect=BANNER + unable_to_find(forged(shown, "CUST.DB")),
            status=1,
            files={folder + "/CUST.F": member()},
            targets=targets,
        )
        for what, folder, shown, targets in FORGED_FOLDERS
    ]
    + [
        Scenario(
            name="an argument holding %s is shown with ? in an error" % what,
            args=[folder + "{sep}CUST.F"],
            expect=BANNER + unable_to_find(forged(shown, "CUST.DB")),
            status=1,
            files=family(),
            targets=targets,
        )
        for what, folder, shown, targets in FORGED_ARGUMENTS
    ]
    + [
        # Every other error that names a path, for the folder of escape sequences.
        Scenario(
            name="a folder named with escape sequences is shown with ? when %s" % what,
            args=[FORGED_FOLDERS[0][1] + "{sep}" + argument],
            expect=BANNER + error(forged(FORGED_FOLDERS[0][2], shown)),
            status=1,
            files={FORGED_FOLDERS[0][1] + "/" + name: content for name, content in files.items()},
            targets=POSIX,
            fault=fault,
        )
        for what, argument, error, shown, files, fault in [
            ("the table does not open", "CU?T.F", unable_to_open, "CU?T.DB", family(), None),
            (
                "the table is too short",
                "CUST.F",
                unable_to_read,
                "CUST.DB",
                {"CUST.DB": table(MATCH, 46), "CUST.F": member()},
                None,
            ),
            (
                "the folder cannot be read",
                "CUST.*",
                unable_to_search,
                "CUST.DB",
                family(),
                "readdir:*:EIO",
            ),
            (
                "the search has no memory",
                "CUST.*",
                out_of_memory,
                "CUST.DB",
                family(),
                "realloc:*:0",
            ),
        ]
    ]
)


NOT_IN_STEP = 2  # a check found a member out of step, empty or unreadable

# The survey: a check whose table name holds wildcards checks every table
# that it matches, each as the one-table check of its own name would, then
# gives the totals.
def survey(*blocks, tables, counts, news=""):
    """Each table's check and a blank line, then the closing totals and the
    news after them."""
    return b"".join(block + text("\n") for block in blocks) + text(
        "   Tables checked: %d; members: %d in step, %d out of step, %d empty, %d unreadable\n"
        % ((tables,) + counts)
        + news
    )


def no_member_in(pattern, table_name, match_byte=MATCH):
    """A surveyed table of which the pattern matches no member: one line."""
    return text("KORVAL check of %s against %s, match byte %02X: no member matched\n"
                % (pattern, table_name, match_byte))


def to_repair(table_name, pattern):
    """The news line of a table that a repair would change, with the command
    that repairs it (the target's program name, POSIX's single quotes)."""
    return "   To repair %s: {korval} {q}%s{q}\n" % (table_name, pattern)


NO_MEMBER_OF_ANY_TABLE = "   No member of any table matched.\n"


def no_table(pattern):
    return text("   No table matched %s\n" % pattern)


# A survey whose report outgrows the blocks it is written in: a signal that
# comes while a member is read ends it after that member's line, with every
# line before it written out and none cut.
MANY_TABLES = dict(
    kv
    for n in range(1, 121)
    for kv in (("T%03d.DB" % n, table(MATCH)), ("T%03d.F" % n, member(MATCH)))
)


def surveyed_many_tables(last):
    return [
        checked("T%03d.*" % n, "T%03d.DB" % n, MATCH, not_a_member("T%03d.DB" % n),
                in_step("T%03d.F" % n), counts=(1, 0, 0, 0))
        for n in range(1, last)
    ]


SCENARIOS += [
    Scenario(
        name="a survey stopped by %s ends after the member in hand, at its line's end" % signal,
        args=["{check}", "*.*"],
        expect=b"".join(block + text("\n") for block in surveyed_many_tables(100))
        + check_heading("T100.*", "T100.DB")
        + text(not_a_member("T100.DB") + in_step("T100.F")),
        status=-number,
        files=MANY_TABLES,
        targets=POSIX,
        fault="read:T100.F:%s" % signal,
    )
    for signal, number in [("SIGTERM", 15), ("SIGINT", 2), ("SIGHUP", 1)]
] + [
    # The same between tables of which no member is found: the survey ends
    # after the table in hand, not after the last table.
    Scenario(
        name="a survey that finds no member, stopped by SIGTERM, ends after the table in hand",
        args=["{check}", "*.FX"],
        expect=b"".join(no_member_in("T%03d.FX" % n, "T%03d.DB" % n) + text("\n")
                        for n in range(1, 51)),
        status=-15,
        files=MANY_TABLES,
        targets=POSIX,
        fault="read:T050.DB:SIGTERM",
    )
]


SURVEYED = {
    "CUST.DB": table(MATCH),
    "CUST.F": member(MATCH),
    "CUST.R": member(0x99),
    "CUSTOMER.DB": table(0x72),
    "CUSTOMER.F": member(0x72),
    "ORDERS.DB": table(0x51),
    "ORDERS.F": member(0x51),
    "ORDERS.VAL": member(0x51),
    "PARTS.DB": table(0x61),
    "PARTS.PX": member(0x11),
    "README.TXT": member(),
}


def surveyed_cust(prefix="", extension="*"):
    lines = [not_a_member("CUST.DB")] if extension == "*" else []
    lines += [in_step("CUST.F")]
    lines += [out_of_step("CUST.R", 0x99)] if extension == "*" else []
    counts = (1, 1, 0, 0) if extension == "*" else (1, 0, 0, 0)
    return checked(prefix + "CUST." + extension, prefix + "CUST.DB", MATCH, *lines, counts=counts)


def surveyed_customer(prefix="", extension="*"):
    lines = [not_a_member("CUSTOMER.DB")] if extension == "*" else []
    return checked(
        prefix + "CUSTOMER." + extension,
        prefix + "CUSTOMER.DB",
        0x72,
        *lines,
        in_step("CUSTOMER.F", 0x72),
        counts=(1, 0, 0, 0),
    )


def surveyed_orders(prefix="", extension="*"):
    lines = [not_a_member("ORDERS.DB")] if extension == "*" else []
    lines += [in_step("ORDERS.F", 0x51)]
    lines += [in_step("ORDERS.VAL", 0x51)] if extension == "*" else []
    return checked(
        prefix + "ORDERS." + extension,
        prefix + "ORDERS.DB",
        0x51,
        *lines,
        counts=(len(lines) - (extension == "*"), 0, 0, 0),
    )


def surveyed_parts(prefix="", extension="*"):
    return no_member_in(prefix + "PARTS." + extension, prefix + "PARTS.DB", 0x61)


def surveyed_folder(prefix="", extension="*"):
    return [
        surveyed_cust(prefix, extension),
        surveyed_customer(prefix, extension),
        surveyed_orders(prefix, extension),
        surveyed_parts(prefix, extension),
    ]


SCENARIOS += [
    Scenario(
        name="a survey checks every table of the folder",
        args=["{check}", "*.*"],
        expect=survey(*surveyed_folder(), tables=4, counts=(4, 1, 0, 0),
                      news=to_repair("CUST.DB", "CUST.*")),
        status=NOT_IN_STEP,
        files=SURVEYED,
        listings=1,
        fault=NO_WRITING,
    ),
    Scenario(
        name="a survey of the forms counts a table with none as in step",
        args=["{check}", "*.F*"],
        expect=survey(*surveyed_folder(extension="F*"), tables=4, counts=(3, 0, 0, 0)),
        status=0,
        files=SURVEYED,
        listings=1,
        fault=NO_WRITING,
    ),
    Scenario(
        name="a survey takes the tables that the table name matches",
        args=["{check}", "CU??.*"],
        expect=survey(surveyed_cust(), tables=1, counts=(1, 1, 0, 0),
                      news=to_repair("CUST.DB", "CUST.*")),
        status=NOT_IN_STEP,
        files=SURVEYED,
        fault=NO_WRITING,
    ),
    Scenario(
        name="a survey of a folder given with a prefix",
        args=["{check}", "DATA{sep}*.*"],
        expect=survey(*surveyed_folder("DATA{sep}"), tables=4, counts=(4, 1, 0, 0),
                      news=to_repair("DATA{sep}CUST.DB", "DATA{sep}CUST.*")),
        status=NOT_IN_STEP,
        files={"DATA/" + name: content for name, content in SURVEYED.items()},
        listings=1,
        fault=NO_WRITING,
    ),
    Scenario(
        name="a survey of a floppy's folder given with its drive",
        args=["{check}", "A:\\DATA\\*.*"],
        expect=survey(*surveyed_folder("A:\\DATA\\"), tables=4, counts=(4, 1, 0, 0),
                      news=to_repair("A:\\DATA\\CUST.DB", "A:\\DATA\\CUST.*")),
        status=NOT_IN_STEP,
        files={"DATA/" + name: content for name, content in SURVEYED.items()},
        targets=FAT,
    ),
    Scenario(
        name="a survey of a folder with no table says so",
        args=["{check}", "*.*"],
        expect=no_table("*.DB"),
        status=1,
        files={"CUST.F": member(), "README.TXT": member()},
        fault=NO_WRITING,
    ),
    # No member at all is no check: one line for the table, and a line
    # that says so last.
    Scenario(
        name="a survey that finds no member of any table says so",
        args=["{check}", "*.*"],
        expect=survey(surveyed_parts(), tables=1, counts=(0, 0, 0, 0),
                      news=NO_MEMBER_OF_ANY_TABLE),
        status=1,
        files={"PARTS.DB": table(0x61), "PARTS.PX": member(0x11)},
        fault=NO_WRITING,
    ),
    # A survey reads the folder once, whatever the spelling on the disk:
    # the tables' search keeps all their members.
    Scenario(
        name="a survey of a folder in lower case reads it once",
        args=["{check}", "*.*"],
        expect=survey(*surveyed_folder(), tables=4, counts=(4, 1, 0, 0),
                      news=to_repair("CUST.DB", "CUST.*")),
        status=NOT_IN_STEP,
        files={name.lower(): content for name, content in SURVEYED.items()},
        targets=POSIX,
        listings=1,
        fault=NO_WRITING,
    ),
    # Two files for one table's name: that table has its refusal in place of
    # its check, and the survey goes on; the status tells of it.
    Scenario(
        name="a survey refuses a table of two files and goes on",
        args=["{check}", "*.*"],
        expect=survey(
            more_than_one_table("CUST.DB", "CUST.DB", "cust.db"),
            surveyed_customer(),
            tables=1,
            counts=(1, 0, 0, 0),
        ),
        status=1,
        files={
            "CUST.DB": table(MATCH),
            "cust.db": table(0x99),
            "CUST.F": member(MATCH),
            "CUSTOMER.DB": table(0x72),
            "CUSTOMER.F": member(0x72),
        },
        targets=HOSTED,
        listings=1,
        fault=NO_WRITING,
    ),
    # A table that cannot be read has its error in place of its check, and
    # the survey goes on; the status tells of it.
    Scenario(
        name="a survey goes on past a table that cannot be read",
        args=["{check}", "*.*"],
        expect=survey(
            surveyed_cust(), unable_to_read("CUSTOMER.DB"), tables=1, counts=(1, 1, 0, 0),
            news=to_repair("CUST.DB", "CUST.*"),
        ),
        status=1,
        files={
            "CUST.DB": table(MATCH),
            "CUST.F": member(MATCH),
            "CUST.R": member(0x99),
            "CUSTOMER.DB": table(0x72, 46),
            "CUSTOMER.F": member(0x72),
        },
        fault=NO_WRITING,
    ),
    Scenario(
        name="a survey whose search fails part-way ends with its error",
        args=["{check}", "*.*"],
        expect=surveyed_cust()
        + text("\n")
        + surveyed_customer()
        + text("\n")
        # The heading's first line, then the error of the look for a member
        # that comes before the rest of a surveyed table's block.
        + text("KORVAL check of ORDERS.* against ORDERS.DB, match byte 51")
        + unable_to_search("ORDERS.*"),
        status=1,
        files=SURVEYED,
        targets=POSIX,
        fault="fstatat:ORDERS.F:EIO",
        file_system="overlay",
    ),
    Scenario(
        name="a survey whose search for tables fails part-way ends with its error",
        args=["{check}", "*.*"],
        expect=surveyed_cust() + text("\n") + unable_to_search("*.DB"),
        status=1,
        files=SURVEYED,
        targets=("dos",),
        # The fifth find-next: CUST's first look for a member stops at
        # CUST.F, its check takes three; then the tables' search goes on.
        dos_helper="FAILDOS.COM 4FFF 5 F 02",
    ),
    Scenario(
        name="a survey to a full device is lost and says so",
        args=["{check}", "*.*"],
        expect=b"",
        status=1,
        files=SURVEYED,
        targets=HOSTED,
        output_to="/dev/full",
    ),
    Scenario(
        name="a survey to a full disk is lost and says so",
        args=["{check}", "*.*"],
        expect=b"",
        status=1,
        files=SURVEYED,
        targets=("dos",),
        output_to="REPORT.TXT",
        dos_helper="FAILDOS.COM 40FF 1 S 00 1",
        after={"REPORT.TXT": b""},
    ),
    # The run takes one table: wildcards in its name are still an error.
    Scenario(
        name="a run with wildcards in the table name opens no table",
        args=["*.*"],
        expect=BANNER + unable_to_open("*.DB"),
        status=1,
        files=SURVEYED,
    ),
]

# A survey names tables that no one typed: the search's own names, which on
# POSIX may hold a byte of no UTF-8 character, shown as "?" as every name
# from outside is; and the folder typed before them as well.
SCENARIOS += [
    Scenario(
        name="a survey shows a table named with a lone 9Bh with ?",
        args=["{check}", "*.*"],
        expect=survey(
            checked(
                "CU?T.*",
                "CU?T.DB",
                MATCH,
                not_a_member("CU?T.DB"),
                in_step("CU?T.F"),
                counts=(1, 0, 0, 0),
            ),
            tables=1,
            counts=(1, 0, 0, 0),
        ),
        status=0,
        files={"CU\udc9bT.DB": table(MATCH), "CU\udc9bT.F": member(MATCH)},
        targets=POSIX,
        fault=NO_WRITING,
    ),
] + [
    Scenario(
        name="a survey of a folder named with %s shows it with ?" % what,
        args=["{check}", folder + "{sep}*.*"],
        expect=survey(
            checked(
                forged(shown, "CUST.*"),
                forged(shown, "CUST.DB"),
                MATCH,
                not_a_member("CUST.DB"),
                in_step("CUST.F"),
                counts=(1, 0, 0, 0),
            ),
            tables=1,
            counts=(1, 0, 0, 0),
        ),
        status=0,
        files={folder + "/CUST.DB": table(MATCH), folder + "/CUST.F": member(MATCH)},
        targets=targets,
    )
    for what, folder, shown, targets in FORGED_FOLDERS[:1]
]


# After its totals a survey tells what to do next: the files it passed over
# for their names, the tables of members that a repair would refuse (with
# the reasons), and last the command that repairs each table a repair
# would change.
NEWS_FOLDER = {
    "CUST.DB": table(MATCH),
    "CUST.F": member(0x99),
    "CUST.R": member(MATCH),
    "ORDERS.DB": table(0x51),
    "ORDERS.F": member(0x51),
    "ORDERS.SET": member(0x99),
    "ORDERS.VAL": member(0x51),
    "PARTS.DB": table(0x61),
    "PARTS.PX": member(0x11),
    "STOCK.DB": table(MATCH),
    "STOCK.F": member(0x99),
    "STOCK.R": b"",
    "STOCK.VAL": member(MATCH),
}


def news_survey(prefix=""):
    """The survey of NEWS_FOLDER (PREFIX: the folder as typed), with
    ORDERS.SET and STOCK.F read-only."""
    return survey(
        checked(prefix + "CUST.*", prefix + "CUST.DB", MATCH, not_a_member("CUST.DB"),
                out_of_step("CUST.F", 0x99), in_step("CUST.R"), counts=(1, 1, 0, 0)),
        checked(prefix + "ORDERS.*", prefix + "ORDERS.DB", 0x51, not_a_member("ORDERS.DB"),
                in_step("ORDERS.F", 0x51), out_of_step("ORDERS.SET", 0x99, "read-only"),
                in_step("ORDERS.VAL", 0x51), counts=(2, 1, 0, 0)),
        no_member_in(prefix + "PARTS.*", prefix + "PARTS.DB", 0x61),
        checked(prefix + "STOCK.*", prefix + "STOCK.DB", MATCH, not_a_member("STOCK.DB"),
                out_of_step("STOCK.F", 0x99, "read-only"), empty("STOCK.R"),
                in_step("STOCK.VAL"), counts=(1, 1, 1, 0)),
        tables=4,
        counts=(4, 3, 1, 0),
        news="   A repair would refuse members of %sORDERS.DB: read-only\n" % prefix
        + "   A repair would refuse members of %sSTOCK.DB: read-only\n" % prefix
        + to_repair(prefix + "CUST.DB", prefix + "CUST.*")
        + to_repair(prefix + "STOCK.DB", prefix + "STOCK.*"),
    )


# The restore: a saved check's listing puts back byte 0 of each member that
# a repair changed, in the folder the check read, where the table and the
# member are as the repair left them.
EXAMPLE = {
    path.name: path.read_bytes()
    for path in sorted((Path(__file__).resolve().parents[2] / "example" / "family").iterdir())
}
EXAMPLE_MATCH = EXAMPLE["CUST.DB"][46]   # the table's match byte
EXAMPLE_MEMBERS = ["CUST.F", "CUST.F1", "CUST.R", "CUST.SET", "CUST.VAL"]
EXAMPLE_OLD = EXAMPLE["CUST.F"][0]


EXAMPLE_CHECKED = checked(
    "CUST.*",
    "CUST.DB",
    EXAMPLE_MATCH,
    not_a_member("CUST.DB"),
    *[out_of_step(name, EXAMPLE_OLD) for name in ["CUST.F", "CUST.F1"]],
    not_a_member("CUST.PX"),
    *[out_of_step(name, EXAMPLE_OLD) for name in ["CUST.R", "CUST.SET", "CUST.VAL"]],
    counts=(0, 5, 0, 0),
)


def repaired(files, members, match_byte):
    """FILES as a repair leaves them: each of MEMBERS starts with MATCH_BYTE."""
    return dict(files, **{name: bytes([match_byte]) + files[name][1:] for name in members})


def restore_screen(listing, *blocks):
    """The restore's screen up to its prompt: the listing's name, then a
    line for each block, taken or refused."""
    return text(
        RULE + "\n\n   KORVAL will put back byte 0 of the members listed in %s\n\n" % listing
        + "".join(blocks)
        + "\n\n\tDo you wish to continue? (Y/N)"
    )


def restore_refused(listing, *blocks):
    """The restore's screen when no block is left to restore: no prompt."""
    return text(
        RULE + "\n\n   KORVAL will put back byte 0 of the members listed in %s\n\n" % listing
        + "".join(blocks)
        + "   Nothing to restore.\n"
    )


def to_restore(count, table_name, folder="{folder}"):
    return "   %d to restore of %s in %s\n" % (count, table_name, folder)


def other_folder(table_name):
    return "   Not restoring %s: the listing was made in another folder\n" % table_name


def folder_not_named(table_name):
    return "   Not restoring %s: its folder cannot be named in full\n" % table_name


def match_byte_now(table_name, byte):
    return "   Not restoring %s: its match byte is now %02X\n" % (table_name, byte)


def restoring(*lines):
    """The restore after its Y: a line for each member listed, and Done!"""
    return (text("\n" + RULE + "\n\n   KORVAL is restoring\n\n")
            + b"".join(line if isinstance(line, bytes) else text(line) for line in lines) + DONE)


def restored(name):
    return "\n   Restored %s" % name


def already_as_before(name):
    return "\n   Already as before: %s" % name


def not_as_repaired(name, now, match_byte):
    return "\n   Not as the repair left it: %s, byte 0 now %02X, match byte %02X" % (
        name, now, match_byte)


def cannot_find(name):
    return "\n   Cannot find %s" % name


def listing_error(listing, line, what):
    where = ", line %d" % line if line else ""
    return text("\n\n   ERROR: %s%s: %s\n\n\n\n" % (listing, where, what))


EXAMPLE_SCREEN = restore_screen("BEFORE.TXT", to_restore(5, "CUST.DB"))
EXAMPLE_RESTORED = restoring(*[restored(name) for name in EXAMPLE_MEMBERS])
EXAMPLE_REPAIRED = repaired(EXAMPLE, EXAMPLE_MEMBERS, EXAMPLE_MATCH)
RESTORE = ["{restore}", "BEFORE.TXT"]
CUT_SHORT = "the listing is cut short"


def read_only_files(*names):
    """Takes every write permission from the files NAMES (on Windows, Wine
    shows such a file as read-only)."""

    def prepare(folder):
        for name in names:
            os.chmod(folder / name, 0o444)

    return prepare


def restore_of_example(name, changes, lines, status, listing=EXAMPLE_CHECKED, targets=ALL, **extra):
    """A restore of the bundled example as a repair left it, with CHANGES
    made since (None removes a file), from its saved check: the members
    that LINES say were restored get their old bytes back; nothing else
    changes."""
    files = {k: v for k, v in dict(EXAMPLE_REPAIRED, **changes).items() if v is not None}
    put_back = [name for name in EXAMPLE_MEMBERS if restored(name) in lines]
    return Scenario(
        name=name,
        args=RESTORE,
        expect=EXAMPLE_SCREEN + restoring(*lines),
        status=status,
        files=files,
        saved={"BEFORE.TXT": listing},
        after={member_name: EXAMPLE[member_name] for member_name in put_back},
        targets=targets,
        **extra,
    )


SCENARIOS += [
    # The whole round: a repair of the bundled example, then the restore
    # from the check saved before it, leaves every byte of every file as it
    # was, listing included.
    Scenario(
        name="a repair then a restore from the check saved before it leave every byte as it was",
        args=["CUST.*"],
        expect=walk(
            not_changing("CUST.DB"),
            changing("CUST.F"),
            changing("CUST.F1"),
            not_changing("CUST.PX"),
            changing("CUST.R"),
            changing("CUST.SET"),
            changing("CUST.VAL"),
        ),
        status=0,
        files=EXAMPLE,
        saved={"BEFORE.TXT": EXAMPLE_CHECKED},
        after=dict(EXAMPLE),
        then=[Step(args=RESTORE, expect=EXAMPLE_SCREEN + EXAMPLE_RESTORED, status=0, keys=b"Y")],
    ),
    Scenario(
        name="a restore from a listing with LF line ends",
        args=RESTORE,
        expect=EXAMPLE_SCREEN + EXAMPLE_RESTORED,
        status=0,
        files=EXAMPLE_REPAIRED,
        saved={"BEFORE.TXT": EXAMPLE_CHECKED.replace(b"\r\n", b"\n")},
        after=dict(EXAMPLE),
    ),
    # The restore's prompt takes the run's keys: No, Esc and the end of
    # input write nothing; other keys are refused until a Y.
] + [
    Scenario(name="at the restore's prompt " + what, args=RESTORE, expect=EXAMPLE_SCREEN,
             status=0, files=EXAMPLE_REPAIRED, saved={"BEFORE.TXT": EXAMPLE_CHECKED}, keys=keys)
    for what, keys in [("N writes nothing", b"N"), ("Esc writes nothing", b"\x1b"),
                       ("the end of input writes nothing", b"")]
] + [
    Scenario(
        name="at the restore's prompt other keys are refused until y",
        args=RESTORE,
        expect=EXAMPLE_SCREEN + EXAMPLE_RESTORED,
        status=0,
        files=EXAMPLE_REPAIRED,
        saved={"BEFORE.TXT": EXAMPLE_CHECKED},
        after=dict(EXAMPLE),
        keys=b"x\r q y",
    ),
    # A second restore, or one over a folder never repaired, writes nothing.
    Scenario(
        name="a second restore finds every member already as before and writes nothing",
        args=RESTORE,
        expect=EXAMPLE_SCREEN + restoring(*[already_as_before(n) for n in EXAMPLE_MEMBERS]),
        status=0,
        files=EXAMPLE,
        saved={"BEFORE.TXT": EXAMPLE_CHECKED},
    ),
    restore_of_example(
        "a member changed after the repair is left alone",
        {"CUST.R": b"\x77" + EXAMPLE["CUST.R"][1:]},
        [restored("CUST.F"), restored("CUST.F1"), not_as_repaired("CUST.R", 0x77, EXAMPLE_MATCH),
         restored("CUST.SET"), restored("CUST.VAL")],
        status=2,
    ),
    restore_of_example(
        "a member the repair refused is already as before",
        {"CUST.SET": EXAMPLE["CUST.SET"]},
        [restored("CUST.F"), restored("CUST.F1"), restored("CUST.R"),
         already_as_before("CUST.SET"), restored("CUST.VAL")],
        status=0,
    ),
    restore_of_example(
        "a member renamed away is said so, and the others are restored",
        {"CUST.R": None, "OLD.R": EXAMPLE_REPAIRED["CUST.R"]},
        [restored("CUST.F"), restored("CUST.F1"), cannot_find("CUST.R"),
         restored("CUST.SET"), restored("CUST.VAL")],
        status=2,
    ),
    restore_of_example(
        "a member that cannot be opened is said so, and the others are restored",
        {},
        [restored("CUST.F"), restored("CUST.F1"), cannot_open("CUST.R"),
         restored("CUST.SET"), restored("CUST.VAL")],
        status=2,
        targets=FAT,
        read_only=["CUST.R"],
    ),
] + [
    # A member the repair could not open for update still holds its old
    # byte: the restore reads it and counts it as before.
    restore_of_example(
        "a read-only member the repair refused is already as before%s" % where,
        {"CUST.R": EXAMPLE["CUST.R"]},
        [restored("CUST.F"), restored("CUST.F1"), already_as_before("CUST.R"),
         restored("CUST.SET"), restored("CUST.VAL")],
        status=0,
        **how,
    )
    for where, how in [
        (" (no write permission)", dict(targets=HOSTED, prepare=read_only_files("CUST.R"))),
        (" (the read-only attribute)", dict(targets=FAT, read_only=["CUST.R"])),
    ]
] + [
    # Twins: two files answer to the member's 8.3 name; either could be it.
    Scenario(
        name="a member with two files of its name is not restored",
        args=RESTORE,
        expect=EXAMPLE_SCREEN + restoring(
            restored("CUST.F"), restored("CUST.F1"), cannot_open("CUST.R"),
            restored("CUST.SET"), restored("CUST.VAL")),
        status=2,
        files=dict(EXAMPLE_REPAIRED, **{"cust.r": EXAMPLE_REPAIRED["CUST.R"]}),
        saved={"BEFORE.TXT": EXAMPLE_CHECKED},
        after={name: EXAMPLE[name] for name in ["CUST.F", "CUST.F1", "CUST.SET", "CUST.VAL"]},
        targets=POSIX,
    ),
]


def restore_head(listing):
    """The restore's screen up to its first block."""
    return text(
        RULE + "\n\n   KORVAL will put back byte 0 of the members listed in %s\n\n" % listing)


EXAMPLE_LINES = EXAMPLE_CHECKED.split(b"\r\n")
EXAMPLE_CHECKED_IN_OTHER_CASE = EXAMPLE_CHECKED.replace(b"   in {folder}",
                                                        b"   in {folder in other case}")
SCENARIOS += [
    # A listing named in another case is opened as the table is: the one
    # file of that DOS name, and none where two spellings answer to it.
    Scenario(
        name="a restore from a listing that two spellings answer to reads neither",
        args=RESTORE,
        expect=restore_head("BEFORE.TXT") + unable_to_open("BEFORE.TXT"),
        status=1,
        files=EXAMPLE_REPAIRED,
        saved={"before.txt": EXAMPLE_CHECKED, "Before.txt": EXAMPLE_CHECKED},
        targets=POSIX,
    ),
]
SCENARIOS += [
    # An error of the listing ends the restore before its prompt, with the
    # file's name and line, status 1, and nothing written.
    Scenario(
        name="a restore from a %s is refused" % what,
        args=RESTORE,
        expect=restore_head("BEFORE.TXT") + listing_error("BEFORE.TXT", line, error),
        status=1,
        files=EXAMPLE_REPAIRED,
        saved={"BEFORE.TXT": listing},
    )
    for what, listing, line, error in [
        ("listing cut short in mid-line", b"\r\n".join(EXAMPLE_LINES[:5]) + b"\r\n   out of st",
         6, CUT_SHORT),
        ("listing cut short at a line's end", b"\r\n".join(EXAMPLE_LINES[:7]) + b"\r\n", 8,
         CUT_SHORT),
        ("listing cut short before its last line end", EXAMPLE_CHECKED[:-2], 12, CUT_SHORT),
        ("listing of another program's text", text("Volume in drive C has no label\n"
                                                   " Directory of C:\\SALES\n"), 0,
         "no check's listing"),
        ("check's listing of KORVAL 1.3, which names no folder",
         b"\r\n".join(EXAMPLE_LINES[:1] + EXAMPLE_LINES[2:]), 2,
         "it names no folder (a listing of KORVAL 1.3 or older)"),
        ("listing whose heading is damaged at its end",
         EXAMPLE_CHECKED.replace(b"\r\n", b" \r\n", 1), 1,
         "a heading whose table is not its pattern's"),
        ("listing whose member's byte is in lower case",
         EXAMPLE_CHECKED.replace(b"3C  CUST.F1", b"3c  CUST.F1"), 6,
         "a member not of its heading's table"),
        ("listing whose member is of another table",
         EXAMPLE_CHECKED.replace(b"3C  CUST.F1", b"3C  CASH.F1"), 6,
         "a member not of its heading's table"),
    ]
] + [
    # A member's name with a separator in its extension would name a file
    # in a folder below (X in the folder CUST.F): it is no member's name.
    Scenario(
        name="a restore from a listing whose member's name reaches into a folder writes nothing",
        args=RESTORE,
        expect=restore_head("BEFORE.TXT")
        + listing_error("BEFORE.TXT", 4, "a member not of its heading's table"),
        status=1,
        files={"CUST.DB": table(MATCH), "CUST.F/X": member(MATCH)},
        saved={"BEFORE.TXT": checked("CUST.*", "CUST.DB", MATCH, out_of_step("CUST.F{sep}X", 0x99),
                                     counts=(0, 1, 0, 0))},
    ),
] + [
    # DOS holds a line of its TARGET_LISTING_LINE_MAX bytes, not counting
    # its line end: a CR LF end, as DOS's own check writes it, included.
    Scenario(
        name="a restore from a listing with a line of %d bytes %s" % (length, what),
        args=RESTORE,
        expect=expect,
        status=status,
        files=EXAMPLE_REPAIRED,
        saved={"BEFORE.TXT": b"\r\n".join(EXAMPLE_LINES[:3] + [b"   " + b"x" * (length - 3)]
                                          + EXAMPLE_LINES[3:])},
        after=after,
        targets=("dos", "fat"),
    )
    for length, what, expect, status, after in [
        (DOS_LISTING_LINE_MAX, "restores", EXAMPLE_SCREEN + EXAMPLE_RESTORED, 0, dict(EXAMPLE)),
        (DOS_LISTING_LINE_MAX + 1, "is refused", restore_head("BEFORE.TXT")
         + listing_error("BEFORE.TXT", 4, "a line too long"), 1, {}),
    ]
] + [
    # A zero byte in a heading's prefix would cut it short: the table and
    # the members of SUB + CUST beside the folder SUB that the folder line
    # names.
    Scenario(
        name="a restore from a listing whose heading holds a zero byte writes nothing",
        args=RESTORE,
        expect=restore_head("BEFORE.TXT")
        + listing_error("BEFORE.TXT", 1, "a heading whose table is not its pattern's"),
        status=1,
        files={"SUBCUST.DB": table(MATCH), "SUBCUST.F": member(MATCH), "SUB/CUST.DB": table(0x11)},
        saved={"BEFORE.TXT": checked("SUB\0X{sep}CUST.*", "SUB\0X{sep}CUST.DB", MATCH,
                                     out_of_step("CUST.F", 0x99), counts=(0, 1, 0, 0),
                                     folder="SUB")},
    ),
] + [
    # A block that the folder or its table no longer fits is refused whole,
    # with one line that says why; with nothing left, no prompt.
    Scenario(
        name="a restore run from another folder than the check's is refused",
        args=RESTORE,
        expect=restore_refused("BEFORE.TXT", other_folder("CUST.DB")),
        status=1,
        files=dict(EXAMPLE_REPAIRED, **{"SUB/CUST.DB": EXAMPLE["CUST.DB"]}),
        saved={"SUB/BEFORE.TXT": EXAMPLE_CHECKED},
        cwd="SUB",
    ),
    # A prefix that reaches no folder now: the block is refused before its
    # table is looked for, where the system will not name a folder that is
    # not there; DOSBox names it, and the table is not found in it.
    Scenario(
        name="a restore of a listing whose folder is gone is refused",
        args=RESTORE,
        expect={"posix": restore_refused("BEFORE.TXT", folder_not_named("SUB/CUST.DB")),
                "windows": restore_refused("BEFORE.TXT", folder_not_named("SUB\\CUST.DB")),
                "dos": restore_head("BEFORE.TXT") + unable_to_find("SUB\\CUST.DB")
                + text("   Nothing to restore.\n")},
        status=1,
        files={"CUST.DB": table(MATCH)},
        saved={"BEFORE.TXT": checked("SUB{sep}CUST.*", "SUB{sep}CUST.DB", MATCH,
                                     out_of_step("CUST.R", 0x99), counts=(0, 1, 0, 0))},
    ),
    # The listing read ahead gets its unread bytes back when the table is
    # read beside it; where it cannot, it reads no more, rather than on from
    # another place.
    Scenario(
        name="a restore whose listing cannot go back to its unread bytes stops, writing nothing",
        args=RESTORE,
        expect=restore_head("BEFORE.TXT") + unable_to_read("BEFORE.TXT"),
        status=1,
        files=EXAMPLE_REPAIRED,
        saved={"BEFORE.TXT": EXAMPLE_CHECKED},
        targets=POSIX,
        fault="lseek:BEFORE.TXT:EIO",
    ),
    # DOS and Windows take a folder's name in either case for the folder;
    # on POSIX it names another.
    Scenario(
        name="a restore of a listing that names its folder in other letter case restores there",
        args=RESTORE,
        expect=EXAMPLE_SCREEN + EXAMPLE_RESTORED,
        status=0,
        files=EXAMPLE_REPAIRED,
        saved={"BEFORE.TXT": EXAMPLE_CHECKED_IN_OTHER_CASE},
        after=dict(EXAMPLE),
        targets=DOS_NAMES,
    ),
    Scenario(
        name="a restore of a listing that names its folder in other letter case is refused",
        args=RESTORE,
        expect=restore_refused("BEFORE.TXT", other_folder("CUST.DB")),
        status=1,
        files=EXAMPLE_REPAIRED,
        saved={"BEFORE.TXT": EXAMPLE_CHECKED_IN_OTHER_CASE},
        targets=POSIX,
    ),
    Scenario(
        name="a restore of a table whose match byte changed is refused",
        args=RESTORE,
        expect=restore_refused("BEFORE.TXT", match_byte_now("CUST.DB", 0x77)),
        status=1,
        files=dict(EXAMPLE_REPAIRED, **{"CUST.DB": EXAMPLE["CUST.DB"][:46] + b"\x77"
                                        + EXAMPLE["CUST.DB"][47:]}),
        saved={"BEFORE.TXT": EXAMPLE_CHECKED},
    ),
    Scenario(
        name="a restore of a table that is gone is refused",
        args=RESTORE,
        expect=restore_head("BEFORE.TXT") + unable_to_find("CUST.DB")
        + text("   Nothing to restore.\n"),
        status=1,
        files={k: v for k, v in EXAMPLE_REPAIRED.items() if k != "CUST.DB"},
        saved={"BEFORE.TXT": EXAMPLE_CHECKED},
    ),
    # A check of a table in a folder below: the restore reaches it through
    # the same prefix.
    Scenario(
        name="a restore of a listing of a table in a folder below restores it there",
        args=RESTORE,
        expect=restore_screen("BEFORE.TXT", to_restore(1, "SUB{sep}CUST.DB", "{folder}{sep}SUB"))
        + restoring(restored("SUB{sep}CUST.R")),
        status=0,
        files={"SUB/CUST.DB": table(MATCH), "SUB/CUST.R": member(MATCH)},
        saved={"BEFORE.TXT": checked("SUB{sep}CUST.*", "SUB{sep}CUST.DB", MATCH,
                                     out_of_step("CUST.R", 0x99), counts=(0, 1, 0, 0))},
        after={"SUB/CUST.R": member(0x99)},
        on_fat=False,
    ),
]

# Empty members: the repair wrote their one byte; the restore cuts them back
# to nothing, but only a member of exactly that one byte.
EMPTY_LISTED = checked("CUST.*", "CUST.DB", MATCH, not_a_member("CUST.DB"), empty("CUST.R"),
                       empty("CUST.SET"), empty("CUST.VAL"), counts=(0, 0, 3, 0))
SCENARIOS += [
    Scenario(
        name="empty members%s are cut back to nothing, unless they grew or are empty already"
        % where,
        args=RESTORE,
        expect=restore_screen("BEFORE.TXT", to_restore(3, "CUST.DB"))
        + restoring(restored("CUST.R"), not_as_repaired("CUST.SET", MATCH, MATCH),
                    already_as_before("CUST.VAL")),
        status=2,
        files={"CUST.DB": table(MATCH), "CUST.R": bytes([MATCH]), "CUST.SET": bytes([MATCH, 0]),
               "CUST.VAL": b""},
        saved={"BEFORE.TXT": EMPTY_LISTED},
        after={"CUST.R": b""},
        targets=targets,
        on_fat=False,   # DOSBox's FAT images: see below
        fat_emulators=("dosbox-x",),
    )
    for where, targets in [("", ALL), (" of a FAT image", FAT)]
] + [
    # DOSBox's FAT images take a write of no bytes and cut nothing: the
    # restore reads the member back and does not claim it.
    Scenario(
        name="an empty member that the system does not cut back is not restored",
        args=RESTORE,
        expect=restore_screen("BEFORE.TXT", to_restore(3, "CUST.DB"))
        + restoring(cannot_write("CUST.R"), not_as_repaired("CUST.SET", MATCH, MATCH),
                    already_as_before("CUST.VAL")),
        status=2,
        files={"CUST.DB": table(MATCH), "CUST.R": bytes([MATCH]), "CUST.SET": bytes([MATCH, 0]),
               "CUST.VAL": b""},
        saved={"BEFORE.TXT": EMPTY_LISTED},
        after={"CUST.R": bytes([MATCH])},
        targets=FAT,
        fat_emulators=("dosbox",),
    ),
]

# A survey's listing: each table's block is restored in its turn.
SURVEY_FAMILIES = {
    "CUST.DB": table(MATCH),
    "CUST.F": member(0x10),
    "CUST.R": member(MATCH),
    "ORDERS.DB": table(0x51),
    "ORDERS.F": member(0x20),
    "ORDERS.VAL": b"",
    "PARTS.DB": table(0x61),
    "PARTS.F": member(0x61),
    "STOCK.DB": table(0x71),
    "STOCK.PX": member(0x11),
}
# The survey of SURVEY_FAMILIES as KORVAL prints it (the first scenario
# below shows it), news and all: the restore passes over the lines of a
# table with no member matched and the lines after the totals.
SURVEY_LISTED = survey(
    checked("CUST.*", "CUST.DB", MATCH, not_a_member("CUST.DB"), out_of_step("CUST.F", 0x10),
            in_step("CUST.R"), counts=(1, 1, 0, 0)),
    checked("ORDERS.*", "ORDERS.DB", 0x51, not_a_member("ORDERS.DB"),
            out_of_step("ORDERS.F", 0x20), empty("ORDERS.VAL"), counts=(0, 1, 1, 0)),
    checked("PARTS.*", "PARTS.DB", 0x61, not_a_member("PARTS.DB"), in_step("PARTS.F", 0x61),
            counts=(1, 0, 0, 0)),
    no_member_in("STOCK.*", "STOCK.DB", 0x71),
    tables=4,
    counts=(2, 2, 1, 0),
    news=to_repair("CUST.DB", "CUST.*") + to_repair("ORDERS.DB", "ORDERS.*"),
)
SCENARIOS += [
    Scenario(
        name="a restore from a survey that matched no member has nothing to restore",
        args=RESTORE,
        expect=restore_refused("BEFORE.TXT"),
        status=0,
        files=EXAMPLE_REPAIRED,
        saved={"BEFORE.TXT": survey(no_member_in("CUST.FX", "CUST.DB", EXAMPLE_MATCH), tables=1,
                                    counts=(0, 0, 0, 0), news=NO_MEMBER_OF_ANY_TABLE)},
    ),
    Scenario(
        name="a survey prints the listing that the restore of its tables reads",
        args=["{check}", "*.*"],
        expect=SURVEY_LISTED,
        status=NOT_IN_STEP,
        files=SURVEY_FAMILIES,
    ),
    Scenario(
        name="repairs of the tables of a survey, then a restore from it, leave every byte as it was",
        args=["CUST.*"],
        expect=walk(not_changing("CUST.DB"), changing("CUST.F"), changing("CUST.R")),
        status=0,
        files=SURVEY_FAMILIES,
        saved={"BEFORE.TXT": SURVEY_LISTED},
        after=dict(SURVEY_FAMILIES),
        on_fat=False,   # an empty member: DOSBox's FAT images do not cut it back
        then=[
            Step(args=["ORDERS.*"], keys=b"Y", status=0,
                 expect=walk(not_changing("ORDERS.DB"), changing("ORDERS.F"),
                             changing("ORDERS.VAL"))),
            Step(args=RESTORE, keys=b"Y", status=0,
                 expect=restore_screen("BEFORE.TXT", to_restore(1, "CUST.DB"),
                                       to_restore(2, "ORDERS.DB"))
                 + restoring(restored("CUST.F"), restored("ORDERS.F"), restored("ORDERS.VAL"))),
        ],
    ),
]

# A restore whose report is lost still puts the members back, and says so
# with status 1.
SCENARIOS += [
    Scenario(
        name="a restore's report to a full device is lost and the restore says so",
        args=RESTORE,
        expect=b"",
        status=1,
        files=EXAMPLE_REPAIRED,
        saved={"BEFORE.TXT": EXAMPLE_CHECKED},
        after=dict(EXAMPLE),
        targets=HOSTED,
        output_to="/dev/full",
    ),
    Scenario(
        name="a restore's report to a full disk is lost and the restore says so",
        args=RESTORE,
        expect=b"",
        status=1,
        files=EXAMPLE_REPAIRED,
        saved={"BEFORE.TXT": EXAMPLE_CHECKED},
        after=dict(EXAMPLE, **{"REPORT.TXT": b""}),
        targets=("dos",),
        output_to="REPORT.TXT",
        dos_helper="FAILDOS.COM 40FF 1 S 00 1",
    ),
]

SCENARIOS += [
    Scenario(
        name="a survey ends with the news: refusals, then the commands that repair",
        args=["{check}", "*.*"],
        expect=news_survey(),
        status=NOT_IN_STEP,
        files=NEWS_FOLDER,
        targets=HOSTED,
        prepare=read_only_files("ORDERS.SET", "STOCK.F"),
        fault=NO_WRITING,
    ),
    Scenario(
        name="a survey of a floppy ends with the news: refusals, then the commands that repair",
        args=["{check}", "A:\\*.*"],
        expect=news_survey("A:\\"),
        status=NOT_IN_STEP,
        files=NEWS_FOLDER,
        targets=FAT,
        read_only=["ORDERS.SET", "STOCK.F"],
    ),
    # The commands repair what the survey found: run as given, then
    # surveyed again, only the read-only members are left.
    Scenario(
        name="the survey's commands repair what it found",
        args=["STOCK.*"],
        expect=walk(not_changing("STOCK.DB"), cannot_open("STOCK.F"), changing("STOCK.R"),
                    changing("STOCK.VAL")),
        status=PARTIAL_WALK,
        files=NEWS_FOLDER,
        stamped=["STOCK.R", "STOCK.VAL", "CUST.F", "CUST.R"],
        targets=HOSTED,
        prepare=read_only_files("ORDERS.SET", "STOCK.F"),
        then=[
            Step(args=["CUST.*"], keys=b"Y", status=0,
                 expect=walk(not_changing("CUST.DB"), changing("CUST.F"), changing("CUST.R"))),
            Step(args=["{check}", "*.*"], status=NOT_IN_STEP,
                 expect=survey(
                     checked("CUST.*", "CUST.DB", MATCH, not_a_member("CUST.DB"),
                             in_step("CUST.F"), in_step("CUST.R"), counts=(2, 0, 0, 0)),
                     checked("ORDERS.*", "ORDERS.DB", 0x51, not_a_member("ORDERS.DB"),
                             in_step("ORDERS.F", 0x51),
                             out_of_step("ORDERS.SET", 0x99, "read-only"),
                             in_step("ORDERS.VAL", 0x51), counts=(2, 1, 0, 0)),
                     no_member_in("PARTS.*", "PARTS.DB", 0x61),
                     checked("STOCK.*", "STOCK.DB", MATCH, not_a_member("STOCK.DB"),
                             out_of_step("STOCK.F", 0x99, "read-only"), in_step("STOCK.R"),
                             in_step("STOCK.VAL"), counts=(2, 1, 0, 0)),
                     tables=4,
                     counts=(6, 2, 0, 0),
                     news="   A repair would refuse members of ORDERS.DB: read-only\n"
                     "   A repair would refuse members of STOCK.DB: read-only\n",
                 )),
        ],
    ),
    # Each reason once in a table's line, in the check's order, a member in
    # step among them: the repair's walk would not open it either.
    Scenario(
        name="a survey names each reason of a table once, in order",
        args=["{check}", "*.*"],
        expect=survey(
            checked("CUST.*", "CUST.DB", MATCH, not_a_member("CUST.DB"),
                    unreadable("CUST.F", "read error"), in_step("CUST.R", MATCH, "read-only"),
                    out_of_step("CUST.SET", 0x99), in_step("CUST.VAL", MATCH, "read-only"),
                    counts=(2, 1, 0, 1)),
            tables=1,
            counts=(2, 1, 0, 1),
            news="   A repair would refuse members of CUST.DB: read-only, read error\n"
            + to_repair("CUST.DB", "CUST.*"),
        ),
        status=NOT_IN_STEP,
        files={"CUST.DB": table(MATCH), "CUST.F": member(), "CUST.R": member(MATCH),
               "CUST.SET": member(), "CUST.VAL": member(MATCH)},
        targets=POSIX,
        prepare=read_only_files("CUST.R", "CUST.VAL"),
        fault="open:CUST.F:EIO",
    ),
] + [
    # POSIX and Windows: a file that the table name matches in any letter
    # case but that has no 8.3 name is named, never passed over in
    # silence; a folder of such a name, or a name of another extension, is
    # not.
    Scenario(
        name="a survey names the tables it passed over for their names%s" % where,
        args=["{check}", "*.*"],
        expect=survey(
            checked("CUST.*", "CUST.DB", MATCH, not_a_member("CUST.DB"), in_step("CUST.F"),
                    counts=(1, 0, 0, 0)),
            tables=1,
            counts=(1, 0, 0, 0),
            news="   Passed over (no 8.3 name): destination.db\n"
            "   Passed over (no 8.3 name): my table.DB\n"
            "   Passed over (no 8.3 name): paradox-ascii.Db\n",
        ),
        status=0,
        files={"CUST.DB": table(MATCH), "CUST.F": member(MATCH),
               "paradox-ascii.Db": table(0x10), "destination.db": table(0x11),
               "my table.DB": table(0x12), "destination.val": member(0x11),
               "notes.dbx": member(), "old tables.db/CUST.F": member()},
        targets=targets,
        fault=NO_WRITING,
        file_system=file_system,
    )
    for where, targets, file_system in [
        ("", HOSTED, None),
        (", where the listing tells no file's type", POSIX, "untyped"),
    ]
] + [
    Scenario(
        name="a survey that finds no table names the tables it passed over",
        args=["{check}", "*.*"],
        expect=no_table("*.DB") + text("   Passed over (no 8.3 name): destination.db\n"),
        status=1,
        files={"destination.db": table(0x11), "destination.val": member(0x11)},
        targets=HOSTED,
        fault=NO_WRITING,
    ),
    Scenario(
        name="a survey of a folder given with a prefix names its passed-over tables with it",
        args=["{check}", "DATA{sep}D*.*"],
        expect=survey(
            no_member_in("DATA{sep}DUST.*", "DATA{sep}DUST.DB"),
            tables=1,
            counts=(0, 0, 0, 0),
            news="   Passed over (no 8.3 name): DATA{sep}destination.db\n" + NO_MEMBER_OF_ANY_TABLE,
        ),
        status=1,
        files={"DATA/DUST.DB": table(MATCH), "DATA/destination.db": table(0x11),
               "DATA/paradox-ascii.db": table(0x10)},
        targets=HOSTED,
    ),
    # The command is quoted for the shell it is pasted into: POSIX in
    # single quotes, an apostrophe too; Windows in double quotes for a
    # blank or one of CMD's own characters.
    Scenario(
        name="a survey's command is quoted for the POSIX shell, an apostrophe included",
        args=["{check}", "o'brien data/*.F*"],
        expect=survey(
            checked("o'brien data/CUST.F*", "o'brien data/CUST.DB", MATCH,
                    out_of_step("CUST.F", 0x99), counts=(0, 1, 0, 0)),
            tables=1,
            counts=(0, 1, 0, 0),
            news="   To repair o'brien data/CUST.DB: korval 'o'\\''brien data/CUST.F*'\n",
        ),
        status=NOT_IN_STEP,
        files={"o'brien data/CUST.DB": table(MATCH), "o'brien data/CUST.F": member()},
        targets=POSIX,
    ),
] + [
    Scenario(
        name="a survey's command for a folder named %s is quoted for CMD" % folder,
        args=["{check}", folder + "\\*.F*"],
        expect=survey(
            checked(folder + "\\CUST.F*", folder + "\\CUST.DB", MATCH,
                    out_of_step("CUST.F", 0x99), counts=(0, 1, 0, 0)),
            tables=1,
            counts=(0, 1, 0, 0),
            news="   To repair %s\\CUST.DB: KORVAL %s\n" % (folder, command),
        ),
        status=NOT_IN_STEP,
        files={folder + "/CUST.DB": table(MATCH), folder + "/CUST.F": member()},
        targets=("windows",),
    )
    for folder, command in [
        ("MY DATA", '"MY DATA\\CUST.F*"'),
        ("A&B", '"A&B\\CUST.F*"'),
        ("100%", '"100%\\CUST.F*"'),
        ("(OLD)", '"(OLD)\\CUST.F*"'),
        ("O'BRIEN", "O'BRIEN\\CUST.F*"),
    ]
] + [
    # A command that would not be the one shown is not given.
    Scenario(
        name="a survey gives no command for a folder named with %s" % what,
        args=["{check}", folder + "{sep}*.*"],
        expect=survey(
            checked(forged(shown, "CUST.*"), forged(shown, "CUST.DB"), MATCH,
                    not_a_member("CUST.DB"), out_of_step("CUST.F", 0x99), counts=(0, 1, 0, 0)),
            tables=1,
            counts=(0, 1, 0, 0),
            news="   To repair %s: check the table on its own\n" % forged(shown, "CUST.DB"),
        ),
        status=NOT_IN_STEP,
        files={folder + "/CUST.DB": table(MATCH), folder + "/CUST.F": member()},
        targets=targets,
    )
    for what, folder, shown, targets in FORGED_FOLDERS[2:3] + FORGED_FOLDERS[3:4]
    + [("a C1 control", "b\u0085ll", "b?ll", ("windows",))]
]
