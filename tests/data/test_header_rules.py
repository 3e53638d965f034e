#!/usr/bin/env python3
"""The data rules of the header generator, on small hand-made entry sets:
refinements lengthened past their container family, weak entries left out,
entries nothing tells apart merged, per-title entries made one, names
tidied."""

import os
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools", "gen"))

import gen_headersigs as gh  # noqa: E402
from kxtext import Report  # noqa: E402


def entry(sig, name, source="file", exts=(), content=()):
    e = gh.Entry(sig, tuple(content))
    e.names = [(name, source)]
    e.exts = list(exts)
    e.sources = {source}
    return e


class RefinementsOutrankContainers(unittest.TestCase):
    def test_refinement_gets_longer_than_its_family(self):
        ole = entry("D0CF11E0A1B11AE1", "OLE2 compound document")
        aaf = entry("D0CF11E0A1B11AE10102010D", "AAF file")              # same family, 24 digits
        other = entry("D0CF11E0A1B11AE2000000000000000000", "Not OLE2")  # contradicts the header
        far = entry("D0CF11E0" + "??" * 200 + "01", "Deep field")          # beyond the family reach
        doc = entry("D0CF11E0A1B11AE1", "Word document", "curated", ["DOC"], ["W'o'r'd"])
        xls = entry("D0CF11E0A1B11AE1", "Excel workbook", "curated", ["XLS"], ["W'o'r'k"])
        gh.lengthen_refinements([ole, aaf, other, far, doc, xls], Report())
        self.assertEqual(doc.sig, "D0CF11E0A1B11AE1" + "??" * 5)   # 26 digits, past the AAF entry
        self.assertEqual(xls.sig, doc.sig)                           # refinements of equal weight stay equal
        self.assertEqual(ole.sig, "D0CF11E0A1B11AE1")                # the container is left alone

    def test_stronger_refinement_outranks_weaker_one(self):
        elf = entry("7F454C46", "ELF")
        so = entry("7F454C46??01????????????????????0300", "ELF shared library", "curated", ["SO"])
        pie = entry("7F454C46??01????????????????????0300", "ELF executable", "curated", [], ["/ld-linux"])
        gh.lengthen_refinements([elf, so, pie], Report())
        self.assertEqual(len(so.sig), 36)    # already longer than its container
        self.assertEqual(len(pie.sig), 38)   # more evidence than the shared library entry: longer

    def test_deep_refinement_outranks_the_fields_around_it(self):
        # A cartridge header: the container's entries test fields a little
        # past the refinement's flag; a far deeper one is left alone.
        logo = "??" * 8 + "CEED6666"
        rom = entry(logo, "ROM")
        mapper = entry(logo + "??" * 300 + "03", "ROM with a mapper")      # 626 digits
        deep = entry(logo + "??" * 400 + "01", "Deep field")                # 826 digits
        color = entry(logo + "??" * 295 + "80", "Color ROM", "curated", ["GBC"])  # 616 digits
        gh.lengthen_refinements([rom, mapper, deep, color], Report())
        self.assertEqual(len(color.sig), 628)

    def test_checks_only_curated_and_may_stand_alone(self):
        report, entries = Report(), {}
        base = {"mime": None, "exts": ["X"], "name": "Sample"}
        gh._accept(dict(base, sig=[0x4D, 0x5A], content=[b"{pe:dll}"], source="file"), {}, {}, report, entries)
        self.assertEqual(entries, {})                                   # a source's "{...}" would read as a check
        gh._accept(dict(base, sig=[None] * 4, content=[], source="curated"), {}, {}, report, entries)
        self.assertEqual(entries, {})                                   # no fixed byte and no check
        gh._accept(dict(base, sig=[None] * 4, content=[b"{pdf:late-header}"], source="curated"), {}, {}, report,
                   entries)
        self.assertEqual(list(entries), [("????????", ("{pdf:late-header}",))])  # the wildcards stay

    def test_curated_entry_without_extension_keeps_none(self):
        so = entry("7F454C46??01????????????????????0300", "ELF shared library", "curated", ["SO"])
        pie = entry("7F454C46??01????????????????????0300", "ELF executable", "curated", [], ["/ld-linux"])
        lsb = entry("7F454C46??01????????????????????0300", "ELF LSB shared object")
        gh.inherit_extensions([so, pie, lsb], Report())
        self.assertEqual((pie.exts, lsb.exts), ([], ["SO"]))


class WeakAndDuplicateEntries(unittest.TestCase):
    def test_short_signatures_stay_only_as_whole_magic(self):
        kept = gh.drop_weak([
            entry("2F2F", "C source code", exts=["C"]),
            entry("FF", "MPEG ADTS"),
            entry("4D5A", "DOS executable", exts=["EXE"]),
            entry("7B", "JSON schema", exts=["JSON"], content=['"$schema":']),
            entry("FEFF", "UTF-16 text", "curated", ["TXT"]),
            entry("????????00010000", "1.0"),
            entry("????????????????????????????????????????????????3E000300FEFF090006", "Quatro Pro for Windows 7.0"),
        ], Report())
        self.assertEqual([e.names[0][0] for e in kept], ["DOS executable", "JSON schema", "UTF-16 text"])

    def test_printable_words_alone_tell_no_text_format(self):
        hexed = lambda text: text.encode().hex().upper()
        kept = gh.drop_weak([
            entry(hexed("class"), "Modelica model", exts=["MO"]),
            entry(hexed("import "), "Source beginning with an import", exts=["PY"]),
            entry(hexed("This is "), "GNU Info Reader file", exts=["INFO"]),
            entry(hexed("[main]"), "Cisco VPN Settings", exts=["PCF"]),
            entry(hexed("[1]"), "MPlayer2 subtitles", exts=["MPL"]),
            entry(hexed("1"), "SubRip subtitles", exts=["SRT"], content=[" --> "]),
            entry("@subtitle:mpl2", "MPL2 subtitles", "curated", ["TXT", "MPL"]),
            entry("@subtitle:srt", "SubRip subtitles", "curated", ["SRT"]),
            # kept: more evidence, a specific section name, binary magic, the team's own rows
            entry(hexed("[main]"), "Cisco VPN settings", exts=["PCF"], content=["AuthType="]),
            entry(hexed("[INFORMATION]"), "SubViewer subtitles", exts=["SUB"]),
            entry(hexed("WEBVTT"), "WebVTT subtitles", exts=["VTT"]),
            entry(hexed("ID3"), "MP3 audio", exts=["MP3"]),
            entry(hexed("<?xml"), "XML document", exts=["XML", "RNG"]),
            entry(hexed("This is "), "GNU Info document", "curated", ["INFO"], ["produced by makeinfo"]),
            # a language guessed from keywords tells no format better than its
            # own leading bytes, even where the two share an extension (.T)
            entry("@code:perl", "Perl script", "curated", ["PL", "T"]),
            entry(hexed(".\\\""), "Troff document", exts=["TR", "ROFF", "T"]),
        ], Report())
        self.assertEqual([e.names[0][0] for e in kept],
                         ["MPL2 subtitles", "SubRip subtitles", "Cisco VPN settings", "SubViewer subtitles",
                          "WebVTT subtitles", "MP3 audio", "XML document", "GNU Info document", "Perl script",
                          "Troff document"])

    def test_structural_lines_come_first_in_the_order_written(self):
        rows = [entry("@ini", "INI file", "curated", ["INI"]),
                entry("@ini:Desktop Entry", "Desktop entry", "curated", ["DESKTOP"]),
                entry("@text:utf-16le", "UTF-16 text", "curated", ["TXT"]),
                entry("@json", "JSON", "curated", ["JSON"]),
                entry("3C3F786D6C" + "??" * 40, "Long XML refinement", "curated", ["XML"])]
        for i, e in enumerate(rows):
            e.order = i
        # A structural line is never lengthened as a refinement of another.
        gh.lengthen_refinements(rows, Report())
        lines = gh.generate(rows, {})
        self.assertEqual(lines[0::3], ["@ini:Desktop Entry", "@json", "@ini", "@text:utf-16le",
                                       "3C3F786D6C" + "??" * 40])
        self.assertTrue(gh.structural_ok("@xml:{http://www.w3.org/2005/Atom}feed"))
        self.assertFalse(gh.structural_ok("@bogus:x"))
        self.assertFalse(gh.structural_ok("@xml:a<|>b"))

    def test_entries_nothing_tells_apart_become_one(self):
        merged = gh.merge_same_lines([
            entry("25504446", "PDF document", "shared-mime-info", ["PDF"]),
            entry("25504446", "PDF document, version", "file", ["PDF", "AI"]),
            entry("25504446", "Adobe Illustrator", "puremagic", ["AI"]),
            entry("504B0304", "Zip archive", "file", ["ZIP"]),
            entry("504B0304", "Java archive", "curated", ["JAR"]),
        ], Report())
        by_sig = {e.sig: e for e in merged}
        self.assertEqual(len(merged), 2)
        self.assertEqual(by_sig["25504446"].names[0][0], "PDF document / Adobe Illustrator")
        self.assertEqual(by_sig["25504446"].exts, ["PDF", "AI"])
        self.assertEqual(by_sig["504B0304"].names[0][0], "Java archive")   # a curated entry names the result
        self.assertEqual(by_sig["504B0304"].exts, ["JAR", "ZIP"])

    def test_per_title_entries_become_one(self):
        titles = ["e1m1 The slipgate complex", "e1m2 Castle of the damned", "e1m3 The necropolis",
                  "e1m4 The grisly grotto", "e1m5 Gloom keep"]
        group = [entry("5341560A" + t.encode().hex().upper(), "Game save: " + t) for t in titles]
        lone = entry("5341560A4142", "Other save: one")
        out = gh.merge_per_title(group + [lone], Report())
        self.assertEqual(sorted((e.sig, e.names[0][0]) for e in out),
                         [("5341560A4142", "Other save: one"), ("5341560A65316D", "Game save")])

    def test_names_read_as_english(self):
        e = entry("00", "Quatro Pro spreadsheet")
        f = entry("00", "executable")
        g = entry("00", "iTunes cover art")
        h = entry("00", "Corel Photo-Paint image, version")
        i = entry("00", "IRIX core dump of")
        gh.tidy_names([e, f, g, h, i])
        self.assertEqual([x.names[0][0] for x in (e, f, g, h, i)],
                         ["Quattro Pro spreadsheet", "Executable", "iTunes cover art", "Corel Photo-Paint image",
                          "IRIX core dump"])


if __name__ == "__main__":
    unittest.main()
