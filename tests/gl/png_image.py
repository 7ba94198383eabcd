"""Reading the 8-bit RGB PNG files that glimmerwing-render writes (tests/support's
reader, with their kind checked)."""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from png_file import png_rows, png_stream  # noqa: E402


def read(path):
    with open(path, "rb") as f:
        return f.read()


def read_png_stream(path):
    """(width, height, the decompressed image stream: each row's filter byte and bytes)."""
    width, height, channels, raw = png_stream(read(path))
    assert channels == 3, f"{path}: not an RGB picture"
    return width, height, raw


def read_png(path):
    """(width, height, rows of RGB bytes) of an 8-bit RGB, non-interlaced PNG."""
    width, height, channels, rows = png_rows(read(path))
    assert channels == 3, f"{path}: not an RGB picture"
    return width, height, rows
