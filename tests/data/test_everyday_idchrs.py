#!/usr/bin/env python3
"""The identifying bytes that the extension blocks show for the first
meaning of an extension, held against the everyday fixtures (files made by
the programs that make such files): they must be found in the file where
they say, or be absent. The few files of another variant are listed with the
reason."""

import csv
import os
import sys
import unittest

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
sys.path.insert(0, os.path.join(ROOT, "tools"))

import check_real_idchrs  # noqa: E402
FIXTURES = os.path.join(ROOT, "tests", "fixtures", "everyday")

# Fixture -> why the first meaning's bytes do not start it.
OTHER_VARIANT = {
    "ssh-public-key-1.pub": "an OpenSSH key; .pub names a Publisher document first",
    "xml-utf16le-bom-1.xml": "UTF-16 text; the bytes shown are the UTF-8 form of <?xml",
    "wpl-1.wpl": "its generator line starts a byte earlier than the one of the file the shown bytes come from",
    "coff-object-1.o": "a COFF object of mingw-w64; .o names an ELF object first",
    "tar-v7-1.tar": "a tar archive of the old format, which has no ustar mark",
}


def sections():
    return check_real_idchrs.sections(os.path.join(ROOT, "data", "blocks"))


shown_bytes = check_real_idchrs.shown_bytes


class EverydayIdentifyingBytes(unittest.TestCase):
    def test_first_meanings_bytes_are_found_in_real_files(self):
        secs = sections()
        mismatched, checked = {}, 0
        with open(os.path.join(FIXTURES, "manifest.tsv"), encoding="utf-8") as f:
            for row in csv.DictReader(f, delimiter="\t"):
                sec = secs.get(row["ext"].upper())
                if not sec:
                    continue
                want = shown_bytes(sec["IDchrs1"])
                if want is None:
                    continue
                with open(os.path.join(FIXTURES, row["name"]), "rb") as g:
                    data = g.read()
                checked += 1
                offset, b = want
                if data[offset:offset + len(b)] != b:
                    mismatched[row["name"]] = "%s shows %s" % (row["ext"].upper(), sec["IDchrs1"])
        self.assertGreater(checked, 100)
        self.assertEqual(sorted(mismatched), sorted(OTHER_VARIANT), mismatched)


if __name__ == "__main__":
    unittest.main()
