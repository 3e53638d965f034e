"""The extension database: one section per extension, one entry per
distinct meaning, merged from the MIME registries, shared-mime-info, the
magic sources, linguist's languages, ExifTool's file types and the team's
curated layer."""

import re

from kxtext import block_of, clean_extension, to_cp1252

SEP = "<|>"
BR = " <br> "
NOU = "(NoU)"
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
_LINGUIST_CLASS = {"programming": "Source code", "markup": "Markup", "data": "Data",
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
    """"Hex: .. <br> ASCII: .." for the fixed bytes a signature starts with."""
    fixed = []
    for b in sig:
        if b is None or len(fixed) == IDCHRS_BYTES:
            break
        fixed.append(b)
    if len(fixed) < 2:
        return None
    return "Hex: " + " ".join("%02X" % b for b in fixed) + BR + "ASCII: " + \
        "".join(chr(b) if 32 <= b <= 126 else "." for b in fixed)


class Record:
    """One meaning of one extension as a single source tells it."""
    __slots__ = ("ext", "name", "mimes", "classif", "idchrs", "notes", "url", "source",
                 "company", "curated")

    def __init__(self, ext, name, source, mimes=(), classif=None, idchrs=None,
                 notes=None, url=None):
        self.ext, self.name, self.source = ext, name, source
        self.mimes = [m.lower() for m in mimes if m]
        self.classif, self.idchrs, self.notes, self.url = classif, idchrs, notes, url
        self.company, self.curated = None, False


# Alias MIME type -> the type shared-mime-info names it under.
ALIASES = {}


def canonical(mimes):
    return {ALIASES.get(m, m) for m in mimes}


class Meaning:
    def __init__(self):
        self.records = []

    def accepts(self, r):
        mine = canonical(r.mimes)
        theirs = canonical(x for o in self.records for x in o.mimes)
        if mine & theirs:
            return True
        if mine and theirs:
            return False  # both name their media types, and they differ
        return any(o.name and r.name and similar(o.name, r.name) for o in self.records)

    def first(self, field, order):
        vals = [(order.get(r.source, 99), getattr(r, field)) for r in self.records
                if getattr(r, field)]
        return min(vals, key=lambda v: v[0])[1] if vals else None


# Which source's word counts for each field, best first.
NAME_ORDER = {"curated": 0, "exiftool": 1, "shared-mime-info": 2, "ruby-mime-types-data": 3,
              "linguist-languages": 4, "puremagic": 5, "file": 6, "mime-db": 7, "media-types": 8}
CLASS_ORDER = {"curated": 0, "linguist-languages": 1, "shared-mime-info": 2, "file": 3,
               "exiftool": 4, "puremagic": 5, "ruby-mime-types-data": 6, "mime-db": 7,
               "media-types": 8}
ID_ORDER = {"file": 0, "shared-mime-info": 1, "puremagic": 2}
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


def build(records, curated, iana, report):
    """Groups records by extension and meaning, applies the curated layer and
    returns {block: [lines]}."""
    by_ext = {}
    # Records that name the format come first, so that a bare "this
    # extension has that media type" can join the meaning it belongs to.
    for r in sorted(records, key=lambda r: not r.name):
        if GENERIC_MIME in r.mimes:
            r.mimes.remove(GENERIC_MIME)
            report.note("generic media type application/octet-stream left out")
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
        if target is None and not r.name:
            top = {x.split("/")[0] for x in r.mimes}
            same_kind = [m for m in meanings
                         if top & {x.split("/")[0] for o in m.records for x in o.mimes}]
            if same_kind:
                target = max(same_kind, key=lambda m: (len(m.records), -meanings.index(m)))
        if target is None:
            target = Meaning()
            meanings.append(target)
        else:
            report.note("extension records merged into an existing meaning")
        target.records.append(r)
        report.keep("extensions: " + r.source)
    for row in curated:
        ext = clean_extension(row["ext"])
        rec = Record(ext, row["name"], "curated", [row["mime"]] if row["mime"] else [],
                     classif=row["classif"] or None)
        rec.company = (row["company"], row["company_url"]) if row["company"] else None
        rec.curated = True
        meanings = by_ext.setdefault(ext, [])
        free = [m for m in meanings if not any(r.curated for r in m.records)]
        target = None
        if rec.mimes:
            target = next((m for m in free if canonical(rec.mimes) &
                           canonical(x for r in m.records for x in r.mimes)), None)
        else:
            target = next((m for m in free if any(r.name and similar(r.name, rec.name)
                                                  for r in m.records)), None)
            same_kind = [m for m in free if compatible(meaning_class(m), rec.classif)]
            if target is None and same_kind:
                # The meaning of the same kind most sources agree on.
                target = max(same_kind, key=lambda m: (len({r.source for r in m.records}), -meanings.index(m)))
        if target is None:
            report.note("curated rows that add a meaning of their own")
            target = Meaning()
            meanings.insert(0, target)
        target.records.append(rec)
        report.keep("extensions: curated")

    per_source = {}
    for ext, meanings in by_ext.items():
        for src in {r.source for m in meanings for r in m.records}:
            per_source.setdefault(src, set()).add(ext)
    report.extensions_by_source = per_source

    blocks = {}
    for ext in sorted(by_ext):
        meanings = sorted(by_ext[ext], key=lambda m: (
            not any(r.curated for r in m.records), -len({r.source for r in m.records}),
            (m.first("name", NAME_ORDER) or "").lower()))
        if len(meanings) > MAX_ENTRIES:
            report.refuse("extensions", "meaning beyond the 36 an extension can hold",
                          len(meanings) - MAX_ENTRIES)
            meanings = meanings[:MAX_ENTRIES]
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


def render(m, iana, report):
    name = m.first("name", NAME_ORDER)
    mimes = []
    for r in sorted(m.records, key=lambda r: NAME_ORDER.get(r.source, 99)):
        for x in r.mimes:
            if x not in mimes:
                mimes.append(x)
    if not name:
        name = "File of the media type " + mimes[0]
    name = _value(name, report) or NOU
    url = m.first("url", ID_ORDER)
    if not url:
        reg = next((x for x in mimes if x in iana), None)
        url = IANA + reg if reg else None
    fct = url + SEP + name if url else name
    classif = meaning_class(m)
    ids = m.first("idchrs", ID_ORDER)
    notes = m.first("notes", NAME_ORDER)
    company = next((r.company for r in m.records if r.company), None)
    mime_text = BR.join(x for x in mimes if x.isascii() and " " not in x)
    return (fct, mime_text or NOU, _value(classif, report) or NOU, ids or NOU, NOU,
            _value(notes, report) or "(None)",
            (company[1] + SEP + company[0]) if company and company[1] else
            (company[0] if company else NOU))
