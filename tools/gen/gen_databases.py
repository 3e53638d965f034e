#!/usr/bin/env python3
"""Regenerates the three shipped databases from unpacked sources and prints
the report. Normally run through gen_databases.sh, which fetches the
sources first."""

import argparse
import json
import os
import re
import sys

# Types that every file may carry; no signature identifies them.
GENERIC_TYPES = {"text/plain", "application/octet-stream"}

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import curated                       # noqa: E402
import gen_extensions as gx          # noqa: E402
import gen_headersigs                # noqa: E402
import gen_pesigs                    # noqa: E402
import shared_mime                   # noqa: E402
import ext_contents                  # noqa: E402
import ext_derived                   # noqa: E402
import ext_programs                  # noqa: E402
import ext_sources                   # noqa: E402
import sources                       # noqa: E402
from kxtext import Report, block_bytes, to_cp1252  # noqa: E402

# The reader takes at most this many bytes of a block.
MAX_BLOCK_BYTES = 5_000_001
# Derived meanings are given to unknown extensions among this many of the
# archive's most frequent ones.
DERIVE_AMONG = 4000
EXT_BLOCKS = [chr(c) for c in range(ord("A"), ord("Z") + 1)] + ["NUMBERS", "SYMBOLS"]


def smi_opening(info):
    """The bytes every file of a shared-mime-info type starts with, as its
    magic tests state them: the first tests of its tree are alternatives,
    so only what they all share at offset 0 counts. A test that searches a
    range of offsets ("[Unit]" within the first 256 bytes), or one at
    another offset, leaves none."""
    openings = []
    for root in info["magic"]:
        r = shared_mime._match_bytes(root)
        if isinstance(r, str):
            return None
        start, end, data, _ = r
        if start != 0 or end != 0:
            return None
        openings.append(gx.idchrs(data))
    if not openings or None in openings:
        return None
    return gx.common_opening(openings)


def mime_notes(mime, types):
    info = types.get(mime)
    if not info:
        return None
    notes = []
    if info["acronym"] and info["expanded"]:
        notes.append("%s stands for %s." % (info["acronym"], info["expanded"]))
    for parent in info["parents"]:
        pc = types.get(parent, {}).get("comment")
        if pc and parent not in ("text/plain", "application/octet-stream"):
            notes.append("A kind of %s." % pc)
            break
    return " ".join(notes) or None


def derived_records(a, records, curated_rows, report):
    known = {gx.clean_extension(r.ext) for r in records if r.name or r.mimes} | \
        {gx.clean_extension(r["ext"]) for r in curated_rows} | \
        ext_contents.read_not_extensions(a.not_extensions or [])  # reviewed: no extension at all
    counts = ext_contents.count(a.contents)
    out = []
    for ext, package, files, desc in ext_derived.derive(
            counts, known, ext_derived.short_descriptions(a.packages_index), DERIVE_AMONG):
        shipped = counts[ext][1][package]
        share = "all %d files" % files if shipped == files else "%d of the %d files" % (shipped, files)
        # Nothing more than the package is known: the name says whose data
        # the files are, the notes what that package is.
        r = gx.Record(ext, "%s data file" % package, "derived",
                      notes="Derived from the Debian archive: %s with this extension ship in the "
                            "package %s (%s)." % (share, package, desc))
        out.append(r)
        report.note("meanings derived from the archive's file lists (one package ships the files)")
    return out


# highlight maps some extensions to a general syntax (XML, INI, e-mail)
# rather than to their own format.
_HIGHLIGHT_GENERAL = {"xml", "ini", "conf", "email", "txt", "json", "html"}


def _with_kind(name, kind):
    """The name without a list of its extensions ("SAGA GIS Binary Grid
    (.sdat, .sg-grd-z)"); a one-word name ("ACE2", "LVF") says little, so
    the kind follows it."""
    name = re.sub(r"\s*\((?:\.[\w+-]+[, ]*)+(?:etc\.?)?\)", "", name).strip()
    return name if " " in name else "%s %s" % (name, kind)


def program_records(a, records, curated_rows, report):
    """Meanings from the format tables of FFmpeg, GDAL, Open Babel,
    ImageMagick, Assimp, SoX, GPSBabel, LibreOffice, FreeCAD, Vim's syntax
    files and highlight, for extensions that no other source names (these
    programs list many rare formats; a common extension keeps its sourced
    meanings)."""
    known = {gx.clean_extension(r.ext) for r in records if r.name or r.mimes} | \
        {gx.clean_extension(r["ext"]) for r in curated_rows}
    R = gx.Record
    out = []

    def add(ext, name, source, classif, notes, mimes=()):
        if gx.clean_extension(ext) in known or not name:
            return
        out.append(R(ext, name, source, list(mimes), classif=classif, notes=notes))
        report.note("meanings from the programs' own format tables (extensions no other source names)")

    tables = ext_programs.cached_tables(a.program_tables)
    for ext, desc in tables["ffmpeg"]:
        classif = "Text" if "subtitle" in desc.lower() else "Multimedia"
        add(ext, _with_kind(desc, "media file"), "ffmpeg", classif,
            "FFmpeg reads this format (its demuxer list names the extension).")
    for ext, desc, kind in tables["gdal"]:
        add(ext, _with_kind(desc, "%s GIS data" % kind), "gdal", "GIS",
            "GDAL reads this format as %s data (its driver list names the extension)." % kind)
    for ext, desc in tables["openbabel"]:
        name = re.sub(r"^(\S+) format$", r"\1 chemistry format", desc)
        add(ext, _with_kind(name, "chemistry format"), "openbabel", "Science",
            "Open Babel reads this chemistry format (its format list names the extension).")
    for ext, name in ext_programs.imagemagick_file_formats(tables["imagemagick"]):
        add(ext, name, "imagemagick", "Graphic",
            "ImageMagick reads this image format (its format list names it by this extension).")
    for ext, name in ext_programs.assimp_file_formats(tables["assimp"]):
        add(ext, name, "assimp", "3D model",
            "Assimp (the Open Asset Import Library) reads this 3D format (its importer list names the extension).")
    # SoX and FFmpeg read many of the same audio formats; where FFmpeg names
    # the extension, its name stands (one format, one meaning).
    ffmpeg_exts = {gx.clean_extension(ext) for ext, _ in tables["ffmpeg"]}
    for ext, name, desc in ext_programs.sox_file_formats(tables["sox"]):
        if gx.clean_extension(ext) in ffmpeg_exts:
            continue
        add(ext, name, "sox", "Audio", "SoX reads and writes this audio format (its format list names the "
            "extension and describes the format as \"%s\")." % desc)
    for ext, name in ext_programs.gpsbabel_file_formats(tables["gpsbabel"]):
        add(ext, name, "gpsbabel", "GIS", "GPSBabel reads this GPS format (its format list names the extension).")
    if a.libreoffice_registry:
        for ext, name, classif, mime in ext_programs.libreoffice_types(a.libreoffice_registry):
            add(ext, name, "libreoffice", classif,
                "LibreOffice opens files with this extension as %s (its type detection lists it)." % name,
                [mime] if mime and mime not in GENERIC_TYPES else [])
    if a.freecad_modules:
        for ext, name in ext_programs.freecad_file_formats(ext_programs.freecad_import_types(a.freecad_modules)):
            add(ext, name, "freecad", "CAD", "FreeCAD imports this format (its modules' import types name "
                "the extension).")
    if a.highlight_filetypes and a.highlight_languages:
        names = ext_programs.highlight_descriptions(a.highlight_languages)
        for ext, lang in ext_programs.highlight_filetypes(a.highlight_filetypes):
            if lang not in _HIGHLIGHT_GENERAL and lang in names:
                add(ext, gx.language(names[lang]) + " source code", "highlight", "Source code",
                    "The highlight program's file-type map gives this extension to its %s syntax." % names[lang])
    if a.vim_filetypes:
        # Vim's file types that no language name was found for elsewhere:
        # the name the header of Vim's own syntax file for the type states,
        # where no program's table names the extension either (highlight
        # names many of the same languages).
        given = {gx.clean_extension(r.ext) for r in out}
        syntax = os.path.join(os.path.dirname(a.vim_filetypes), "syntax")
        for ext, ft in ext_sources.vim_filetypes(a.vim_filetypes):
            stated = ext_sources.vim_syntax_name(syntax, ft)
            if not stated or gx.clean_extension(ext) in given:
                continue
            if stated[1]:
                add(ext, gx.linguist_name(stated[0], "programming"), "vim-syntax", "Source code",
                    "Vim's file-type rules give this extension to its %s syntax." % stated[0])
            else:
                add(ext, stated[0], "vim-syntax", None, "Vim's file-type rules give this extension to its "
                    "syntax for this format.")
    return out


def further_records(a, types, aliases, icon_of, report):
    """Records of the optional sources: other packages' shared-mime-info
    files, Pygments and GtkSourceView."""
    R = gx.Record
    out = []
    if a.mime_packages:
        for package, path in ext_sources.package_mime_files(a.mime_packages):
            try:
                more = shared_mime.read_types(path)
            except Exception:  # a malformed file of one package
                report.refuse("extensions: mime-packages", "file cannot be read as XML")
                continue
            for t, info in sorted(more.items()):
                for al in info["aliases"]:
                    aliases.setdefault(al, t)
                icon_of.setdefault(t, info["icon"])
                if not info["comment"] and t in types:
                    # A file manager adding "*.dll" to the shared libraries
                    # of freedesktop.org: a guess for its own use, not a
                    # statement about the format.
                    report.refuse("extensions: mime-packages", "globs added to a freedesktop.org type",
                                  len(info["globs"]))
                    continue
                for g in info["globs"]:
                    ext = shared_mime.glob_extension(g)
                    if ext:
                        out.append(R(ext, info["comment"] or None, "mime-packages", [t],
                                     classif=gx.classify_mime(t, icon_of)))
    if a.pygments:
        for name, exts, mimes in ext_sources.pygments_lexers():
            for ext in exts:
                # A highlighter lists the types whose text it can colour
                # (the C lexer names XBM and XPM images, the JSON lexer
                # JSON Lines and JSON text sequences): they help find the
                # meaning the language belongs to, but are not the
                # format's own types.
                out.append(R(ext, gx.lexer_name(name), "pygments",
                             hints=[m for m in mimes if m != "text/plain" and not m.startswith("image/")]))
    if a.vim_filetypes:
        # Vim names a file type by a short word ("ada", "cpp"); it is taken
        # where Pygments or linguist give that word a language name.
        names = {lang.lower(): (lang, info.get("type")) for lang, info in sources.linguist(a.linguist).items()}
        from pygments.lexers._mapping import LEXERS
        for _module, name, aliases, _patterns, _mimes in LEXERS.values():
            for al in aliases:
                names.setdefault(al.lower(), (name, "programming"))
        for ext, ft in ext_sources.vim_filetypes(a.vim_filetypes):
            lang = names.get(ft.lower())
            if lang is None:
                report.refuse("extensions: vim", "file type without a language name")
                continue
            out.append(R(ext, gx.linguist_name(*lang), "vim", classif=gx._LINGUIST_CLASS.get(lang[1])))
    if a.gtksourceview:
        for name, section, exts, mimes in ext_sources.gtksourceview_languages(a.gtksourceview):
            for ext in exts:
                out.append(R(ext, gx.lexer_name(name, section), "gtksourceview",
                             hints=[m for m in mimes if m != "text/plain" and not m.startswith("image/")],
                             classif=gx.SECTION_CLASS.get(section)))
    return out


def main():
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
    a = ap.parse_args()
    a.not_extensions = curated.paths(curated.NOT_EXTENSIONS, a.curated)
    a.curated_headers, = curated.paths([curated.HEADERS], a.curated)
    report = Report()

    types = shared_mime.read_types(a.shared_mime)
    aliases = {al: t for t, info in types.items() for al in info["aliases"]}
    icon_of = {t: info["icon"] for t, info in types.items()}
    mdb = sources.mime_db(a.mime_db)
    mt = sources.media_types(a.media_types)
    ruby = sources.ruby_mime_types(a.ruby_mime_types)
    iana = {t for t, v in mdb.items() if v.get("source") == "iana"} | \
        {r["content-type"].lower() for r in ruby if r.get("registered") and not r.get("obsolete")}
    mime_exts = {}
    for t, info in sorted(types.items()):
        mime_exts[t] = [e for e in map(shared_mime.glob_extension, info["globs"]) if e]
    for t, v in mdb.items():
        mime_exts.setdefault(t, v.get("extensions", []))
    extension_rows = curated.read(curated.paths(curated.EXTENSIONS, a.curated))
    common = {}
    for i, row in enumerate(extension_rows):
        common.setdefault(row["ext"].upper(), i)

    # Header signatures.
    entries, candidates = gen_headersigs.collect(a.file_magic, a.binwalk_magic, a.puremagic,
                                                 types, mime_exts, iana, report, a.curated_headers)
    entries = gen_headersigs.refine(entries, report)
    header_lines = gen_headersigs.generate(entries, common)

    # Extension records, one per source statement.
    R = gx.Record
    records = []
    for t, info in sorted(types.items()):
        # A catch-all type has no signature of its own: the bytes a source
        # files under it belong to some more specific format.
        sig = None if t in GENERIC_TYPES else smi_opening(info)
        if sig is None and info["magic"] and t not in GENERIC_TYPES:
            report.note("shared-mime-info types whose tests allow files to start differently (no bytes shown)")
        for g in info["globs"]:
            ext = shared_mime.glob_extension(g)
            if ext:
                records.append(R(ext, info["comment"], "shared-mime-info", [t],
                                 classif=gx.classify_mime(t, icon_of), idchrs=sig,
                                 notes=mime_notes(t, types)))
    for r in ruby:
        t = r["content-type"]
        name = (r.get("friendly") or {}).get("en")
        notes = None
        if r.get("obsolete"):
            notes = "The media type %s is marked obsolete." % t
            if r.get("use-instead"):
                notes += " Use %s instead." % r["use-instead"]
        for ext in r.get("extensions", []):
            records.append(R(ext, name, "ruby-mime-types-data", [t],
                             classif=gx.classify_mime(t.lower(), icon_of), notes=notes))
    for t, v in sorted(mdb.items()):
        for ext in v.get("extensions", []):
            records.append(R(ext, None, "mime-db", [t], classif=gx.classify_mime(t, icon_of)))
    for t, exts in sorted(mt.items()):
        for ext in exts:
            records.append(R(ext, None, "media-types", [t], classif=gx.classify_mime(t, icon_of)))
    for lang, info in sorted(sources.linguist(a.linguist).items()):
        # A file named ".bashrc" has the extension "bashrc": such names
        # count as extensions too.
        dotfiles = [f for f in info.get("filenames") or [] if f.startswith(".") and f.count(".") == 1]
        for ext in (info.get("extensions") or []) + dotfiles:
            records.append(R(ext, gx.linguist_name(lang, info.get("type")), "linguist-languages",
                             classif=gx._LINGUIST_CLASS.get(info.get("type"))))
    for ext, ftype, desc, mime in sources.exiftool(a.exiftool):
        records.append(R(ext, desc, "exiftool", [mime] if mime else [],
                         classif=gx.classify_mime(mime, icon_of)))
    # puremagic lists some signatures twice: at their true offset and again
    # at offset 0 (it checks them in several parts). Bytes that some entry
    # places deeper in the file are not taken as the start of a file; nor
    # are offset-0 bytes for Palm databases, which begin with their name
    # (type and creator sit at offset 60).
    with open(a.puremagic, encoding="utf-8") as f:
        deep = {h.lower() for h, off, *_ in json.load(f)["headers"] if off > 0}

    def pm_idchrs(c):
        head = bytes(b for b in c["sig"] if b is not None).hex()
        palm = {e.lower().lstrip(".") for e in c["exts"]} & {"pdb", "prc"} and len(head) < 24
        if c["sig"][:1] != [None] and (head in deep or palm):
            report.note("puremagic offset-0 bytes not shown (they belong deeper in the file)")
            return None
        return gx.idchrs(c["sig"])
    for c in candidates:
        if (c["source"] == "puremagic" or c.get("statement")) and c.get("exts"):
            mime = c.get("mime")
            if mime in ("application/octet-stream", "text/plain"):
                mime = None
            cls = gx.magic_class(c.get("magic_file")) or gx.classify_mime(mime, icon_of)
            # A message such as "data" names no format.
            name = c["name"] if gx.tokens(c["name"]) else None
            for ext in c["exts"]:
                records.append(R(ext, name, c["source"], [mime] if mime else [], classif=cls,
                                 idchrs=pm_idchrs(c) if c["source"] == "puremagic" else gx.idchrs(c["sig"]),
                                 url=c.get("url")))
    with open(a.puremagic, encoding="utf-8") as f:
        for _, _, ext, mime, name in json.load(f)["extension_only"]:
            records.append(R(ext, name, "puremagic", [mime] if mime else []))
    records += further_records(a, types, aliases, icon_of, report)
    if a.contents and a.packages_index:
        records += derived_records(a, records, extension_rows, report)
    if a.program_tables:
        records += program_records(a, records, extension_rows, report)
    gx.ALIASES.update(aliases)
    if a.desktop_programs:
        gx.PROGRAMS.update(ext_sources.desktop_programs(a.desktop_programs))
    companies = curated.read(curated.paths(curated.OWNERS, a.curated))
    joins = curated.read(curated.paths(curated.JOINS, a.curated))
    fixes = curated.read(curated.paths(curated.FIXES, a.curated))
    ext_blocks = gx.build(records, extension_rows, iana, report, companies, joins, fixes)
    if report.unmatched_joins:
        sys.exit("join rows that do not name two meanings of their extension: " +
                 ", ".join(report.unmatched_joins))
    if report.unmatched_fixes:
        sys.exit("fix rows that name no meaning, or no field or value they can set: " +
                 ", ".join(report.unmatched_fixes))
    if report.unmatched_companies:
        sys.exit("company rows that name no meaning of their extension, or contradict: " +
                 ", ".join(report.unmatched_companies))

    with open(a.userdb, encoding="utf-8") as f:
        pe_lines = gen_pesigs.generate(f.read(), report)

    os.makedirs(a.out, exist_ok=True)
    written = {}
    for name in EXT_BLOCKS:
        written[name] = block_bytes(ext_blocks.get(name, []))
    written["HEADERSIGS"] = block_bytes(header_lines)
    written["PESIGS"] = block_bytes(pe_lines)
    for name, data in written.items():
        if len(data) > MAX_BLOCK_BYTES:
            sys.exit("block %s would be %d bytes, more than the reader takes" % (name, len(data)))
        with open(os.path.join(a.out, name + ".txt"), "wb") as f:
            f.write(data)
    print_report(written, ext_blocks, header_lines, pe_lines, report)
    if a.contents:
        not_exts = ext_contents.read_not_extensions(a.not_extensions or [])
        desktop = {e.upper() for t in types.values() for e in map(shared_mime.glob_extension, t["globs"]) if e}
        print_coverage(a.contents, ext_blocks, report.no_owner, not_exts, desktop)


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
