#!/usr/bin/env python3
"""Identifying bytes held against real files: the measuring tool counts, per
extension, the files that start with the first meaning's bytes where they
say (offset and all); and the shipped first meanings of the extensions whose
bytes were measured wrong on a Debian machine's files show no bytes, or the
ones the files carry."""

import os
import sys
import tempfile
import unittest

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
sys.path.insert(0, os.path.join(ROOT, "tools"))

import check_real_idchrs as cr  # noqa: E402


def block(sections):
    lines = []
    for ext, ids in sections:
        lines += ["[%s]" % ext, "Nr=1", "Fct1=%s data" % ext, "IDchrs1=%s" % ids]
    return "\r\n".join(lines) + "\r\n"


class MeasuringTool(unittest.TestCase):
    def test_shares_are_counted_at_the_shown_offset(self):
        with tempfile.TemporaryDirectory() as tmp:
            blocks, files = os.path.join(tmp, "blocks"), os.path.join(tmp, "files")
            os.makedirs(blocks)
            os.makedirs(os.path.join(files, "sub"))
            with open(os.path.join(blocks, "Q.txt"), "w", encoding="cp1252", newline="") as f:
                f.write(block([("QZA", "Hex: 51 5A 41 21 <br> ASCII: QZA!"),
                               ("QZB", "Hex (at offset 4): 66 74 79 70 <br> ASCII: ftyp"),
                               ("QZC", "(NoU)"), ("QZD", "Hex: 44 44 <br> ASCII: DD")]))
            contents = {"a1.qza": b"QZA!rest", "a2.QZA": b"QZA!", "sub/a3.qza": b"# QZA!",
                        "b1.qzb": b"\0\0\0\x18ftypisom", "b2.qzb": b"ftyp\0\0\0\0",
                        "b3.qzb": b"\0\0\0\x20ftypM4A ", "b4.qzb": b"\0\0",
                        "c1.qzc": b"anything", "c2.qzc": b"", "c3.qzc": b"x",
                        "d1.qzd": b"DD", "d2.qzd": b"DD",  # too few files to judge
                        ".qza": b"no name before the dot"}
            for name, data in contents.items():
                with open(os.path.join(files, name), "wb") as f:
                    f.write(data)
            os.symlink(os.path.join(files, "a1.qza"), os.path.join(files, "link.qza"))
            rows = {ext: (n, round(part, 2)) for ext, n, part, _ in cr.measure(blocks, [files])}
            self.assertEqual(rows, {"QZA": (3, 0.67), "QZB": (4, 0.5)})

    def test_extension_of_a_file_name(self):
        cases = [("a.tar.gz", "GZ"), ("Makefile.fpc", "FPC"), ("README", None), (".bashrc", None),
                 ("x.", None), ("a.b", "B")]
        for name, want in cases:
            with self.subTest(name):
                self.assertEqual(cr.extension_of(name), want)


class ShippedFirstMeanings(unittest.TestCase):
    """Cases measured on the files under /usr of a Debian 12 machine."""

    @classmethod
    def setUpClass(cls):
        cls.secs = cr.sections(os.path.join(ROOT, "data", "blocks"))

    def test_bytes_that_most_files_lack_are_not_shown(self):
        cases = {
            # systemd units: "[Unit]" is one of many sections, often after comments
            "SERVICE": None, "TARGET": None, "MOUNT": None, "SOCKET": None, "SLICE": None,
            # RPM specs open with comments or any tag
            "SPEC": None,
            # C shell scripts, not Photoshop custom shapes
            "CSH": None,
            # Amiga modules carry their mark at 1080, not MultiTracker's "MTM"
            "INFO": None, "TLB": None, "FMT": None,
            "SPL": "Hex: 56 49 4D 73 70 65 6C 6C <br> ASCII: VIMspell",
            "PFA": "Hex: 25 21 50 53 2D 41 64 6F 62 65 <br> ASCII: %!PS-Adobe",
            "PNG": "Hex: 89 50 4E 47 0D 0A 1A 0A <br> ASCII: .PNG....",
            "SO": "Hex: 7F 45 4C 46 <br> ASCII: .ELF",
        }
        for ext, want in cases.items():
            with self.subTest(ext):
                got = self.secs[ext]["IDchrs1"]
                self.assertEqual(None if got == "(NoU)" else got, want)
        self.assertNotIn("MTM", self.secs["MOD"]["IDchrs1"])

    def test_first_meanings_show_their_own_types_and_pages(self):
        iana = "https://www.iana.org/assignments/media-types/"
        cases = {
            # (first shown type, link or None)
            "JSON": ("application/json", iana + "application/json"),
            "XML": ("application/xml", iana + "application/xml"),
            "CRT": ("application/x-x509-ca-cert", None),
            "PEM": ("application/x-x509-ca-cert", None),
            "MID": ("audio/midi", None),
            "LANG": ("application/xml", None),
            "AVIF": ("image/avif", iana + "image/avif"),
            "M4A": ("audio/mp4", iana + "audio/mp4"),
            "WOFF": ("font/woff", iana + "font/woff"),
            "AFM": ("application/x-font-afm", None),
            "DJV": ("image/vnd.djvu", iana + "image/vnd.djvu"),
            "EPUB": ("application/epub+zip", iana + "application/epub+zip"),
            "LAS": ("application/vnd.las", iana + "application/vnd.las"),
            "YAML": ("application/yaml", iana + "application/yaml"),
            "YML": ("application/yaml", iana + "application/yaml"),
        }
        for ext, (mime, link) in cases.items():
            with self.subTest(ext):
                s = self.secs[ext]
                self.assertEqual(s["MIME1"].split(" <br> ")[0], mime)
                self.assertEqual(s["Fct1"].split("<|>")[0] if "<|>" in s["Fct1"] else None, link)
        # a highlighter's list of types is not the format's
        for ext, foreign in [("JSON", "application/json-seq"), ("JSON", "application/x-ndjson"),
                             ("XML", "text/sgml"), ("XML", "application/rss+xml"), ("XBRL", "application/atom+xml")]:
            with self.subTest(ext + " " + foreign):
                self.assertNotIn(foreign, self.secs[ext]["MIME1"])
        # a module's type is not handed down
        for ext in ("AVIF", "HEIF", "M4A", "M4V", "M4B", "AAX", "3GP"):
            with self.subTest(ext):
                self.assertNotIn("video/quicktime", self.secs[ext]["MIME1"])
        self.assertNotIn("Q16", self.secs)


if __name__ == "__main__":
    unittest.main()
