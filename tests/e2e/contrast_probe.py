#!/usr/bin/python3
"""Measures the contrast of text against its background in a region of a screenshot.

  contrast_probe.py IMAGE X Y WIDTH HEIGHT   prints "background #rrggbb, text #rrggbb,
                                             ratio R" for the region

The background is the region's most common colour; the text is taken from the pixels that
stand out most from it (the 25th strongest, so that a stray pixel does not decide). The
ratio is the WCAG contrast ratio of the two.
"""
import collections
import subprocess
import sys


def luminance(rgb):
    def channel(value):
        value /= 255
        return value / 12.92 if value <= 0.03928 else ((value + 0.055) / 1.055) ** 2.4

    r, g, b = (channel(v) for v in rgb)
    return 0.2126 * r + 0.7152 * g + 0.0722 * b


def ratio(a, b):
    light, dark = sorted((luminance(a), luminance(b)), reverse=True)
    return (light + 0.05) / (dark + 0.05)


def main():
    image, x, y, width, height = sys.argv[1], *map(int, sys.argv[2:6])
    raw = subprocess.run(
        ["convert", image, "-crop", f"{width}x{height}+{x}+{y}", "-depth", "8", "rgb:-"],
        check=True,
        capture_output=True,
    ).stdout
    pixels = [tuple(raw[i : i + 3]) for i in range(0, len(raw) - 2, 3)]
    background = collections.Counter(pixels).most_common(1)[0][0]
    strong = sorted(pixels, key=lambda p: ratio(p, background), reverse=True)
    text = strong[min(24, len(strong) - 1)]
    hex_of = lambda p: "#%02x%02x%02x" % p  # noqa: E731
    print(f"background {hex_of(background)}, text {hex_of(text)}, ratio {ratio(text, background):.2f}")


main()
