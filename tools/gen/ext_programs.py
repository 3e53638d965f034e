"""Extensions from the format tables of programs that read many formats:
FFmpeg's demuxers, GDAL's raster and vector drivers, Open Babel's
chemistry formats, ImageMagick's image formats, Assimp's 3D model
importers, SoX's audio formats, GPSBabel's GPS formats, the file-type map
of the highlight program, LibreOffice's type detection and FreeCAD's
import types. Each program states which extensions it takes for which
format; the programs are the Debian packages pinned in gen_databases.sh,
run here to print their own tables (LibreOffice's and FreeCAD's are read
from their files)."""

import ctypes
import glob
import json
import os
import re
import subprocess
import xml.etree.ElementTree as ET

# Open Babel lists report and conversion options beside real formats: these
# write a report or pass text through and are not kinds of files.
_OPENBABEL_NOT_FILES = {"copy", "confabreport", "molreport", "report", "fix", "feat", "fps", "fpt",
                        "fs", "nul", "inchikey", "inchi", "mna", "mpd", "txt", "text", "png", "svg",
                        "ascii", "paint", "box", "k"}
# Demuxer descriptions that name a family rather than the format.
_FFMPEG_VAGUE = {"raw video", "tracker formats (libopenmpt)", "image2 sequence"}


def _run(args):
    try:
        return subprocess.run(args, capture_output=True, text=True, errors="replace", timeout=120).stdout
    except (OSError, subprocess.TimeoutExpired):
        return ""


def ffmpeg_formats():
    """[(extension, description)] of FFmpeg's demuxers that name common
    extensions."""
    out = []
    for line in _run(["ffmpeg", "-hide_banner", "-demuxers"]).splitlines():
        m = re.match(r"^\s*D\S*\s+(\S+)\s+(.*\S)\s*$", line)
        if not m or m.group(1) == "=":
            continue
        name, desc = m.group(1).split(",")[0], m.group(2)
        if desc.lower() in _FFMPEG_VAGUE:
            continue
        info = _run(["ffmpeg", "-hide_banner", "-h", "demuxer=" + name])
        for exts in re.findall(r"Common extensions: (.*?)\.?$", info, re.M):
            out += [(e.strip(), desc) for e in exts.split(",") if e.strip()]
    return out


def gdal_formats():
    """[(extension, driver's long name, "raster" or "vector")] of GDAL's
    drivers that state extensions."""
    out = []
    for tool, kind in (("gdalinfo", "raster"), ("ogrinfo", "vector")):
        for line in _run([tool, "--formats"]).splitlines()[1:]:
            m = re.match(r"^\s*(\S+)\s+-[^-]*-\s+\([^)]*\):\s*(.*\S)\s*$", line)
            if not m:
                continue
            info = _run([tool, "--format", m.group(1)])
            for exts in re.findall(r"^\s*Extensions?: (.*)$", info, re.M):
                out += [(e, m.group(2), kind) for e in exts.split()]
    return out


def openbabel_formats():
    """[(extension, description)] of the chemistry formats Open Babel reads;
    its format codes are the extensions it recognises files by."""
    out = []
    for line in _run(["obabel", "-L", "formats", "read"]).splitlines():
        m = re.match(r"^(\S+) -- (.*?)(?: \[.*\])?\s*$", line)
        if m and m.group(1).lower() not in _OPENBABEL_NOT_FILES:
            out.append((m.group(1), m.group(2)))
    return out


def imagemagick_formats():
    """[(format, module, mode, description)] of ImageMagick's format list
    (`convert -list format`): a format's name is the extension it takes,
    the mode says whether it reads ("r") and writes ("w") it."""
    out = []
    for line in _run(["convert", "-list", "format"]).splitlines():
        m = re.match(r"^\s*(\S+?)\*?\s+(\S+)\s+([r-][w-][+-])\s+(.*\S)\s*$", line)
        if m:
            out.append(list(m.groups()))
    return out


class _ImporterDesc(ctypes.Structure):
    """Assimp's description of one importer (aiImporterDesc)."""
    _fields_ = [("name", ctypes.c_char_p), ("author", ctypes.c_char_p), ("maintainer", ctypes.c_char_p),
                ("comments", ctypes.c_char_p), ("flags", ctypes.c_uint), ("min_major", ctypes.c_uint),
                ("min_minor", ctypes.c_uint), ("max_major", ctypes.c_uint), ("max_minor", ctypes.c_uint),
                ("extensions", ctypes.c_char_p)]


def assimp_formats():
    """[(importer name, [extensions])] of the 3D formats the Open Asset
    Import Library reads, as its library describes its importers (its
    command-line tool lists the extensions without names)."""
    try:
        lib = ctypes.CDLL("libassimp.so.5")
    except OSError:
        return []
    lib.aiGetImportFormatCount.restype = ctypes.c_size_t
    lib.aiGetImportFormatDescription.restype = ctypes.POINTER(_ImporterDesc)
    lib.aiGetImportFormatDescription.argtypes = [ctypes.c_size_t]
    out = []
    for i in range(lib.aiGetImportFormatCount()):
        desc = lib.aiGetImportFormatDescription(i)
        if desc and desc.contents.name and desc.contents.extensions:
            out.append([desc.contents.name.decode("utf-8", "replace"),
                        desc.contents.extensions.decode("utf-8", "replace").split()])
    return out


_MODEL_WORDS = re.compile(r"\b(model|mesh|scene|object|format|heightmap|motion|file|classes|exchange)\b", re.I)
# Extensions an importer also takes for files that are not of its format:
# the LightWave scene importer reads the motion files (.mot) a scene
# refers to, an extension far more often met as Motorola S-records.
_ASSIMP_NOT_OWN = {"mot"}


def assimp_file_formats(rows):
    """[(extension, name)] of Assimp's importers: the name without
    "Importer" or "Reader" and without a web address, "3D model" added when
    it does not say what it holds ("ASE" -> "ASE 3D model"). Extensions of
    more than one part (mesh.xml) are left out."""
    out = []
    for name, exts in rows:
        name = re.sub(r"\s*\(https?://[^)]*\)", "", name)
        name = re.sub(r"\s*\b(?:Importer|Reader)\b", "", name)
        name = re.sub(r"\s*\(MoCap\)", "" if re.search(r"motion", name, re.I) else " motion capture", name)
        name = re.sub(r"\s*\(", " (", name).strip()
        if not _MODEL_WORDS.search(name):
            kind = " model" if re.search(r"\b3D$", re.sub(r"\s*\([^()]*\)$", "", name)) else " 3D model"
            name = re.sub(r"^(.*?)( \([^()]*\))?$", lambda m: m.group(1) + kind + (m.group(2) or ""), name)
        # An importer named after its mesh files (.md5mesh) also reads the
        # other files of that family (.md5anim, .md5camera).
        family = re.sub(r"\bMesh\b", "format", name) if any("mesh" in e.lower() for e in exts) else name
        out += [(e.lower(), name if "mesh" in e.lower() else family) for e in exts
                if re.fullmatch(r"[A-Za-z0-9]+", e) and e.lower() not in _ASSIMP_NOT_OWN]
    return out


def sox_formats():
    """[(name, format, [other names], description)] for each name in SoX's
    list of audio file formats (`sox -h`), as `sox --help-format NAME`
    describes the format behind it."""
    listed = re.search(r"^AUDIO FILE FORMATS: (.*)$", _run(["sox", "-h"]), re.M)
    out = []
    for name in listed.group(1).split() if listed else []:
        info = _run(["sox", "--help-format", name])
        fmt = re.search(r"^Format: (\S+)", info, re.M)
        desc = re.search(r"^Description: (.*\S)", info, re.M)
        also = re.search(r"^Also handles: (.*)$", info, re.M)
        if fmt and desc:
            out.append([name, fmt.group(1), also.group(1).split() if also else [], desc.group(1)])
    return out


# SoX names that select an encoding, a library or a version of a format
# rather than extensions that files carry.
_SOX_NOT_EXTENSIONS = {"wavpcm", "mat4", "mat5", "vorbis", "amr-nb", "amr-wb", "lpc10", "sndfile"}
_AUDIO_WORDS = re.compile(r"\b(audio|sound|format|files?|tone|modulation|speech|music)\b", re.I)


def sox_file_formats(rows):
    """[(extension, name, SoX's description)] of the audio formats SoX
    reads and writes: not its raw sample encodings ("Raw audio": s16, u8,
    f32), pseudo formats or type names. A description is the name where it
    reads as one ("Psion 3 audio format", up to a semicolon); where it tells
    what the format was used for ("Used with the Toccata sound card on the
    Amiga") the name is "MAUD audio file" instead."""
    out = []
    for name, _fmt, _also, desc in rows:
        if name in _SOX_NOT_EXTENSIONS or re.match(r"(raw|pseudo)\b", desc, re.I):
            continue
        short = desc.split(";")[0].strip()
        if re.search(r"\bused\b|,", short, re.I) or short[:1].islower():
            label = "%s audio file" % name.upper()
        elif _AUDIO_WORDS.search(short):
            label = short
        else:
            label = short + " file"
        out.append((name.lower(), label, desc))
    return out


def gpsbabel_formats():
    """[(mode, name, extension, description)] of the file formats in
    GPSBabel's format list (`gpsbabel -^3`, tab-separated; the mode says
    whether it reads and writes waypoints, tracks and routes)."""
    out = []
    for line in _run(["gpsbabel", "-^3"]).splitlines():
        cols = line.split("\t")
        if len(cols) >= 5 and cols[0] == "file":
            out.append(cols[1:5])
    return out


_GPS_WORDS = re.compile(r"\b(files?|data|format|tracks?|tracklogs?|waypoints?|routes?|itinerar(?:y|ies)|"
                        r"points?|log|logfile|overlay|project|database|language)\b", re.I)


def gpsbabel_file_formats(rows):
    """[(extension, name)] of the GPS formats GPSBabel reads. The list
    gives one usual extension per format ("tcx/crs/hst/xml" for several);
    where the name states the extensions ("Kompass (DAV) Track (.tk)") the
    extension must be one of them. Extensions are dropped from the names,
    and "GPS data" is added where the name does not say what the file
    holds ("Mainnav")."""
    out = []
    for mode, _name, exts, desc in rows:
        if "r" not in mode or not exts:
            continue
        stated = {e.lower() for e in re.findall(r"\.(\w+)", desc)}
        name = re.sub(r"\s*\((?:\.\w+[/, ]*)+\)|\s\.\w+\b", "", desc).strip()
        if not _GPS_WORDS.search(name):
            name += " data" if re.search(r"\bGPS\b", name) else " GPS data"
        for ext in exts.lower().split("/"):
            if re.fullmatch(r"[a-z0-9]+", ext) and (not stated or ext in stated):
                out.append((ext, name))
    return out


# ImageMagick modules that make an image rather than read a file (a colour,
# a text label, a gradient, a pattern), fetch one (URL), give a view of
# another image (a histogram, a thumbnail, hidden data), read a raw sample
# layout (UYVY), or render a file of another kind as a picture (text,
# fonts, and the videos it reads through FFmpeg, whose own table names
# them).
_MAGICK_NOT_FILES = {"XC", "CAPTION", "GRADIENT", "LABEL", "PATTERN", "PLASMA", "URL", "MAGICK",
                     "NULL", "HALD", "INLINE", "STEGANO", "TILE", "VID", "HISTOGRAM", "PREVIEW",
                     "THUMBNAIL", "MATTE", "CLIP", "MASK", "MPR", "SCREENSHOT", "X", "PANGO",
                     "CLIPBOARD", "FD", "SHOW", "WIN", "EPHEMERAL", "UYVY", "TXT", "TTF", "VIDEO"}
# Names of write settings or of a module's pseudo formats rather than of a
# kind of file: DirectDraw compression choices, progressive JPEG, a folded
# PDF booklet.
_MAGICK_SETTINGS = {"DXT1", "DXT5", "PJPEG", "POCKETMOD", "EPDF"}
# Words that show a description names a kind of file; other descriptions
# name a program or a machine ("DR Halo", "Seattle Film Works").
_IMAGE_WORDS = re.compile(r"\b(image|images|format|bitmap|pixmap|graphics|icon|picture|file|tiff|"
                          r"metafile|sequence|stream|photo)\b", re.I)


def imagemagick_file_formats(rows):
    """[(extension, name)] of the formats ImageMagick reads from files of
    their own kind: not its pseudo formats, not raw sample layouts ("Raw red,
    green, and blue samples"), not a format's variants named by a suffix
    (BMP3, PNG24, TIFF64 of BMP, PNG, TIFF). Library versions are dropped
    from the names ("(LIBTIFF, Version 4.5.0)")."""
    names = {r[0].upper() for r in rows}
    out = []
    for fmt, module, mode, desc in rows:
        fmt_u, module_u = fmt.upper(), module.upper()
        if "r" not in mode or module_u in _MAGICK_NOT_FILES or fmt_u in _MAGICK_SETTINGS:
            continue
        if desc.lower().startswith("raw ") or \
                (fmt_u != module_u and fmt_u.startswith(module_u) and module_u in names):
            continue
        name = re.sub(r"\s*\([^()]*\d\.\d[^()]*\)$", "", desc).strip()
        if not _IMAGE_WORDS.search(name):
            name += " image"
        out.append((fmt.lower(), name))
    return out


# LibreOffice's document services and the kind of file each one opens.
_LIBREOFFICE_KINDS = {"com.sun.star.text.TextDocument": ("document", "Document"),
                      "com.sun.star.text.GlobalDocument": ("document", "Document"),
                      "com.sun.star.text.WebDocument": ("document", "Document"),
                      "com.sun.star.sheet.SpreadsheetDocument": ("spreadsheet", "Spreadsheet"),
                      "com.sun.star.presentation.PresentationDocument": ("presentation", "Presentation"),
                      "com.sun.star.drawing.DrawingDocument": ("drawing", "Graphic"),
                      "com.sun.star.chart2.ChartDocument": ("chart", "Document"),
                      "com.sun.star.formula.FormulaProperties": ("formula", "Document")}
_OFFICE_WORDS = re.compile(r"\b(document|spreadsheet|presentation|drawing|chart|template|metafile|"
                           r"image|bitmap|graphics?|file|format|text|workbook|formula)\b", re.I)
_OOR = "{http://openoffice.org/2001/registry}"


def _registry_nodes(path, component):
    """{node name: {property: first value}} of one component of
    LibreOffice's type detection in a registry file."""
    out = {}
    for data in ET.parse(path).getroot().iter("{http://openoffice.org/2001/registry}component-data"):
        if data.get(_OOR + "package") != "org.openoffice.TypeDetection" or data.get(_OOR + "name") != component:
            continue
        for group in data.findall("node"):
            for node in group.findall("node"):
                props = {}
                for prop in node.findall("prop"):
                    values = [v.text or "" for v in prop.findall("value")]
                    props[prop.get(_OOR + "name")] = values[0].strip() if values else ""
                out.setdefault(node.get(_OOR + "name"), props)
    return out


def libreoffice_types(folder):
    """[(extension, name, classification, media type)] of the file types
    LibreOffice's type detection knows (its registry files, *.xcd). A type
    lists its extensions; its name is the user-interface name of the filter
    that imports it, and the filter's document service says what kind of
    file it is (types that LibreOffice only writes are left out). Graphic filters write their names
    as "MET - OS/2 Metafile": the short name before the dash is left out.
    Catch-all types ("*") and extensions that are not a plain word are
    skipped."""
    types, filters = {}, {}
    for path in sorted(glob.glob(os.path.join(folder, "*.xcd"))):
        for name, props in _registry_nodes(path, "Types").items():
            types.setdefault(name, props)
        for name, props in _registry_nodes(path, "Filter").items():
            filters.setdefault(name, props)
    importers = {}
    for name, props in sorted(filters.items()):
        if "IMPORT" in props.get("Flags", "").split() and props.get("UIName"):
            importers.setdefault(props.get("Type"), props)
    out = []
    for tname, props in sorted(types.items()):
        flt = importers.get(tname)
        if flt is None:
            continue
        name = flt["UIName"]
        graphic = re.match(r"^[A-Z0-9]+ - (.+)$", name)
        if graphic:
            name, (kind, classif) = graphic.group(1), ("image", "Graphic")
        else:
            kind, classif = _LIBREOFFICE_KINDS.get(flt.get("DocumentService"), ("document", "Document"))
        if not _OFFICE_WORDS.search(name):
            name = "%s %s" % (name, kind)
        mime = props.get("MediaType", "")
        for ext in re.split(r"[\s;]+", props.get("Extensions", "")):
            if re.fullmatch(r"[A-Za-z0-9]+(?:[_+-][A-Za-z0-9]+)*", ext):
                out.append((ext.lower(), name, classif, mime))
    return _family_extensions(out)


def _family_extensions(rows):
    """An extension that several types of one family share (.uof for the
    text, spreadsheet and presentation of the Unified Office Format) names
    the family: the words the names begin with, as a document. Types with
    less in common than two leading words stay apart."""
    by_ext = {}
    for row in rows:
        by_ext.setdefault(row[0], []).append(row)
    out = []
    for ext, group in by_ext.items():
        names = sorted({r[1] for r in group})
        words = [n.split() for n in names]
        common = []
        for column in zip(*words):
            if len(set(column)) > 1:
                break
            common.append(column[0])
        if len(names) == 1 or len(common) < 2:
            out += group
            continue
        family = " ".join(common)
        if not _OFFICE_WORDS.search(common[-1]):
            family += " document"
        mimes = {r[3] for r in group}
        out.append((ext, family, "Document", mimes.pop() if len(mimes) == 1 else ""))
    return out


def freecad_import_types(folder):
    """[(module, description)] of the import types FreeCAD's modules
    register in their settings files (Mod/*/Init.py and InitGui.py:
    FreeCAD.addImportType("BREP format (*.brep *.brp)", "Part"))."""
    out = []
    for path in sorted(glob.glob(os.path.join(folder, "*", "Init*.py"))):
        with open(path, encoding="utf-8", errors="replace") as f:
            text = f.read()
        module = os.path.basename(os.path.dirname(path))
        out += [(module, d) for d in re.findall(r'addImportType\(\s*"([^"]+)"', text)]
    return out


# Extensions of a general format that an import type takes for one use of
# it: the FEniCS mesh reader's .xdmf (XDMF holds many kinds of data).
_FREECAD_NOT_OWN = {"xdmf"}


def freecad_file_formats(types):
    """[(extension, name)] of FreeCAD's import types: the name without its
    list of patterns, "File Type" and plurals ("PLMXML files" -> "PLMXML
    file"); types that gather several formats ("CAD formats", "Point
    formats") and patterns that are not extensions ("*i1.txt") are left
    out."""
    out = []
    for _module, desc in types:
        name = re.sub(r"\s*\((?:\*\S*\s*)+\)", "", desc)
        name = re.sub(r"\s+File Type\b", "", name)
        name = re.sub(r"\bfiles\b", "file", name).strip()
        if re.search(r"\bformats\b", name, re.I):
            continue
        for ext in re.findall(r"(?<![^\s(])\*\.([A-Za-z0-9]+)(?=[\s)])", desc):
            if ext.lower() not in _FREECAD_NOT_OWN:
                out.append((ext.lower(), name if " " in name else name + " file"))
    return out


def highlight_filetypes(path):
    """[(extension, language id)] of highlight's filetypes.conf
    ({ Lang="ada", Extensions={"adb", "ads"} })."""
    with open(path, encoding="utf-8", errors="replace") as f:
        text = f.read()
    out = []
    for lang, exts in re.findall(r'Lang="([^"]+)",\s*Extensions=\{([^}]*)\}', text):
        out += [(e, lang) for e in re.findall(r'"([^"]+)"', exts)]
    return out


def highlight_descriptions(folder):
    """{language id: description} from highlight's langDefs/*.lang files."""
    out = {}
    for path in glob.glob(os.path.join(folder, "*.lang")):
        with open(path, encoding="utf-8", errors="replace") as f:
            m = re.search(r'^Description\s*=\s*"([^"]+)"', f.read(), re.M)
        if m:
            out[os.path.basename(path)[:-5]] = m.group(1)
    return out


# The programs whose printed tables are kept, with the package each needs.
PROGRAMS = {"ffmpeg": (ffmpeg_formats, "ffmpeg"), "gdal": (gdal_formats, "gdal-bin"),
            "openbabel": (openbabel_formats, "openbabel"),
            "imagemagick": (imagemagick_formats, "imagemagick-6.q16"),
            "assimp": (assimp_formats, "libassimp5"), "sox": (sox_formats, "sox and libsox-fmt-all"),
            "gpsbabel": (gpsbabel_formats, "gpsbabel")}


def cached_tables(path):
    """The programs' tables, read from `path` as far as an earlier run kept
    them there; the others are printed by the programs and kept too (the
    programs take a few minutes: one call per format)."""
    tables = {}
    if os.path.exists(path):
        with open(path, encoding="utf-8") as f:
            tables = json.load(f)
    missing = [key for key in PROGRAMS if key not in tables]
    for key in missing:
        tables[key] = PROGRAMS[key][0]()
        if not tables[key]:
            raise SystemExit("the %s format table came out empty: is %s installed?" % (key, PROGRAMS[key][1]))
    if missing:
        with open(path, "w", encoding="utf-8") as f:
            json.dump(tables, f)
    return tables
