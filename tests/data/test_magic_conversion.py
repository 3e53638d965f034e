#!/usr/bin/env python3
"""The conversion of magic tests into header signatures: escapes, numbers
in their byte order, masks, child tests at fixed offsets, search tests as
content strings, and the tests that cannot be written refused."""

import os
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools", "gen"))

import gen_headersigs  # noqa: E402
import magic_parse     # noqa: E402


def convert(magic):
    """(signature hex, content strings, name, extensions) per entry, and the
    refusal reasons."""
    out, refused = [], []
    for r in magic_parse.signatures(magic_parse.parse_magic(magic), "test"):
        if isinstance(r, tuple):
            refused.append(r[1])
        else:
            out.append((gen_headersigs.sig_hex(r["sig"]),
                        [gen_headersigs.content_text(c) for c in r["content"]], r["name"], r["exts"]))
    return out, refused


CASES = [
    # (what, magic text, expected entries, expected refusals)
    ("string with escapes", "0\tstring\t\\x89PNG\\r\\n\\032\\n\tPNG image data\n!:ext\tpng\n",
     [("89504E470D0A1A0A", [], "PNG image data", ["png"])], []),
    ("escaped blank inside the test", "0\tstring\tA\\ B\tAB file\n", [("412042", [], "AB file", [])], []),
    ("big-endian long", "0\tbelong\t0xCAFEBABE\tJava class\n", [("CAFEBABE", [], "Java class", [])], []),
    ("little-endian short", "0\tleshort\t0x1234\tLE thing\n", [("3412", [], "LE thing", [])], []),
    ("octal value", "0\tbyte\t0377\tAll ones\n", [("FF", [], "All ones", [])], []),
    ("mask makes unknown bytes", "0\tbelong&0xffffff00\t0xffd8ff00\tJPEG image data\n",
     [("FFD8FF", [], "JPEG image data", [])], []),
    ("test further into the file", "4\tstring\tmoov\tQuickTime movie\n",
     [("????????6D6F6F76", [], "QuickTime movie", [])], []),
    ("child test joins the parent",
     "0\tstring\tRIFF\tRIFF data\n>8\tstring\tWAVE\t\\b, WAVE audio\n!:ext\twav\n",
     [("52494646", [], "RIFF data", []), ("52494646????????57415645", [], "RIFF data, WAVE audio", ["wav"])], []),
    ("child that only prints a number adds no entry",
     "0\tstring\tGIF8\tGIF image data\n>4\tstring\t7a\t\\b, version %s\n",
     [("47494638", [], "GIF image data", [])], []),
    ("child testing masked bits only adds no entry",
     "0\tbeshort\t0xFFFB\tMPEG audio\n>2\tbyte&0xF0\t0x90\t\\b, 128 kbps\n",
     [("FFFB", [], "MPEG audio", [])], []),
    ("search becomes a content string",
     "0\tstring\tPK\\003\\004\tZip\n>30\tsearch/100\tmimetype\t\\b, with a mime type\n",
     [("504B0304", [], "Zip", []), ("504B0304", ["mimetype"], "Zip, with a mime type", [])], []),
    ("zero bytes in a content string are written as quotes",
     "0\tstring\tAB\tAB\n>0\tsearch/64\tR\\0O\\0\tUTF-16 root\n",
     [("4142", [], "AB", []), ("4142", ["R'O'"], "AB UTF-16 root", [])], []),
    ("relative offset", "&4\tstring\tX\tRelative\n", [], ["offset is relative or indirect"]),
    ("comparison other than equality", "0\tbelong\t>100\tBig\n", [], ["comparison other than equality"]),
    ("machine byte order", "0\tlong\t0x1234\tNative\n", [], ["number in the machine's own byte order"]),
    ("case-insensitive string", "0\tstring/c\thello\tGreeting\n", [], ["case-insensitive string"]),
    ("regular expression", "0\tregex\t^foo\tFoo\n", [], ["type regex is not a plain number or string"]),
    ("offset from the end", "-4\tstring\tTAIL\tTail\n", [], ["offset counts from the end of the file"]),
]


class MagicConversion(unittest.TestCase):
    def test_cases(self):
        for what, magic, entries, refused in CASES:
            with self.subTest(what):
                self.assertEqual(convert(magic), (entries, refused))

    def test_content_strings_that_cannot_be_written(self):
        for data in (b"it's", b">x", b"a<|>b", b"\x01\x02", b""):
            with self.subTest(data):
                self.assertIsNone(gen_headersigs.content_text(data))

    def test_message_cleaning(self):
        cases = [
            ("PNG image data, %d x %d", "PNG image data"),
            ("FrameMaker document (%s", "FrameMaker document"),
            ("\\b, version 2", "version 2"),
            ("PNG image, {strlen:4} {invalid}", "PNG image"),
            ('GIF image data, version "8%s"', "GIF image data"),
        ]
        for raw, clean in cases:
            self.assertEqual(magic_parse.clean_message(raw), clean)

    def test_addresses_from_comments(self):
        cases = [
            ("https://en.wikipedia.org/wiki/End_of_central_directory_record_(EOCD).",
             "https://en.wikipedia.org/wiki/End_of_central_directory_record_(EOCD)"),
            ("http://example.org/format.html),", "http://example.org/format.html"),
            ("https://docs.microsoft.com/de-de/windows/win32/debug/pe-format",
             "https://docs.microsoft.com/en-us/windows/win32/debug/pe-format"),
            ("https://example.com/de-de/page", "https://example.com/de-de/page"),
        ]
        for raw, clean in cases:
            self.assertEqual(magic_parse._trim_url(raw), clean)


if __name__ == "__main__":
    unittest.main()
