#!/usr/bin/env python3
"""Draws the bitmaps of the skinned window frame and the application icon.

Writes 24-bit PNG files (standard library only, no imaging package needed):
  data/images/frame/{TL,TC,TR,xn,xs,xc,L,R,BLcon,BRcon,BL,BC,BR}.png
  data/icons/hicolor/<n>x<n>/apps/kestrix.png  for the usual hicolor sizes

Re-run after changing a colour or a shape:  python3 tools/make_frame_images.py
All drawings are our own.
"""
import math
import os
import struct
import sys
import zlib

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

# The colour that the window turns transparent (rounded top corners).
KEY = (120, 70, 70)
SLATE = (44, 58, 74)         # outline and edges
SLATE_LIGHT = (78, 96, 116)  # inner highlight of the edges
BAR_TOP = (226, 233, 242)    # title bar gradient, top row
BAR_BOTTOM = (164, 180, 200)  # title bar gradient, bottom row
TITLE_H = 24

# Pixels of the key colour at the start of rows 0..4 of the left title-bar end.
CORNER = [5, 3, 2, 1, 1]


def write_png(path, width, height, pixels):
    """pixels: list of rows, each a list of (r, g, b) or, for all pixels, (r, g, b, a)."""
    channels = len(pixels[0][0])
    raw = bytearray()
    for row in pixels:
        assert len(row) == width
        raw.append(0)
        for p in row:
            assert len(p) == channels
            raw += bytes(p)
    assert len(pixels) == height

    def chunk(tag, data):
        c = struct.pack(">I", len(data)) + tag + data
        return c + struct.pack(">I", zlib.crc32(tag + data) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n"
    colour_type = 6 if channels == 4 else 2
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, colour_type, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(bytes(raw), 9))
    png += chunk(b"IEND", b"")
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(png)


def mix(a, b, t):
    t = max(0.0, min(1.0, t))
    return tuple(int(round(a[i] + (b[i] - a[i]) * t)) for i in range(3))


def bar_colour(y):
    """Title bar gradient with the outline in the first and last rows."""
    if y == 0:
        return SLATE
    if y == TITLE_H - 1:
        return SLATE_LIGHT
    return mix(BAR_TOP, BAR_BOTTOM, (y - 1) / (TITLE_H - 3))


def title_middle(width):
    return [[bar_colour(y) for _ in range(width)] for y in range(TITLE_H)]


def title_left(width):
    rows = title_middle(width)
    for y in range(TITLE_H):
        rows[y][0] = SLATE
        if y > 0:
            rows[y][1] = mix(SLATE, bar_colour(y), 0.55)
    for y, n in enumerate(CORNER):
        for x in range(n):
            rows[y][x] = KEY
        rows[y][n] = SLATE  # the outline follows the rounding
    return rows


def mirror(rows):
    return [list(reversed(r)) for r in rows]


def close_button(base, hilite, inverted):
    """18 x 18: a red rounded square with a white cross on the title bar."""
    size, top = 18, 4  # placed 4 pixels below the title bar's top
    rows = []
    for y in range(size):
        row = []
        for x in range(size):
            bg = bar_colour(top + y)
            # distance outside a rounded square of radius 4
            cx = min(max(x + 0.5, 4.0), size - 4.0)
            cy = min(max(y + 0.5, 4.0), size - 4.0)
            d = math.hypot(x + 0.5 - cx, y + 0.5 - cy)
            t = (y / (size - 1))
            if inverted:
                t = 1 - t
            fill = mix(hilite, base, t)
            if d > 4.0:
                row.append(bg)
            elif d > 3.2:
                row.append(mix(mix(base, SLATE, 0.5), bg, (d - 3.2) / 0.8))
            else:
                row.append(fill)
        rows.append(row)
    # the cross
    for i in range(5, 13):
        for dx in (0, 1):
            for (x, y) in ((i + dx, i), (size - 1 - i - dx, i)):
                if 0 <= x < size:
                    rows[y][x] = (255, 255, 255)
    return rows


def edge(width, height, left_side):
    rows = []
    for _ in range(height):
        row = [SLATE] * width
        inner = width - 2 if left_side else 1
        row[inner] = SLATE_LIGHT
        rows.append(row)
    return rows


def bottom(width, height):
    rows = []
    for y in range(height):
        colour = SLATE_LIGHT if y == 1 else SLATE
        rows.append([colour] * width)
    return rows


def frame_images():
    out = os.path.join(ROOT, "data", "images", "frame")
    images = {
        "TL": title_left(120),
        "TC": title_middle(30),
        "TR": mirror(title_left(33)),
        "xn": close_button((196, 36, 36), (236, 104, 96), False),
        "xs": close_button((236, 84, 30), (255, 170, 120), False),
        "xc": close_button((236, 84, 30), (255, 170, 120), True),
        "L": edge(6, 20, True),
        "R": edge(6, 20, False),
        "BLcon": bottom(6, 3),
        "BRcon": bottom(6, 3),
        "BL": bottom(28, 6),
        "BC": bottom(28, 6),
        "BR": bottom(28, 6),
    }
    # the joints continue the edges' highlight into the bottom
    for name, left in (("BLcon", True), ("BRcon", False)):
        for row in images[name]:
            row[4 if left else 1] = SLATE_LIGHT
    for name, rows in images.items():
        write_png(os.path.join(out, name + ".png"), len(rows[0]), len(rows), rows)


def icon(size):
    """A slate tile with a white page and a red magnifying glass, on transparency."""
    ss = 4  # supersampling
    n = size * ss
    acc = [[[0.0, 0.0, 0.0, 0.0] for _ in range(size)] for _ in range(size)]
    for py in range(n):
        for px in range(n):
            x, y = (px + 0.5) / n, (py + 0.5) / n
            c = None  # outside the tile: transparent
            # rounded tile
            cx, cy = min(max(x, 0.16), 0.84), min(max(y, 0.16), 0.84)
            if math.hypot(x - cx, y - cy) <= 0.14:
                c = mix(SLATE_LIGHT, SLATE, y)
                # page with a folded corner
                if 0.24 <= x <= 0.66 and 0.16 <= y <= 0.80 and not (x + (0.80 - y) > 0.66 + 0.64 - 0.16 - 0.16 and y < 0.30):
                    c = (246, 248, 252)
                    if 0.30 <= x <= 0.58 and any(abs(y - ly) < 0.018 for ly in (0.32, 0.42, 0.52)):
                        c = (150, 164, 182)
                # magnifier ring and handle
                r = math.hypot(x - 0.58, y - 0.58)
                if 0.13 <= r <= 0.19:
                    c = (206, 40, 40)
                elif r < 0.13:
                    c = mix(c, (255, 220, 210), 0.35)
                hx, hy = x - 0.71, y - 0.71
                along = (hx + hy) / math.sqrt(2)
                across = abs(hx - hy) / math.sqrt(2)
                if 0.0 <= along <= 0.17 and across <= 0.045:
                    c = (150, 24, 24)
            a = acc[py // ss][px // ss]
            if c is not None:
                for i in range(3):
                    a[i] += c[i]
                a[3] += 1
    k = ss * ss
    out = []
    for row in acc:
        line = []
        for r, g, b, cover in row:
            if cover == 0:
                line.append((0, 0, 0, 0))
            else:
                line.append((int(round(r / cover)), int(round(g / cover)), int(round(b / cover)),
                             int(round(255 * cover / k))))
        out.append(line)
    return out


def icons():
    for size in (16, 22, 24, 32, 48, 64, 128, 256):
        path = os.path.join(ROOT, "data", "icons", "hicolor", "%dx%d" % (size, size), "apps", "kestrix.png")
        write_png(path, size, size, icon(size))


if __name__ == "__main__":
    frame_images()
    icons()
    sys.exit(0)
