"""Loaders for the further sources of the extension database: the
shared-mime-info definitions that other Debian packages install, the
programs that open each media type (the MimeType lines of desktop entries,
as the Debian archive's AppStream data collects them), and the file-name
patterns of syntax-highlighting definitions (Pygments, GtkSourceView)."""

import glob
import gzip
import os
import re
import xml.etree.ElementTree as ET

import yaml

_SIMPLE_GLOB = re.compile(r"^\*\.([^*?\[\]/]+)$")


def glob_ext(pattern):
    """"*.py" gives "py"; patterns with wildcards inside the extension or
    whole file names give None."""
    m = _SIMPLE_GLOB.match(pattern.strip())
    return m.group(1) if m else None


def desktop_programs(path):
    """{media type: [(program name, desktop entry ID, package)]} for every
    desktop application of the AppStream data that lists media types."""
    with gzip.open(path, "rt", encoding="utf-8") as f:
        text = f.read()
    loader = getattr(yaml, "CSafeLoader", yaml.SafeLoader)
    out = {}
    for doc in text.split("\n---\n"):
        if "mediatypes:" not in doc or "Type: desktop-application" not in doc:
            continue
        d = yaml.load(doc, Loader=loader)
        name = (d.get("Name") or {}).get("C")
        launch = (d.get("Launchable") or {}).get("desktop-id") or []
        ident = launch[0] if launch else d.get("ID")
        for t in (d.get("Provides") or {}).get("mediatypes") or []:
            if name and ident:
                out.setdefault(t.strip().lower(), []).append((name.strip(), ident, d.get("Package")))
    return out


def pygments_lexers():
    """[(lexer name, [extensions], [media types])] of the installed Pygments."""
    from pygments.lexers._mapping import LEXERS
    out = []
    for _module, name, _aliases, patterns, mimes in sorted(LEXERS.values(), key=lambda v: v[1]):
        exts = [e for e in map(glob_ext, patterns) if e]
        if exts:
            out.append((name, exts, list(mimes)))
    return out


def gtksourceview_languages(folder):
    """[(language name, section, [extensions], [media types])] of the
    GtkSourceView language definitions in a folder."""
    out = []
    for path in sorted(glob.glob(os.path.join(folder, "*.lang"))):
        try:
            root = ET.parse(path).getroot()
        except ET.ParseError:
            continue
        name = root.get("name") or root.get("_name")
        if not name or root.get("hidden") == "true":
            continue
        props = {}
        for p in root.iter():
            if p.tag.endswith("property") and p.get("name"):
                props[p.get("name")] = p.text or ""
        exts = [e for e in map(glob_ext, props.get("globs", "").split(";")) if e]
        mimes = [m for m in props.get("mimetypes", "").split(";") if m]
        if exts:
            out.append((name, root.get("section") or root.get("_section") or "", exts, mimes))
    return out


def package_mime_files(folder):
    """[(package, path)] for the shared-mime-info files unpacked under
    folder/<package>/usr/share/mime/packages/."""
    out = []
    for path in sorted(glob.glob(os.path.join(folder, "*", "usr", "share", "mime", "packages", "*.xml"))):
        package = os.path.relpath(path, folder).split(os.sep)[0]
        out.append((package, path))
    return out


_KIND_WORDS = re.compile(r"\b(files?|format|script|data|description|recipe|style|record|bytestream|pixmap|"
                         r"hex|markup|models?|template|configuration)\b", re.I)


def vim_syntax_name(folder, filetype):
    """(name, is a language) of a Vim file type as the header of its syntax
    file states it (\" Language:	Modula-3 Quake), or None. A web address,
    an explanation after a dash or comma ("NQC - Not Quite C") and a leading
    "Vim syntax file for" are dropped; a header whose first word has no
    capital ("avenue", "confini", "hog (Snort.conf + .rules)") names no
    format. A name that does not say what the
    file is ("Simula") is a language; one that does ("Intel HEX", "Lynx 2.7.1
    style file") is not."""
    path = os.path.join(folder, filetype + ".vim")
    try:
        with open(path, encoding="latin-1") as f:
            head = f.read(2000)
    except OSError:
        return None
    m = re.search(r'^"\s*Language:\s*(.*\S)', head, re.M)
    if not m:
        return None
    name = re.sub(r"\s*\(?https?://[^\s)]*\)?", "", m.group(1))
    name = re.sub(r"^Vim syntax file for\s+", "", name)
    name = re.split(r"\s+--?\s+|,\s", name)[0]
    name = re.sub(r"\s*\((?:based on|\*\.)[^)]*\)?", "", name)
    if name.count("(") > name.count(")"):
        name = name[:name.rindex("(")]
    name = name.strip()
    if not re.search(r"[A-Z]", name.split(" ")[0]):
        return None
    if _KIND_WORDS.search(name):
        return re.sub(r"\bfiles\b", "file", name), False
    return name, True


_VIM_RULE = re.compile(r"^\s*au(?:tocmd)?\s+BufNewFile,BufRead\s+(\S+)\s+setf(?:iletype)?\s+(\w+)\s*$", re.M)


def vim_filetypes(path):
    """[(extension, Vim file type)] of the plain "*.ext" rules of Vim's
    filetype.vim ("au BufNewFile,BufRead *.adb,*.ads setf ada")."""
    with open(path, encoding="latin-1") as f:
        text = f.read()
    out = []
    for m in _VIM_RULE.finditer(text):
        for pattern in m.group(1).split(","):
            ext = glob_ext(pattern)
            if ext and re.fullmatch(r"[A-Za-z0-9_+\-]+", ext):
                out.append((ext, m.group(2)))
    return out
