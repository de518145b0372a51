"""Contrast of text on its ground, measured on a screenshot of the desktop.

The screenshot is read as a binary PPM (ImageMagick's import writes one);
no imaging library is needed."""

import collections
import subprocess


def _channel(v):
    v /= 255.0
    return v / 12.92 if v <= 0.03928 else ((v + 0.055) / 1.055) ** 2.4


def luminance(rgb):
    r, g, b = rgb
    return 0.2126 * _channel(r) + 0.7152 * _channel(g) + 0.0722 * _channel(b)


def contrast(a, b):
    la, lb = luminance(a), luminance(b)
    return (max(la, lb) + 0.05) / (min(la, lb) + 0.05)


class Screen:
    """The root window's pixels at one moment."""

    def __init__(self, desktop):
        data = subprocess.run(["import", "-window", "root", "-depth", "8", "ppm:-"], env=desktop.env, check=True,
                              stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, timeout=30).stdout
        # Header: P6, width, height, maximum value, each separated by blanks.
        fields = []
        i = 0
        while len(fields) < 4:
            while data[i:i + 1].isspace():
                i += 1
            j = i
            while not data[j:j + 1].isspace():
                j += 1
            fields.append(data[i:j])
            i = j
        self.width, self.height = int(fields[1]), int(fields[2])
        if fields[0] != b"P6" or int(fields[3]) != 255:
            raise ValueError("not an 8-bit PPM: %r" % fields)
        self.pixels = data[i + 1:]

    def pixel(self, x, y):
        o = (y * self.width + x) * 3
        return tuple(self.pixels[o:o + 3])

    def measure(self, rect):
        """(ink, ground, ratio) of the text in a rectangle: the ground is its
        most frequent colour, the ink the colour of at least three pixels
        farthest in contrast from it."""
        x, y, w, h = rect
        x0, y0 = max(0, x), max(0, y)
        x1, y1 = min(self.width, x + w), min(self.height, y + h)
        counts = collections.Counter(self.pixel(px, py) for py in range(y0, y1) for px in range(x0, x1))
        if not counts:
            return None
        ground = counts.most_common(1)[0][0]
        ink, best = ground, 1.0
        for colour, n in counts.items():
            if n >= 3:
                c = contrast(colour, ground)
                if c > best:
                    ink, best = colour, c
        return ink, ground, best


def hex_colour(rgb):
    return "#%02X%02X%02X" % rgb
