"""The format tables of programs that read many formats: FFmpeg, GDAL,
Open Babel, ImageMagick, Assimp, SoX, GPSBabel (their own format lists),
LibreOffice (its type detection), FreeCAD (its modules' import types),
highlight (its file-type map) and Vim (its syntax files' headers)."""

import os
import re

import ext_programs
import ext_sources
import gen_extensions as gx
import shared_mime

# highlight maps some extensions to a general syntax (XML, INI, e-mail)
# rather than to their own format.
_HIGHLIGHT_GENERAL = {"xml", "ini", "conf", "email", "txt", "json", "html"}


def with_kind(name, kind):
    """The name without a list of its extensions ("SAGA GIS Binary Grid
    (.sdat, .sg-grd-z)"); a one-word name ("ACE2", "LVF") says little, so
    the kind follows it."""
    name = re.sub(r"\s*\((?:\.[\w+-]+[, ]*)+(?:etc\.?)?\)", "", name).strip()
    return name if " " in name else "%s %s" % (name, kind)


def load(tables_path, libreoffice_registry, freecad_modules, highlight_filetypes, highlight_languages,
         vim_filetypes, known, report):
    """Meanings from the format tables of FFmpeg, GDAL, Open Babel,
    ImageMagick, Assimp, SoX, GPSBabel, LibreOffice, FreeCAD, Vim's syntax
    files and highlight, for extensions that no other source names (these
    programs list many rare formats; a common extension keeps its sourced
    meanings). known: the extensions that a source or a curated row
    already gives a meaning."""
    R = gx.Record
    out = []

    def add(ext, name, source, classif, notes, mimes=()):
        if gx.clean_extension(ext) in known or not name:
            return
        out.append(R(ext, name, source, list(mimes), classif=classif, notes=notes))
        report.note("meanings from the programs' own format tables (extensions no other source names)")

    tables = ext_programs.cached_tables(tables_path)
    for ext, desc in tables["ffmpeg"]:
        classif = "Text" if "subtitle" in desc.lower() else "Multimedia"
        add(ext, with_kind(desc, "media file"), "ffmpeg", classif,
            "FFmpeg reads this format (its demuxer list names the extension).")
    for ext, desc, kind in tables["gdal"]:
        add(ext, with_kind(desc, "%s GIS data" % kind), "gdal", "GIS",
            "GDAL reads this format as %s data (its driver list names the extension)." % kind)
    for ext, desc in tables["openbabel"]:
        name = re.sub(r"^(\S+) format$", r"\1 chemistry format", desc)
        add(ext, with_kind(name, "chemistry format"), "openbabel", "Science",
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
    if libreoffice_registry:
        for ext, name, classif, mime in ext_programs.libreoffice_types(libreoffice_registry):
            add(ext, name, "libreoffice", classif,
                "LibreOffice opens files with this extension as %s (its type detection lists it)." % name,
                [mime] if mime and mime not in shared_mime.GENERIC_TYPES else [])
    if freecad_modules:
        for ext, name in ext_programs.freecad_file_formats(ext_programs.freecad_import_types(freecad_modules)):
            add(ext, name, "freecad", "CAD", "FreeCAD imports this format (its modules' import types name "
                "the extension).")
    if highlight_filetypes and highlight_languages:
        names = ext_programs.highlight_descriptions(highlight_languages)
        for ext, lang in ext_programs.highlight_filetypes(highlight_filetypes):
            if lang not in _HIGHLIGHT_GENERAL and lang in names:
                add(ext, gx.language(names[lang]) + " source code", "highlight", "Source code",
                    "The highlight program's file-type map gives this extension to its %s syntax." % names[lang])
    if vim_filetypes:
        # Vim's file types that no language name was found for elsewhere:
        # the name the header of Vim's own syntax file for the type states,
        # where no program's table names the extension either (highlight
        # names many of the same languages).
        given = {gx.clean_extension(r.ext) for r in out}
        syntax = os.path.join(os.path.dirname(vim_filetypes), "syntax")
        for ext, ft in ext_sources.vim_filetypes(vim_filetypes):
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
