#!/usr/bin/env python3
"""Checks a screenshot of the X screen (an xwd dump of the root window) for the
full-screen saver: a window covering the screen (no trace left of the root weave that
Xvfb -retro shows, white pixels each between four black ones) with butterflies on it
(enough pixels of clear colour).
Usage: screen_check.py SHOT.xwd   exit 0 when both hold; prints what it counted."""
import struct
import sys

MIN_COLOURED = 200        # pixels of clear colour: some butterflies at least
MAX_WEAVE_SHARE = 0.002   # the bare root is half weave; a covering window has none


def read_xwd(path):
    with open(path, "rb") as f:
        data = f.read()
    fields = struct.unpack(">25I", data[:100])
    header_size, _, _, depth, width, height = fields[:6]
    byte_order, bits_per_pixel, bytes_per_line = fields[7], fields[11], fields[12]
    ncolors = fields[19]
    if bits_per_pixel != 32 or depth != 24:
        raise SystemExit(f"screen_check: unexpected format {depth}/{bits_per_pixel}")
    offset = header_size + ncolors * 12
    return data[offset:], width, height, bytes_per_line, byte_order


def main():
    pixels, width, height, stride, byte_order = read_xwd(sys.argv[1])
    order = "<" if byte_order == 0 else ">"
    rows = [[v & 0xFFFFFF for v in struct.unpack_from(f"{order}{width}I", pixels, y * stride)]
            for y in range(height)]
    weave = coloured = 0
    for y in range(height):
        row = rows[y]
        for x, value in enumerate(row):
            if value == 0xFFFFFF:
                if (0 < x < width - 1 and 0 < y < height - 1 and row[x - 1] == 0 and
                        row[x + 1] == 0 and rows[y - 1][x] == 0 and rows[y + 1][x] == 0):
                    weave += 1
            elif value:
                r, g, b = value >> 16, (value >> 8) & 255, value & 255
                if max(r, g, b) - min(r, g, b) >= 40:
                    coloured += 1
    print(f"screen_check: {width}x{height}, {weave} weave, {coloured} coloured")
    covered = weave <= MAX_WEAVE_SHARE * width * height
    return 0 if covered and coloured >= MIN_COLOURED else 1


if __name__ == "__main__":
    sys.exit(main())
