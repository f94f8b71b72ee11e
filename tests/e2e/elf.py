"""What the tests read of a Linux program's ELF headers, through readelf,
which reads them for any processor."""

import re
import subprocess


def elf_header_field(program, field):
    """FIELD of PROGRAM's ELF header as readelf shows it (Machine, Type)."""
    header = subprocess.run(["readelf", "-h", str(program)], stdout=subprocess.PIPE, text=True,
                            check=True).stdout
    return re.search(field + r":\s+(.*)", header).group(1).strip()


def static_pie_faults(program):
    """What keeps PROGRAM from being a static position-independent
    executable, which any Linux loads at a place of its own choosing with
    no dynamic loader: an ELF type other than DYN (a program linked to a
    fixed address is EXEC), a program interpreter, a shared library it
    needs.  Empty when it is one."""
    faults = []
    kind = elf_header_field(program, "Type")
    if "DYN" not in kind:
        faults.append("its ELF type is %s, not DYN" % kind)
    headers = subprocess.run(["readelf", "-d", "-l", str(program)], stdout=subprocess.PIPE,
                             text=True, check=True).stdout
    if "INTERP" in headers:
        faults.append("it names a program interpreter")
    if "(NEEDED)" in headers:
        faults.append("it needs a shared library")
    return faults
