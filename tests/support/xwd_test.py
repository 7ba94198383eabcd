#!/usr/bin/env python3
"""The xwd decoder of the X tests (xtest.read_xwd) on dumps built here byte by byte:
every pixel must come back as it was put in, whatever its size, the line padding and
the byte order, and a dump it cannot read must be refused rather than read garbled."""

import os
import struct
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import cases  # noqa: E402
import xtest  # noqa: E402

PADDING = 0xAB  # in the bytes after each line's pixels: read as a pixel, it shows


def colour(x, y):
    return (10 * x + 1, 20 * y + 2, 30 + x + y)


def make_dump(width, height, header_bits, stored_bits, pad, lsb_first, line_bytes=None):
    """A TrueColor ZPixmap dump as xwd writes it: header, window name, colour map, pixels
    of stored_bits each, lines of line_bytes (by default as the pad gives them)."""
    if line_bytes is None:
        line_bytes = (width * stored_bits + pad - 1) // pad * pad // 8
    name = b"test\0\0\0\0"
    ncolors = 2
    header = [100 + len(name), 7, 2, 24, width, height, 0, 0 if lsb_first else 1, 32,
              0 if lsb_first else 1, pad, header_bits, line_bytes, 4, 0xFF0000, 0x00FF00,
              0x0000FF, 8, 256, ncolors, width, height, 0, 0, 0]
    pixels = b""
    for y in range(height):
        line = b""
        for x in range(width):
            r, g, b = colour(x, y)
            value = ((r << 16) | (g << 8) | b) & ((1 << stored_bits) - 1)
            line += value.to_bytes(stored_bits // 8, "little" if lsb_first else "big")
        pixels += line + bytes([PADDING]) * (line_bytes - len(line))
    return struct.pack(">25I", *header) + name + b"\x11" * (12 * ncolors) + pixels


def case_decodes(args):
    rows = [
        # name, width, bits in the header, bits stored, pad, LSB first
        ("24 bits, lines padded to 4 bytes, 1 wide", 1, 24, 24, 32, True),
        ("24 bits, lines padded to 4 bytes, 2 wide", 2, 24, 24, 32, True),
        ("24 bits, lines padded to 4 bytes, 3 wide", 3, 24, 24, 32, True),
        ("24 bits, lines padded to 4 bytes, 5 wide", 5, 24, 24, 32, True),
        ("24 bits, most significant byte first", 3, 24, 24, 32, False),
        ("24 bits, unpadded lines", 4, 24, 24, 8, True),
        ("32 bits", 3, 32, 32, 32, True),
        ("32 bits, most significant byte first", 2, 32, 32, 32, False),
        ("xwd's dump of several visuals: 24 in the header, 32 stored", 3, 24, 32, 8, True),
    ]
    results = []
    for name, width, header_bits, stored_bits, pad, lsb_first in rows:
        height = 3
        image = xtest.read_xwd(make_dump(width, height, header_bits, stored_bits, pad,
                                         lsb_first))
        results.append((not isinstance(image, str) and list(image.rgb_rows()) ==
                        [[colour(x, y) for x in range(width)] for y in range(height)], name))
    cases.check_all(results)


def case_refuses(args):
    refused = [
        ("16 bits per pixel", make_dump(2, 2, 16, 16, 32, True)),
        ("a line length that fits no pixel size", make_dump(2, 2, 24, 24, 32, True,
                                                            line_bytes=7)),
        ("pixels cut short", make_dump(3, 3, 32, 32, 32, True)[:-4]),
        ("no header", b"\0" * 40),
    ]
    cases.check_all((isinstance(xtest.read_xwd(dump), str), "refused: " + name)
                    for name, dump in refused)


if __name__ == "__main__":
    cases.main(cases.collect(globals()))
