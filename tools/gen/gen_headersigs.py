"""The header signature block: offset-0 tests of the file(1) magic
sources, puremagic, shared-mime-info and binwalk, as entries of three lines
(signature, content strings, extensions and type with its web address)."""

import glob
import json
import os
import re

import magic_parse
import shared_mime
from kxtext import clean_extension, to_cp1252

SEP = "<|>"
MAX_EXTS = 5          # a type line names the usual extensions, not all of them
MAX_CONTENT_LINE = 1023
# From this many puremagic types on one signature, the signature names none.
CROWDED_GROUP = 3

# Which source names a merged entry: the order of preference.
SOURCE_RANK = {"curated": -1, "shared-mime-info": 0, "puremagic": 1, "file": 2, "binwalk": 3}


def content_text(data):
    """A content string as the block writes it ("'" for a zero byte), or
    None when its bytes cannot be written."""
    out = []
    for b in data:
        if b == 0:
            out.append("'")
        elif 32 <= b <= 126 and b != 0x27:
            out.append(chr(b))
        else:
            return None
    text = "".join(out)
    if not text or SEP in text or text.startswith(">"):
        return None
    return text


def is_structural(sig):
    """A signature line that names a structural test of text ("@json",
    "@xml:{ns}root", ...) instead of bytes: the analysis runs the test."""
    return isinstance(sig, str) and sig.startswith("@")


# A structural line is printable ASCII without the separators of the other
# two lines; its test name is one the analysis knows.
STRUCTURAL_TESTS = {"text", "json", "jsonl", "xml", "doctype", "html", "php", "script", "pem", "ini",
                    "subtitle", "playlist", "man", "toml", "diff", "table", "code"}


def structural_ok(sig):
    test = sig[1:].split(":", 1)[0]
    return (test in STRUCTURAL_TESTS and all(32 <= ord(c) <= 126 for c in sig) and SEP not in sig
            and "<a>" not in sig)


def is_keyword_guess(sig):
    """A structural line that only guesses (a table shape, a language told by
    its keywords): it never tells a format better than the format's own
    leading bytes."""
    return is_structural(sig) and sig.startswith(("@code:", "@table:"))


def structural_rank_length(sig):
    """The weight the analysis gives a structural line when it ranks
    matches (core/text_structure.cpp): a text encoding 8, a bare INI shape
    16, a table shape and a language guessed from keywords 24, every other
    test 64."""
    if sig.startswith("@text:"):
        return 8
    if is_keyword_guess(sig):
        return 24
    return 16 if sig == "@ini" else 64


def sig_hex(sig):
    if is_structural(sig):
        return sig
    while sig and sig[-1] is None:
        sig = sig[:-1]
    return "".join("??" if b is None else "%02X" % b for b in sig)


class Entry:
    def __init__(self, sig, content, order=None):
        self.sig, self.content = sig, content
        self.order = order  # a curated row's place in its file
        self.names, self.exts, self.mimes, self.urls = [], [], [], []
        self.sources = set()

    def best(self, items):
        return min(items, key=lambda x: (SOURCE_RANK[x[1]], x[0]))[0] if items else ""


def is_check(text):
    """A content string in the check notation ("{pe:dll}", "{stream:tar}"):
    the analysis tests the file's structure for it instead of searching (see
    core/content_checks.h). Only the curated layer writes checks."""
    return len(text) >= 3 and text[0] == "{" and text[-1] == "}"


def _accept(cand, mime_exts, iana, report, entries):
    source = cand["source"]
    sig = sig_hex(cand["sig"])
    if is_structural(sig) and not structural_ok(sig):
        report.refuse("HEADERSIGS: " + source, "structural line with an unknown test")
        return
    content = []
    for data in cand.get("content", []):
        text = content_text(data)
        if text is None:
            report.refuse("HEADERSIGS: " + source, "content string holds bytes that cannot be written")
            return
        if is_check(text) and source != "curated":
            report.refuse("HEADERSIGS: " + source, "content string would read as a check")
            return
        content.append(text)
    if not any(c != "?" for c in sig):
        if not any(is_check(c) for c in content):
            report.refuse("HEADERSIGS: " + source, "signature has no fixed byte")
            return
        # A check alone: the wildcards only say how long the file must be
        # (and weigh the entry in the ranking), so they stay.
        sig = "??" * len(cand["sig"])
    content = tuple(content)
    if len(SEP.join(("",) + content + ("",))) > MAX_CONTENT_LINE:
        report.refuse("HEADERSIGS: " + source, "content line too long")
        return
    name = to_cp1252(cand.get("name") or "", report, ascii_only=True)
    name = name.replace(SEP, " ").replace("<a>", " ").strip()
    if not name:
        report.refuse("HEADERSIGS: " + source, "no type name")
        return
    mime = cand.get("mime")
    exts = [clean_extension(e) for e in cand.get("exts") or []]
    exts = [e for e in exts if e and "/" not in e]
    if not exts and mime:
        exts = [e for e in (clean_extension(x) for x in mime_exts.get(mime, [])) if e]
    url = cand.get("url")
    if url and (not url.isascii() or " " in url or SEP in url or "<a>" in url):
        url = None
    derived = False
    if not url and mime in iana:
        url, derived = "https://www.iana.org/assignments/media-types/" + mime, True
    key = (sig, content)
    group = entries.setdefault(key, [])
    target = None
    for e in group:
        if (mime and mime in e.mimes) or set(exts) & set(e.exts) or \
                name.lower() in (n.lower() for n, _ in e.names):
            target = e
            break
    if target is None:
        target = Entry(sig, content, cand.get("order"))
        group.append(target)
    else:
        report.note("header entries merged (same signature, content and type)")
    target.names.append((name, source))
    for e in exts:
        if e not in target.exts:
            target.exts.append(e)
    if mime and mime not in target.mimes:
        target.mimes.append(mime)
    if url:
        target.urls.append((url, source, derived))
    target.sources.add(source)
    report.keep("HEADERSIGS: " + source)


def _hex_bytes(text):
    """Hex digits with "??" for any byte -> list of byte or None."""
    return [None if text[i:i + 2] == "??" else int(text[i:i + 2], 16) for i in range(0, len(text), 2)]


def read_curated(path):
    """The team's own header entries: signature, content strings (in the
    block's notation), extensions, type, address."""
    out = []
    with open(path, encoding="utf-8") as f:
        for line in f:
            if line.startswith("#") or not line.strip():
                continue
            sig, content, exts, name, url = (line.rstrip("\n").split("\t") + [""] * 5)[:5]
            strings = [c.replace("'", "\0").encode("latin-1") for c in content.split(SEP) if c]
            out.append({"sig": sig if is_structural(sig) else _hex_bytes(sig), "order": len(out), "content": strings, "exts": exts.split("/") if exts else [],
                        "name": name, "url": url or None, "source": "curated"})
    return out


def collect(file_magic_dir, binwalk_dir, puremagic_json, types, mime_exts, iana, report,
            curated_path):
    """Returns the merged entries and every candidate read (for the
    extension database, which shows their first bytes)."""
    entries, seen = {}, []
    for r in read_curated(curated_path):
        _accept(r, mime_exts, iana, report, entries)
    for source, folder in (("file", file_magic_dir), ("binwalk", binwalk_dir)):
        for path in sorted(glob.glob(os.path.join(folder, "*"))):
            with open(path, encoding="latin-1") as f:
                tests = magic_parse.parse_magic(f.read())
            for st in magic_parse.extension_statements(tests):
                st.update(source=source, magic_file=os.path.basename(path), statement=True)
                seen.append(st)
            for r in magic_parse.signatures(tests, source):
                if isinstance(r, tuple):
                    report.refuse("HEADERSIGS: " + source, r[1])
                else:
                    r["magic_file"] = os.path.basename(path)
                    seen.append(r)
                    _accept(r, mime_exts, iana, report, entries)
    with open(puremagic_json, encoding="utf-8") as f:
        pm = json.load(f)
    for hexsig, offset, ext, mime, name in pm["headers"]:
        data = bytes.fromhex(hexsig)
        if re.search(rb"\\(x[0-9a-fA-F]{2}|[0-7]{3})", data):
            # The source wrote an escape such as "\x1a" as text, not as a byte.
            report.refuse("HEADERSIGS: puremagic", "signature holds escape text instead of bytes")
            continue
        if offset < 0 or offset + len(data) > magic_parse.MAX_SIGNATURE_BYTES:
            report.refuse("HEADERSIGS: " + "puremagic", "fixed bytes lie too far into the file")
            continue
        r = {"sig": [None] * offset + list(data), "name": name, "mime": mime or None,
             "exts": [ext] if ext else [], "source": "puremagic"}
        seen.append(r)
        _accept(r, mime_exts, iana, report, entries)
    report.refuse("HEADERSIGS: " + "puremagic", "signature at the end of the file", len(pm.get("footers", [])))
    for r in shared_mime.signatures(types):
        if isinstance(r, tuple):
            report.refuse("HEADERSIGS: " + "shared-mime-info", r[1])
            continue
        info = types[r["mime"]]
        r.update(source="shared-mime-info", name=info["comment"],
                 exts=[g for g in map(shared_mime.glob_extension, info["globs"]) if g])
        seen.append(r)
        _accept(r, mime_exts, iana, report, entries)
    kept = []
    for group in entries.values():
        # puremagic gives several types the very same bytes (a ZIP or an
        # executable header) and tells them apart by the file's extension
        # alone. Where three or more of its types share a signature and no
        # other source names them, the bytes identify none of them.
        guesses = [e for e in group if e.sources == {"puremagic"}]
        if len(guesses) >= CROWDED_GROUP:
            report.refuse("HEADERSIGS: puremagic", "signature shared by several types told apart by extension only",
                          len(guesses))
            group = [e for e in group if e not in guesses]
        kept += group
    return kept, seen


def _covers(general, special):
    """True when every header that matches `special` also matches
    `general` (a signature is a pattern over the same hex text)."""
    return len(general) <= len(special) and all(
        g == "?" or g == c for g, c in zip(general, special))


def inherit_extensions(entries, report):
    """An entry without extensions that is a special case of an entry with
    extensions (its signature implies the other's, and the names share a
    word such as "PNG") takes those extensions: a more detailed description
    of the same format has the same usual extensions."""
    from gen_extensions import tokens
    with_exts = [e for e in entries if e.exts and not e.content]
    by_start = {}
    for e in with_exts:
        by_start.setdefault(e.sig[:2], []).append(e)
    for e in entries:
        if e.exts or "curated" in e.sources:
            continue  # a curated entry without extensions has none on purpose
        words = set().union(*(tokens(n) for n, _ in e.names))
        pool = by_start.get(e.sig[:2], []) + by_start.get("??", [])
        parents = [p for p in pool if p is not e and _covers(p.sig, e.sig) and
                   words & set().union(*(tokens(n) for n, _ in p.names))]
        if parents:
            best = max(parents, key=lambda p: (len(p.sig), sum(c != "?" for c in p.sig), -len(p.exts)))
            e.exts = list(best.exts)
            report.note("header entries given the extensions of the format they refine")


def generate(entries, common_exts):
    def key(e):
        fixed = sum(1 for c in e.sig if c != "?")
        common = min((common_exts.get(x, 10**6) for x in e.exts), default=10**6)
        # Longer signatures first (the analysis ranks by length anyway); among
        # equally long ones the entry with content strings and more fixed
        # digits, then the type most sources agree on (for a bare ZIP header
        # that is "ZIP archive", not one of the many formats built on ZIP),
        # a type that puremagic alone guesses from the extension last, then
        # the more common extension.
        return (-len(e.sig), -len(e.content), -fixed, -len(e.sources), e.sources == {"puremagic"}, common,
                min(SOURCE_RANK[s] for s in e.sources), e.best(e.names), e.sig, e.content)
    lines = []
    # Structural lines first, in the order the team wrote them: their tests
    # rank among themselves by weight and then by that order (the specific
    # before the general), and above byte signatures of the same weight.
    structural = sorted((e for e in entries if is_structural(e.sig)),
                        key=lambda e: (-structural_rank_length(e.sig), e.order if e.order is not None else 10**6))
    plain = sorted((e for e in entries if not is_structural(e.sig)), key=key)
    for e in structural + plain:
        type_line = "/".join(e.exts[:MAX_EXTS]) + SEP + e.best(e.names)
        url = min(e.urls, key=lambda u: (u[2], SOURCE_RANK[u[1]], u[0]))[0] if e.urls else ""
        if url:
            type_line += "<a>" + url
        lines += [e.sig, SEP + "".join(c + SEP for c in e.content), type_line]
    return lines


# Signatures of one or two fixed bytes that are the format's whole magic and
# that the hit census (tools/header_census.py) shows do not misfire on other
# kinds of files. Every other entry of one or two fixed bytes without content
# strings matches too many files of other kinds and is left out.
SHORT_MAGIC = {
    "4D5A",                                  # MZ: DOS and Windows executables
    "424D",                                  # BM: Windows bitmap
    "1F8B",                                  # gzip
    "1F9D",                                  # compress (.Z)
    "2521",                                  # %!: PostScript
    "0B77",                                  # AC-3 sync word
    "60EA",                                  # ARJ
    "F702",                                  # TeX DVI
    "FEFF", "FFFE",                          # UTF-16 byte-order marks
    "FFFB", "FFF3", "FFF2", "FFFA", "FFE3", "FFE2",  # MPEG audio frame sync
    "FFF1", "FFF9",                          # AAC ADTS frame sync
    "FFFD", "FFFC", "FFF5", "FFF4",          # MPEG audio layer II frame sync
    "FF0A",                                  # JPEG XL codestream
}
# Entries whose fixed bytes are only the header every file of a container
# family has, under one program's name: they cannot tell that program's
# files from any other file of the family.
GENERIC_HEADER_ONLY = {
    "Quatro Pro for Windows 7.0": "fixes only the generic OLE2 header fields",
    "ZoneAlam data file": "fixes only the DOS header that Windows executables begin with",
    "Sprint Music Store audio": "fixes only the ID3 tag header that tagged MP3 files begin with",
    "Windows INI file": "fixes only a byte-order mark",
    "MS Exchange configuration file": "fixes only an INI section name that many settings files begin with",
    "Compucon-Singer embroidery design file": "fixes only zero bytes",
    "VxWorks symbol table, big endian": "fixes only two zero bytes and a small number, after wildcards",
}
# Spelling of type names: the sources' typing slips.
NAME_FIXES = [(re.compile(r"\bQuatro\b"), "Quattro")]
# Words that end a message only because a printed value followed them
# ("IRIX core dump of", "Corel Photo-Paint image, version").
_DANGLING = re.compile(r"(?:[\s,;:-]+(?:version|of|by|with|for|to|at))+\s*$", re.I)
# Longest name a merged entry gets from joining the names of its types.
MAX_JOINED_NAME = 120
# A refinement is lengthened past the entries of its container family whose
# signatures reach at most this many digits; longer ones test fields deep
# in the file that the refinement's files do not have.
FAMILY_REACH = 256
# ... and a refinement longer than that past those that reach at most this
# many digits beyond its own signature.
FAMILY_NEAR = 32
# This many or more entries of one source whose names differ only after a
# colon (one per game level or title) become one entry.
PER_TITLE_GROUP = 5


def fixed_digits(sig):
    return sum(1 for c in sig if c != "?")


def _compatible(a, b):
    """True when some header can match both signatures."""
    return all(x == "?" or y == "?" or x == y for x, y in zip(a, b))


def _first_fixed(sig):
    """Where the signature's first fixed byte is, and its first two fixed
    bytes: the mark of a container family."""
    i = 0
    while i < len(sig) and sig[i:i + 2] == "??":
        i += 2
    return i, sig[i:i + 4]


def evidence(e):
    """Bytes an entry checks: fixed bytes plus content string bytes."""
    return fixed_digits(e.sig) // 2 + sum(len(c) for c in e.content)


# Words that begin source text of many languages, or plain prose: a
# signature that is nothing else tells no format (a Java, Python or Modelica
# source may each begin with "class", a letter or a README with "This is").
TEXT_START_WORDS = {"class", "model", "record", "function", "import", "package", "module", "from", "def",
                    "public", "program", "this is"}
# An INI section name shorter than this ("[main]", "[general]") opens
# settings files of every kind.
SPECIFIC_SECTION = 10
# Printable marks of at most FEW_PRINTABLE_LEAD bytes at the start and
# FEW_PRINTABLE bytes with the content strings, for a format that a
# structural test tells better: "{1}" for MicroDVD, "[1]" for MPL2, "1" and
# " --> " for SubRip, "<H1" for HTML.
FEW_PRINTABLE_LEAD = 3
FEW_PRINTABLE = 6


def _printable_lead(e):
    """The fixed bytes of a signature that starts at offset 0 and has no
    wildcard, as text; None when they are not all printable ASCII."""
    if "?" in e.sig or not e.sig:
        return None
    data = bytes.fromhex(e.sig)
    return data.decode("ascii") if all(32 <= b <= 126 for b in data) else None


def weak_text_reason(e, structural_exts):
    """Why a non-curated entry whose evidence is a few printable words is
    left out, or None."""
    lead = _printable_lead(e)
    if lead is None:
        return None
    if not e.content and lead.strip().lower() in TEXT_START_WORDS:
        return "a word that begins text of many kinds"
    if not e.content and lead.startswith("[") and lead.endswith("]") and len(lead) - 2 < SPECIFIC_SECTION:
        return "a short INI section name that settings files of every kind begin with"
    printable = all(32 <= ord(ch) <= 126 and ch != "'" for c in e.content for ch in c)
    if printable and len(lead) <= FEW_PRINTABLE_LEAD and \
            len(lead) + sum(len(c) for c in e.content) <= FEW_PRINTABLE and \
            set(e.exts) & structural_exts:
        return "a few printable characters that the format's structural test tells better"
    return None


def drop_weak(entries, report):
    kept = []
    structural_exts = {x for e in entries if is_structural(e.sig) and not is_keyword_guess(e.sig) for x in e.exts}
    for e in entries:
        name = e.best(e.names)
        reason = None if "curated" in e.sources else weak_text_reason(e, structural_exts)
        if "curated" in e.sources:
            kept.append(e)
        elif reason:
            report.refuse("HEADERSIGS: " + min(e.sources, key=SOURCE_RANK.get), reason, 1)
        elif not e.content and fixed_digits(e.sig) <= 4 and e.sig.strip("?") not in SHORT_MAGIC:
            report.refuse("HEADERSIGS: " + min(e.sources, key=SOURCE_RANK.get),
                          "one or two fixed bytes that are not the format's whole magic", 1)
        elif not re.search(r"[A-Za-z]{2}", name):
            report.refuse("HEADERSIGS: " + min(e.sources, key=SOURCE_RANK.get),
                          "type name has no words (a printed value only)", 1)
        elif name in GENERIC_HEADER_ONLY:
            report.refuse("HEADERSIGS: " + min(e.sources, key=SOURCE_RANK.get), GENERIC_HEADER_ONLY[name], 1)
        else:
            kept.append(e)
    return kept


def _common_prefix(sigs):
    out = []
    for i in range(0, min(len(s) for s in sigs), 2):
        pair = {s[i:i + 2] for s in sigs}
        if len(pair) != 1 or "??" in pair:
            break
        out.append(pair.pop())
    return "".join(out)


def merge_per_title(entries, report):
    """Entries of one game format written once per level or title ("Quake I
    save: e1m1 The slipgate complex") become one entry with their common
    leading bytes."""
    groups = {}
    for e in entries:
        name = e.best(e.names)
        if ": " in name and not e.content and "curated" not in e.sources:
            groups.setdefault((name.split(": ")[0], frozenset(e.sources)), []).append(e)
    drop = set()
    out = []
    for (stem, _), group in groups.items():
        if len(group) < PER_TITLE_GROUP:
            continue
        prefix = _common_prefix([e.sig for e in group])
        if len(prefix) < 4:
            continue
        merged = Entry(prefix, ())
        merged.names = [(stem, s) for e in group for _, s in e.names[:1]]
        for e in group:
            merged.exts += [x for x in e.exts if x not in merged.exts]
            merged.mimes += [m for m in e.mimes if m not in merged.mimes]
            merged.urls += e.urls
            merged.sources |= e.sources
            drop.add(id(e))
        out.append(merged)
        report.note("header entries written per game level or title, made one", len(group))
        report.note("  made one: " + stem)
    return [e for e in entries if id(e) not in drop] + out


def merge_same_lines(entries, report):
    """Entries with one signature and one content line cannot be told
    apart: they become one entry. A curated entry names the result; otherwise
    the names are joined."""
    groups = {}
    for e in entries:
        groups.setdefault((e.sig, e.content), []).append(e)
    out = []
    for (sig, content), group in groups.items():
        if len(group) == 1:
            out.append(group[0])
            continue
        report.note("header entries with one signature and content line merged", len(group) - 1)
        group.sort(key=lambda e: (min(SOURCE_RANK[s] for s in e.sources), -len(e.sources), e.best(e.names)))
        merged = Entry(sig, content, min((e.order for e in group if e.order is not None), default=None))
        curated = [e for e in group if "curated" in e.sources]
        names = []
        for e in (curated or group):
            n = e.best(e.names)
            # A name that another one only lengthens or shortens says nothing new.
            if not any(n.lower().startswith(x.lower()) or x.lower().startswith(n.lower()) for x in names) and \
                    len(" / ".join(names + [n])) <= MAX_JOINED_NAME:
                names.append(n)
        merged.names = [(" / ".join(names), "curated" if curated else min(group[0].sources, key=SOURCE_RANK.get))]
        for e in group:
            merged.exts += [x for x in e.exts if x not in merged.exts]
            merged.mimes += [m for m in e.mimes if m not in merged.mimes]
            merged.urls += e.urls
            merged.sources |= e.sources
        if curated and not any(e.exts for e in curated):
            merged.exts = []  # the team's verdict: the format has no usual extension
        out.append(merged)
    return out


def tidy_names(entries):
    for e in entries:
        fixed = []
        for n, s in e.names:
            for pattern, repl in NAME_FIXES:
                n = pattern.sub(repl, n)
            n = _DANGLING.sub("", n).rstrip(" ,;:-") or n
            first = n.split(" ")[0]
            if first.isalpha() and first.islower():
                n = n[0].upper() + n[1:]
            fixed.append((n, s))
        e.names = fixed


def is_refinement(e, entries_by_mark):
    """A curated entry that some other entry covers (its signature and
    content strings imply the other's) with less evidence."""
    for c in entries_by_mark.get(_first_fixed(e.sig), []):
        if c is not e and _covers(c.sig, e.sig) and set(c.content) <= set(e.content) and evidence(c) < evidence(e):
            return True
    return False


def lengthen_refinements(entries, report):
    """A refinement outranks its container: every curated entry that refines
    another gets a signature line longer than every entry of its container
    family (same first fixed bytes at the same place, a header both can
    match) that does not carry more evidence than it does. The added
    characters are "??" at the end: the refinement tests nothing more, and a
    file that long is needed anyway for its content strings."""
    by_mark = {}
    for e in entries:
        if not is_structural(e.sig):  # a test, not bytes: no container family
            by_mark.setdefault(_first_fixed(e.sig), []).append(e)
    refinements = [e for e in entries if "curated" in e.sources and not is_structural(e.sig) and
                   is_refinement(e, by_mark)]
    refinements.sort(key=evidence)  # the lighter ones get their final length first
    for r in refinements:
        longest = 0
        # A refinement that itself reaches deep into the file (a cartridge
        # header, a tar header) is ranked past the entries that test the
        # fields around its own.
        reach = FAMILY_REACH if len(r.sig) <= FAMILY_REACH else len(r.sig) + FAMILY_NEAR
        for e in by_mark.get(_first_fixed(r.sig), []):
            if e is r or len(e.sig) > reach or not _compatible(e.sig, r.sig):
                continue
            if "curated" in e.sources and evidence(e) >= evidence(r):
                continue  # a refinement of equal or more weight: a sibling, or one that outranks this one
            longest = max(longest, len(e.sig))
        if longest >= len(r.sig):
            r.sig += "??" * ((longest - len(r.sig)) // 2 + 1)
            report.note("curated refinements lengthened past their container family")


def refine(entries, report):
    """The data rules applied to the collected entries before they are
    written (see data/SOURCES.md)."""
    entries = merge_per_title(entries, report)
    entries = drop_weak(entries, report)
    entries = merge_same_lines(entries, report)
    tidy_names(entries)
    inherit_extensions(entries, report)
    lengthen_refinements(entries, report)
    return entries
