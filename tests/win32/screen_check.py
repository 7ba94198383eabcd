#!/usr/bin/env python3
"""Checks a screenshot of the X screen (an xwd dump of the root window) for the
full-screen saver: a window covering the screen (no trace left of the root weave that
Xvfb -retro shows, white pixels each between four black ones) with butterflies on it
(enough pixels of clear colour).
Usage: screen_check.py SHOT.xwd   exit 0 when both hold; prints what it counted."""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import xtest  # noqa: E402  (the shared X test helpers and their xwd decoder, in tests/support)

MIN_COLOURED = 200        # pixels of clear colour: some butterflies at least
MAX_WEAVE_SHARE = 0.002   # the bare root is half weave; a covering window has none


def main():
    with open(sys.argv[1], "rb") as f:
        image = xtest.read_xwd(f.read())
    if isinstance(image, str):
        raise SystemExit("screen_check: " + image)
    width, height = image.width, image.height
    rows = [[(r << 16) | (g << 8) | b for r, g, b in row] for row in image.rgb_rows()]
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
