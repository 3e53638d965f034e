#!/usr/bin/env python3
"""Regenerates the three shipped databases from unpacked sources and prints
the report. Normally run through gen_databases.sh, which fetches the
sources first.

The steps: the curated tables (curated.py); each source's load() (the
modules of sources/), media types first since the others are classified by
them; the header signatures (gen_headersigs); the merge of the extension
records with the curated tables (gen_extensions.build); the PE signatures
(gen_pesigs); the blocks written; the report."""

import argparse
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import curated                       # noqa: E402
import ext_contents                  # noqa: E402
import gen_extensions as gx          # noqa: E402
import gen_headersigs                # noqa: E402
import gen_pesigs                    # noqa: E402
import shared_mime                   # noqa: E402
from kxtext import Report, block_bytes  # noqa: E402
from sources import (archive, desktop_programs, exiftool, gtksourceview, linguist, magic,  # noqa: E402
                     media_types, mime_db, mime_packages, programs, pygments_lexers,
                     ruby_mime_types, shared_mime_info, vim)

# The reader takes at most this many bytes of a block.
MAX_BLOCK_BYTES = 5_000_001
EXT_BLOCKS = [chr(c) for c in range(ord("A"), ord("Z") + 1)] + ["NUMBERS", "SYMBOLS"]


def known_extensions(records, curated_rows):
    """The extensions that a record with a name or media type, or a curated
    row, gives a meaning."""
    return {gx.clean_extension(r.ext) for r in records if r.name or r.mimes} | \
        {gx.clean_extension(r["ext"]) for r in curated_rows}


def parse_arguments():
    ap = argparse.ArgumentParser(description=__doc__)
    for opt in ("file-magic", "binwalk-magic", "puremagic", "shared-mime", "mime-db",
                "media-types", "ruby-mime-types", "linguist", "exiftool", "userdb", "out"):
        ap.add_argument("--" + opt, required=True)
    ap.add_argument("--curated", default=curated.CURATED_DIR,
                    help="the folder of the curated tables (read in the order curated.py lists them)")
    # Further extension sources (each optional, so that the header and PE
    # blocks can be rebuilt without them).
    ap.add_argument("--program-tables", help="where the format tables of ffmpeg, gdalinfo/ogrinfo, "
                    "obabel, ImageMagick's convert, Assimp, SoX and GPSBabel are kept (the programs "
                    "are run when the file is not there)")
    ap.add_argument("--libreoffice-registry", help="the folder of LibreOffice's registry files (*.xcd)")
    ap.add_argument("--freecad-modules", help="FreeCAD's Mod folder (its modules' Init.py files)")
    ap.add_argument("--highlight-filetypes", help="highlight's filetypes.conf")
    ap.add_argument("--highlight-languages", help="highlight's langDefs folder")
    ap.add_argument("--mime-packages", help="folder of <package>/usr/share/mime/packages/*.xml")
    ap.add_argument("--desktop-programs", help="the archive's AppStream data (Components-*.yml.gz)")
    ap.add_argument("--gtksourceview", help="folder of GtkSourceView *.lang definitions")
    ap.add_argument("--pygments", action="store_true", help="read the installed Pygments lexers")
    ap.add_argument("--vim-filetypes", help="Vim's filetype.vim")
    ap.add_argument("--contents", help="the archive's contents index, for the coverage report")
    ap.add_argument("--packages-index", help="the archive's Packages index: with --contents, derives "
                    "meanings of frequent unknown extensions that one package ships")
    return ap.parse_args()


def stop_on_unmatched(report):
    """Stops when a curated row named nothing it could change."""
    if report.unmatched_joins:
        sys.exit("join rows that do not name two meanings of their extension: " +
                 ", ".join(report.unmatched_joins))
    if report.unmatched_fixes:
        sys.exit("fix rows that name no meaning, or no field or value they can set: " +
                 ", ".join(report.unmatched_fixes))
    if report.unmatched_companies:
        sys.exit("company rows that name no meaning of their extension, or contradict: " +
                 ", ".join(report.unmatched_companies))


def write_blocks(out, ext_blocks, header_lines, pe_lines):
    """Writes every block; returns {block name: bytes}."""
    os.makedirs(out, exist_ok=True)
    written = {}
    for name in EXT_BLOCKS:
        written[name] = block_bytes(ext_blocks.get(name, []))
    written["HEADERSIGS"] = block_bytes(header_lines)
    written["PESIGS"] = block_bytes(pe_lines)
    for name, data in written.items():
        if len(data) > MAX_BLOCK_BYTES:
            sys.exit("block %s would be %d bytes, more than the reader takes" % (name, len(data)))
        with open(os.path.join(out, name + ".txt"), "wb") as f:
            f.write(data)
    return written


def main():
    a = parse_arguments()
    report = Report()
    extension_rows = curated.read(curated.paths(curated.EXTENSIONS, a.curated))
    not_extensions = ext_contents.read_not_extensions(curated.paths(curated.NOT_EXTENSIONS, a.curated))

    # The media-type sources, which the others are classified by.
    types, records = shared_mime_info.load(a.shared_mime, report)
    aliases = {al: t for t, info in types.items() for al in info["aliases"]}
    icon_of = {t: info["icon"] for t, info in types.items()}
    ruby, ruby_records = ruby_mime_types.load(a.ruby_mime_types, icon_of)
    mdb, mdb_records = mime_db.load(a.mime_db, icon_of)
    iana = {t for t, v in mdb.items() if v.get("source") == "iana"} | \
        {r["content-type"].lower() for r in ruby if r.get("registered") and not r.get("obsolete")}
    mime_exts = {}
    for t, info in sorted(types.items()):
        mime_exts[t] = [e for e in map(shared_mime.glob_extension, info["globs"]) if e]
    for t, v in mdb.items():
        mime_exts.setdefault(t, v.get("extensions", []))

    # Header signatures (the magic files and the curated headers).
    entries, candidates = gen_headersigs.collect(a.file_magic, a.binwalk_magic, a.puremagic, types, mime_exts,
                                                 iana, report, curated.paths([curated.HEADERS], a.curated)[0])
    entries = gen_headersigs.refine(entries, report)
    common = {}
    for i, row in enumerate(extension_rows):
        common.setdefault(row["ext"].upper(), i)
    header_lines = gen_headersigs.generate(entries, common)

    # Extension records, one per source statement, in this order.
    records += ruby_records + mdb_records
    records += media_types.load(a.media_types, icon_of)
    languages, linguist_records = linguist.load(a.linguist)
    records += linguist_records
    records += exiftool.load(a.exiftool, icon_of)
    records += magic.load(candidates, a.puremagic, icon_of, report)
    if a.mime_packages:
        records += mime_packages.load(a.mime_packages, types, aliases, icon_of, report)
    if a.pygments:
        records += pygments_lexers.load()
    if a.vim_filetypes:
        records += vim.load(a.vim_filetypes, languages, report)
    if a.gtksourceview:
        records += gtksourceview.load(a.gtksourceview)
    # The archive's and the programs' tables name many rare formats: they
    # give meanings only to extensions that nothing before names.
    if a.contents and a.packages_index:
        records += archive.load(a.contents, a.packages_index, known_extensions(records, extension_rows),
                                not_extensions, report)
    if a.program_tables:
        records += programs.load(a.program_tables, a.libreoffice_registry, a.freecad_modules,
                                 a.highlight_filetypes, a.highlight_languages, a.vim_filetypes,
                                 known_extensions(records, extension_rows), report)

    # The merge.
    gx.use_lookups(aliases, desktop_programs.load(a.desktop_programs) if a.desktop_programs else {})
    companies = curated.read(curated.paths(curated.OWNERS, a.curated))
    joins = curated.read(curated.paths(curated.JOINS, a.curated))
    fixes = curated.read(curated.paths(curated.FIXES, a.curated))
    ext_blocks = gx.build(records, extension_rows, iana, report, companies, joins, fixes)
    stop_on_unmatched(report)

    with open(a.userdb, encoding="utf-8") as f:
        pe_lines = gen_pesigs.generate(f.read(), report)

    written = write_blocks(a.out, ext_blocks, header_lines, pe_lines)
    print_report(written, ext_blocks, header_lines, pe_lines, report)
    if a.contents:
        desktop = {e.upper() for t in types.values() for e in map(shared_mime.glob_extension, t["globs"]) if e}
        print_coverage(a.contents, ext_blocks, report.no_owner, not_extensions, desktop)


def print_coverage(contents, ext_blocks, no_owner, not_exts, desktop):
    """How many of the extensions met most often in the archive's file
    lists are known and have a company, and the unknown ones among the
    first thousand. Name parts that the reviewed lists call no extension
    are left out of the ranking; the figure with them is shown too."""
    known, company = set(), set()
    for lines in ext_blocks.values():
        ext = None
        for l in lines:
            if l.startswith("[") and l.endswith("]"):
                ext = l[1:-1]
                known.add(ext)
            elif l.startswith("Company1=") and l != "Company1=" + gx.NOU:
                company.add(ext)
    counts = ext_contents.count(contents)
    raw = {n: ext_contents.most_frequent(counts, n) for n in (1000, 2000)}
    for e in not_exts:
        counts.pop(e, None)

    def figures(exts):
        n = max(len(exts), 1)
        k, c, o = (sum(e in s for e in exts) for s in (known, company, no_owner))
        return "%5d known (%.1f%%), company on the first meaning %5d, no owner %4d, neither %4d" % (
            k, 100.0 * k / n, c, o, k - c - o)
    print("Coverage of the contents index (extensions that are not plain numbers, "
          "%d name parts left out)" % len(not_exts))
    for n in (150, 1000, 2000):
        print("  first %5d: %s" % (n, figures(ext_contents.most_frequent(counts, n))))
    for n in (1000, 2000):
        print("  first %5d with the name parts: %d known" % (n, sum(e in known for e in raw[n])))
    print("  shared-mime-info's %d extensions: %s" % (len(desktop), figures(sorted(desktop))))
    missing = [e for e in ext_contents.most_frequent(counts, 1000) if e not in known]
    print("  unknown among the first 1000: " + " ".join(missing))


def print_report(written, ext_blocks, header_lines, pe_lines, report):
    print("Blocks")
    total_sections = total_entries = 0
    for name in EXT_BLOCKS:
        lines = ext_blocks.get(name, [])
        counts = [int(l[3:]) for l in lines if l.startswith("Nr=")]
        total_sections += len(counts)
        total_entries += sum(counts)
        print("  %-10s %9d bytes %6d extensions %6d entries  largest %d" % (
            name, len(written[name]), len(counts), sum(counts), max(counts, default=0)))
    print("  %-10s %9d extensions %6d entries" % ("all", total_sections, total_entries))
    print("  %-10s %9d bytes %6d entries" % ("HEADERSIGS", len(written["HEADERSIGS"]), len(header_lines) // 3))
    print("  %-10s %9d bytes %6d pairs" % ("PESIGS", len(written["PESIGS"]), len(pe_lines) // 2))
    print("Extensions per source (all / given by no other source)")
    per = getattr(report, "extensions_by_source", {})
    for src, exts in sorted(per.items()):
        others = set().union(*(v for k, v in per.items() if k != src))
        print("  %-22s %7d %7d" % (src, len(exts), len(exts - others)))
    print("Meanings per source (all / given by no other source)")
    for src, (n, alone) in sorted(getattr(report, "meanings_by_source", {}).items()):
        print("  %-22s %7d %7d" % (src, n, alone))
    print("Records kept per source")
    for src, n in sorted(report.kept.items()):
        print("  %-22s %7d" % (src, n))
    print("Records refused")
    for (src, why), n in sorted(report.refused.items()):
        print("  %-22s %7d  %s" % (src, n, why))
    print("Notes")
    for what, n in sorted(report.notes.items()):
        print("  %7d  %s" % (n, what))


if __name__ == "__main__":
    main()
