#!/usr/bin/env python3
"""doc/DEVELOPING.md's map of the ports: every operation that os.h and
layer.h declare has its row, and each cell names the file of that port
that defines it (— for a port that has none)."""
import re
import sys
import unittest
from pathlib import Path

SOURCE = Path(__file__).resolve().parents[1]
PLATFORM = SOURCE / "platform"
INTERFACES = [PLATFORM / "os.h", PLATFORM / "common" / "layer.h"]
GUIDE = SOURCE / "doc" / "DEVELOPING.md"
PORTS = ["posix", "windows", "dos"]


def declared_operations():
    """The routines that the interface headers declare, by name."""
    names = []
    for header in INTERFACES:
        for line in header.read_text().splitlines():
            if line.lstrip().startswith(("//", "#")):
                continue
            match = re.match(r"(?:\[\[noreturn\]\]\s*)?[\w:* ]+?\b([A-Z][A-Z0-9_]+)\(", line)
            if match:
                names.append(match.group(1))
    return names


def map_rows():
    """The map's rows: the operation and the file named for each port."""
    text = GUIDE.read_text()
    start = text.index("| operation |")
    rows = {}
    for line in text[start:].splitlines()[2:]:
        if not line.startswith("|"):
            break
        cells = [cell.strip().strip("`") for cell in line.strip("|").split("|")]
        rows[cells[0]] = cells[1:]
    return rows


def file_named(port, cell):
    """The file a cell names: the port's own, or one of platform/ or of the
    source tree for what a port does not hold itself."""
    for candidate in (PLATFORM / port / cell, PLATFORM / cell, SOURCE / cell):
        if candidate.is_file():
            return candidate
    return None


def defines(path, name):
    """True when PATH holds the definition (a body, not a declaration) of NAME."""
    definition = re.compile(r"^[^\n;/]*\b" + name + r"\([^;{]*\)\s*(?:const\s*)?\{", re.M)
    return definition.search(path.read_text()) is not None


class PortMap(unittest.TestCase):
    def test_every_operation_has_a_row_and_only_those(self):
        self.assertEqual(sorted(map_rows()), sorted(declared_operations()))

    def test_each_cell_names_the_file_that_defines_the_operation(self):
        for name, cells in map_rows().items():
            self.assertEqual(len(cells), len(PORTS), name)
            for port, cell in zip(PORTS, cells):
                with self.subTest(operation=name, port=port):
                    if cell == "—":
                        own = [f for f in (PLATFORM / port).iterdir() if f.suffix == ".cpp"]
                        self.assertFalse([f for f in own if defines(f, name)],
                                         f"{name} is defined on {port}")
                        continue
                    path = file_named(port, cell)
                    self.assertIsNotNone(path, f"{cell} for {name} on {port}")
                    self.assertTrue(defines(path, name), f"{path} does not define {name}")


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0]], verbosity=2)
