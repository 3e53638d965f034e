#!/usr/bin/env python3
"""Draws the pictures and the click of the flat check box (TPCheck).

Writes, reproducibly (same bytes on every run, standard library only):
  data/images/check/<Name>.png  eleven 16 x 16 images, 4-bit palette PNG in
                                the classic 16-colour palette; the bottom-left
                                pixel is magenta, the transparent key colour
  data/images/handd.png         32 x 32 pointing-hand cursor (RGBA), hot spot
                                at its top-left corner
  data/sound/klik.wav           57 ms click, 16-bit mono PCM at 22,050 Hz

Usage: tools/make_check_assets.py [repository root]
Every picture below is drawn here as a character map, one character a pixel.
"""

import math
import os
import struct
import sys
import wave
import zlib

# The classic 16-colour palette, in its usual index order.
PALETTE = [
    ("K", (0x00, 0x00, 0x00)),  # black
    ("M", (0x80, 0x00, 0x00)),  # maroon
    ("G", (0x00, 0x80, 0x00)),  # green
    ("O", (0x80, 0x80, 0x00)),  # olive
    ("N", (0x00, 0x00, 0x80)),  # navy
    ("P", (0x80, 0x00, 0x80)),  # purple
    ("T", (0x00, 0x80, 0x80)),  # teal
    ("S", (0xC0, 0xC0, 0xC0)),  # silver
    ("D", (0x80, 0x80, 0x80)),  # grey
    ("R", (0xFF, 0x00, 0x00)),  # red
    ("L", (0x00, 0xFF, 0x00)),  # lime
    ("Y", (0xFF, 0xFF, 0x00)),  # yellow
    ("B", (0x00, 0x00, 0xFF)),  # blue
    (".", (0xFF, 0x00, 0xFF)),  # magenta: the transparent key
    ("A", (0x00, 0xFF, 0xFF)),  # aqua
    ("W", (0xFF, 0xFF, 0xFF)),  # white
]
INDEX = {ch: i for i, (ch, _) in enumerate(PALETTE)}

# --- the boxes ----------------------------------------------------------------
# Raised three-dimensional edge: white and silver light the top and left,
# grey and black shade the bottom and right. "I" stands for the inside.
BOX_3D = [
    "................",
    ".WWWWWWWWWWWWWK.",
    ".WSSSSSSSSSSSDK.",
    ".WSIIIIIIIIIIDK.",
    ".WSIIIIIIIIIIDK.",
    ".WSIIIIIIIIIIDK.",
    ".WSIIIIIIIIIIDK.",
    ".WSIIIIIIIIIIDK.",
    ".WSIIIIIIIIIIDK.",
    ".WSIIIIIIIIIIDK.",
    ".WSIIIIIIIIIIDK.",
    ".WSIIIIIIIIIIDK.",
    ".WSIIIIIIIIIIDK.",
    ".WDDDDDDDDDDDDK.",
    ".KKKKKKKKKKKKKK.",
    "................",
]
# Flat: a grey one-pixel square.
BOX_FLAT = [
    "................",
    ".DDDDDDDDDDDDDD.",
    ".DIIIIIIIIIIIID.",
    ".DIIIIIIIIIIIID.",
    ".DIIIIIIIIIIIID.",
    ".DIIIIIIIIIIIID.",
    ".DIIIIIIIIIIIID.",
    ".DIIIIIIIIIIIID.",
    ".DIIIIIIIIIIIID.",
    ".DIIIIIIIIIIIID.",
    ".DIIIIIIIIIIIID.",
    ".DIIIIIIIIIIIID.",
    ".DIIIIIIIIIIIID.",
    ".DIIIIIIIIIIIID.",
    ".DDDDDDDDDDDDDD.",
    "................",
]

# --- the marks (kept inside columns and rows 3 to 12, the 3-D box's inside) ---
CROSS = [
    "................",
    "................",
    "................",
    "...CE......CE...",
    "...CCE....CCE...",
    "....CCE..CCE....",
    ".....CCECCE.....",
    "......CCCE......",
    "......CCCE......",
    ".....CCECCE.....",
    "....CCE..CCE....",
    "...CCE....CCE...",
    "...CE......CE...",
    "................",
    "................",
    "................",
]
HOOK = [
    "................",
    "................",
    "................",
    "................",
    "...........CE...",
    "..........CCE...",
    ".........CCE....",
    "...C....CCE.....",
    "...CC..CCE......",
    "...CCCCCE.......",
    "....CCCE........",
    ".....CE.........",
    "................",
    "................",
    "................",
    "................",
]
BALL = [
    "................",
    "................",
    "................",
    "................",
    "......EEEE......",
    ".....ECCCCE.....",
    "....ECWCCCCE....",
    "....ECCCCCCE....",
    "....ECCCCCCE....",
    "....ECCCCCCE....",
    ".....ECCCCE.....",
    "......EEEE......",
    "................",
    "................",
    "................",
    "................",
]


def paint(template, **colours):
    """Replaces the placeholder letters of a template by palette letters."""
    return ["".join(colours.get(ch, ch) for ch in row) for row in template]


IMAGES = {
    "Blank": paint(BOX_3D, I="W"),
    "BlankFlat": paint(BOX_FLAT, I="W"),
    "Enabled": paint(BOX_3D, I="."),
    "EnabledFlat": paint(BOX_FLAT, I="."),
    "CheckIks": paint(CROSS, C="R", E="M"),     # red cross
    "CheckOk": paint(HOOK, C="B", E="N"),       # blue check mark
    "CHECKELLI": paint(BALL, C="B", E="N"),     # blue ball
    "CHECKEIKSB": paint(CROSS, C="B", E="N"),   # blue cross
    "CHECKIKSG": paint(CROSS, C="G", E="T"),    # green cross
    "CHECKOKG": paint(HOOK, C="L", E="G"),      # lime check mark
    "CheckOkR": paint(HOOK, C="R", E="M"),      # red check mark
}

# --- the hand cursor: index finger up, its tip in the top-left corner ----------
HAND = [
    ".KKK.............",
    "KWWWK............",
    "KWWWK............",
    "KWWWK............",
    "KWWWK............",
    "KWWWKKKK.........",
    "KWWWKWWWKKK......",
    "KWWWKWWWKWWKKK...",
    "KWWWKWWWKWWKWWK..",
    "KWWWWWWWWWWWWWK..",
    "KWWWWWWWWWWWWWK..",
    "KWWWWWWWWWWWWWK..",
    "KWWWWWWWWWWWWWK..",
    ".KWWWWWWWWWWWWK..",
    "..KWWWWWWWWWWK...",
    "...KWWWWWWWWWK...",
    "...KKKKKKKKKKK...",
]
CURSOR_SIZE = 32


def png_chunk(kind, data):
    return (struct.pack(">I", len(data)) + kind + data
            + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))


def png_file(width, height, colour_type, bit_depth, rows, plte=None):
    raw = b"".join(b"\x00" + row for row in rows)  # filter type 0 on every row
    out = b"\x89PNG\r\n\x1a\n"
    out += png_chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, bit_depth, colour_type, 0, 0, 0))
    if plte is not None:
        out += png_chunk(b"PLTE", plte)
    out += png_chunk(b"IDAT", zlib.compress(raw, 9))
    out += png_chunk(b"IEND", b"")
    return out


def palette_png(pixels):
    assert len(pixels) == 16 and all(len(r) == 16 for r in pixels)
    assert pixels[15][0] == ".", "the bottom-left pixel must be the key colour"
    rows = []
    for r in pixels:
        idx = [INDEX[ch] for ch in r]
        rows.append(bytes((idx[i] << 4) | idx[i + 1] for i in range(0, 16, 2)))
    plte = b"".join(bytes(rgb) for _, rgb in PALETTE)
    return png_file(16, 16, 3, 4, rows, plte)


def cursor_png():
    colours = {"K": (0, 0, 0, 255), "W": (255, 255, 255, 255), ".": (0, 0, 0, 0)}
    rows = []
    for y in range(CURSOR_SIZE):
        line = HAND[y] if y < len(HAND) else ""
        line = line.ljust(CURSOR_SIZE, ".")
        rows.append(b"".join(bytes(colours[ch]) for ch in line))
    return png_file(CURSOR_SIZE, CURSOR_SIZE, 6, 8, rows)


# --- the click -----------------------------------------------------------------
RATE = 22050
DURATION_MS = 57
FRAMES = round(RATE * DURATION_MS / 1000)  # 1257 frames


def click_samples():
    """A dry tick: a short burst of noise over a fast-decaying 1.8 kHz tone."""
    state = 0x2545F491
    out = []
    for i in range(FRAMES):
        state = (state * 1103515245 + 12345) & 0x7FFFFFFF  # fixed generator: same bytes every run
        noise = state / 0x3FFFFFFF - 1.0
        t = i / RATE
        v = 0.55 * noise * math.exp(-i / 90.0) + 0.45 * math.sin(2 * math.pi * 1800 * t) * math.exp(-i / 240.0)
        fade = min(1.0, (FRAMES - 1 - i) / 64.0)  # ends at silence, no pop
        out.append(max(-32767, min(32767, int(round(v * fade * 0.8 * 32767)))))
    return out


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
    for name, pixels in IMAGES.items():
        write(os.path.join(root, "data", "images", "check", name + ".png"), palette_png(pixels))
    write(os.path.join(root, "data", "images", "handd.png"), cursor_png())
    wav_path = os.path.join(root, "data", "sound", "klik.wav")
    os.makedirs(os.path.dirname(wav_path), exist_ok=True)
    with wave.open(wav_path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(b"".join(struct.pack("<h", s) for s in click_samples()))


if __name__ == "__main__":
    main()
