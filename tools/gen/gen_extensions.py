"""The extension database: one section per extension, one entry per
distinct meaning, merged from the MIME registries, shared-mime-info, the
magic sources, linguist's languages, ExifTool's file types and the team's
curated layer."""

import re

import ext_hygiene
from kxtext import block_of, clean_extension, to_cp1252  # noqa: F401 (clean_extension is used by callers)

SEP = "<|>"
BR = " <br> "
NOU = "(NoU)"
# A company table's way of saying "reviewed: this format has no owner".
NO_OWNER = "-"
MAX_ENTRIES = 36        # the reader's capacity for one extension
IDCHRS_BYTES = 16       # identifying bytes shown: the start of the signature
IANA = "https://www.iana.org/assignments/media-types/"

_STOP = {"file", "files", "data", "document", "documents", "format", "the", "of",
         "a", "an", "and", "for", "type", "version", "v", "program", "application",
         "source", "code", "language", "x", "in", "with", "by", "image", "text",
         "archive", "audio", "video", "compressed", "script"}

_ICON_CLASS = {
    "package-x-generic": "Archive", "x-office-document": "Document",
    "x-office-spreadsheet": "Spreadsheet", "x-office-presentation": "Presentation",
    "x-office-drawing": "Graphic", "x-office-address-book": "Contacts",
    "x-office-calendar": "Calendar", "application-x-executable": "Executable",
    "text-x-script": "Script", "text-x-generic": "Text", "image-x-generic": "Graphic",
    "audio-x-generic": "Audio", "video-x-generic": "Video", "font-x-generic": "Font",
    "text-html": "Web page", "application-x-addon": "Add-on",
    "text-x-preview": "Document", "application-x-firmware": "Firmware",
    "media-optical": "Disk image", "drive-harddisk": "Disk image",
}
_TOP_CLASS = {"image": "Graphic", "audio": "Audio", "video": "Video", "font": "Font",
              "model": "3D model", "message": "E-mail", "text": "Text",
              "chemical": "Science"}
LINGUIST_CLASS = {"programming": "Source code", "markup": "Markup", "data": "Data",
                   "prose": "Text"}
_MAGIC_CLASS = {
    "images": "Graphic", "jpeg": "Graphic", "gimp": "Graphic", "bioinformatics": "Science",
    "audio": "Audio", "animation": "Video", "riff": "Multimedia", "archive": "Archive",
    "compress": "Archive", "fonts": "Font", "database": "Database", "sql": "Database",
    "elf": "Executable", "msdos": "Executable", "games": "Game", "sgml": "Markup",
    "xml": "XML", "pdf": "Document", "msooxml": "Document", "ole2compounddocs": "Document",
    "filesystems": "Disk image", "vorbis": "Audio", "ogg": "Multimedia", "flash": "Multimedia",
    "console": "Game", "cad": "CAD", "sereal": "Data", "javascript": "Source code",
    "python": "Source code", "perl": "Source code", "ruby": "Source code",
    "commands": "Script", "firmware": "Firmware", "geo": "Map", "mail.news": "E-mail",
    "printer": "Printer data", "sound": "Audio", "music": "Audio",
}


# How a language of linguist's list is named as a file format, by its type.
_LINGUIST_WORDS = {"programming": "source code", "markup": "document", "data": "data file",
                   "prose": "text"}


# One language under the names that different sources use for it: the
# name it goes by now, so that its meanings meet.
LANGUAGE_ALIASES = {
    "perl 6": "Raku", "perl6": "Raku",
    "tsql": "Transact-SQL", "t-sql": "Transact-SQL",
    "lesscss": "Less", "less css": "Less",
    "povray": "POV-Ray SDL", "pov-ray": "POV-Ray SDL",
    "viml": "Vim script", "vim9 script": "Vim script", "vimscript": "Vim script",
}


def language(name):
    """A language's name as one word for all its aliases."""
    return LANGUAGE_ALIASES.get(name.casefold(), name)


# Data languages of linguist's list that are formats of their own: the name
# the format goes by, where "<language> data file" would read as a syntax
# ("Gerber Image data file") or say less than the name does. Languages that
# are only a syntax (JSON, XML, INI) keep "... data file": the files' purpose
# is not known from the syntax alone.
_LINGUIST_DATA_NAMES = {
    "Adblock Filter List": "Ad-blocking filter list", "Altium Designer": "Altium Designer design",
    "ApacheConf": "Apache HTTP Server configuration", "Cabal Config": "Cabal package settings",
    "Checksums": "Checksum list", "C-ObjDump": "C disassembly (objdump output)",
    "Cpp-ObjDump": "C++ disassembly (objdump output)", "D-ObjDump": "D disassembly (objdump output)",
    "ObjDump": "Disassembly (objdump output)", "DNS Zone": "DNS zone file", "Darcs Patch": "Darcs patch",
    "Debian Package Control File": "Debian package control file", "E-mail": "E-mail message",
    "Dotenv": "Environment variable settings (dotenv)", "EditorConfig": "EditorConfig settings",
    "FIGlet Font": "FIGlet font", "Gerber Image": "Gerber PCB layer", "Git Config": "Git settings",
    "Glyph Bitmap Distribution Format": "Glyph Bitmap Distribution Format font",
    "Godot Resource": "Godot Engine resource", "Graphviz (DOT)": "Graphviz DOT graph",
    "IRC log": "IRC chat log", "Ignore List": "Ignore patterns", "Jest Snapshot": "Jest test snapshot",
    "KiCad Layout": "KiCad PCB layout", "KiCad Legacy Layout": "KiCad PCB layout (legacy)",
    "KiCad Schematic": "KiCad schematic", "LTspice Symbol": "LTspice symbol", "M3U": "M3U playlist",
    "Microsoft Developer Studio Project": "Microsoft Developer Studio project",
    "Microsoft Visual Studio Solution": "Visual Studio solution", "Option List": "Command-line option list",
    "Pickle": "Python pickle", "Public Key": "Public key", "Python traceback": "Python traceback",
    "Protocol Buffer Text Format": "Protocol Buffers text data", "ROS Interface": "ROS interface definition",
    "Regular Expression": "Regular expression", "SELinux Policy": "SELinux policy",
    "Simple File Verification": "Simple File Verification checksums (SFV)",
    "Spline Font Database": "FontForge spline font database", "SubRip Text": "SubRip subtitles",
    "Survex data": "Survex cave survey data", "TSPLIB data": "TSPLIB problem data",
    "Unity3D Asset": "Unity asset (YAML)", "Valve Data Format": "Valve Data Format (KeyValues)",
    "Wavefront Material": "Wavefront material library", "Wavefront Object": "Wavefront OBJ 3D model",
    "Win32 Message File": "Windows message text", "Windows Registry Entries": "Windows Registry entries",
    "World of Warcraft Addon Data": "World of Warcraft add-on table of contents",
    "X BitMap": "X11 bitmap", "X PixMap": "X11 pixmap", "XML Property List": "Property list (XML)",
    "OpenStep Property List": "Property list (OpenStep text)", "desktop": "Desktop entry",
    "dircolors": "dircolors colour settings", "iCalendar": "iCalendar calendar",
    "nanorc": "nano editor settings", "pkg-config": "pkg-config package metadata", "vCard": "vCard contact",
    "WebVTT": "WebVTT subtitles", "Cue Sheet": "CD cue sheet", "COLLADA": "COLLADA 3D scene",
    "GEDCOM": "GEDCOM genealogy data", "Web Ontology Language": "OWL ontology",
    "JSONLD": "JSON-LD linked data", "Eagle": "EAGLE PCB design",
    "IFC": "Industry Foundation Classes building model", "Pure Data": "Pure Data patch",
}


def linguist_name(lang, kind):
    if lang == "Text":
        return "Plain text"
    if kind == "data" and lang in _LINGUIST_DATA_NAMES:
        return _LINGUIST_DATA_NAMES[lang]
    return "%s %s" % (language(lang), _LINGUIST_WORDS.get(kind, "file"))


# GtkSourceView's sections, as classifications.
SECTION_CLASS = {"Source": "Source code", "Script": "Script", "Markup": "Markup",
                 "Scientific": "Source code", "Other": None}


def lexer_name(name, section="Source"):
    """A syntax highlighter's language as a file format: "Python" gives
    "Python source code", a markup language "... document"."""
    word = {"Markup": "document", "Other": "file"}.get(section, "source code")
    name = language(name)
    if name.lower().endswith((" file", " document", " script", " source")):
        return name
    return "%s %s" % (name, word)


# Programs that open each media type: {type: [(name, desktop entry ID, package)]}
# (set by use_lookups).
PROGRAMS = {}
PROGRAMS_SHOWN = 5
# Types that every text or binary file has: the programs that list them
# say nothing about one format.
_NO_PROGRAM_TYPES = {"text/plain", "application/octet-stream", "inode/directory"}


def programs_for(mimes):
    """The programs whose desktop entries list one of the types, in
    alphabetical order (no source says which one people use most)."""
    best = {}
    for t in mimes:
        for name, ident, package in PROGRAMS.get(t, []):
            # One program per package: its shortest-named entry (calibre
            # rather than "calibre - E-book Viewer").
            have = best.get(package)
            if have is None or (len(name), name, ident) < (len(have[0]), have[0], have[1]):
                best[package] = (name, ident)
    found = list(best.values())
    found.sort(key=lambda p: (p[0].lower(), p[1]))
    return found


def tokens(name):
    return {w for w in re.findall(r"[a-z0-9+#]+", name.lower()) if w not in _STOP}


def similar(a, b):
    """Names that say the same: equal word sets once filler words are gone,
    or one set of at least two words inside the other."""
    ta, tb = tokens(a), tokens(b)
    if not ta or not tb:
        return False
    if ta == tb:
        return True
    small, big = (ta, tb) if len(ta) <= len(tb) else (tb, ta)
    return len(small) >= 2 and small <= big


def idchrs(sig):
    """"Hex: .. <br> ASCII: .." for the first run of fixed bytes of a
    signature; "Hex (at offset N): .." when the run does not start the file."""
    start = 0
    while start < len(sig) and sig[start] is None:
        start += 1
    fixed = []
    for b in sig[start:]:
        if b is None or len(fixed) == IDCHRS_BYTES:
            break
        fixed.append(b)
    if len(fixed) < 2:
        return None
    where = "Hex (at offset %d): " % start if start else "Hex: "
    return where + " ".join("%02X" % b for b in fixed) + BR + "ASCII: " + \
        "".join(chr(b) if 32 <= b <= 126 else "." for b in fixed)


def idchrs_hex(text):
    """The curated form "HEX" or "@N:HEX" as a signature list."""
    offset = 0
    if text.startswith("@"):
        at, _, text = text[1:].partition(":")
        offset = int(at)
    return [None] * offset + list(bytes.fromhex(text))


def clean_name(name):
    """A source's name as the block shows it, or None when it is a filler
    or a fragment of a message rather than a name."""
    if not name:
        return None
    name = re.sub(r"\s*\|\s*", "/", name.strip())
    name = re.sub(r"\s+", " ", name)
    if ext_hygiene.name_problems(name):
        return None
    return name


class Record:
    """One meaning of one extension as a single source tells it."""
    __slots__ = ("ext", "name", "mimes", "hints", "classif", "idchrs", "notes", "url", "source",
                 "company", "curated", "order")

    def __init__(self, ext, name, source, mimes=(), classif=None, idchrs=None,
                 notes=None, url=None, hints=()):
        self.ext, self.name, self.source = ext, clean_name(name), source
        if url and ext_hygiene.link_problems(url):
            url = None
        self.mimes = [m.lower() for m in mimes if m]
        # Types that only point to the meaning this record belongs to (a
        # syntax highlighter's list of the types it can colour): used to
        # find that meaning, never shown as the format's own.
        self.hints = [m.lower() for m in hints if m]
        self.classif, self.idchrs, self.notes, self.url = classif, idchrs, notes, url
        self.company, self.curated, self.order = None, False, None


# Alias MIME type -> the type shared-mime-info names it under (set by
# use_lookups).
ALIASES = {}


def use_lookups(aliases, programs):
    """Sets the media types' aliases and the programs that open each type,
    which the merge and the sections read, before build() runs."""
    ALIASES.update(aliases)
    PROGRAMS.update(programs)


# Media types that different sources give for one and the same format,
# beyond the aliases shared-mime-info records.
SAME_FORMAT_TYPES = [
    {"application/vnd.microsoft.portable-executable", "application/x-msdownload",
     "application/x-msdos-program", "application/x-ms-dos-executable", "application/x-dosexec"},
    {"application/vnd.ms-excel", "application/excel", "application/x-excel", "application/x-msexcel"},
    {"application/vnd.ms-powerpoint", "application/powerpoint", "application/mspowerpoint",
     "application/x-mspowerpoint"},
    {"application/x-iso9660-image", "application/x-cd-image"},
    {"application/gzip", "application/x-gzip"},
    {"application/vnd.palm", "application/x-pilot", "application/x-palm-database"},
    {"font/ttf", "font/sfnt", "application/x-font-ttf", "application/font-sfnt",
     "application/x-font-truetype"},
    {"chemical/x-pdb", "x-chemical/x-pdb"},
    {"model/obj", "application/prs.wavefront-obj", "model/x-wavefront-obj", "application/x-wavefront-obj"},
]
_SAME = {t: min(group) for group in SAME_FORMAT_TYPES for t in group}


def canonical(mimes):
    return {_SAME.get(ALIASES.get(m, m), ALIASES.get(m, m)) for m in mimes}


def all_types(records):
    """The types records state or point to (for finding their meaning)."""
    return canonical(x for r in records for x in r.mimes + r.hints)


def _hexpart(ids):
    return ids.split(BR)[0] if ids else ""


def bytes_disagree(a, b):
    """Two identifying-bytes values that cannot both start one file."""
    ha, hb = _hexpart(a), _hexpart(b)
    return bool(ha and hb) and not (ha.startswith(hb) or hb.startswith(ha))


class Meaning:
    def __init__(self):
        self.records = []
        self.company = None  # (name, address) from the company tables
        self.no_owner = False  # reviewed: the format has no owner
        self.fixes = {}  # field -> value from the fix tables

    def accepts(self, r):
        mine = all_types([r])
        theirs = all_types(self.records)
        if mine & theirs:
            # A shared type string joins two records of one format. A
            # record whose name shares no word with the meaning's is
            # another format that borrowed the type when its bytes say so:
            # they differ from the meaning's (MultiTracker's "MTM" under
            # Amiga modules), or the meaning shows none (Photoshop custom
            # shapes under the C shell's application/x-csh).
            if not r.name or _related([r], self.records):
                return True
            if any(bytes_disagree(r.idchrs, o.idchrs) for o in self.records):
                return False
            return not (r.idchrs and not any(o.idchrs for o in self.records))
        if mine and theirs:
            return False  # both name their media types, and they differ
        return any(o.name and r.name and similar(o.name, r.name) for o in self.records)

    def first(self, field, order, records=None):
        vals = [(order.get(r.source, 99), getattr(r, field)) for r in (self.records if records is None else records)
                if getattr(r, field)]
        return min(vals, key=lambda v: v[0])[1] if vals else None


# Which source's word counts for each field, best first.
NAME_ORDER = {"curated": 0, "exiftool": 1, "shared-mime-info": 2, "mime-packages": 2.5,
              "ruby-mime-types-data": 3, "gtksourceview": 4.3, "pygments": 4.6, "vim": 4.8, "derived": 50,
              "linguist-languages": 4, "puremagic": 5, "file": 6, "mime-db": 7, "media-types": 8}
CLASS_ORDER = {"curated": 0, "linguist-languages": 1, "shared-mime-info": 2, "mime-packages": 2.5,
               "gtksourceview": 2.7, "file": 3,
               "exiftool": 4, "puremagic": 5, "ruby-mime-types-data": 6, "mime-db": 7,
               "media-types": 8}
ID_ORDER = {"file": 0, "shared-mime-info": 1, "puremagic": 2}
# Classifications of formats that are text people write.
_TEXT_CLASSES = {"Source code", "Text", "Script", "Markup"}
# Names that say no more than "text".
_GENERIC_TEXT_NAMES = {"text file", "text", "text document", "plain text file"}
# A media type that says nothing about the format.
GENERIC_MIME = "application/octet-stream"


def classify_mime(mime, icon_of):
    if not mime:
        return None
    if icon_of.get(mime) in _ICON_CLASS:
        return _ICON_CLASS[icon_of[mime]]
    top, _, sub = mime.partition("/")
    if sub.endswith("+xml") or sub in ("xml", "x-xml"):
        return "XML"
    if top == "application" and ("zip" in sub or "compressed" in sub or "tar" in sub):
        return "Archive"
    if top == "application" and "font" in sub:
        return "Font"
    return _TOP_CLASS.get(top)


def magic_class(path_name):
    return _MAGIC_CLASS.get(path_name)


def company_target(meanings, row):
    """The meaning a company row is about: the first one when the row names
    none, else the one with a record of that name (any case) or of that
    media type."""
    wanted = row["meaning"].strip()
    if not wanted:
        return meanings[0] if meanings else None
    key = wanted.casefold()
    for m in meanings:
        if any(r.name and r.name.casefold() == key for r in m.records) or \
                key in {x.casefold() for r in m.records for x in r.mimes + r.hints}:
            return m
    return None


def apply_joins(by_ext, joins, report):
    """Joins meanings that the join tables call one format: each row names a
    meaning and another one of the same extension (by name or media type, as
    company rows do); the second joins the first. A meaning of "-" drops the
    second instead: it states the first's format again, with fields that
    belong to another one. Rows that name nothing, or one meaning twice, are
    reported."""
    report.unmatched_joins = []
    for row in joins:
        ext = clean_extension(row["ext"])
        meanings = by_ext.get(ext, [])
        drop = row["meaning"].strip() == NO_OWNER
        target = company_target(meanings, row) if row["meaning"].strip() and not drop else None
        other = company_target(meanings, {"meaning": row["same"]}) if row["same"].strip() else None
        if other is None or (target is None and not drop) or target is other or \
                (drop and len(meanings) < 2):
            report.unmatched_joins.append("%s %r = %r" % (row["ext"], row["meaning"], row["same"]))
            continue
        if not drop:
            target.records += other.records
        meanings.remove(other)
        report.note("meanings dropped by the join tables" if drop else "meanings joined by the join tables")


FIX_FIELDS = ("name", "bytes", "link", "drop-mime")


def apply_fixes(by_ext, fixes, report):
    """Corrects one field of a sourced meaning (named as company rows name
    it): "name" a new name, "bytes" the identifying bytes as curated rows
    give them (HEX or @N:HEX) or "-" for none, "link" an address or "-" for
    none, "drop-mime" a media type the meaning does not have. Rows that name
    nothing are reported."""
    report.unmatched_fixes = []
    for row in fixes:
        ext = clean_extension(row["ext"])
        target = company_target(by_ext.get(ext, []), row)
        field, value = row["field"].strip(), row["value"].strip()
        bad = target is None or field not in FIX_FIELDS or not value
        if not bad and field == "drop-mime":
            bad = not any(value in r.mimes + r.hints for r in target.records)
        if not bad and field == "name":
            bad = ext_hygiene.name_problems(value)
        if not bad and field == "bytes" and value != "-":
            try:
                bad = idchrs(idchrs_hex(value)) is None
            except ValueError:
                bad = True
        if bad:
            report.unmatched_fixes.append("%s %r %s=%r" % (row["ext"], row["meaning"], field, value))
            continue
        if field == "drop-mime":
            target.fixes.setdefault(field, set()).add(value)
        else:
            target.fixes[field] = value
        report.note("fields corrected by the fix tables")


# Media type -> the name the best source gives the format of that type.
TYPE_NAMES = {}


def build(records, curated, iana, report, companies=(), joins=(), fixes=()):
    """Groups records by extension and meaning, applies the curated layer and
    returns {block: [lines]}."""
    by_ext = {}
    # Records that name the format come first, so that a bare "this
    # extension has that media type" can join the meaning it belongs to.
    for r in sorted(records, key=lambda r: not r.name):
        if GENERIC_MIME in r.mimes:
            r.mimes.remove(GENERIC_MIME)
            report.note("generic media type application/octet-stream left out")
        if r.mimes == ["text/plain"] and r.name and not ext_hygiene.name_problems(r.name) \
                and r.name.lower() in _GENERIC_TEXT_NAMES:
            # "Text file" under .c or .conf: every text file is one; the
            # record only says the extension holds text.
            r.name = None
        ext = clean_extension(r.ext)
        if ext is None:
            report.refuse("extensions: " + r.source, "extension cannot stand in a section header")
            continue
        if not r.name and not r.mimes:
            report.refuse("extensions: " + r.source, "record gives no meaning")
            continue
        r.ext = ext
        meanings = by_ext.setdefault(ext, [])
        target = next((m for m in meanings if m.accepts(r)), None)
        if target is None and r.mimes:
            # Refused by the meaning that has its type: the type is that
            # meaning's, not this record's format's.
            taken = set().union(*(all_types(m.records) for m in meanings))
            if canonical(r.mimes) & taken:
                r.mimes = [x for x in r.mimes if not canonical([x]) & taken]
                report.note("media types left to the meaning they belong to (a record of another format had them)")
                if not r.name and not r.mimes:
                    continue
                target = next((m for m in meanings if m.accepts(r)), None)
        if target is None:
            target = Meaning()
            meanings.append(target)
        else:
            report.note("extension records merged into an existing meaning")
        target.records.append(r)
        report.keep("extensions: " + r.source)
    for order, row in enumerate(curated):
        ext = clean_extension(row["ext"])
        apart = row["mime"] == "-"
        rec = Record(ext, row["name"], "curated", [row["mime"]] if row["mime"] and not apart else [],
                     classif=row["classif"] or None,
                     idchrs=idchrs(idchrs_hex(row["id"])) if row.get("id") else None)
        if rec.name is None:
            raise SystemExit("curated name breaks the name rules: %s %r" % (row["ext"], row["name"]))
        rec.company = (row["company"], row["company_url"]) if row["company"] else None
        rec.curated = "apart" if apart else True
        rec.order = order  # earlier rows are the more common meanings
        meanings = by_ext.setdefault(ext, [])
        free = [m for m in meanings if not any(r.curated for r in m.records)]
        # A curated row improves the meaning it names by media type or by a
        # name that says the same; it is never joined to a meaning only
        # because that is of the same kind (its bytes, type and address
        # would then be shown under our name).
        target = None
        if rec.mimes:
            target = next((m for m in free if canonical(rec.mimes) & all_types(m.records)), None)
        if target is None:
            target = next((m for m in free if any(r.name and same_format(r.name, rec.name)
                                                  for r in m.records)), None)
        if target is None:
            report.note("curated rows that add a meaning of their own")
            target = Meaning()
            meanings.insert(0, target)
        target.records.append(rec)
        report.keep("extensions: curated")
    for ext, meanings in by_ext.items():
        by_ext[ext] = merge_same_formats(meanings, report)
    apply_joins(by_ext, joins, report)
    # Shown order: curated meanings first (in their tables' order), then by
    # how many sources agree. Fix and company rows that name no meaning are
    # about the first meaning of this order.
    for ext, meanings in by_ext.items():
        by_ext[ext] = sorted(meanings, key=lambda m: (
            not any(r.curated for r in m.records),
            min((r.order for r in m.records if r.curated), default=0),
            # a meaning some source names before one only read off a type
            not any(r.name for r in m.records),
            -len({r.source for r in m.records}),
            (m.first("name", NAME_ORDER) or "").lower()))
    apply_fixes(by_ext, fixes, report)
    # A media type that some source names under one extension is that
    # format under another extension too ("application/xml-dtd" is a
    # document type definition wherever it is met).
    TYPE_NAMES.clear()
    for r in sorted((r for ms in by_ext.values() for m in ms for r in m.records
                     if r.name and len(r.mimes) == 1 and r.source != "derived"),
                    key=lambda r: (NAME_ORDER.get(r.source, 99), r.name)):
        for t in canonical(r.mimes):
            TYPE_NAMES.setdefault(t, r.name)

    per_source = {}
    for ext, meanings in by_ext.items():
        for src in {r.source for m in meanings for r in m.records}:
            per_source.setdefault(src, set()).add(ext)
    report.extensions_by_source = per_source
    # Meanings a source takes part in, and those it alone gives.
    report.meanings_by_source = {}
    for meanings in by_ext.values():
        for m in meanings[:MAX_ENTRIES]:
            srcs = {r.source for r in m.records}
            for src in srcs:
                slot = report.meanings_by_source.setdefault(src, [0, 0])
                slot[0] += 1
                slot[1] += len(srcs) == 1

    company_rows = {}
    for row in companies:
        company_rows.setdefault(clean_extension(row["ext"]), []).append(row)
    report.unmatched_companies = ["%s (unknown extension)" % e for e in sorted(company_rows) if e not in by_ext]
    report.no_owner = set()
    blocks = {}
    for ext in sorted(by_ext):
        meanings = by_ext[ext]
        if len(meanings) > MAX_ENTRIES:
            report.refuse("extensions", "meaning beyond the 36 an extension can hold",
                          len(meanings) - MAX_ENTRIES)
            meanings = meanings[:MAX_ENTRIES]
        for row in company_rows.get(ext, []):
            target = company_target(meanings, row)
            if target is None:
                report.unmatched_companies.append("%s %r" % (ext, row["meaning"]))
                continue
            if row["company"] == NO_OWNER:
                # Reviewed: the format has no owner (plain text, a generic
                # name). It is shown as none or unknown, and no source may
                # give it one behind the reviewer's back.
                if target.company or any(r.company for r in target.records):
                    report.unmatched_companies.append("%s %r (marked as having no owner, but has one)"
                                                      % (ext, row["meaning"]))
                target.no_owner = True
                if target is meanings[0]:
                    report.no_owner.add(ext)
                report.note("meanings reviewed as having no owner")
                continue
            if target.no_owner:
                report.unmatched_companies.append("%s %r (marked as having no owner, but has one)"
                                                  % (ext, row["meaning"]))
            earlier = target.company or next((r.company for r in target.records if r.company), None)
            if earlier and earlier[0] != row["company"]:
                # Two rows name two owners for one meaning (often after a
                # join pooled the meanings they were written for).
                report.unmatched_companies.append("%s %r (%s, but already %s)"
                                                  % (ext, row["meaning"], row["company"], earlier[0]))
            target.company = (row["company"], row["company_url"])
            report.note("companies given by the company tables")
        # A meaning whose only statement was a type that a fix row takes
        # away ("this extension has that type", which is wrong) is none.
        shown = [m for m in meanings if m.fixes.get("name") or any(r.name for r in m.records) or
                 any(x not in m.fixes.get("drop-mime", ()) for r in m.records for x in r.mimes)]
        if len(shown) < len(meanings):
            report.note("meanings left with nothing once fix rows took their wrong type away",
                        len(meanings) - len(shown))
        meanings = shown
        if not meanings:
            continue
        entries = [render(m, iana, report) for m in meanings]
        lines = blocks.setdefault(block_of(ext), [])
        lines += ["[%s]" % ext, "Nr=%d" % len(entries)]
        for k, key in enumerate(("Fct", "MIME", "Classif", "IDchrs", "PrgID", "GNotes", "Company")):
            lines += ["%s%d=%s" % (key, i + 1, e[k]) for i, e in enumerate(entries)]
    return blocks


# Classifications that may describe the same format from two angles.
_KINDS = [
    {"Document", "Spreadsheet", "Presentation", "Text", "E-book", "Markup", "XML", "Data",
     "Web page", "E-mail", "Contacts", "Calendar", "Database"},
    {"Graphic", "3D model", "CAD", "GIS"},
    {"Audio", "Video", "Multimedia"},
    {"Executable", "Library", "Script", "Source code", "Text"},
    {"Archive", "Disk image", "Backup"},
]


def same_format(a, b):
    """Two names of one format: the same words once asides, version numbers
    and filler are gone, or similar in the wider sense above."""
    ka, kb = ext_hygiene.format_key(a), ext_hygiene.format_key(b)
    return bool(ka) and ka == kb or similar(a, b)


def _fixed_id(m):
    """The identifying bytes of a meaning when they are specific enough to
    tell a format (four bytes or more)."""
    ids = choose_idchrs(m)
    return ids if ids and ids.count(" ") >= 4 else None


def _name_keys(m):
    names = [r.name for r in m.records if r.name]
    if not names:
        names = [name_from_media_type(x) for r in m.records for x in r.mimes][:1]
    return {k for k in map(ext_hygiene.format_key, names) if k}


def merge_same_formats(meanings, report):
    """Meanings that turn out to be one format (names that say the same,
    media types that are aliases, or the same identifying bytes where at
    most one names a media type) become one."""
    out = []
    for m in meanings:
        target = None
        mine = all_types(m.records)
        keys = _name_keys(m)
        for o in out:
            theirs = all_types(o.records)
            if mine & theirs:
                if bytes_disagree(choose_idchrs(m), choose_idchrs(o)) and not _related(m.records, o.records):
                    continue
                target = o
            elif keys & _name_keys(o):
                target = o
            elif not (mine and theirs) and any(
                    similar(a.name, b.name) for a in m.records for b in o.records if a.name and b.name):
                target = o
            elif mine and theirs:
                continue
            elif _fixed_id(m) and _fixed_id(m) == _fixed_id(o) and \
                    compatible(meaning_class(m), meaning_class(o)):
                target = o
            if target:
                break
        if target is None:
            out.append(m)
        else:
            target.records += m.records
            report.note("meanings of one format merged")
    # A bare "this extension has that media type" and a named meaning
    # without a type are one format when each is the only one of its sort
    # in the section and their kinds agree.
    bare = [m for m in out if not any(r.name for r in m.records)]
    # A curated row whose media type is "-" names a format that has none:
    # no stray type joins it.
    untyped = [m for m in out if any(r.name for r in m.records) and not any(r.mimes + r.hints for r in m.records)
               and not any(r.curated == "apart" for r in m.records)]
    if len(bare) == 1 and len(untyped) == 1 and compatible(
            meaning_class(untyped[0]), meaning_class(bare[0])) and \
            _type_names_it(bare[0], untyped[0]):
        untyped[0].records += bare[0].records
        out.remove(bare[0])
        report.note("extension records merged into an existing meaning")
    return out


def _related(a, b):
    """Records of two groups whose names share a word."""
    words = set()
    for r in a:
        if r.name:
            words |= tokens(r.name)
    return any(r.name and words & tokens(r.name) for r in b)


def _type_names_it(bare, named):
    """A bare media type is about a named meaning when its subtype shares a
    word with one of the meaning's names ("application/x-lasso" with Lasso,
    not the point-cloud registration application/vnd.las)."""
    words = set()
    for x in {x for r in bare.records for x in r.mimes}:
        words |= tokens(name_from_media_type(x)) - {"data", "ms"}
    return any(words & tokens(r.name) for r in named.records if r.name)


def compatible(a, b):
    """True unless both classifications are known and of different kinds."""
    if not a or not b or a == b:
        return True
    return any(a in k and b in k for k in _KINDS)


def meaning_class(m):
    return m.first("classif", CLASS_ORDER) or next(
        (c for c in (classify_mime(x, {}) for r in m.records for x in r.mimes) if c), None)


def _value(text, report):
    text = to_cp1252(text or "", report).replace(SEP, " ")
    return text or None


_TOP_NOUN = {"video": "video", "audio": "audio", "image": "image", "text": "text",
             "model": "model", "font": "font", "application": "data"}
_SUFFIX_WORDS = {"xml": "XML", "json": "JSON", "zip": "ZIP", "cbor": "CBOR", "wbxml": "WBXML",
                 "der": "DER", "ber": "BER", "gzip": "gzip", "yaml": "YAML", "sqlite3": "SQLite"}


def name_from_media_type(mime):
    """A name read from a media type when no source gives one: the words of
    its subtype without the tree prefix, the structured suffix in
    parentheses ("application/vnd.oasis.opendocument.text" gives
    "Oasis opendocument text")."""
    sub = mime.split("/", 1)[1]
    sub, _, suffix = sub.partition("+")
    for prefix in ("vnd.", "x-", "prs.", "x."):
        if sub.startswith(prefix):
            sub = sub[len(prefix):]
    words = []
    for w in re.split(r"[.\-_]+", sub):
        if len(w) == 1 and words:
            words[-1] += "-" + w   # "atrac-x" stays one word
        elif w:
            words.append(w)
    name = " ".join(words)
    name = name[:1].upper() + name[1:]
    if re.fullmatch(r"[A-Z0-9]+", name.upper()) and len(words) == 1:
        # A bare code such as "H261" reads as a name with its kind.
        name += " " + _TOP_NOUN.get(mime.split("/")[0], "data")
    if suffix:
        name += " (%s)" % _SUFFIX_WORDS.get(suffix, suffix)
    return name


def common_opening(values):
    """The bytes that all of one source's openings of a format share: a
    source that gives several alternatives ("Summary: " or "%define ")
    gives only what they have in common, at least two bytes at one
    offset, or nothing."""
    values = sorted(set(values))
    if len(values) == 1:
        return values[0]
    parsed = [re.match(r"Hex(?: \(at offset (\d+)\))?: ([0-9A-F ]+)", v) for v in values]
    if not all(parsed) or len({p.group(1) for p in parsed}) > 1:
        return None
    runs = [p.group(2).split() for p in parsed]
    common = []
    for column in zip(*runs):
        if len(set(column)) > 1:
            break
        common.append(int(column[0], 16))
    offset = int(parsed[0].group(1) or 0)
    return idchrs([None] * offset + common) if len(common) >= 2 else None


def choose_idchrs(m):
    """The curated bytes, else the bytes most sources agree on (a source
    agrees when its own bytes begin with them), the preferred source first."""
    cur = [r.idchrs for r in m.records if r.curated and r.idchrs]
    if cur:
        return cur[0]
    vals = []
    for src in sorted({r.source for r in m.records if r.idchrs}):
        ids = common_opening([r.idchrs for r in m.records if r.source == src and r.idchrs])
        if ids:
            vals.append((src, ids))
    if not vals:
        return None
    hexpart = {v: v.split(BR)[0] for _, v in vals}

    def score(v):
        agree = {s for s, w in vals if hexpart[w].startswith(hexpart[v])}
        return (-len(agree), min(ID_ORDER.get(s, 99) for s, w in vals if w == v), len(v), v)
    return min({v for _, v in vals}, key=score)


# Media types that many formats are written in: their registration page is
# about the carrier, so it stands for a meaning only when the name is about
# the carrier too ("XML document", not "Xara3D project").
_CARRIER_TYPES = {
    "application/xml": r"^xml\b|extensible markup", "text/xml": r"^xml\b|extensible markup",
    "text/plain": r"plain text|^text\b", "application/json": r"\bjson\b|javascript object notation",
    "video/quicktime": r"quicktime", "application/zip": r"^zip\b", "application/gzip": r"gzip",
    "application/octet-stream": r"^$",
}


def registered(media_type, iana):
    """A type with a page in the IANA registry: listed as registered, and
    not of the unregistered "x-" or "x." forms (whatever a list says)."""
    sub = media_type.partition("/")[2]
    return media_type in iana and not sub.startswith(("x-", "x."))


def _address_fits(r, ids, name):
    """A record's web address is about the shown format when the record
    shows the same bytes, or names the same format; an address met through
    a shared type or extension is about the record's own variant (the
    Intel OMF-86 document under ELF object code)."""
    if r.idchrs and ids:
        return not bytes_disagree(r.idchrs, ids)
    return bool(r.name) and (r.curated or same_format(r.name, name))


def _registration_fits(media_type, name):
    pattern = _CARRIER_TYPES.get(media_type)
    return pattern is None or bool(re.search(pattern, name or "", re.I))


def render(m, iana, report):
    name = m.fixes.get("name") or m.first("name", NAME_ORDER)
    mimes = []
    for r in sorted(m.records, key=lambda r: NAME_ORDER.get(r.source, 99)):
        for x in r.mimes:
            if x not in mimes and x not in m.fixes.get("drop-mime", ()):
                mimes.append(x)
    # A record that came only through a type the fix tables take away
    # describes that type's format (XHTML's notes under HTML).
    dropped = m.fixes.get("drop-mime", ())
    notes = m.first("notes", NAME_ORDER, [r for r in m.records
                                          if not (r.mimes and all(x in dropped for x in r.mimes))])
    if len(mimes) > 1 and "text/plain" in mimes:
        mimes.remove("text/plain")  # said of every text file; the others are this format's own
    if not name:
        name = next((TYPE_NAMES[t] for t in sorted(canonical(mimes[:1])) if t in TYPE_NAMES), None)
        if name:
            report.note("meanings named by the name of their media type elsewhere")
    if not name:
        name = name_from_media_type(mimes[0])
        notes = "No source names this format; the name is read from its media type %s." % mimes[0]
        report.note("meanings named after their media type")
    name = _value(name, report) or NOU
    # An address counts when its record shows the same bytes as the
    # meaning (or none): the address of a record about another variant, met
    # here through a shared media type, is about that variant.
    ids = choose_idchrs(m)
    url = next((r.url for r in sorted(m.records, key=lambda r: ID_ORDER.get(r.source, 99))
                if r.url and _address_fits(r, ids, name)), None)
    if not url and mimes and registered(mimes[0], iana) and _registration_fits(mimes[0], name):
        # Only the format's own (first) type: when that one has no page,
        # the next type in the list is some other format's.
        url = IANA + mimes[0]
    if "link" in m.fixes:
        url = None if m.fixes["link"] == "-" else m.fixes["link"]
    if "bytes" in m.fixes:
        ids = None if m.fixes["bytes"] == "-" else idchrs(idchrs_hex(m.fixes["bytes"]))
    fct = url + SEP + name if url else name
    classif = meaning_class(m)
    if ids and classif in _TEXT_CLASSES and "bytes" not in m.fixes and \
            re.search(r"ASCII: (#! ?/|eval [\"']exec)", ids) and not any(r.curated and r.idchrs for r in m.records):
        # An interpreter line names one install's path (#!/bin/python,
        # #!/usr/bin/env python3...): scripts of the format start with many.
        ids = None
        report.note("interpreter lines not shown as identifying bytes")
    if ids and classif in _TEXT_CLASSES and not any(r.curated and r.idchrs for r in m.records) and \
            "bytes" not in m.fixes and (ids.startswith("Hex (") or ids.split(BR)[0].count(" ") < 4):
        # "/*" or "##" (or a phrase met deeper in) are what such text often
        # holds, not bytes that identify the format.
        ids = None
        report.note("weak identifying bytes of text formats left out")
    if ids and "bytes" not in m.fixes and ids.startswith("Hex (") and \
            re.fullmatch(r"[A-Za-z ]+", ids.split("ASCII: ", 1)[-1]) \
            and int(re.match(r"Hex \(at offset (\d+)\)", ids).group(1)) < 16:
        # A word a few characters into the first line ("# Blender ...") is
        # a comment some program writes, not a mark of the format.
        ids = None
        report.note("words near the start of a text line not shown as identifying bytes")
    company = m.company or next((r.company for r in m.records if r.company), None)
    mime_text = BR.join(x for x in mimes if x.isascii() and " " not in x)
    progs = programs_for([t for t in dict.fromkeys(list(mimes) + sorted(canonical(mimes)))
                          if t not in _NO_PROGRAM_TYPES])
    more = len(progs) - PROGRAMS_SHOWN
    progs = progs[:PROGRAMS_SHOWN]
    prgid = NOU
    if progs:
        names = [to_cp1252(n, report) for n, _ in progs]
        if more > 0:
            opened = "Opened by %s and %d other program%s." % (", ".join(names), more, "s" if more > 1 else "")
        else:
            opened = "Opened by " + (", ".join(names[:-1]) + " and " + names[-1] if len(names) > 1 else names[0]) + "."
        notes = opened if not notes else notes + " " + opened
        prgid = BR.join(i for _, i in progs if i.isascii() and SEP not in i and i.strip()) or NOU
        report.note("meanings with the programs that open them")
    return (fct, mime_text or NOU, _value(classif, report) or NOU, ids or NOU, prgid,
            _value(notes, report) or "(None)",
            (company[1] + SEP + company[0]) if company and company[1] else
            (company[0] if company else NOU))
