#!/usr/bin/env python3
"""Real sample types are identified by the shipped header signature block:
small fixture headers, matched the way the content analysis does (header
as upper-case hex of the first bytes, '?' matches any digit, content strings
searched in the upper-cased content, longest signature first)."""

import os
import struct
import sys
import unittest

BLOCKS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "data", "blocks")
HEADER_WINDOW_BYTES = 1300
TOP = 5


def load_table():
    with open(os.path.join(BLOCKS, "HEADERSIGS.txt"), "rb") as f:
        lines = f.read().decode("cp1252").split("\r\n")
    return [tuple(lines[3 * k:3 * k + 3]) for k in range(len(lines) // 3)]


def header_matches(sig, header_hex):
    if len(sig) > len(header_hex):
        return False  # the file is shorter than the signature
    return all(s == "?" or s == h for s, h in zip(sig, header_hex))


def content_matches(content_line, content):
    strings = content_line.upper().replace("'", "\0").split("<|>")[1:-1]
    for s in strings:
        s = s[1:] if s.startswith(">") else s
        if s.encode("latin-1") not in content:
            return False
    return True


def ranked_matches(table, data):
    header_hex = data[:HEADER_WINDOW_BYTES].hex().upper()
    content = bytes(b - 32 if 97 <= b <= 122 else b for b in data)
    hits = [(k, e) for k, e in enumerate(table)
            if header_matches(e[0], header_hex) and content_matches(e[1], content)]
    hits.sort(key=lambda h: (-len(h[1][0]), h[0]))
    return [e for _, e in hits]


def extensions(entry):
    return entry[2].split("<|>", 1)[0].split("/")


def riff(kind, chunk):
    body = kind + chunk
    return b"RIFF" + struct.pack("<I", len(body)) + body


def pe_image():
    dos = bytearray(b"MZ" + b"\x90\x00\x03\x00\x00\x00\x04\x00\x00\x00\xff\xff\x00\x00")
    dos += b"\xb8" + bytes(7) + b"\x40" + bytes(0x3C - 25)
    dos += struct.pack("<I", 0x80)
    dos += bytes(0x80 - len(dos))
    return bytes(dos) + b"PE\0\0" + struct.pack("<HHIIIHH", 0x14C, 1, 0, 0, 0, 0xE0, 0x102) + \
        struct.pack("<H", 0x10B) + bytes(200)


SAMPLES = [
    # (type, expected extensions, fixture bytes); "" stands for a type that
    # has no usual extension, and then the type name must name the kind.
    ("PNG", {"PNG"}, b"\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\0\x01\0\0\0\x01\x08\x02\0\0\0\x90wS\xde"),
    ("JPEG", {"JPG"}, b"\xff\xd8\xff\xe0\0\x10JFIF\0\x01\x01\0\0\x01\0\x01\0\0\xff\xdb\0C\0"),
    ("GIF", {"GIF"}, b"GIF89a\x01\0\x01\0\x80\0\0\0\0\0\xff\xff\xff!\xf9\x04\x01\0\0\0\0,"),
    ("PDF", {"PDF"}, b"%PDF-1.4\n%\xe2\xe3\xcf\xd3\n1 0 obj\n<< /Type /Catalog /Pages 2 0 R >>\nendobj\n"),
    ("ZIP", {"ZIP"}, b"PK\x03\x04\x14\0\0\0\x08\0\x8c\x5a\x6b\x55" + bytes(12) + b"\x09\0\0\0hello.txt"),
    ("GZIP", {"GZ"}, b"\x1f\x8b\x08\0\0\0\0\0\0\x03\xcbH\xcd\xc9\xc9\x07\0"),
    # An ELF executable has no usual extension.
    ("ELF", {"", "ELF"}, b"\x7fELF\x02\x01\x01\0" + bytes(8) + b"\x02\0\x3e\0\x01\0\0\0" + bytes(40)),
    ("PE", {"EXE"}, pe_image()),
    ("MP3", {"MP3"}, b"ID3\x03\0\0\0\0\0\x0a" + bytes(10) + b"\xff\xfb\x90\x64" + bytes(32)),
    ("OGG", {"OGG"}, b"OggS\0\x02" + bytes(8) + b"\x01\0\0\0" + bytes(8) + b"\x01\x1e\x01vorbis\0\0\0\0\x02"),
    ("WAV", {"WAV"}, riff(b"WAVE", b"fmt \x10\0\0\0\x01\0\x01\0\x44\xac\0\0\x88\x58\x01\0\x02\0\x10\0data\0\0\0\0")),
    ("SQLite", {"SQLITE", "SQLITE3", "DB"}, b"SQLite format 3\0\x10\0\x01\x01\0\x40\x20\x20" + bytes(80)),
    ("TTF", {"TTF"}, b"\0\x01\0\0\0\x0a\0\x80\0\x03\0\x20OS/2" + bytes(12) + b"cmap" + bytes(12)),
    ("XML", {"XML"}, b'<?xml version="1.0" encoding="UTF-8"?>\n<catalog><item/></catalog>\n'),
    # A byte-order mark tells the encoding, not the kind of text: no usual extension.
    ("UTF-16", {""}, b"\xff\xfe" + "Hello, world\r\n".encode("utf-16-le")),
]


class ShippedHeaderSignatures(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.table = load_table()

    def test_sample_types_are_identified(self):
        for kind, exts, data in SAMPLES:
            with self.subTest(kind):
                top = ranked_matches(self.table, data)[:TOP]
                self.assertTrue(top, "%s: no entry matches" % kind)
                found = [e for e in top if set(extensions(e)) & exts]
                if "" in exts:
                    found = [e for e in found if kind in e[2]]
                self.assertTrue(found, "%s: %s not among the top matches %r" % (kind, exts, [e[2] for e in top]))

    def test_text_without_a_signature_is_not_taken_for_a_binary_type(self):
        top = ranked_matches(self.table, b"just a few words of plain text\n")
        self.assertFalse(any(e for e in top if set(extensions(e)) & {"EXE", "PNG", "ZIP", "PDF"}))


if __name__ == "__main__":
    sys.exit(unittest.main())
