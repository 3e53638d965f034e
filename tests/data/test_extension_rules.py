#!/usr/bin/env python3
"""The extension generator's layering rules: which meaning a company row is
about, curated rows shown in their table's order, a curated row kept apart
from a bare media type when it says "-", and the names taken from the
programs' format tables (ImageMagick's format list, Assimp's importers,
SoX's and GPSBabel's formats, LibreOffice's type detection, FreeCAD's
import types, the language names of Vim's syntax files)."""

import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools", "gen"))

import curated as curated_tables  # noqa: E402
import ext_programs  # noqa: E402
import ext_sources  # noqa: E402
import gen_extensions as gx  # noqa: E402
from kxtext import Report  # noqa: E402
from sources import programs, shared_mime_info  # noqa: E402


def curated(ext, name, mime="", company="", url=""):
    return {"ext": ext, "name": name, "classif": "", "company": company, "company_url": url,
            "mime": mime, "id": ""}


def company(ext, meaning, name, url):
    return {"ext": ext, "meaning": meaning, "company": name, "company_url": url}


def section(blocks, ext):
    """{key: value} of one section of the generated blocks."""
    lines = blocks[gx.block_of(ext)]
    start = lines.index("[%s]" % ext)
    out = {}
    for line in lines[start + 1:]:
        if line.startswith("["):
            break
        key, _, value = line.partition("=")
        out[key] = value
    return out


class ExtensionRules(unittest.TestCase):
    def build(self, records, rows=(), companies=(), joins=(), fixes=()):
        report = Report()
        blocks = gx.build(records, list(rows), set(), report, list(companies), list(joins), list(fixes))
        return blocks, report

    def test_company_rows_name_first_meaning_or_one_by_name_or_type(self):
        records = [gx.Record("QZB", "Quartz board layout", "file", ["application/x-quartz-board"]),
                   gx.Record("QZB", "Quizbook questions", "linguist-languages")]
        blocks, report = self.build(records, companies=[
            company("QZB", "quizbook QUESTIONS", "Quiz Guild", "https://quiz.example/"),
            company("QZB", "application/x-quartz-board", "Quartz Ltd", "https://quartz.example/")])
        s = section(blocks, "QZB")
        got = {s["Fct1"]: s["Company1"], s["Fct2"]: s["Company2"]}
        self.assertEqual(got["Quartz board layout"], "https://quartz.example/<|>Quartz Ltd")
        self.assertEqual(got["Quizbook questions"], "https://quiz.example/<|>Quiz Guild")
        self.assertEqual(report.unmatched_companies, [])

        blocks, report = self.build(records, rows=[curated("QZB", "Quizzical binder")], companies=[
            company("QZB", "", "Binder Co", "https://binder.example/")])
        s = section(blocks, "QZB")
        self.assertEqual((s["Fct1"], s["Company1"]), ("Quizzical binder", "https://binder.example/<|>Binder Co"))

    def test_company_rows_that_name_nothing_are_reported(self):
        records = [gx.Record("QZB", "Quartz board layout", "file")]
        _, report = self.build(records, companies=[company("QZB", "No such thing", "X", ""),
                                                   company("QZQ", "", "Y", "")])
        self.assertEqual(sorted(report.unmatched_companies),
                         ["QZB 'No such thing'", "QZQ (unknown extension)"])

    def test_no_owner_rows_keep_the_company_empty_and_refuse_a_company(self):
        records = [gx.Record("QZN", "Quiet notes", "file"), gx.Record("QZN", "Quokka net", "vim")]
        blocks, report = self.build(records, companies=[company("QZN", "", "-", "")])
        s = section(blocks, "QZN")
        self.assertEqual((s["Fct1"], s["Company1"]), ("Quiet notes", "(NoU)"))
        self.assertEqual((report.unmatched_companies, report.no_owner), ([], {"QZN"}))
        # Another meaning marked so is not the first meaning's review.
        _, report = self.build(records, companies=[company("QZN", "Quokka net", "-", "")])
        self.assertEqual(report.no_owner, set())
        # A mark that contradicts a company, in either order or from a curated row.
        for companies, rows in (([company("QZN", "", "-", ""), company("QZN", "", "Q Ltd", "")], []),
                                ([company("QZN", "", "Q Ltd", ""), company("QZN", "", "-", "")], []),
                                ([company("QZN", "Quick nib", "-", "")], [curated("QZN", "Quick nib", company="Q")])):
            _, report = self.build(records, rows=rows, companies=companies)
            self.assertEqual(len(report.unmatched_companies), 1, companies)
            self.assertIn("no owner", report.unmatched_companies[0])

    def test_join_rows_join_or_drop_a_second_naming_of_one_format(self):
        def join(ext, meaning, same):
            return {"ext": ext, "meaning": meaning, "same": same}
        records = [gx.Record("QZM", "Quill material library", "shared-mime-info", ["model/x-quill"]),
                   gx.Record("QZM", "Quill Material Definitions", "puremagic", idchrs="Hex: 51 4D"),
                   gx.Record("QZM", "Quokka map", "vim"),
                   gx.Record("QZM", None, "mime-db", ["application/x-quokka-other"])]
        blocks, report = self.build(records, joins=[join("QZM", "quill material library", "Quill Material Definitions"),
                                                    join("QZM", "-", "application/x-quokka-other")],
                                    companies=[company("QZM", "Quill Material Definitions", "Quill Co", "")])
        s = section(blocks, "QZM")
        self.assertEqual((s["Nr"], s["Fct1"], s["MIME1"], s["IDchrs1"], s["Company1"], s["Fct2"]),
                         ("2", "Quill material library", "model/x-quill", "Hex: 51 4D", "Quill Co", "Quokka map"))
        self.assertEqual(report.unmatched_joins, [])
        for bad in (join("QZM", "Quill material library", "No such"), join("QZM", "Quokka map", "quokka map"),
                    join("QZX", "-", "Anything")):
            _, report = self.build(records, joins=[bad])
            self.assertEqual(len(report.unmatched_joins), 1, bad)

    def test_curated_tables_refuse_a_value_beyond_the_header(self):
        import tempfile
        with tempfile.TemporaryDirectory() as d:
            path = os.path.join(d, "t.tsv")
            with open(path, "w", encoding="utf-8") as f:
                f.write("# comment\next\tname\tid\nQZA\tQuail archive\t\t\nQZB\tQuail bin\t\t7F45\n")
            with self.assertRaises(SystemExit) as cm:
                curated_tables.read([path])
            self.assertIn("QZB", str(cm.exception))
            with open(path, "w", encoding="utf-8") as f:
                f.write("ext\tname\tid\nQZA\tQuail archive\t\t\nQZC\tQuail cab\n")
            self.assertEqual(curated_tables.read([path]), [{"ext": "QZA", "name": "Quail archive", "id": ""},
                                                           {"ext": "QZC", "name": "Quail cab", "id": ""}])

    def test_every_curated_table_has_a_place_in_the_precedence_lists(self):
        self.assertEqual(curated_tables.unlisted(), ([], [], []))
        with tempfile.TemporaryDirectory() as d:
            for name in [n for names in curated_tables.LISTS for n in names] + ["owners/stray.tsv"]:
                os.makedirs(os.path.dirname(os.path.join(d, name)), exist_ok=True)
                open(os.path.join(d, name), "w").close()
            os.remove(os.path.join(d, curated_tables.FIXES[0]))
            self.assertEqual(curated_tables.unlisted(d), (["owners/stray.tsv"], [curated_tables.FIXES[0]], []))
            with self.assertRaises(SystemExit) as cm:
                curated_tables.paths(curated_tables.JOINS, d)
            self.assertIn("owners/stray.tsv", str(cm.exception))

    def test_fix_rows_set_one_field_of_a_sourced_meaning(self):
        def fix(meaning, field, value, ext="QZV"):
            return {"ext": ext, "meaning": meaning, "field": field, "value": value}
        records = [gx.Record("QZV", "Quetzal video", "shared-mime-info", ["video/x-quetzal", "video/x-other"],
                             idchrs=gx.idchrs([0, 0, 0, 0x14, 0x66, 0x74, 0x79, 0x70]), url="https://wrong.example/"),
                   gx.Record("QZV", "Kiwi macro", "file", classif="Script",
                             idchrs=gx.idchrs(list(b"#!/bin/quetzal")))]
        blocks, report = self.build(records, fixes=[
            fix("video/x-quetzal", "bytes", "@4:66747970"), fix("Quetzal video", "link", "-"),
            fix("Quetzal video", "drop-mime", "video/x-other"), fix("Kiwi macro", "name", "Kiwi shell macro")])
        s = section(blocks, "QZV")
        self.assertEqual(report.unmatched_fixes, [])
        got = {s["Fct%d" % i]: (s["MIME%d" % i], s["IDchrs%d" % i]) for i in (1, 2)}
        self.assertEqual(got, {
            "Quetzal video": ("video/x-quetzal", "Hex (at offset 4): 66 74 79 70 <br> ASCII: ftyp"),
            # The script's interpreter line is one install's path, not a mark of the format.
            "Kiwi shell macro": ("(NoU)", "(NoU)")})
        for bad in (fix("No such", "bytes", "-"), fix("", "colour", "red"), fix("", "drop-mime", "video/x-none"),
                    fix("", "bytes", "4Z"), fix("", "bytes", "41"), fix("", "name", "XML"), fix("", "link", ""),
                    fix("", "bytes", "-", ext="QZW")):
            with self.subTest(bad):
                _, report = self.build(records, fixes=[bad])
                self.assertEqual(len(report.unmatched_fixes), 1)

    def test_a_record_met_only_through_a_dropped_type_gives_no_notes(self):
        # A desktop database that lists .qzh under the XML variant's type as
        # well: once the fix row takes that type away, the variant's notes
        # are not shown under the plain format either.
        records = [gx.Record("QZH", "Quill hypertext page", "file", ["text/x-quill"], notes="Plain Quill markup."),
                   gx.Record("QZH", "Quill hypertext page", "shared-mime-info", ["application/x-quill+xml"],
                             notes="QX stands for Quill XML.")]
        drop = {"ext": "QZH", "meaning": "", "field": "drop-mime", "value": "application/x-quill+xml"}
        for fixes, mime, notes in (([], "application/x-quill+xml <br> text/x-quill", "QX stands for Quill XML."),
                                   ([drop], "text/x-quill", "Plain Quill markup.")):
            with self.subTest(fixes=fixes):
                blocks, report = self.build(records, fixes=fixes)
                s = section(blocks, "QZH")
                self.assertEqual((s["Nr"], s["MIME1"], s["GNotes1"]), ("1", mime, notes))

    def test_a_carrier_types_registration_links_only_the_carrier(self):
        records = [gx.Record("QZX", "Quokka 3D project", "file", ["application/xml"]),
                   gx.Record("QZY", "XML document", "shared-mime-info", ["application/xml"]),
                   gx.Record("QZZ", "Quokka layout", "file", ["application/vnd.quokka"])]
        blocks = gx.build(records, [], {"application/xml", "application/vnd.quokka"}, Report())
        iana = "https://www.iana.org/assignments/media-types/"
        self.assertEqual([section(blocks, e)["Fct1"] for e in ("QZX", "QZY", "QZZ")],
                         ["Quokka 3D project", iana + "application/xml<|>XML document",
                          iana + "application/vnd.quokka<|>Quokka layout"])

    def test_a_fix_row_without_meaning_is_about_the_shown_first_meaning(self):
        # Met first in the records, but shown second: fewer sources agree.
        records = [gx.Record("QZR", "Quark raster", "file"),
                   gx.Record("QZR", "Quagga ring", "file", ["application/x-quagga"]),
                   gx.Record("QZR", "Quagga ring", "shared-mime-info", ["application/x-quagga"])]
        blocks, report = self.build(records, fixes=[
            {"ext": "QZR", "meaning": "", "field": "name", "value": "Quagga ring buffer dump"}])
        s = section(blocks, "QZR")
        self.assertEqual((s["Fct1"], s["Fct2"]), ("Quagga ring buffer dump", "Quark raster"))

    def test_two_owners_for_one_meaning_are_reported(self):
        records = [gx.Record("QZO", "Quince organ score", "file", ["application/x-quince"]),
                   gx.Record("QZO", "Quince score", "vim")]
        joins = [{"ext": "QZO", "meaning": "application/x-quince", "same": "Quince score"}]
        # Rows written for two meanings that a join made one.
        _, report = self.build(records, joins=joins, companies=[
            company("QZO", "", "Quince Guild", ""), company("QZO", "Quince score", "Score Co", "")])
        self.assertEqual(report.unmatched_companies,
                         ["QZO 'Quince score' (Score Co, but already Quince Guild)"])
        # A row that agrees with the curated row's owner is no conflict.
        _, report = self.build(records, rows=[curated("QZO", "Quince organ score", "application/x-quince",
                                                      company="Quince Guild")],
                               companies=[company("QZO", "", "Quince Guild", "https://quince.example/")])
        self.assertEqual(report.unmatched_companies, [])

    def test_curated_rows_keep_their_table_order(self):
        rows = [curated("QZF", "Zebra affix rules"), curated("QZF", "Aardvark forensic image")]
        blocks, _ = self.build([], rows=rows)
        s = section(blocks, "QZF")
        self.assertEqual([s["Fct1"], s["Fct2"]], ["Zebra affix rules", "Aardvark forensic image"])

    def test_a_dash_keeps_a_curated_row_apart_from_a_bare_media_type(self):
        records = [gx.Record("QZT", None, "mime-db", ["application/vnd.quoll.data"])]
        joined, _ = self.build(records, rows=[curated("QZT", "Quoll tree")])
        self.assertEqual(section(joined, "QZT")["Nr"], "1")
        self.assertEqual(section(joined, "QZT")["MIME1"], "application/vnd.quoll.data")
        apart, _ = self.build(records, rows=[curated("QZT", "Quoll tree", mime="-")])
        s = section(apart, "QZT")
        self.assertEqual((s["Nr"], s["Fct1"], s["MIME1"]), ("2", "Quoll tree", "(NoU)"))
        self.assertEqual(s["MIME2"], "application/vnd.quoll.data")

    def test_a_link_is_the_registration_of_the_formats_own_first_type(self):
        iana = "https://www.iana.org/assignments/media-types/"
        registered = {"application/qzl-seq", "application/x-qzl-cert", "application/vnd.qzl",
                      "application/json"}
        cases = [
            # (records, shown link): the next type's page is another format's
            ([gx.Record("QZL", "Quetzal lines", "shared-mime-info", ["application/qzl", "application/qzl-seq"])],
             None),
            # an unregistered x- type has no page, whatever a list says
            ([gx.Record("QZL", "Quetzal certificate", "shared-mime-info", ["application/x-qzl-cert"])], None),
            ([gx.Record("QZL", "Quetzal layout", "shared-mime-info", ["application/vnd.qzl"])],
             iana + "application/vnd.qzl"),
            # a carrier's page stands for a name about the carrier
            ([gx.Record("QZL", "JavaScript Object Notation data", "curated", ["application/json"])],
             iana + "application/json"),
            # an address of a record about another format met under the
            # same extension (an object-file document under ELF objects)
            ([gx.Record("QZL", "Quetzal object code", "shared-mime-info", ["application/qzl"],
                        idchrs=gx.idchrs(list(b"\x7fELF"))),
              gx.Record("QZL", "Intel relocatable object module", "file", ["application/qzl"],
                        url="https://omf.example/omf86.pdf")], None),
            # a sample picture is not a page about the format
            ([gx.Record("QZL", "Quetzal bitmap", "file", ["application/vnd.qzl"],
                        url="https://pictures.example/suite/q/pal8.bmp")], iana + "application/vnd.qzl"),
        ]
        for records, want in cases:
            with self.subTest(records[0].name):
                blocks = gx.build(records, [], registered, Report())
                fct = section(blocks, "QZL")["Fct1"]
                self.assertEqual(fct.split("<|>")[0] if "<|>" in fct else None, want)

    def test_a_highlighters_types_find_the_meaning_but_are_not_shown(self):
        records = [gx.Record("QZJ", "Quetzal notation data", "shared-mime-info", ["application/qzj"]),
                   gx.Record("QZJ", "QZJ source code", "pygments",
                             hints=["application/qzj", "application/x-qzj-lines", "application/qzj-seq"]),
                   gx.Record("QZK", "Quetzal markup source code", "gtksourceview",
                             hints=["application/xml", "text/sgml"])]
        blocks, _ = self.build(records)
        s = section(blocks, "QZJ")
        self.assertEqual((s["Nr"], s["MIME1"]), ("1", "application/qzj"))
        self.assertEqual(section(blocks, "QZK")["MIME1"], "(NoU)")

    def test_alternative_openings_give_only_what_they_share(self):
        def ids(text, offset=0):
            return gx.idchrs([None] * offset + list(text))
        cases = [
            ([ids(b"Summary: "), ids(b"%define ")], None),
            ([ids(b"[Unit]\n"), ids(b"[Install]\n"), ids(b"[Service]\n")], None),
            ([ids(b"\xff\xd8\xff\xe0"), ids(b"\xff\xd8\xff\xe1")], ids(b"\xff\xd8\xff")),
            ([ids(b"ftypM4A ", 4), ids(b"ftypM4B ", 4)], ids(b"ftypM4", 4)),
            ([ids(b"ftyp", 4), ids(b"RIFF")], None),
            ([ids(b"%PDF-")], ids(b"%PDF-")),
        ]
        for values, want in cases:
            with self.subTest(values):
                self.assertEqual(gx.common_opening(values), want)
        # shared-mime-info: several first tests are alternatives; a test
        # over a range of offsets ("within the first 256 bytes") leaves none
        ns = "http://www.freedesktop.org/standards/shared-mime-info"
        import xml.etree.ElementTree as ET

        def info(*matches):
            return {"magic": [ET.Element("{%s}match" % ns, m) for m in matches]}
        self.assertIsNone(shared_mime_info.opening(info({"type": "string", "value": "Summary: ", "offset": "0"},
                                              {"type": "string", "value": "%define ", "offset": "0"})))
        self.assertIsNone(shared_mime_info.opening(info({"type": "string", "value": "[Unit]", "offset": "0:256"},
                                              {"type": "string", "value": "[Unit]", "offset": "0"})))
        self.assertEqual(shared_mime_info.opening(info({"type": "string", "value": "\\x89PNG", "offset": "0"})),
                         ids(b"\x89PNG"))

    def test_a_shared_type_joins_only_records_of_one_format(self):
        mod = "audio/x-qmod"
        records = [gx.Record("QZM", "Amiga tracker module", "shared-mime-info", [mod]),
                   gx.Record("QZM", "Protracker module", "file", [mod],
                             idchrs=gx.idchrs([None] * 1080 + list(b"M.K."))),
                   gx.Record("QZM", "MultiTracker song", "file", [mod], idchrs=gx.idchrs(list(b"MTM"))),
                   # another version of the same format (its name shares a word) stays
                   gx.Record("QZM", "Protracker module (8 channels)", "file", [mod],
                             idchrs=gx.idchrs([None] * 1080 + list(b"8CHN"))),
                   # a bare type joins a named meaning only when it names it
                   gx.Record("QZS", "Lassie source code", "linguist-languages", classif="Source code"),
                   gx.Record("QZS", None, "media-types", ["application/vnd.qzs"]),
                   gx.Record("QZU", "Quetzal point cloud", "file"),
                   gx.Record("QZU", None, "media-types", ["application/vnd.quetzal"])]
        blocks, _ = self.build(records)
        s = section(blocks, "QZM")
        shown = {s["Fct%d" % i]: s["IDchrs%d" % i] for i in (1, 2)}
        self.assertEqual(s["Nr"], "2")
        self.assertEqual(shown["MultiTracker song"], gx.idchrs(list(b"MTM")))
        self.assertNotIn("MTM", [v for k, v in shown.items() if k != "MultiTracker song"][0])
        self.assertEqual((section(blocks, "QZS")["Nr"], section(blocks, "QZU")["Nr"]), ("2", "1"))
        # a record with bytes under a type whose meaning has none and
        # whose names share no word keeps to itself, without the type
        records = [gx.Record("QZC", "Q shell script", "shared-mime-info", ["application/x-qsh"]),
                   gx.Record("QZC", "Photoquick custom shape", "puremagic", ["application/x-qsh"],
                             idchrs=gx.idchrs(list(b"cush\0\0\0\x02"))),
                   gx.Record("QZC", "Q shell source code", "pygments", ["application/x-qsh"],
                             idchrs=None)]
        s = section(self.build(records)[0], "QZC")
        self.assertEqual([s["Nr"], s["Fct1"], s["MIME1"], s["IDchrs1"], s["MIME2"]],
                         ["2", "Q shell script", "application/x-qsh", "(NoU)", "(NoU)"])

    def test_a_type_named_elsewhere_keeps_that_name(self):
        records = [gx.Record("QZD", "Quetzal type definition", "shared-mime-info", ["application/qzd"]),
                   gx.Record("QZE", "Quetzal module", "linguist-languages"),
                   gx.Record("QZE", None, "mime-db", ["application/qzd"]),
                   gx.Record("QZE", None, "mime-db", ["application/vnd.qze-sheet"])]
        blocks, _ = self.build(records)
        s = section(blocks, "QZE")
        self.assertEqual(sorted(s["Fct%d" % i] for i in (1, 2, 3)),
                         ["Quetzal module", "Quetzal type definition", "Qze sheet"])

    def test_language_aliases_are_one_language(self):
        cases = [("Perl 6", "Raku source code"), ("Perl6", "Raku source code"),
                 ("TSQL", "Transact-SQL source code"), ("LessCss", "Less source code"),
                 ("POVRay", "POV-Ray SDL source code"), ("VimL", "Vim script source code"),
                 ("Vim9 Script", "Vim script source code"), ("Raku", "Raku source code")]
        for name, want in cases:
            with self.subTest(name):
                self.assertEqual(gx.linguist_name(name, "programming"), want)
        self.assertEqual(gx.lexer_name("Perl6"), "Raku source code")
        records = [gx.Record("QZR", gx.linguist_name("Raku", "programming"), "linguist-languages"),
                   gx.Record("QZR", gx.lexer_name("Perl6"), "pygments", hints=["text/x-perl6"])]
        blocks, _ = self.build(records)
        self.assertEqual(section(blocks, "QZR")["Nr"], "1")

    def test_linguist_data_languages_that_are_formats_keep_their_name(self):
        cases = [("Gerber Image", "data", "Gerber PCB layer"), ("Ignore List", "data", "Ignore patterns"),
                 ("Checksums", "data", "Checksum list"),
                 # a syntax only: the purpose of the file is not known
                 ("JSON", "data", "JSON data file"), ("XML", "data", "XML data file"),
                 # the table is about data languages only
                 ("Pure Data", "programming", "Pure Data source code")]
        for name, kind, want in cases:
            with self.subTest(name):
                self.assertEqual(gx.linguist_name(name, kind), want)

    def test_program_table_names(self):
        cases = [("SAGA GIS Binary Grid (.sdat, .sg-grd-z)", "raster GIS data", "SAGA GIS Binary Grid"),
                 ("IRIS data (.PPI, .CAPPi etc)", "raster GIS data", "IRIS data"),
                 ("LVF", "media file", "LVF media file"),
                 ("ACE2", "raster GIS data", "ACE2 raster GIS data"),
                 ("MP2/3 (MPEG audio layer 2/3)", "media file", "MP2/3 (MPEG audio layer 2/3)")]
        for name, kind, want in cases:
            self.assertEqual(programs.with_kind(name, kind), want, name)

    def test_imagemagick_formats_that_are_kinds_of_files(self):
        rows = [["CUT", "CUT", "r--", "DR Halo"],
                ["VICAR", "VICAR", "rw-", "VICAR rasterfile format"],
                ["JBIG", "JBIG", "rw+", "Joint Bi-level Image experts Group interchange format (2.1)"],
                ["TIFF64", "TIFF", "rw+", "Tagged Image File Format (64-bit) (LIBTIFF, Version 4.5.0)"],
                ["TIFF", "TIFF", "rw+", "Tagged Image File Format (LIBTIFF, Version 4.5.0)"],
                ["PTIF", "TIFF", "rw+", "Pyramid encoded TIFF"],
                ["BMP", "BMP", "rw-", "Microsoft Windows bitmap image"],
                ["BMP3", "BMP", "rw-", "Microsoft Windows bitmap image (V3)"],
                ["CMYK", "CMYK", "rw+", "Raw cyan, magenta, yellow, and black samples"],
                ["UYVY", "UYVY", "rw-", "16bit/pixel interleaved YUV"],
                ["CANVAS", "XC", "r--", "Constant image uniform color"],
                ["HTTPS", "URL", "r--", "Uniform Resource Locator (https://)"],
                ["CIP", "CIP", "-w-", "Cisco IP phone image format"],
                ["DXT5", "DDS", "rw+", "Microsoft DirectDraw Surface"],
                ["TTF", "TTF", "r--", "TrueType font"],
                ["XV", "VIFF", "rw+", "Khoros Visualization image"]]
        self.assertEqual(ext_programs.imagemagick_file_formats(rows), [
            ("cut", "DR Halo image"), ("vicar", "VICAR rasterfile format"),
            ("jbig", "Joint Bi-level Image experts Group interchange format"),
            ("tiff", "Tagged Image File Format"), ("ptif", "Pyramid encoded TIFF"),
            ("bmp", "Microsoft Windows bitmap image"), ("xv", "Khoros Visualization image")])

    def test_assimp_importer_names(self):
        rows = [["ASE Importer", ["ase", "ask"]],
                ["Blender 3D Importer (http://www.blender3d.org)", ["blend"]],
                ["Extensible 3D(X3D) Importer", ["x3d"]],
                ["BVH Importer (MoCap)", ["bvh"]],
                ["CharacterStudio Motion Importer (MoCap)", ["csm"]],
                ["Doom 3 / MD5 Mesh Importer", ["md5mesh", "md5anim"]],
                ["Irrlicht Mesh Reader", ["irrmesh"]],
                ["Ogre3D Mesh Importer", ["mesh", "mesh.xml"]],
                ["LightWave Scene Importer", ["lws", "mot"]],
                ["Stanford Polygon Library (PLY) Importer", ["ply"]]]
        self.assertEqual(ext_programs.assimp_file_formats(rows), [
            ("ase", "ASE 3D model"), ("ask", "ASE 3D model"), ("blend", "Blender 3D model"),
            ("x3d", "Extensible 3D model (X3D)"), ("bvh", "BVH motion capture"),
            ("csm", "CharacterStudio Motion"), ("md5mesh", "Doom 3 / MD5 Mesh"),
            ("md5anim", "Doom 3 / MD5 format"), ("irrmesh", "Irrlicht Mesh"),
            ("mesh", "Ogre3D Mesh"), ("lws", "LightWave Scene"),
            ("ply", "Stanford Polygon Library 3D model (PLY)")])

    def test_sox_format_names(self):
        rows = [["wve", "wve", [], "Psion 3 audio format"],
                ["avr", "avr", [], "Audio Visual Research format; used on the Mac"],
                ["maud", "maud", [], "Used with the \u2018Toccata\u2019 sound-card on the Amiga"],
                ["xa", "xa", [], "16-bit ADPCM audio files used by Maxis games"],
                ["lpc", "lpc10", ["lpc"], "Low bandwidth, robotic sounding speech compression"],
                ["txw", "txw", [], "Yamaha TX-16W sampler"],
                ["s16", "s2", ["s16", "sw"], "Raw audio"],
                ["sndfile", "sndfile", ["sds"], "Pseudo format to use libsndfile"],
                ["wavpcm", "wav", ["wavpcm", "amb"], "Microsoft audio format"]]
        got = [(ext, name) for ext, name, _ in ext_programs.sox_file_formats(rows)]
        self.assertEqual(got, [("wve", "Psion 3 audio format"), ("avr", "Audio Visual Research format"),
                               ("maud", "MAUD audio file"), ("xa", "XA audio file"), ("lpc", "LPC audio file"),
                               ("txw", "Yamaha TX-16W sampler file")])

    def test_gpsbabel_format_names(self):
        rows = [["r-rw--", "gtrnctr", "tcx/crs/hst/xml", "Garmin Training Center (.tcx/.crs/.hst/.xml)"],
                ["--rw--", "kompass_tk", "wp", "Kompass (DAV) Track (.tk)"],
                ["rw----", "holux", "wpo", "Holux (gm-100) .wpo Format"],
                ["--rw--", "mainnav", "nav", "Mainnav"],
                ["--r---", "energympro", "cpo", "Energympro GPS training watch"],
                ["rw----", "tomtom", "ov2", "TomTom POI file (.ov2)"],
                ["-w-w-w", "gpssim", "gpssim", "Franson GPSGate Simulation"],
                ["rw----", "garmin_poi", "", "Garmin POI database"]]
        self.assertEqual(ext_programs.gpsbabel_file_formats(rows), [
            ("tcx", "Garmin Training Center GPS data"), ("crs", "Garmin Training Center GPS data"),
            ("hst", "Garmin Training Center GPS data"), ("xml", "Garmin Training Center GPS data"),
            ("wpo", "Holux (gm-100) Format"), ("nav", "Mainnav GPS data"),
            ("cpo", "Energympro GPS training watch data"), ("ov2", "TomTom POI file")])

    def test_freecad_import_type_names(self):
        types = [("Part", "BREP format (*.brep *.brp)"), ("Idf", "IDF emn file File Type (*.emn)"),
                 ("Import", "PLMXML files (*.plmxml)"), ("Path", "GCode (*.nc *.ngc)"),
                 ("Part", "CAD formats (*.igs *.iges *.brep)"), ("Fem", "FEM mesh Z88 (*i1.txt)"),
                 ("Fem", "FEM mesh Fenics (*.xml *.xdmf)")]
        self.assertEqual(ext_programs.freecad_file_formats(types), [
            ("brep", "BREP format"), ("brp", "BREP format"), ("emn", "IDF emn file"),
            ("plmxml", "PLMXML file"), ("nc", "GCode file"), ("ngc", "GCode file"), ("xml", "FEM mesh Fenics")])

    def test_vim_syntax_file_language_names(self):
        headers = {"srec": "Motorola S-Record", "nqc": "NQC - Not Quite C, for LEGO mindstorms",
                   "chordpro": "ChordPro 6 (https://www.chordpro.org)",
                   "kix": "KixTart 95, Kix2001 Windows script language http://kixtart.org/",
                   "mib": "Vim syntax file for SNMPv1 and SNMPv2 MIB and SMI files",
                   "bsdl": "Boundary Scan Description Language (BSDL)",
                   "tli": "TealInfo source files (*.tli)", "confini": "confini",
                   "hog": "hog (Snort.conf + .rules)", "simula": "Simula"}
        with tempfile.TemporaryDirectory() as folder:
            for ft, lang in headers.items():
                with open(os.path.join(folder, ft + ".vim"), "w", encoding="latin-1") as f:
                    f.write('" Vim syntax file\n" Language:\t%s\n" Maintainer:\tSomeone\n' % lang)
            with open(os.path.join(folder, "nohead.vim"), "w", encoding="latin-1") as f:
                f.write('" Vim syntax file\nsyn keyword Foo bar\n')
            got = {ft: ext_sources.vim_syntax_name(folder, ft) for ft in list(headers) + ["nohead", "missing"]}
        self.assertEqual(got, {
            "srec": ("Motorola S-Record", False), "nqc": ("NQC", True), "chordpro": ("ChordPro 6", True),
            "kix": ("KixTart 95", True), "mib": ("SNMPv1 and SNMPv2 MIB and SMI file", False),
            "bsdl": ("Boundary Scan Description Language (BSDL)", False),
            "tli": ("TealInfo source file", False), "confini": None, "hog": None, "simula": ("Simula", True),
            "nohead": None, "missing": None})

    def test_libreoffice_types_named_by_their_import_filter(self):
        def node(name, **props):
            return '<node oor:name="%s" oor:op="replace">%s</node>' % (name, "".join(
                '<prop oor:name="%s"><value>%s</value></prop>' % kv for kv in props.items()))

        def component(name, group, nodes):
            return ('<oor:component-data oor:package="org.openoffice.TypeDetection" oor:name="%s">'
                    '<node oor:name="%s">%s</node></oor:component-data>' % (name, group, "".join(nodes)))
        types = [node("fh", Extensions="fh fh1 nx^d", UIName="Freehand", MediaType="image/x-freehand"),
                 node("met", Extensions="met", UIName="MET"),
                 node("excel", Extensions="xls et", UIName="Excel 97", MediaType="application/vnd.ms-excel"),
                 node("uof_text", Extensions="uot;uof"), node("uof_sheet", Extensions="uos;uof"),
                 node("dump", Extensions="dmp", UIName="Layout dump"),
                 node("mac", Extensions="*", UIName="Legacy Mac Text")]
        draw, calc = "com.sun.star.drawing.DrawingDocument", "com.sun.star.sheet.SpreadsheetDocument"
        filters = [node("fh_in", Type="fh", Flags="IMPORT ALIEN", UIName="Adobe/Macromedia Freehand",
                        DocumentService=draw),
                   node("met_in", Type="met", Flags="IMPORT ALIEN", UIName="MET - OS/2 Metafile",
                        DocumentService=draw),
                   node("excel_in", Type="excel", Flags="IMPORT EXPORT ALIEN", UIName="Excel 97\u20132003",
                        DocumentService=calc),
                   node("uot_in", Type="uof_text", Flags="IMPORT EXPORT", UIName="Unified Office Format text",
                        DocumentService="com.sun.star.text.TextDocument"),
                   node("uos_in", Type="uof_sheet", Flags="IMPORT EXPORT",
                        UIName="Unified Office Format spreadsheet", DocumentService=calc),
                   node("dump_out", Type="dump", Flags="EXPORT", UIName="Layout dump"),
                   node("mac_in", Type="mac", Flags="IMPORT", UIName="Legacy Mac Text")]
        with tempfile.TemporaryDirectory() as folder:
            with open(os.path.join(folder, "office.xcd"), "w", encoding="utf-8") as f:
                f.write('<?xml version="1.0"?><oor:data xmlns:oor="http://openoffice.org/2001/registry">'
                        + component("Types", "Types", types) + component("Filter", "Filters", filters)
                        + "</oor:data>")
            got = sorted(ext_programs.libreoffice_types(folder))
        self.assertEqual(got, [
            ("et", "Excel 97\u20132003 spreadsheet", "Spreadsheet", "application/vnd.ms-excel"),
            ("fh", "Adobe/Macromedia Freehand drawing", "Graphic", "image/x-freehand"),
            ("fh1", "Adobe/Macromedia Freehand drawing", "Graphic", "image/x-freehand"),
            ("met", "OS/2 Metafile", "Graphic", ""),
            ("uof", "Unified Office Format", "Document", ""),
            ("uos", "Unified Office Format spreadsheet", "Spreadsheet", ""),
            ("uot", "Unified Office Format text", "Document", ""),
            ("xls", "Excel 97\u20132003 spreadsheet", "Spreadsheet", "application/vnd.ms-excel")])


if __name__ == "__main__":
    unittest.main()
