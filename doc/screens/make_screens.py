#!/usr/bin/env python3
"""Makes the README's pictures of KORVAL's screens from a real run.

Runs KORVAL.COM under DOSBox on a copy of the example family, dumps the
80x25 text screen (characters and attributes) from video memory at two
moments, the confirmation prompt and a finished walk, and renders each to
a PNG with the VGA font of Debian's console-setup-linux package.
"""

import argparse
import gzip
import shutil
import struct
import sys
import tempfile
import zlib
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
sys.path.insert(0, str(ROOT / "tests" / "e2e"))
import dosbox  # noqa: E402

FONT = Path("/usr/share/consolefonts/Lat15-VGA16.psf.gz")
ROWS, COLUMNS = 25, 80
UP_ARROW, KEY_Y = "4800", "1579"

# The 16 colours of the VGA text palette.
PALETTE = [(0, 0, 0), (0, 0, 170), (0, 170, 0), (0, 170, 170), (170, 0, 0), (170, 0, 170),
           (170, 85, 0), (170, 170, 170), (85, 85, 85), (85, 85, 255), (85, 255, 85),
           (85, 255, 255), (255, 85, 85), (255, 85, 255), (255, 255, 85), (255, 255, 255)]

# Code page 437 above 7Fh, for the characters a screen may hold.
CP437_HIGH = ("ÇüéâäàåçêëèïîìÄÅÉæÆôöòûùÿÖÜ¢£¥₧ƒáíóúñÑªº¿⌐¬½¼¡«»░▒▓│┤╡╢╖╕╣║╗╝╜╛┐└┴┬├─┼╞╟╚╔╩╦╠═╬"
              "╧╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀αßΓπΣσµτΦΘΩδ∞φε∩≡±≥≤⌠⌡÷≈°∙·√ⁿ²■\u00a0")


def load_font(path):
    """A PSF1 or PSF2 console font: (width, height, {character: glyph rows})."""
    data = gzip.open(path).read()
    if data[:2] == b"\x36\x04":
        mode, height = data[2], data[3]
        count, width, offset, row_bytes = (512 if mode & 1 else 256), 8, 4, 1
        has_table = mode & 2
    elif data[:4] == b"\x72\xb5\x4a\x86":
        _, offset, flags, count, size, height, width = struct.unpack("<7I", data[4:32])
        row_bytes = (width + 7) // 8
        has_table = flags & 1
    else:
        raise ValueError("%s is not a PSF font" % path)
    size = row_bytes * height
    glyphs = [data[offset + i * size: offset + (i + 1) * size] for i in range(count)]
    table = {}
    if has_table:
        position = offset + count * size
        if data[:2] == b"\x36\x04":
            for index in range(count):
                while True:
                    (code,) = struct.unpack("<H", data[position:position + 2])
                    position += 2
                    if code == 0xFFFF:
                        break
                    if code != 0xFFFE:
                        table.setdefault(chr(code), glyphs[index])
        else:
            for index in range(count):
                end = data.index(b"\xff", position)
                for text in data[position:end].split(b"\xfe")[0:1]:
                    for c in text.decode("utf-8", "replace"):
                        table.setdefault(c, glyphs[index])
                position = end + 1
    else:
        table = {chr(i): glyphs[i] for i in range(count)}
    return width, height, row_bytes, table


def character_of(code):
    if code < 0x20:
        return " "
    if code < 0x80:
        return chr(code)
    return CP437_HIGH[code - 0x80]


def png(width, height, pixels):
    """An RGB PNG of rows of (r, g, b) pixels."""
    raw = b"".join(b"\x00" + bytes(v for p in row for v in p) for row in pixels)

    def chunk(kind, body):
        return (struct.pack(">I", len(body)) + kind + body +
                struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF))

    return (b"\x89PNG\r\n\x1a\n" +
            chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def render(dump, font, show_cursor):
    width, height, row_bytes, glyphs = font
    blank = glyphs[" "]
    pixels = []
    row_cursor, column_cursor = dump[-2], dump[-1]
    for row in range(ROWS):
        lines = [[] for _ in range(height)]
        for column in range(COLUMNS):
            cell = 2 * (row * COLUMNS + column)
            code, attribute = dump[cell], dump[cell + 1]
            glyph = glyphs.get(character_of(code), blank)
            foreground, background = PALETTE[attribute & 15], PALETTE[(attribute >> 4) & 7]
            cursor_here = show_cursor and (row, column) == (row_cursor, column_cursor)
            for y in range(height):
                bits = int.from_bytes(glyph[y * row_bytes:(y + 1) * row_bytes], "big")
                for x in range(width):
                    on = bits >> (row_bytes * 8 - 1 - x) & 1 or (cursor_here and y >= height - 2)
                    lines[y].append(foreground if on else background)
        pixels += lines
    return png(COLUMNS * width, ROWS * height, pixels)


def dump_screens(programs):
    """Runs the example under DOSBox and answers the two screen dumps."""
    scratch = Path(tempfile.mkdtemp(prefix="korval-screens-"))
    try:
        drive_c = scratch / "C"
        shutil.copytree(ROOT / "example" / "family", drive_c / "FAMILY")
        for program in ("KORVAL.COM", "KEYIN.COM", "SCRDUMP.COM"):
            shutil.copy(Path(programs) / program, drive_c / program)
        lines = ["CD C:\\FAMILY", "CLS",
                 "C:\\KEYIN.COM " + UP_ARROW, "C:\\KORVAL.COM CUST.*", "C:\\SCRDUMP.COM C:\\ASK.SCR",
                 "C:\\KEYIN.COM " + KEY_Y, "C:\\KORVAL.COM CUST.*", "C:\\SCRDUMP.COM C:\\WALK.SCR"]
        dosbox.run_batch(drive_c, lines)
        return (drive_c / "ASK.SCR").read_bytes(), (drive_c / "WALK.SCR").read_bytes()
    finally:
        shutil.rmtree(scratch)


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--programs", required=True,
                        help="folder holding KORVAL.COM, KEYIN.COM and SCRDUMP.COM")
    parser.add_argument("--out", default=str(Path(__file__).resolve().parent))
    options = parser.parse_args()
    font = load_font(FONT)
    ask, walk = dump_screens(options.programs)
    out = Path(options.out)
    (out / "confirm.png").write_bytes(render(ask, font, show_cursor=True))
    (out / "walk.png").write_bytes(render(walk, font, show_cursor=False))
    print("wrote", out / "confirm.png", "and", out / "walk.png")


if __name__ == "__main__":
    main()
