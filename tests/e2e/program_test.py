#!/usr/bin/env python3
"""The three programs as built: what they link or import, their sizes, and
the first instructions of KORVAL.COM.

- korval.exe: a 32-bit console program for Windows XP (5.01) and later that
  imports from KERNEL32.dll alone, only functions of tests/windows_imports.txt
  (each with the first Windows that has it), and fits its size cap.
- korval: needs the C library alone.
- KORVAL.COM: the code up to and including its test for an 80386 holds only
  8086 instructions; the program fits its size caps, for the whole file and
  for all but its texts (the string constants, which the link puts in a
  section .texts of their own).
"""

import argparse
import re
import struct
import subprocess
import sys
import unittest
from pathlib import Path
from xml.etree import ElementTree

HERE = Path(__file__).resolve().parent
SOURCE = HERE.parents[1]
sys.path.insert(0, str(HERE))
from scenarios import VERSION  # noqa: E402
POSIX = WINDOWS = DOS = None

# The program's code and data within 24 KiB, and 5.5 KiB more that the
# restore took past it (6 KiB in all); its manifest, version and
# relocations within 4 KiB more.
WINDOWS_SIZE_CAP = 28 * 1024 + 5632
WINDOWS_SIZE_CAP_BUT_RESOURCES = 24 * 1024 + 5632
# KORVAL.COM's size, and its size without its texts, as they are: a change
# that adds bytes to it states their cost, and these move by that alone.
# (Once 8 KiB and 5 KiB, with 256 and 512 bytes more for refusing what no
# DOS user asked for, the prompt written out before the key and the
# newcomer's no-member line, 656 and 448 more for the folder survey, and 32
# more for the usage screen's last line printed on its own: 9135 bytes, 6108
# without its texts; the compiler's size-first flags and the texts' packed
# blank runs then took it to 8897, and to 6061 without its texts; the
# refusal of two files of one name, the check's reasons and its folder
# line, the survey's news and the help's words on where the check's words
# are defined then added 1544 bytes, 1152 of them outside the texts; a held
# break acted on after each table of a survey, 4 bytes of code; the
# restore, 5584 bytes, 4817 of them outside the texts: its reading of a
# listing, its two passes, its texts and its line of help; and 48 bytes of
# code more for not reading a listing past the size the screen showed;
# then 124 bytes of code fewer with the results' one convention, whose
# results are one byte, and 4 more for refusing DEL in a listing's member
# name, which the check never prints.)
DOS_SIZE_CAP = 15957
DOS_SIZE_CAP_BUT_TEXTS = 11962
XP = (5, 1)
I386 = 0x14C
CONSOLE = 3
DYNAMIC_BASE = 0x40
RESOURCE_TABLE, RELOCATION_TABLE = 2, 5
RT_MANIFEST, RT_VERSION = 24, 16
ASM_V1 = "{urn:schemas-microsoft-com:asm.v1}"
ASM_V3 = "{urn:schemas-microsoft-com:asm.v3}"
COMPATIBILITY = "{urn:schemas-microsoft-com:compatibility.v1}"
VISTA_TO_11 = {"{e2011457-1546-43c5-a5fe-008deee3d3f0}", "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}",
               "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}", "{1f676c76-80e1-4239-95bb-83d0f6d0da78}",
               "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"}


class PortableExecutable:
    """The parts of a PE file the tests read: header fields and imports."""

    def __init__(self, path):
        self.data = Path(path).read_bytes()
        pe = struct.unpack_from("<I", self.data, 0x3C)[0]
        assert self.data[pe:pe + 4] == b"PE\0\0", "no PE signature"
        self.machine, sections, _, _, _, optional_size, _ = struct.unpack_from(
            "<HHIIIHH", self.data, pe + 4)
        optional = pe + 24
        magic = struct.unpack_from("<H", self.data, optional)[0]
        assert magic == 0x10B, "not a 32-bit PE file"
        (self.os_version, self.subsystem_version) = (
            struct.unpack_from("<HH", self.data, optional + 40),
            struct.unpack_from("<HH", self.data, optional + 48))
        self.subsystem, self.dll_characteristics = struct.unpack_from("<HH", self.data,
                                                                      optional + 68)
        self.directories = [struct.unpack_from("<II", self.data, optional + 96 + 8 * i)
                            for i in range(16)]
        import_rva = self.directories[1][0]
        self.sections = []
        self.raw_sizes = {}
        for i in range(sections):
            at = optional + optional_size + 40 * i
            name, size, rva, raw_size, raw = struct.unpack_from("<8sIIII", self.data, at)
            self.sections.append((rva, max(size, raw_size), raw))
            self.raw_sizes[name.rstrip(b"\0").decode("ascii")] = raw_size
        self.imports = self.read_imports(import_rva)

    def resource(self, kind, number):
        """The bytes of resource NUMBER of type KIND (its first language)."""
        base = self.offset(self.directories[RESOURCE_TABLE][0])

        def entry(directory, wanted):
            named, numbered = struct.unpack_from("<HH", self.data, directory + 12)
            for i in range(named + numbered):
                name, target = struct.unpack_from("<II", self.data, directory + 16 + 8 * i)
                if wanted is None or name == wanted:
                    return base + (target & 0x7FFFFFFF)
            raise KeyError("no resource %s %s" % (kind, number))

        leaf = entry(entry(entry(base, kind), number), None)
        rva, size = struct.unpack_from("<II", self.data, leaf)
        return self.data[self.offset(rva):self.offset(rva) + size]

    def offset(self, rva):
        for start, size, raw in self.sections:
            if start <= rva < start + size:
                return raw + rva - start
        raise ValueError("RVA %x is in no section" % rva)

    def string(self, rva):
        at = self.offset(rva)
        return self.data[at:self.data.index(b"\0", at)].decode("ascii")

    def read_imports(self, rva):
        imports = {}
        at = self.offset(rva)
        while True:
            lookup, _, _, name, thunks = struct.unpack_from("<IIIII", self.data, at)
            if name == 0:
                return imports
            functions = imports.setdefault(self.string(name), [])
            entry = self.offset(lookup or thunks)
            while True:
                value = struct.unpack_from("<I", self.data, entry)[0]
                if value == 0:
                    break
                assert not value & 0x80000000, "an import by ordinal"
                functions.append(self.string(value + 2))   # after the hint
                entry += 4
            at += 20


def allowed_imports():
    allowed = {}
    for line in (HERE.parent / "windows_imports.txt").read_text().splitlines():
        if line and not line.startswith("#"):
            name, version = line.split()[:2]
            allowed[name] = tuple(int(part) for part in version.split("."))
    return allowed


class Windows(unittest.TestCase):

    def setUp(self):
        self.program = PortableExecutable(WINDOWS)

    def test_a_32_bit_console_program_for_windows_xp(self):
        self.assertEqual(self.program.machine, I386)
        self.assertEqual(self.program.subsystem, CONSOLE)
        self.assertEqual(self.program.os_version, XP)
        self.assertEqual(self.program.subsystem_version, XP)

    def test_it_imports_from_kernel32_alone_what_windows_xp_has(self):
        self.assertEqual([dll.upper() for dll in self.program.imports], ["KERNEL32.DLL"])
        allowed = allowed_imports()
        self.assertTrue(all(version <= XP for version in allowed.values()))
        for function in next(iter(self.program.imports.values())):
            self.assertIn(function, allowed, "%s is not on the allow-list" % function)

    def test_every_failable_call_can_be_failed_by_the_countdown(self):
        # The one list of the layer's failable kernel32 calls: each is one
        # that the program imports, and the layer makes each only through
        # KERNEL32(), so the countdown build's stand-in takes it.
        header = (SOURCE / "platform/windows/kernel32_calls.h").read_text()
        body = re.search(r"#define KORVAL_FAILABLE_KERNEL32_CALLS\(X\)((?:.*\\\n)*.*)", header)
        listed = re.findall(r"X\((\w+)\)", body.group(1))
        self.assertIn("WriteConsoleW", listed)
        imports = next(iter(self.program.imports.values()))
        layer = "".join(p.read_text() for p in sorted((SOURCE / "platform/windows").glob("*.cpp")))
        for call in listed:
            self.assertIn(call, imports, "%s is listed but not imported" % call)
            self.assertEqual(re.findall(r"(?<![\w(])%s\s*\(" % call, layer), [],
                             "%s called without KERNEL32()" % call)

    def test_it_fits_its_size_caps(self):
        size = Path(WINDOWS).stat().st_size
        self.assertLessEqual(size, WINDOWS_SIZE_CAP)
        resources = self.program.raw_sizes[".rsrc"] + self.program.raw_sizes[".reloc"]
        self.assertLessEqual(size - resources, WINDOWS_SIZE_CAP_BUT_RESOURCES)

    def test_it_is_loaded_at_an_address_of_windows_choice(self):
        self.assertTrue(self.program.dll_characteristics & DYNAMIC_BASE)
        self.assertGreater(self.program.directories[RELOCATION_TABLE][1], 0)

    def test_its_manifest_runs_it_as_invoked_without_virtualization(self):
        # asInvoker, in the asm.v3 namespace that Windows XP SP3 reads; and
        # every Windows from Vista to 11 named as supported.
        manifest = ElementTree.fromstring(self.program.resource(RT_MANIFEST, 1))
        levels = [element.get("level") for element in manifest.iter(ASM_V3 + "requestedExecutionLevel")]
        self.assertEqual(levels, ["asInvoker"])
        self.assertIsNotNone(manifest.find(ASM_V3 + "trustInfo"))
        supported = {element.get("Id") for element in manifest.iter(COMPATIBILITY + "supportedOS")}
        self.assertEqual(supported, VISTA_TO_11)
        identity = manifest.find(ASM_V1 + "assemblyIdentity")
        self.assertEqual(identity.get("version"), VERSION + ".0")

    def test_its_version_resource_gives_the_project_version(self):
        version = self.program.resource(RT_VERSION, 1)
        fixed = version.index(struct.pack("<I", 0xFEEF04BD))
        file_ms, file_ls, product_ms, product_ls = struct.unpack_from("<IIII", version, fixed + 8)
        numbers = [int(part) for part in VERSION.split(".")] + [0]
        packed = ((numbers[0] << 16 | numbers[1]), (numbers[2] << 16 | numbers[3]))
        self.assertEqual((file_ms, file_ls), packed)
        self.assertEqual((product_ms, product_ls), packed)
        strings = version.decode("utf-16-le", "replace")
        for name, value in (("ProductName", "KORVAL"), ("ProductVersion", VERSION),
                            ("FileVersion", VERSION), ("OriginalFilename", "korval.exe"),
                            ("FileDescription", "KORVAL - Paradox Family Member Repair"),
                            ("LegalCopyright", "Copyright (C) 2026 the KORVAL developers")):
            self.assertRegex(strings, re.escape(name) + "\0+" + re.escape(value) + "\0", name)


class Posix(unittest.TestCase):

    def test_it_needs_the_c_library_alone(self):
        dynamic = subprocess.run(["readelf", "-d", POSIX], stdout=subprocess.PIPE, text=True,
                                 check=True).stdout
        self.assertEqual(re.findall(r"\(NEEDED\)\s+Shared library: \[([^\]]+)\]", dynamic),
                         ["libc.so.6"])


# Opcodes of the 80186 and later that an 8086 does not have: pusha, popa,
# bound, arpl, push and imul with immediates, ins and outs, shifts by an
# immediate count, enter and leave; 0F opens the 80286's and later's, 66
# and 67 are the 80386's size prefixes.
NOT_8086 = {0x60, 0x61, 0x62, 0x63, 0x68, 0x69, 0x6A, 0x6B, 0x6C, 0x6D, 0x6E, 0x6F, 0xC0, 0xC1,
            0xC8, 0xC9}
NEVER = {0x0F, 0x66, 0x67}


class Dos(unittest.TestCase):

    def symbol(self, name):
        symbols = subprocess.run(["nm", DOS + ".ELF"], stdout=subprocess.PIPE, text=True,
                                 check=True).stdout
        return int(re.search(r"^([0-9a-f]+) \w %s$" % name, symbols, re.M).group(1), 16)

    def test_the_start_up_to_its_processor_test_holds_8086_instructions_only(self):
        start, end = self.symbol("_start"), self.symbol("start_8086_end")
        self.assertEqual(start, 0x100, "the test is not the program's first code")
        listing = subprocess.run(
            ["objdump", "-d", "-M", "i8086", "--start-address=%#x" % start,
             "--stop-address=%#x" % end, DOS + ".ELF"],
            stdout=subprocess.PIPE, text=True, check=True).stdout
        instructions = re.findall(r"^\s+[0-9a-f]+:\t((?:[0-9a-f]{2} )+)", listing, re.M)
        self.assertGreater(len(instructions), 10)
        covered = 0
        for text in instructions:
            code = bytes.fromhex(text)
            covered += len(code)
            self.assertFalse(NEVER & set(code), "a 0F, 66 or 67 byte in %s" % text)
            self.assertNotIn(code[0], NOT_8086, "an 80186 or later opcode in %s" % text)
        self.assertEqual(covered, end - start, "the listing does not cover the whole test")

    def sections(self):
        """The loaded sections of KORVAL.ELF: name -> (address, size)."""
        listing = subprocess.run(["size", "-A", "-d", DOS + ".ELF"], stdout=subprocess.PIPE,
                                 text=True, check=True).stdout
        return {name: (int(address), int(size)) for name, size, address in
                re.findall(r"^(\.\S+)\s+(\d+)\s+(\d+)$", listing, re.M)}

    def test_it_fits_its_size_caps(self):
        program = Path(DOS + ".COM").read_bytes()
        address, size = self.sections()[".texts"]
        texts = program[address - 0x100:address - 0x100 + size]
        self.assertLessEqual(len(program), DOS_SIZE_CAP)
        self.assertLessEqual(len(program) - size, DOS_SIZE_CAP_BUT_TEXTS)
        # Only texts are counted as texts: printable strings, each ended by
        # a zero, among them the banner's; line ends written as CR LF, the
        # control keys that answer No (Ctrl-C, Ctrl-D, Ctrl-Z, Esc), and
        # the bytes from 83h on that stand for 3 or more blanks are text too.
        self.assertRegex(texts, rb"^(?:[\t\n\r\x03\x04\x1a\x1b\x20-\x7e\x83-\xff]*\0)+$")
        self.assertIn(b"\tDo you wish to continue? (Y/N)\0", texts)


def main():
    global POSIX, WINDOWS, DOS
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--posix", required=True, help="korval")
    parser.add_argument("--windows", required=True, help="korval.exe")
    parser.add_argument("--dos", required=True, help="KORVAL, without .COM or .ELF")
    options, rest = parser.parse_known_args()
    POSIX, WINDOWS, DOS = options.posix, options.windows, options.dos
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)


if __name__ == "__main__":
    main()
