#!/usr/bin/env python3
"""Writes a program icon: the product's initial on the editor's colours, at 16, 32 and 48 pixels.

    make_icon.py <letter> <out.ico>

The letter is drawn from a small built-in pixel font (only the initials the products need), so
the icon depends on nothing but this script.
"""
import struct
import sys

# 5 x 7 glyphs, one string a row, '#' a lit pixel.
GLYPHS = {
    "T": ["#####", "..#..", "..#..", "..#..", "..#..", "..#..", "..#.."],
    "P": ["####.", "#...#", "#...#", "####.", "#....", "#....", "#...."],
}

BACKGROUND = (0x14, 0x13, 0x12)  # the editor's window colour
FRAME = (0x3C, 0x3A, 0x37)  # its box frames
ACCENT = (0xD9, 0xA0, 0x61)  # the product name in its header


def pixels(letter, size):
    """Rows of (r, g, b, a), top row first."""
    glyph = GLYPHS[letter]
    rows = [[BACKGROUND + (255,) for _ in range(size)] for _ in range(size)]
    border = max(1, size // 16)
    for y in range(size):
        for x in range(size):
            if x < border or y < border or x >= size - border or y >= size - border:
                rows[y][x] = FRAME + (255,)
    scale = max(1, (size * 5 // 8) // 7)
    width, height = 5 * scale, 7 * scale
    left, top = (size - width) // 2, (size - height) // 2
    for gy, line in enumerate(glyph):
        for gx, cell in enumerate(line):
            if cell != "#":
                continue
            for dy in range(scale):
                for dx in range(scale):
                    rows[top + gy * scale + dy][left + gx * scale + dx] = ACCENT + (255,)
    return rows


def dib(rows):
    """A 32-bit icon image: header (twice the height: colour and mask), bottom-up BGRA, AND mask."""
    size = len(rows)
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    colour = b"".join(bytes((b, g, r, a)) for row in reversed(rows) for (r, g, b, a) in row)
    mask_row = ((size + 31) // 32) * 4
    mask = bytes(mask_row * size)  # every pixel opaque
    return header + colour + mask


def main():
    if len(sys.argv) != 3 or sys.argv[1] not in GLYPHS:
        sys.exit("usage: make_icon.py <%s> <out.ico>" % "|".join(sorted(GLYPHS)))
    letter, out = sys.argv[1], sys.argv[2]
    images = [(size, dib(pixels(letter, size))) for size in (16, 32, 48)]
    data = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for size, image in images:
        data += struct.pack("<BBBBHHII", size, size, 0, 0, 1, 32, len(image), offset)
        offset += len(image)
    data += b"".join(image for _, image in images)
    with open(out, "wb") as f:
        f.write(data)


if __name__ == "__main__":
    main()
