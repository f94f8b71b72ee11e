"""The scenario table: every end-to-end case, for every target that it fits.

Each scenario lays out files in a scratch folder, runs the real program with
its arguments and its keys on standard input, and states the exact standard
output, the exit status and which files have their byte 0 stamped.  Every
other byte of every file must stay as it was.

In arguments, folder names and expected texts, "{sep}" stands for the
target's directory separator ("/" on POSIX, a backslash on DOS and Windows).
"""

import os
import subprocess
import sys
from dataclasses import dataclass, field
from typing import Callable, Dict, List, Optional, Sequence

ALL = ("posix", "dos", "windows")
HOSTED = ("posix", "windows")
POSIX = ("posix",)
DOS_NAMES = ("dos", "windows")   # targets that take backslash and colon


def text(s: str) -> bytes:
    """Program text as it reaches standard output: CR LF line ends."""
    return s.replace("\n", "\r\n").encode("latin-1")


RULE = "*" * 79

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
    "\n\n\n\tDo you wish to continue? (Y/N)")

USAGE = text(
    "\n\nKORVAL - Paradox Family Member Repair\n\n"
    "Copyright (C) 2026 the KORVAL developers\n"
    "Free software under the MIT License.\n\n"
    "News of other KORVAL tools comes with its README.\n\n\n"
    "Usage:     KORVAL table.object\n"
    "   or:     KORVAL table.*\n\n"
    "Example:   KORVAL customer.f2\n\n\n\n\n\n\n\n\n\n")

HEADER = text("\n" + RULE + "\n" + "\n   KORVAL is processing\n\n")
DONE = text("\n\n   Done!\n\n\n")
NO_EXTENSION = text("\n\n\n\n   ERROR:  No filename extension given\n"
                    "\n   You must include an object extesion or * for ALL objects\n\n\n\n")
IMPROPER = text("\n\n   ERROR:  Improper filename\n\n\n\n")


def unable_to_find(name): return text("\n\n   ERROR: Unable to find %s\n\n\n\n" % name)
def unable_to_open(name): return text("\n\n   ERROR: Unable to open file %s\n\n\n\n" % name)
def unable_to_read(name): return text("\n\n   ERROR: Unable to read file %s\n\n\n\n" % name)
def changing(name): return text("\n   Changing/fixing %s" % name)
def not_changing(name): return text("\n   Not changing/fixing %s" % name)
def cannot_open(name): return text("\n   Cannot open %s" % name)
def cannot_write(name): return text("\n   Cannot write %s" % name)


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


@dataclass
class Scenario:
    name: str
    args: Sequence[str]
    expect: bytes
    status: int
    files: Dict[str, bytes] = field(default_factory=dict)
    stamped: Sequence[str] = ()          # files whose byte 0 becomes the match byte
    match_byte: int = MATCH
    keys: bytes = b"Y"
    cwd: str = ""                         # folder, inside the scratch folder, to run in
    folders: Sequence[str] = ()           # empty folders to make
    targets: Sequence[str] = ALL
    # Host-only set-up: given the scratch folder, returns an object whose
    # close() ends whatever it holds (a lock) once the program has run.
    prepare: Optional[Callable] = None
    # POSIX only: a fault made to happen to one file while the program runs
    # (see tests/faults/interpose.cpp), and what the test itself leaves in
    # place of files it changed (None: removed).
    fault: Optional[str] = None
    after: Dict[str, object] = field(default_factory=dict)


def family(match_byte=MATCH, **extra):
    files = {"CUST.DB": table(match_byte), "CUST.PX": member(0x11), "CUST.F": member(0x21),
             "CUST.F1": member(0x22), "CUST.R": member(0x23), "CUST.SET": member(0x24),
             "CUST.VAL": member(0x25), "CUST.X02": member(0x26), "CUST": member(0x27),
             "OTHER.F": member(0x28), "OTHER.DB": table(0x77)}
    files.update(extra)
    return files


MIXED_CASE_FAMILY = {"Cust.DB": table(MATCH), "cust.px": member(0x11), "cust.f": member(0x21),
                     "Cust.F1": member(0x22), "cust.fam": member(0x23), "CUST.r": member(0x24),
                     "cust.set": member(0x25), "CUST.val": member(0x26), "cust.xgl": member(0x27),
                     "cust": member(0x28), "CASH.F": member(0x29)}

ALL_OF_MIXED_CASE_FAMILY = [
    not_changing("CUST.DB"), changing("CUST.F"), changing("CUST.F1"), changing("CUST.FAM"),
    not_changing("CUST.PX"), changing("CUST.R"), changing("CUST.SET"), changing("CUST.VAL"),
    not_changing("CUST.XGL")]
EVERY_MIXED_CASE_MEMBER = ["cust.f", "Cust.F1", "cust.fam", "CUST.r", "cust.set", "CUST.val"]

MEMBERS = ["CUST.F", "CUST.F1", "CUST.R", "CUST.SET", "CUST.VAL"]
WHOLE_WALK = walk(not_changing("CUST.DB"), changing("CUST.F"), changing("CUST.F1"),
                  not_changing("CUST.PX"), changing("CUST.R"), changing("CUST.SET"),
                  changing("CUST.VAL"), not_changing("CUST.X02"))


SCENARIOS: List[Scenario] = [
    # The run sequence and its screens.
    Scenario("no argument shows the usage screen", [], USAGE, 1, family()),
    Scenario("two arguments show the usage screen", ["CUST.F", "CUST.R"], USAGE, 1, family()),
    Scenario("N ends the run before anything is read", ["CUST.*"], BANNER, 0, family(), keys=b"N"),
    Scenario("n ends the run too", ["CUST.*"], BANNER, 0, family(), keys=b"n"),
    Scenario("an extended key ends the run", ["CUST.*"], BANNER, 0, family(), keys=b"\x00H"),
    Scenario("end of input at the prompt ends the run", ["CUST.*"], BANNER, 0, family(), keys=b""),
    Scenario("other keys are refused until y", ["CUST.*"], WHOLE_WALK, 0, family(), MEMBERS,
             keys=b"x\r \x03\x1by"),
    Scenario("a whole family is walked in name order", ["CUST.*"], WHOLE_WALK, 0, family(), MEMBERS),
    Scenario("a lower-case pattern finds upper-case files", ["cust.f?"],
             walk(changing("CUST.F"), changing("CUST.F1")), 0, family(), ["CUST.F", "CUST.F1"]),
    Scenario("mixed-case host names are found and stamped", ["Cust.*"],
             walk(not_changing("CUST.DB"), changing("CUST.F"), changing("CUST.VAL")), 0,
             {"cust.db": table(MATCH), "Cust.F": member(), "cust.Val": member()},
             ["Cust.F", "cust.Val"]),
    Scenario("extensions that begin with F or R are stamped", ["CUST.*"],
             walk(not_changing("CUST.DB"), changing("CUST.FAM"), not_changing("CUST.QRS"),
                  changing("CUST.RPT"), not_changing("CUST.SE"), not_changing("CUST.VA")),
             0, {"CUST.DB": table(MATCH), "CUST.FAM": member(), "CUST.RPT": member(),
                 "CUST.VA": member(), "CUST.SE": member(), "CUST.QRS": member()},
             ["CUST.FAM", "CUST.RPT"]),
    Scenario("a pattern that matches nothing walks nothing", ["CUST.ZZZ"], walk(), 0, family()),
    Scenario("one member by name", ["CUST.VAL"], walk(changing("CUST.VAL")), 0, family(),
             ["CUST.VAL"]),
    Scenario("a member that already holds the byte is written again", ["CUST.F"],
             walk(changing("CUST.F")), 0, {"CUST.DB": table(MATCH), "CUST.F": member(MATCH)},
             ["CUST.F"]),
    Scenario("an empty member becomes one byte long", ["CUST.*"],
             walk(not_changing("CUST.DB"), changing("CUST.F")), 0,
             {"CUST.DB": table(MATCH), "CUST.F": b""}, ["CUST.F"]),
    Scenario("the table is taken from the folder the argument names", ["DATA{sep}CUST.F"],
             walk(changing("CUST.F")), 0,
             {"DATA/CUST.DB": table(MATCH), "DATA/CUST.F": member(), "CUST.DB": table(0x55),
              "CUST.F": member()}, ["DATA/CUST.F"]),
    Scenario("a relative prefix with two periods", ["..{sep}CUST.*"],
             walk(not_changing("CUST.DB"), changing("CUST.R")), 0,
             {"CUST.DB": table(MATCH), "CUST.R": member(), "WORK/CUST.R": member()},
             ["CUST.R"], cwd="WORK"),
    Scenario("a period in a folder name does not end the table name", ["V1.2{sep}CUST.F"],
             walk(changing("CUST.F")), 0, {"V1.2/CUST.DB": table(MATCH), "V1.2/CUST.F": member()},
             ["V1.2/CUST.F"], targets=HOSTED),

    # Argument errors.
    Scenario("no period is the no-extension error", ["CUST"], BANNER + NO_EXTENSION, 1, family()),
    Scenario("no period in the last component", ["V1.2{sep}CUST"], BANNER + NO_EXTENSION, 1,
             {"V1.2/CUST.DB": table(MATCH)}, targets=HOSTED),
    Scenario("an empty table name is improper", [".F"], BANNER + IMPROPER, 1, family()),
    Scenario("an empty table name after a folder is improper", ["DATA{sep}.F"],
             BANNER + IMPROPER, 1, {"DATA/CUST.DB": table(MATCH), "DATA/.F": member()},
             targets=POSIX),
    Scenario("an empty table name after a drive is improper", ["A:.F"], BANNER + IMPROPER, 1,
             family(), targets=DOS_NAMES),
    Scenario("a table name of nine characters is improper", ["CUSTOMERS.F"], BANNER + IMPROPER,
             1, {"CUSTOMER.DB": table(MATCH), "CUSTOMER.F": member()}),

    # Table errors.
    Scenario("a missing table", ["CUST.F"], BANNER + unable_to_find("CUST.DB"), 1,
             {"CUST.F": member()}),
    Scenario("a missing folder", ["NOWHERE{sep}CUST.F"],
             BANNER + unable_to_find("NOWHERE{sep}CUST.DB"), 1, family()),
    Scenario("a table too short to hold the match byte", ["CUST.*"],
             BANNER + unable_to_read("CUST.DB"), 1, {"CUST.DB": table(MATCH, 46), "CUST.F": member()}),
    Scenario("a table of exactly 47 bytes is enough", ["CUST.F"], walk(changing("CUST.F")), 0,
             {"CUST.DB": table(MATCH, 47), "CUST.F": member()}, ["CUST.F"]),
    Scenario("a table name with wildcards is found but does not open", ["CU?T.F"],
             BANNER + unable_to_open("CU?T.DB"), 1, family()),
    Scenario("a typed lower-case table name opens the upper-case table", ["cust.f"],
             walk(changing("CUST.F")), 0, family(), ["CUST.F"]),

    # DOS and Windows: names holding '/' are no file names here.
    Scenario("a forward slash in the argument finds nothing", ["SUB/CUST.F"],
             BANNER + unable_to_find("SUB/CUST.DB"), 1,
             {"SUB/CUST.DB": table(MATCH), "SUB/CUST.F": member(), "CUST.F": member()},
             targets=DOS_NAMES),
    # The DOS command tail, split by the program itself.
    Scenario("a quoted argument between tabs is one word", ['\t"CUST.F"\t'],
             walk(changing("CUST.F")), 0, family(), ["CUST.F"], targets=("dos",)),
    Scenario("an empty pair of quotes is no word", ['"" CUST.R ""'],
             walk(changing("CUST.R")), 0, family(), ["CUST.R"], targets=("dos",)),
    Scenario("two quoted words are two arguments", ['"CUST.F"\t"CUST.R"'], USAGE, 1,
             family(), targets=("dos",)),
] + [
    # Patterns over one mixed-case family: the same report on every target.
    Scenario("the pattern %s over a mixed-case family" % pattern, [pattern],
             walk(*lines), 0, MIXED_CASE_FAMILY, stamped)
    for pattern, lines, stamped in [
        ("cust.?", [changing("CUST.F"), changing("CUST.R")], ["cust.f", "CUST.r"]),
        ("CUST.F*", [changing("CUST.F"), changing("CUST.F1"), changing("CUST.FAM")],
         ["cust.f", "Cust.F1", "cust.fam"]),
        ("CUST.*AL", ALL_OF_MIXED_CASE_FAMILY, EVERY_MIXED_CASE_MEMBER),   # after '*', nothing counts
        ("CUST.S?T", [changing("CUST.SET")], ["cust.set"]),
        ("cust.???", ALL_OF_MIXED_CASE_FAMILY, EVERY_MIXED_CASE_MEMBER),
        ("CUST.D?", [not_changing("CUST.DB")], []),
    ]
] + [
    Scenario("the match byte %02X is written as it is" % byte, ["CUST.*"],
             walk(not_changing("CUST.DB"), changing("CUST.SET")), 0,
             {"CUST.DB": table(byte), "CUST.SET": member()}, ["CUST.SET"], match_byte=byte)
    for byte in (0x0A, 0x0D, 0x1A, 0x00, 0xFF)
]


# Host matters: permissions, links, special files, locks and long names.

class Held:
    """A lock held by another process while the program runs."""

    HOLDER = ("import fcntl, os, sys\n"
              "fd = os.open(sys.argv[2], os.O_RDWR)\n"
              "kind = sys.argv[1]\n"
              "if kind == 'flock': fcntl.flock(fd, fcntl.LOCK_SH)\n"
              "elif kind == 'fcntl read': fcntl.lockf(fd, fcntl.LOCK_SH)\n"
              "else: fcntl.lockf(fd, fcntl.LOCK_EX)\n"
              "print('locked', flush=True)\n"
              "sys.stdin.read()\n")

    def __init__(self, kind, path):
        self.holder = subprocess.Popen([sys.executable, "-c", self.HOLDER, kind, str(path)],
                                       stdin=subprocess.PIPE, stdout=subprocess.PIPE)
        if self.holder.stdout.readline() != b"locked\n":
            raise RuntimeError("the lock holder did not take its lock")

    def close(self):
        self.holder.stdin.close()
        self.holder.wait(timeout=10)


def make_read_only(name):
    def prepare(folder):
        os.chmod(folder / name, 0o444)
    return prepare


def lock_with(kind, name):
    def prepare(folder):
        return Held(kind, folder / name)
    return prepare


def link_outside(name, target):
    def prepare(folder):
        os.symlink(folder / target, folder / name)
    return prepare


def make_fifo(name):
    def prepare(folder):
        os.mkfifo(folder / name)
    return prepare


LONG_FOLDER = "/".join(["d" * 200] * 21)   # more than a path may hold

SCENARIOS += [
    Scenario("a read-only member is not opened, also for root", ["CUST.*"],
             walk(not_changing("CUST.DB"), cannot_open("CUST.F"), changing("CUST.R")), 0,
             {"CUST.DB": table(MATCH), "CUST.F": member(), "CUST.R": member()}, ["CUST.R"],
             targets=HOSTED, prepare=make_read_only("CUST.F")),
    Scenario("a read-only table is read", ["CUST.F"], walk(changing("CUST.F")), 0,
             {"CUST.DB": table(MATCH), "CUST.F": member()}, ["CUST.F"],
             targets=HOSTED, prepare=make_read_only("CUST.DB")),
] + [
    Scenario("a member locked with %s is in use" % kind, ["CUST.*"],
             walk(not_changing("CUST.DB"), cannot_open("CUST.F"), changing("CUST.VAL")), 0,
             {"CUST.DB": table(MATCH), "CUST.F": member(), "CUST.VAL": member()}, ["CUST.VAL"],
             targets=POSIX, prepare=lock_with(kind, "CUST.F"))
    for kind in ("flock", "fcntl read", "fcntl write")
] + [
    Scenario("a symbolic link named like a member is not found", ["CUST.*"],
             walk(not_changing("CUST.DB"), changing("CUST.R")), 0,
             {"CUST.DB": table(MATCH), "CUST.R": member(), "OUTSIDE/SECRET": member()},
             ["CUST.R"], targets=POSIX, prepare=link_outside("CUST.F", "OUTSIDE/SECRET")),
    Scenario("a symbolic link named like the table is not found", ["CUST.F"],
             BANNER + unable_to_find("CUST.DB"), 1,
             {"REAL.DB": table(MATCH), "CUST.F": member()},
             targets=POSIX, prepare=link_outside("CUST.DB", "REAL.DB")),
    Scenario("a FIFO named like a member is not found and does not hang", ["CUST.*"],
             walk(not_changing("CUST.DB"), changing("CUST.SET")), 0,
             {"CUST.DB": table(MATCH), "CUST.SET": member()}, ["CUST.SET"],
             targets=POSIX, prepare=make_fifo("CUST.F")),
    Scenario("folders named like members are not found", ["CUST.*"],
             walk(not_changing("CUST.DB"), changing("CUST.VAL")), 0,
             {"CUST.DB": table(MATCH), "CUST.VAL": member(), "CUST.R/INSIDE": member()},
             ["CUST.VAL"], folders=["CUST.F"], targets=POSIX),
    Scenario("names that are not 8.3 names are not found", ["CUST.*"],
             walk(not_changing("CUST.DB"), changing("CUST.F")), 0,
             {"CUST.DB": table(MATCH), "CUST.F": member(), "CUST.FORM": member(),
              "CUST.F.R": member(), "CUST .F": member(), "CUST.": member(),
              "CUST.R ": member(), "CUST.+": member()},
             ["CUST.F"], targets=POSIX),
    Scenario("two spellings of one name are both stamped", ["CUST.F"],
             walk(changing("CUST.F"), changing("CUST.F")), 0,
             {"CUST.DB": table(MATCH), "CUST.F": member(), "cust.f": member()},
             ["CUST.F", "cust.f"], targets=POSIX),
    Scenario("the exact spelling of the table wins", ["CUST.F"], walk(changing("CUST.F")), 0,
             {"CUST.DB": table(MATCH), "cust.db": table(0x55), "CUST.F": member()},
             ["CUST.F"], targets=POSIX),
    Scenario("two spellings of the table and neither exact do not open", ["cust.f"],
             BANNER + unable_to_open("cust.DB"), 1,
             {"Cust.db": table(MATCH), "cuST.db": table(0x55), "CUST.F": member()},
             targets=POSIX),
    Scenario("a table that is a FIFO does not open and does not hang", ["CUST.F"],
             BANNER + unable_to_find("CUST.DB"), 1, {"CUST.F": member()},
             targets=POSIX, prepare=make_fifo("CUST.DB")),
    Scenario("a prefix longer than a path is improper", [LONG_FOLDER + "/CUST.F"],
             BANNER + IMPROPER, 1, family(), targets=POSIX),
    Scenario("a long prefix within the limit works",
             ["d" * 200 + "{sep}" + "e" * 200 + "{sep}CUST.F"], walk(changing("CUST.F")), 0,
             {"d" * 200 + "/" + "e" * 200 + "/CUST.DB": table(MATCH),
              "d" * 200 + "/" + "e" * 200 + "/CUST.F": member()},
             ["d" * 200 + "/" + "e" * 200 + "/CUST.F"], targets=HOSTED),
    Scenario("backslashes and colons are part of a POSIX name", ["C:\\DATA\\CUST.F"],
             BANNER + IMPROPER, 1, family(), targets=POSIX),
    Scenario("a drive-like prefix is part of a POSIX table name", ["A:CUST.F"],
             BANNER + unable_to_find("A:CUST.DB"), 1, family(), targets=POSIX),
]

# Races and faults, made real by the preloaded fault library.
THREE_MEMBERS = {"CUST.DB": table(MATCH), "CUST.F": member(), "CUST.R": member(),
                 "CUST.SET": b"", "OUTSIDE/SECRET": member(0x33), "OTHER.DB": table(0x66)}
SYMLINK = "special 120000"
FIFO = "special 10000"

SCENARIOS += [
    Scenario("a member deleted between the search and the open", ["CUST.*"],
             walk(not_changing("CUST.DB"), cannot_open("CUST.F"), changing("CUST.R"),
                  changing("CUST.SET")), 0, THREE_MEMBERS, ["CUST.R", "CUST.SET"],
             targets=POSIX, fault="open:CUST.F:delete", after={"CUST.F": None}),
    Scenario("a member replaced by a link to a file outside", ["CUST.*"],
             walk(not_changing("CUST.DB"), cannot_open("CUST.F"), changing("CUST.R"),
                  changing("CUST.SET")), 0, THREE_MEMBERS, ["CUST.R", "CUST.SET"],
             targets=POSIX, fault="open:CUST.F:symlink=../F/OUTSIDE/SECRET",
             after={"CUST.F": SYMLINK}),
    Scenario("a member replaced by another file", ["CUST.*"],
             walk(not_changing("CUST.DB"), changing("CUST.F"), cannot_open("CUST.R"),
                  changing("CUST.SET")), 0, THREE_MEMBERS, ["CUST.F", "CUST.SET"],
             targets=POSIX, fault="open:CUST.R:replace", after={"CUST.R": b"another file"}),
    Scenario("a table swapped for a FIFO before the open", ["CUST.*"],
             BANNER + unable_to_open("CUST.DB"), 1, THREE_MEMBERS,
             targets=POSIX, fault="open:CUST.DB:fifo", after={"CUST.DB": FIFO}),
    Scenario("a table swapped for a link before the open", ["CUST.*"],
             BANNER + unable_to_open("CUST.DB"), 1, THREE_MEMBERS,
             targets=POSIX, fault="open:CUST.DB:symlink=OTHER.DB", after={"CUST.DB": SYMLINK}),
    Scenario("no space left for the byte of an empty member", ["CUST.*"],
             walk(not_changing("CUST.DB"), changing("CUST.F"), changing("CUST.R"),
                  cannot_write("CUST.SET")), 0, THREE_MEMBERS, ["CUST.F", "CUST.R"],
             targets=POSIX, fault="write:CUST.SET:ENOSPC"),
    Scenario("an I/O error on the write", ["CUST.*"],
             walk(not_changing("CUST.DB"), cannot_write("CUST.F"), changing("CUST.R"),
                  changing("CUST.SET")), 0, THREE_MEMBERS, ["CUST.R", "CUST.SET"],
             targets=POSIX, fault="write:CUST.F:EIO"),
] + [
    # The byte reached the file, but not surely the disk: reported as not written.
    Scenario("an I/O error on the %s" % operation, ["CUST.*"],
             walk(not_changing("CUST.DB"), changing("CUST.F"), cannot_write("CUST.R"),
                  changing("CUST.SET")), 0, THREE_MEMBERS, ["CUST.F", "CUST.R", "CUST.SET"],
             targets=POSIX, fault="%s:CUST.R:EIO" % operation)
    for operation in ("fdatasync", "close")
]

