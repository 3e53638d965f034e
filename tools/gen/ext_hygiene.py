"""What every field of an extension entry must be to be shown as true: the
rules the validator applies to each section of the extension blocks. Each
finding names its rule, so that the report can count them per rule."""

import re

SEP = "<|>"
BR = "<br>"

# Link targets that point into an archive: the page a user gets is a
# download, not a description of the format.
_ARCHIVE_LINK = re.compile(r"\.(7z|lha|lzh|zip|rar|arj|arc|tar|tgz|gz|bz2|xz|zoo|exe)(/|$)", re.I)
_IANA = "https://www.iana.org/assignments/media-types/"
# Names that say nothing about the format.
_PLACEHOLDER = re.compile(r"^(file of the media type |file used by the |binary data$|data$|unknown|\(.*\)$)", re.I)
# Pieces of a magic message rather than a name: a lone lower-case word
# ("le", "executable"), a message cut after a separator ("OS/2 graphic
# array; 1st").
_MESSAGE_PIECE = re.compile(r"^[a-z][a-z0-9\-]*$|;\s*\d+(?:st|nd|rd|th)$")
# The last part of an address that is a sample file (a test picture), not
# a page about the format.
_SAMPLE_LINK = re.compile(r"\.(bmp|png|gif|jpe?g|tiff?|ico|wav|mp3|mid|avi|mov|mkv|ogg|flac)$", re.I)
# Left-overs of a source message: separators, escapes and dangling ends.
_FRAGMENT = re.compile(r"[|\\]|[;,:(\-]$|^[);,:\-]|^\.(?![A-Z])| [a-z]$|\b(?:with|and|or|of|for|contains|version)$")
# Text decoded with the wrong code page ("Ã©" for "é", a lone "¢").
_MISENCODED = re.compile("[\u00c3\u00c2][\u0080-\u00bf]|[\u00a2\u00a4\u00a6\u00a8\u00ac\u00af\u00b4\u00b8]")
_HEX_FORM = re.compile(r"^Hex(?: \(at offset (\d+)\))?: ((?:[0-9A-F]{2} )*[0-9A-F]{2})(?: <br> ASCII: (.*))?$")

RULES = ("link-form", "link-into-archive", "link-to-sample", "link-other-type", "link-unregistered",
         "idchrs-form", "duplicate-meaning", "placeholder-name", "name-fragment", "misencoded-text")


def _link(value):
    return value.split(SEP, 1)[0] if SEP in value else None


def _shown(value):
    return value.split(SEP, 1)[1] if SEP in value else value


def link_problems(url):
    """Rules a link target breaks (empty list when none)."""
    out = []
    if not re.match(r"^(https?|ftp)://[^\s\\\"'<>]+$", url) or url.count("(") != url.count(")") \
            or url[-1] in ".,;:(":
        out.append("link-form")
    if not url.startswith(_IANA) and _ARCHIVE_LINK.search(url.split("?", 1)[0]):
        out.append("link-into-archive")
    if not url.startswith(_IANA) and _SAMPLE_LINK.search(url.split("?", 1)[0]):
        out.append("link-to-sample")
    if url.startswith(_IANA) and url[len(_IANA):].partition("/")[2].startswith(("x-", "x.")):
        out.append("link-unregistered")  # unregistered types have no page
    return out


def name_problems(name):
    """Rules a shown name breaks: a filler instead of a name, a bare acronym,
    a cut or garbled message."""
    out = []
    if _PLACEHOLDER.search(name) or re.fullmatch(r"[A-Z0-9+#.\- ]{1,6}", name):
        out.append("placeholder-name")
    if _FRAGMENT.search(name) or _MESSAGE_PIECE.search(name) or name.count("(") != name.count(")") \
            or name.count('"') % 2:
        out.append("name-fragment")
    if _MISENCODED.search(name):
        out.append("misencoded-text")
    return out


# Words that do not tell two formats apart.
_FILLER = {"file", "files", "data", "document", "format", "the", "of", "a", "an", "for",
           "type", "version", "vers", "v", "old", "new", "generic"}


def format_key(name):
    """A name reduced to the words that tell formats apart: asides in
    parentheses, version numbers and filler words go."""
    name = re.sub(r"\([^)]*\)", " ", name.lower())
    words = re.findall(r"[a-z0-9+#]+", name)
    return " ".join(sorted({w for w in words if w not in _FILLER and not w.isdigit()}))


def check_section(ext, entries):
    """entries: lists of the seven values (Fct, MIME, Classif, IDchrs, PrgID,
    GNotes, Company). Returns [(rule, entry number or 0, text)]."""
    found = []
    names, mimes = {}, {}
    for k, (fct, mime, classif, ids, prgid, notes, company) in enumerate(entries, 1):
        name = _shown(fct).strip()
        for value in (fct, company):
            url = _link(value)
            if url is not None:
                found += [(rule, k, url) for rule in link_problems(url)]
        url = _link(fct)
        types = [] if mime == "(NoU)" else [m.strip() for m in mime.split(BR)]
        if url and url.startswith(_IANA) and url[len(_IANA):] != (types or [None])[0]:
            # The registration page of the format's own type, its first;
            # a page of a later type is about another format.
            found.append(("link-other-type", k, url))
        if ids != "(NoU)":
            m = _HEX_FORM.match(ids)
            if not m:
                found.append(("idchrs-form", k, ids))
            elif m.group(3) is not None:
                raw = bytes.fromhex(m.group(2).replace(" ", ""))
                if m.group(3) != "".join(chr(b) if 32 <= b <= 126 else "." for b in raw):
                    found.append(("idchrs-form", k, ids))
        found += [(rule, k, name) for rule in name_problems(name)]
        for text in (_link(fct) or "", classif, notes, company):
            if _MISENCODED.search(text):
                found.append(("misencoded-text", k, text))
        key = format_key(name)
        if key in names:
            found.append(("duplicate-meaning", k, "same name as entry %d: %s" % (names[key], name)))
        names.setdefault(key, k)
        for t in types:
            if t in mimes and mimes[t] != k:
                found.append(("duplicate-meaning", k, "media type %s also in entry %d" % (t, mimes[t])))
            mimes.setdefault(t, k)
    return found
