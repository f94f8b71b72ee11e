#!/usr/bin/env python3
"""Runs the scenario table against one built program and checks every result.

For each scenario that fits the target: lay its files out in a scratch
folder, run the real program there (once, or once per step), then compare
standard output and the exit status of each run exactly, every file byte
for byte with what it must hold, and the modification time of every file
that no run was to stamp.
"""

import argparse
import os
import re
import shutil
import stat
import subprocess
import sys
import tempfile
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
import dosbox  # noqa: E402
from elf import static_pie_faults  # noqa: E402
import wine  # noqa: E402
from scenarios import FAT, SCENARIOS  # noqa: E402

SPELLINGS = {
    "posix": {"{sep}": "/", "{check}": "--check", "{restore}": "--restore", "{help}": "--help",
              "{version}": "--version", "{korval}": "korval", "{q}": "'"},
    "dos": {"{sep}": "\\", "{check}": "/C", "{restore}": "/R", "{help}": "/?",
            "{version}": "/V", "{korval}": "KORVAL", "{q}": ""},
}
SPELLINGS["windows"] = SPELLINGS["fat"] = SPELLINGS["dos"]
RUN_TIMEOUT_SECONDS = 20


def for_target(value, target, folder=None):
    """VALUE with the target's spellings in place of {sep}, {check},
    {restore}, {help} and {version}, its program's name as typed in place
    of {korval}, the quote its shell always takes (POSIX's) in place of
    {q}, and FOLDER (the case's folder named in full) in place of {folder}
    ({folder in other case}: each of its letters in the other case); a dict
    of values by target gives the target's own."""
    if isinstance(value, dict):
        value = value["dos" if target == "fat" else target]
    spellings = {}
    if folder is not None:
        # A drive's root ends with its separator already: "A:\" and "SUB"
        # make "A:\SUB".
        separator = SPELLINGS[target]["{sep}"]
        spellings["{folder}{sep}"] = folder.rstrip(separator) + separator
        spellings["{folder}"] = folder
        spellings["{folder in other case}"] = folder.swapcase()
    spellings.update(SPELLINGS[target])
    for placeholder, spelling in spellings.items():
        if isinstance(value, bytes):
            value = value.replace(placeholder.encode(), spelling.encode())
        else:
            value = value.replace(placeholder, spelling)
    return value


def full_folder_name(case, target):
    """The case's folder as the target's program names it in full, as a
    check's folder line shows it: DOS's drive C: is the scratch folder (a
    FAT image's root is drive A:), and Wine's drive Z: is the host's root."""
    if target == "dos":
        return "C:\\%s\\F" % case.root.name
    if target == "fat":
        return "A:\\"
    real = os.path.realpath(case.folder)
    return real if target == "posix" else "Z:" + real.replace("/", "\\")


def lay_out(scenario, folder, target, folder_name):
    for name in scenario.folders:
        (folder / name).mkdir(parents=True, exist_ok=True)
    for name, content in scenario.files.items():
        path = folder / name
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_bytes(content)
    for name, content in scenario.saved.items():
        path = folder / name
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_bytes(for_target(content, target, folder_name))
    (folder / scenario.cwd).mkdir(parents=True, exist_ok=True)


def snapshot(folder):
    """Every entry under FOLDER: file contents, and what kind the others are."""
    found = {}
    for root, dirs, files in os.walk(folder):
        for name in dirs + files:
            path = Path(root) / name
            key = str(path.relative_to(folder))
            mode = path.lstat().st_mode
            if stat.S_ISREG(mode):
                found[key] = path.read_bytes()
            elif not stat.S_ISDIR(mode):
                found[key] = "special %o" % stat.S_IFMT(mode)
    return found


OLD_TIME_NS = 978_307_200 * 10**9   # 2001-01-01: any write by a run moves it


def age_files(folder):
    """Sets every regular file's modification time to OLD_TIME_NS."""
    for root, _, files in os.walk(folder):
        for name in files:
            path = Path(root) / name
            if path.is_file() and not path.is_symlink():
                os.utime(path, ns=(OLD_TIME_NS, OLD_TIME_NS))


def modification_times(folder):
    """The modification time of every regular file under FOLDER."""
    times = {}
    for root, _, files in os.walk(folder):
        for name in files:
            path = Path(root) / name
            if path.is_file() and not path.is_symlink():
                times[str(path.relative_to(folder))] = path.stat().st_mtime_ns
    return times


SCREEN_ROWS = 24
SCREEN_COLUMNS = 79


def screen_problems(output):
    """Where OUTPUT does not fit a screen of SCREEN_ROWS rows of
    SCREEN_COLUMNS columns (tabs at every eighth column)."""
    lines = output.split(b"\r\n")
    if lines and lines[-1] == b"":
        lines.pop()
    problems = []
    if len(lines) > SCREEN_ROWS:
        problems.append("%d rows, more than a screen's %d" % (len(lines), SCREEN_ROWS))
    for line in lines:
        if len(line.expandtabs(8)) > SCREEN_COLUMNS:
            problems.append("a line wider than %d columns: %r" % (SCREEN_COLUMNS, line))
    return problems


def expected_after(scenario, before):
    after = dict(before)
    for name in scenario.stamped:
        old = before[name]
        after[name] = bytes([scenario.match_byte]) + old[1:]
    return after


def describe_difference(name, want, got):
    if got is None:
        return "%s: vanished" % name
    if want is None:
        return "%s: appeared" % name
    if isinstance(want, str) or isinstance(got, str):
        return "%s: was %r, now %r" % (name, want, got)
    if len(want) != len(got):
        return "%s: length %d, expected %d" % (name, len(got), len(want))
    first = next(i for i in range(len(want)) if want[i] != got[i])
    return "%s: byte %d is %02X, expected %02X" % (name, first, got[first], want[first])


# A check's heading and the folder line after it.
FOLDER_LINE = re.compile(rb"(, match byte [0-9A-F]{2}\r\n   in )([^\r\n]*)(\r\n)")


def with_folder_lines_in_upper_case(output):
    """OUTPUT with each check's "   in FOLDER" line in upper case: DOS names
    a folder in upper case, Windows as it was typed, and both take either."""
    if not isinstance(output, bytes):
        return output
    return FOLDER_LINE.sub(lambda m: m.group(1) + m.group(2).upper() + m.group(3), output)


def check(case, target, after, times_after):
    scenario = case.scenario
    problems = []
    for number, (step, output, status) in enumerate(zip(case.steps, case.outputs,
                                                        case.statuses), 1):
        run = "" if len(case.steps) == 1 else "run %d: " % number
        expected_output = for_target(step.expect, target, case.folder_name)
        if target != "posix":
            output = with_folder_lines_in_upper_case(output)
            expected_output = with_folder_lines_in_upper_case(expected_output)
        if output != expected_output:
            problems.append("%sstandard output differs:\n  expected %r\n  got      %r"
                            % (run, expected_output, output))
        if status != step.status:
            problems.append("%sexit status %s, expected %d" % (run, status, step.status))
        if step.fits_screen:
            problems += screen_problems(output)
        vector = case.vectors[number - 1]
        if target in ("dos", "fat") and vector != b"INT 1Bh as found\r\n":
            problems.append("%sINT 1Bh after the run: %r" % (run, vector))
        if step.listings is not None and target == "posix" \
                and case.listings(number - 1) != step.listings:
            problems.append("%sread a folder %d times, expected %d"
                            % (run, case.listings(number - 1), step.listings))
    for name, time in case.times_before.items():
        if name not in scenario.stamped and name not in scenario.after \
                and times_after.get(name, time) != time:
            problems.append("%s: modified, though no run was to stamp it" % name)
    for name, flags in getattr(case, "attributes_before", {}).items():
        if case.attributes_after.get(name) != flags:
            problems.append("%s: attributes %r, were %r"
                            % (name, case.attributes_after.get(name), flags))
    want = expected_after(scenario, before=case.before)
    for name, content in scenario.after.items():
        if content is None:
            want.pop(name, None)
        else:
            want[name] = for_target(content, target, case.folder_name)
    for name in sorted(set(want) | set(after)):
        if want.get(name) != after.get(name):
            problems.append(describe_difference(name, want.get(name), after.get(name)))
    return problems


class Case:
    """One scenario laid out in its own scratch folder, with its runs."""

    def __init__(self, scenario, root, number):
        self.scenario = scenario
        self.steps = scenario.steps()
        self.root = root / ("S%03d" % number)
        self.folder = self.root / "F"
        self.outputs = [b""] * len(self.steps)
        self.statuses = [None] * len(self.steps)
        self.vectors = [None] * len(self.steps)   # DOS: what VEC1B.COM said after each run

    def keys_file(self, step):
        return self.root / ("KEYS%d" % step)

    def listing_log(self, step):
        return self.root / ("LISTINGS%d" % step)

    def listings(self, step):
        log = self.listing_log(step)
        return log.read_text().count("\n") if log.exists() else 0


class PosixRunner:
    """Runs the program directly, with no controlling terminal."""

    TARGET = "posix"
    TIMEOUT_SECONDS = RUN_TIMEOUT_SECONDS
    STDERR = None   # the program's errors, if any, show in the test's log

    def __init__(self, program, interposer=None, run_under=()):
        self.program = program
        self.interposer = interposer
        self.run_under = list(run_under)   # an emulator of another processor

    def command(self, args, case):
        return self.run_under + [self.program] + args

    def environment(self, case, n, step):
        if not needs_fault_library(case.scenario):
            return None
        if self.interposer is None:
            raise RuntimeError("a fault or listing scenario needs --interposer")
        environment = dict(os.environ, LD_PRELOAD=self.interposer,
                           ASAN_OPTIONS="verify_asan_link_order=0")
        if case.scenario.fault is not None:
            environment["KORVAL_FAULT"] = case.scenario.fault
        if case.scenario.file_system is not None:
            environment["KORVAL_FILE_SYSTEM"] = case.scenario.file_system
        if step.listings is not None:
            environment["KORVAL_LISTING_LOG"] = str(case.listing_log(n))
        return environment

    def run_all(self, cases):
        for case in cases:
            for n, step in enumerate(case.steps):
                case.outputs[n], case.statuses[n] = self.run(case, n, step)

    def run(self, case, n, step):
        args = [for_target(a, self.TARGET) for a in step.args]
        # A scenario may send the output to a device of the host's (/dev/full).
        output = case.scenario.output_to
        with open(case.keys_file(n), "rb") as keys, open(output or os.devnull, "wb") as device:
            try:
                done = subprocess.run(self.command(args, case),
                                      cwd=case.folder / case.scenario.cwd,
                                      stdin=keys, stdout=device if output else subprocess.PIPE,
                                      stderr=self.STDERR, env=self.environment(case, n, step),
                                      timeout=self.TIMEOUT_SECONDS, start_new_session=True)
            except subprocess.TimeoutExpired as hung:
                return hung.stdout or b"", "hung"
        return done.stdout or b"", done.returncode


class DosboxRunner:
    """Runs every case in one DOSBox session, from one batch file.

    The scratch folder is drive C:.  Each case's program run has its
    standard input and output redirected to files, and the batch file writes
    its ERRORLEVEL out beside them.
    """

    TARGET = "dos"

    def __init__(self, program, interposer=None, emulator="dosbox"):
        self.program = program
        self.emulator = emulator
        self.helpers = Path(program).parent   # the DOS test helpers (tests/dos)

    def run_batch(self, cases, lines, only=None):
        drive_c = cases[0].root.parent
        shutil.copy(self.program, drive_c / "KORVAL.COM")
        shutil.copy(self.helpers / "VEC1B.COM", drive_c / "VEC1B.COM")
        for helper in {c.scenario.dos_helper.split()[0] for c in cases if c.scenario.dos_helper}:
            shutil.copy(self.helpers / helper, drive_c / helper)
        dosbox.run_batch(drive_c, lines, emulator=self.emulator, helpers=self.helpers, only=only)

    def run_lines(self, case):
        """The batch lines of the case's runs, each with its keys, output and
        ERRORLEVEL in files of the case's own folder, and what VEC1B.COM
        says of INT 1Bh after it."""
        here = "C:\\" + case.root.name
        lines = []
        for n, step in enumerate(case.steps):
            args = " ".join(for_target(a, self.TARGET) for a in step.args)
            output = case.scenario.output_to or "%s\\OUT%d" % (here, n)
            lines += ["C:\\VEC1B.COM S"]
            if case.scenario.dos_helper:
                lines += ["C:\\" + case.scenario.dos_helper]
            lines += ["C:\\KORVAL.COM %s <%s\\KEYS%d >%s" % (args, here, n, output)]
            lines += dosbox.errorlevel_lines("%s%d" % (case.root.name, n), "%s\\RC%d" % (here, n))
            lines += ["C:\\VEC1B.COM C >%s\\VEC%d" % (here, n)]
        return lines

    def run_all(self, cases):
        lines = []
        for case in cases:
            cwd = "C:\\%s\\F\\%s" % (case.root.name, case.scenario.cwd.replace("/", "\\"))
            lines += ["CD " + cwd.rstrip("\\")] + self.run_lines(case)
        self.run_batch(cases, lines)
        self.read_results(cases)

    @staticmethod
    def read_results(cases):
        for case in cases:
            for n in range(len(case.steps)):
                out = case.root / ("OUT%d" % n)
                case.outputs[n] = out.read_bytes() if out.exists() else b""
                case.statuses[n] = dosbox.read_status(case.root / ("RC%d" % n))
                vector = case.root / ("VEC%d" % n)
                case.vectors[n] = vector.read_bytes() if vector.exists() else b"no report"


class WineRunner(PosixRunner):
    """Runs korval.exe under Wine, one case after another, in one Wine prefix."""

    TARGET = "windows"
    TIMEOUT_SECONDS = 120   # the first run also makes the Wine prefix
    STDERR = subprocess.DEVNULL   # Wine's own messages

    def __init__(self, program, interposer=None):
        super().__init__(program)
        self.wine_environment = wine.environment(program)
        os.environ["KORVAL_WINDOWS_PROGRAM"] = program   # for the scenarios' file holders

    @staticmethod
    def swaps_a_file(case):
        """Whether CASE swaps a member after its listing, the table after
        its read, or fails a folder's listing: the countdown build does that
        (tests/windows/countdown_calls.cpp), as the fault library does on
        POSIX."""
        return (case.scenario.fault or "").startswith(("open:", "close:", "FindFirstFileW:",
                                                         "FindNextFileW:"))

    def command(self, args, case):
        program = self.program
        if self.swaps_a_file(case):
            program = str(Path(program).parent / "korval-countdown.exe")
        return [wine.WINE, program] + args

    def environment(self, case, n, step):
        if self.swaps_a_file(case):
            return dict(self.wine_environment, KORVAL_FAULT=case.scenario.fault)
        return self.wine_environment


class FatRunner(DosboxRunner):
    """Runs the DOS cases on FAT floppy images made for each case
    (mkfs.fat, mcopy, mattrib), mounted in DOSBox as drive A:, then reads
    the files back out of each image with mtools, attributes included."""

    TARGET = "fat"

    def run_all(self, cases):
        for case in cases:
            self.make_image(case)
        if self.emulator == "dosbox-x":
            # DOSBox-X, built for Node.js, now and then crashes at IMGMOUNT -U:
            # so one start for each case, its image never unmounted.
            for case in cases:
                self.run_batch([case], self.mounted_lines(case), only=[case.root.name])
        else:
            lines = []
            for case in cases:
                lines += self.mounted_lines(case) + ["C:", "IMGMOUNT -U A"]
            self.run_batch(cases, lines)
        self.read_results(cases)
        for case in cases:
            self.read_image(case)

    def mounted_lines(self, case):
        """The case's image mounted as A:, and its runs in its folder there."""
        return (["IMGMOUNT A C:\\%s\\FLOPPY.IMG -t floppy" % case.root.name, "A:",
                 ("CD \\" + case.scenario.cwd.replace("/", "\\")).rstrip("\\") or "CD \\"]
                + self.run_lines(case))

    @staticmethod
    def image(case):
        return str(case.root / "FLOPPY.IMG")

    def make_image(self, case):
        image = self.image(case)
        mtools("mkfs.fat", "-C", image, "1440")
        # Folders first, then files, each in DOS's name order, so that the
        # directory order (which DOS's search follows) is the name order.
        entries = sorted((p for p in case.folder.rglob("*")), key=lambda p: str(p).upper())
        for path in entries:
            target = "::" + str(path.relative_to(case.folder))
            if path.is_dir():
                mtools("mmd", "-i", image, target)
        for path in entries:
            if path.is_file():
                mtools("mcopy", "-i", image, "-m", str(path), "::" + str(path.relative_to(case.folder)))
        for name in case.scenario.read_only:
            mtools("mattrib", "-i", image, "+r", "::" + name)
        if case.scenario.fill_disk:
            # A file over every free byte: the disk is full to its last cluster.
            free = re.search(r"([\d ]+) bytes free", mtools("mdir", "-i", image, "::")).group(1)
            filler = case.folder / "FILLER.DAT"
            filler.write_bytes(b"\xF6" * int(free.replace(" ", "")))
            mtools("mcopy", "-i", image, "-m", str(filler), "::")
        case.before = snapshot(case.folder)
        case.attributes_before = attributes(image)

    def read_image(self, case):
        """Puts the image's files in place of the case's folder, so the
        ordinary comparison sees what the image holds."""
        shutil.rmtree(case.folder)
        case.folder.mkdir()
        image = self.image(case)
        # An empty image has nothing to copy, and mcopy then fails.
        subprocess.run(["mcopy", "-i", image, "-s", "-m", "-n", "::*", str(case.folder) + "/"],
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                       env=dict(os.environ, MTOOLS_SKIP_CHECK="1"))
        case.attributes_after = attributes(image)


# Debian keeps mkfs.fat in /usr/sbin, which an ordinary user's PATH leaves out.
TOOLS_PATH = os.pathsep.join([os.environ.get("PATH", ""), "/usr/sbin", "/sbin"])


def mtools(*command):
    return subprocess.run(command, check=True, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                          text=True, env=dict(os.environ, MTOOLS_SKIP_CHECK="1",
                                              PATH=TOOLS_PATH)).stdout


def attributes(image):
    """The attributes mtools shows for every entry of IMAGE, by name."""
    listing = mtools("mattrib", "-i", image, "-/", "::")
    found = {}
    for line in listing.splitlines():
        if "::/" in line:
            flags, name = line.split("::/", 1)
            found[name] = "".join(flags.split())
    return found


RUNNERS = {"posix": PosixRunner, "dos": DosboxRunner, "windows": WineRunner, "fat": FatRunner}


def needs_fault_library(scenario):
    """Whether SCENARIO needs the fault library: for its fault, the file
    system it models, or to count the run's folder listings."""
    return (scenario.fault is not None or scenario.file_system is not None
            or any(step.listings is not None for step in scenario.steps()))


def fits(scenario, target, emulator=None):
    """Whether SCENARIO runs on TARGET: the DOS scenarios also run on FAT
    images, unless they say otherwise.  Under DOSBox-X, which starts once for
    each image, only the scenarios of FAT images alone run there: the rest
    run on its mapped folder.  A scenario of what one emulator's FAT driver
    does runs only under that emulator."""
    if target == "fat" and scenario.fat_emulators is not None \
            and (emulator or "dosbox") not in scenario.fat_emulators:
        return False
    if target == "fat" and emulator == "dosbox-x":
        return scenario.targets == FAT
    if target == "fat" and "dos" in scenario.targets:
        return scenario.on_fat
    return target in scenario.targets


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--target", choices=sorted(RUNNERS), required=True)
    parser.add_argument("--program", required=True)
    parser.add_argument("--interposer", help="the fault library, for the fault scenarios")
    parser.add_argument("--emulator", choices=dosbox.EMULATORS,
                        help="for the dos and fat targets: the emulator to run them in "
                             "(dosbox unless told)")
    parser.add_argument("--only", help="run only scenarios whose name holds this text")
    parser.add_argument("--dos-helpers",
                        help="for the dos and fat targets: the folder of the DOS test helpers "
                             "(VEC1B.COM, FAILDOS.COM...), when it is not the program's")
    parser.add_argument("--sanitized", action="store_true",
                        help="the program runs under AddressSanitizer, whose realloc the "
                             "fault library leaves alone: skip the realloc faults")
    parser.add_argument("--static", action="store_true",
                        help="a static POSIX program, into which the fault library cannot be "
                             "preloaded: skip the scenarios that need it, and check first that "
                             "it is a static position-independent executable")
    parser.add_argument("--run-under", default="",
                        help="for a static POSIX program of another processor: the emulator "
                             "command it runs under, such as 'qemu-aarch64 -cpu cortex-a53'")
    options = parser.parse_args()
    dosbox.skip_unless_installed(options.emulator)

    program = os.path.abspath(options.program)
    if options.emulator:
        if options.target not in ("dos", "fat"):
            parser.error("--emulator is for the dos and fat targets")
        runner = RUNNERS[options.target](program, emulator=options.emulator)
    elif options.static:
        if options.target != "posix":
            parser.error("--static is for the posix target")
        runner = PosixRunner(program, run_under=options.run_under.split())
    else:
        runner = RUNNERS[options.target](program, options.interposer
                                         and os.path.abspath(options.interposer))
    if options.dos_helpers:
        if options.target not in ("dos", "fat"):
            parser.error("--dos-helpers is for the dos and fat targets")
        runner.helpers = Path(options.dos_helpers).resolve()
    scenarios = [s for s in SCENARIOS if fits(s, options.target, options.emulator)
                 and (options.only is None or options.only in s.name)
                 and not (options.sanitized and (s.fault or "").startswith("realloc:"))
                 and not (options.static and needs_fault_library(s))]
    passed = failed = 0
    if options.static:
        # The static programs are built here as for the release: their ELF
        # type is checked as the release test checks it, so that a link at
        # a fixed address shows in every run of the scenarios too.
        faults = static_pie_faults(program)
        if faults:
            failed += 1
            print("FAIL - a static position-independent executable")
            for fault in faults:
                print("    " + fault)
        else:
            passed += 1
            print("ok   - a static position-independent executable")
    scratch = Path(tempfile.mkdtemp(prefix="korval-scenarios-"))
    root = scratch / "C"
    cases = [Case(s, root, n) for n, s in enumerate(scenarios, 1)]
    held = []
    try:
        for case in cases:
            case.folder.mkdir(parents=True)
            for n, step in enumerate(case.steps):
                case.keys_file(n).write_bytes(step.keys)
            case.folder_name = full_folder_name(case, options.target)
            lay_out(case.scenario, case.folder, options.target, case.folder_name)
            if case.scenario.prepare:
                held.append(case.scenario.prepare(case.folder))
            age_files(case.folder)
            case.before = snapshot(case.folder)
            case.times_before = modification_times(case.folder)
        try:
            runner.run_all(cases)
        finally:
            for h in held:
                if h is not None:
                    h.close()
        for case in cases:
            problems = check(case, options.target, snapshot(case.folder),
                             modification_times(case.folder))
            if problems:
                failed += 1
                print("FAIL - %s" % case.scenario.name)
                for problem in problems:
                    print("    " + problem)
            else:
                passed += 1
                print("ok   - %s" % case.scenario.name)
    finally:
        for walk_root, dirs, _ in os.walk(scratch):
            for name in dirs:
                os.chmod(os.path.join(walk_root, name), 0o755)
        shutil.rmtree(scratch)
    print("%d passed, %d failed" % (passed, failed))
    return 1 if failed or not scenarios else 0


if __name__ == "__main__":
    sys.exit(main())
