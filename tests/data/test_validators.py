#!/usr/bin/env python3
"""The block validators accept small well-formed blocks and reject each
deliberately broken variant with the matching complaint."""

import os
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools", "gen"))

import validate_blocks as vb  # noqa: E402


def crlf(*lines):
    return b"".join(l.encode("cp1252") + b"\r\n" for l in lines)


# Names of distinct formats, one per entry (the first with an accented
# letter and a trailing blank, both of which the grammar allows).
DRINKS = ["Caf\u00e9 ", "Tea", "Mate", "Cocoa"]


def section(ext, n, tail_blank=False):
    lines = ["[%s]" % ext, "Nr=%d" % n]
    for key in vb.EXT_KEYS:
        lines += ["%s%d=%s" % (key, k + 1, "https://example.org/<|>" + DRINKS[k % len(DRINKS)]
                               if key == "Fct" else "(NoU)")
                  for k in range(n)]
    return lines


GOOD_EXT = crlf(*section("CEG", 2), *section("CEL", 1), *section("C??", 0))
GOOD_HDR = crlf("89504E470D0A1A0A", "<|>", "PNG<|>Portable Network Graphics<a>https://example.org/",
                "D0CF11E0A1B11AE1??", "<|>R'O'O'T<|>.PROJ<|>", "<|>Compound document")
GOOD_PE = crlf("[Packer v1.0]", "60E8????????5D", "[Other [x]]", "E8?")


def ext_errors(data, name="C"):
    return vb.validate_extension_block(name, data)[0]


def hdr_errors(data):
    return vb.validate_header_block(data)[0]


def pe_errors(data):
    return vb.validate_pe_block(data)[0]


BROKEN = [
    # (what is broken, validator, broken bytes, words of the expected complaint)
    ("LF line ends", ext_errors, GOOD_EXT.replace(b"\r\n", b"\n"), "line end"),
    ("last line without CR LF", ext_errors, GOOD_EXT[:-2], "last line"),
    ("NUL byte", ext_errors, GOOD_EXT.replace(b"(NoU)", b"(No\0)", 1), "NUL"),
    ("empty line", ext_errors, GOOD_EXT.replace(b"[CEL]", b"\r\n[CEL]"), "empty line"),
    ("byte outside Windows-1252", ext_errors, GOOD_EXT.replace(b"(NoU)", b"(\x81)", 1), "Windows-1252"),
    ("lower-case header", ext_errors, GOOD_EXT.replace(b"[CEL]", b"[cel]"), "section header"),
    ("header in the wrong block", ext_errors, GOOD_EXT.replace(b"[CEL]", b"[DEL]"), "belongs in block D"),
    ("header twice", ext_errors, GOOD_EXT + crlf(*section("CEG", 1)), "occurs again"),
    ("count with a leading zero", ext_errors, GOOD_EXT.replace(b"Nr=1", b"Nr=01"), "count line"),
    ("count above 36", ext_errors, crlf(*section("CEG", 37)), "above 36"),
    ("group cut short", ext_errors, GOOD_EXT.replace(b"Company2=(NoU)\r\n", b""), "expected"),
    ("groups out of order", ext_errors, GOOD_EXT.replace(b"MIME1=", b"Classif1=", 1), "expected MIME1"),
    ("link separator in MIME", ext_errors, GOOD_EXT.replace(b"MIME1=(NoU)", b"MIME1=a<|>b"), "separator"),
    # What each field must be to be true for its format.
    ("link cut at a parenthesis", ext_errors,
     GOOD_EXT.replace(b"https://example.org/<|>", b"https://en.wikipedia.org/wiki/ZIP_(file_format<|>", 1), "link-form"),
    ("link with an escape", ext_errors, GOOD_EXT.replace(b"example.org/", b"example.org/\\040", 1), "link-form"),
    ("link into an archive", ext_errors,
     GOOD_EXT.replace(b"example.org/", b"example.org/defs.7z/defs/a.xml", 1), "link-into-archive"),
    ("registration page of another type", ext_errors,
     GOOD_EXT.replace(b"https://example.org/", b"https://www.iana.org/assignments/media-types/application/vnd.palm", 1),
     "link-other-type"),
    ("registration page of a later type", ext_errors,
     GOOD_EXT.replace(b"https://example.org/", b"https://www.iana.org/assignments/media-types/application/json-seq", 1)
     .replace(b"MIME1=(NoU)", b"MIME1=application/json <br> application/json-seq", 1), "link-other-type"),
    ("registration page of an unregistered type", ext_errors,
     GOOD_EXT.replace(b"https://example.org/", b"https://www.iana.org/assignments/media-types/application/x-x509-ca-cert", 1)
     .replace(b"MIME1=(NoU)", b"MIME1=application/x-x509-ca-cert", 1), "link-unregistered"),
    ("link to a sample picture", ext_errors,
     GOOD_EXT.replace(b"example.org/", b"example.org/bmpsuite/q/pal8os2v2-16.bmp", 1), "link-to-sample"),
    ("ASCII that is not the bytes", ext_errors,
     GOOD_EXT.replace(b"IDchrs1=(NoU)", b"IDchrs1=Hex: 25 54 <br> ASCII: %X"), "idchrs-form"),
    ("offset written another way", ext_errors,
     GOOD_EXT.replace(b"IDchrs1=(NoU)", b"IDchrs1=Hex (position 7): 25 54"), "idchrs-form"),
    ("one format twice by name", ext_errors,
     GOOD_EXT.replace(b"<|>Tea", b"<|>Caf\xe9 (v2)", 1),
     "duplicate-meaning"),
    ("one format twice by media type", ext_errors,
     GOOD_EXT.replace(b"MIME1=(NoU)\r\nMIME2=(NoU)", b"MIME1=image/x-a\r\nMIME2=text/b <br> image/x-a"),
     "duplicate-meaning"),
    ("name read from nothing", ext_errors,
     GOOD_EXT.replace(b"<|>Caf\xe9 ", b"<|>File of the media type image/x-a", 1), "placeholder-name"),
    ("bare acronym", ext_errors, GOOD_EXT.replace(b"<|>Caf\xe9 ", b"<|>XML", 1), "placeholder-name"),
    ("message fragment", ext_errors, GOOD_EXT.replace(b"<|>Caf\xe9 ", b"<|>Windows|DOS executable", 1), "name-fragment"),
    ("message cut short", ext_errors, GOOD_EXT.replace(b"<|>Caf\xe9 ", b"<|>NTFS; contains", 1), "name-fragment"),
    ("message cut after an ordinal", ext_errors,
     GOOD_EXT.replace(b"<|>Caf\xe9 ", b"<|>OS/2 graphic array; 1st", 1), "name-fragment"),
    ("one word of a message", ext_errors, GOOD_EXT.replace(b"<|>Caf\xe9 ", b"<|>executable", 1), "name-fragment"),
    ("package placeholder", ext_errors,
     GOOD_EXT.replace(b"<|>Caf\xe9 ", b"<|>File used by the foo package", 1), "placeholder-name"),
    ("text decoded with the wrong code page", ext_errors,
     GOOD_EXT.replace(b"<|>Caf\xe9 ", b"<|>e-Szign\xa2 document", 1), "misencoded-text"),
    ("signature in lower case", hdr_errors, GOOD_HDR.replace(b"89504E47", b"89504e47"), "signature"),
    ("signature with a blank", hdr_errors, GOOD_HDR.replace(b"89504E47", b"8950 4E47"), "signature"),
    ("content line without the closing separator", hdr_errors, GOOD_HDR.replace(b".PROJ<|>", b".PROJ"), "content line"),
    ("content string beginning with '>'", hdr_errors, GOOD_HDR.replace(b"<|>.PROJ", b"<|>>PROJ"), "begins with"),
    ("type line with two separators", hdr_errors, GOOD_HDR.replace(b"PNG<|>", b"PNG<|><|>"), "exactly one"),
    ("type line without a separator", hdr_errors, GOOD_HDR.replace(b"PNG<|>", b"PNG "), "exactly one"),
    ("empty file type", hdr_errors, GOOD_HDR.replace(b"<|>Compound document", b"<|>"), "empty file type"),
    ("lower-case extension", hdr_errors, GOOD_HDR.replace(b"PNG<|>", b"png<|>"), "upper case"),
    ("entry cut short", hdr_errors, GOOD_HDR + crlf("4D5A"), "whole entries"),
    ("two entries nothing tells apart", hdr_errors,
     GOOD_HDR + crlf("89504E470D0A1A0A", "<|>", "PNG<|>Another PNG name"), "same signature and content"),
    ("two fixed bytes that are no format's whole magic", hdr_errors,
     GOOD_HDR + crlf("2F2F", "<|>", "C<|>C source"), "one or two fixed bytes"),
    ("refinement ranked below its container", hdr_errors,
     crlf("D0CF11E0A1B11AE1", "<|>", "<|>OLE2 compound file",
          "D0CF11E0A1B11AE1", "<|>W'o'r'd'D'o'c<|>", "DOC<|>Word document"), "ranks below"),
    ("more fixed bytes of one length placed after fewer", hdr_errors,
     crlf("7F454C46??01", "<|>", "<|>ELF", "7F454C460201", "<|>", "<|>ELF 64-bit"), "ranks below"),
    ("PE name without brackets", pe_errors, GOOD_PE.replace(b"[Packer v1.0]", b"Packer v1.0"), "brackets"),
    ("PE pattern with blanks", pe_errors, GOOD_PE.replace(b"60E8", b"60 E8"), "pattern"),
    ("PE name without its pattern", pe_errors, GOOD_PE + crlf("[Lonely]"), "odd number"),
    ("PE pair twice", pe_errors, GOOD_PE + crlf("[Other [x]]", "E8?"), "duplicate"),
]


class Validators(unittest.TestCase):
    def test_well_formed_blocks_pass(self):
        errors, sections, entries = vb.validate_extension_block("C", GOOD_EXT)
        self.assertEqual((errors, sections, entries), ([], 3, 3))
        self.assertEqual(vb.validate_header_block(GOOD_HDR), ([], 2))
        self.assertEqual(vb.validate_pe_block(GOOD_PE), ([], 2))
        # The whole magic of a format may be two bytes; a refinement placed
        # first (or made longer) ranks above its container.
        self.assertEqual(vb.validate_header_block(crlf("4D5A", "<|>", "EXE<|>DOS executable",
                                                       "D0CF11E0A1B11AE1", "<|>W'o'r'd<|>", "DOC<|>Word",
                                                       "D0CF11E0A1B11AE1", "<|>", "<|>OLE2")), ([], 3))

    def test_true_fields_pass(self):
        # An offset stated in words, a registration page of the entry's own
        # type, an address with balanced parentheses, ".NET" and a name with
        # an aside are all fine.
        data = crlf("[ISO]", "Nr=2",
                    "Fct1=https://en.wikipedia.org/wiki/ISO_9660_(file_system)<|>ISO 9660 disc image",
                    "Fct2=https://www.iana.org/assignments/media-types/application/zip<|>.NET resource file (XML)",
                    "MIME1=(NoU)", "MIME2=application/zip <br> application/x-zip",
                    "Classif1=Disk image", "Classif2=(NoU)",
                    "IDchrs1=Hex (at offset 32769): 43 44 30 30 31 <br> ASCII: CD001", "IDchrs2=Hex: 50 4B",
                    "PrgID1=(NoU)", "PrgID2=(NoU)", "GNotes1=(None)", "GNotes2=(None)",
                    "Company1=(NoU)", "Company2=(NoU)")
        self.assertEqual(vb.validate_extension_block("I", data)[0], [])

    def test_symbols_and_numbers_go_to_their_blocks(self):
        data = crlf(*section("[B]", 1), *section(".DAT", 1))
        self.assertEqual(vb.validate_extension_block("SYMBOLS", data)[0], [])
        self.assertEqual(vb.validate_extension_block("NUMBERS", crlf(*section("3DS", 1)))[0], [])

    def test_each_broken_block_is_rejected(self):
        for what, check, data, complaint in BROKEN:
            with self.subTest(what):
                errors = check(data)
                self.assertTrue(any(complaint in e for e in errors),
                                "%s: no complaint with %r in %r" % (what, complaint, errors))

    def test_coverage_minimum_is_enforced(self):
        import tempfile
        with tempfile.TemporaryDirectory() as folder:
            for name in vb.EXT_BLOCKS:
                with open(os.path.join(folder, name + ".txt"), "wb") as f:
                    f.write(crlf(*section(name[0] if len(name) == 1 else
                                          "1X" if name == "NUMBERS" else "_X", 1)))
            for name, data in (("HEADERSIGS", GOOD_HDR), ("PESIGS", GOOD_PE)):
                with open(os.path.join(folder, name + ".txt"), "wb") as f:
                    f.write(data)
            errors, counts = vb.validate_dir(folder)
            self.assertEqual((errors, counts["extensions"], counts["headers"]), ([], 28, 2))
            errors, _ = vb.validate_dir(folder, {"extensions": 29, "pe": 2})
            self.assertEqual(errors, ["coverage: 28 extensions, fewer than 29"])
            os.remove(os.path.join(folder, "Q.txt"))
            self.assertIn("Q: block missing", vb.validate_dir(folder)[0])


if __name__ == "__main__":
    unittest.main()
