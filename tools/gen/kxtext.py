"""Text helpers shared by the database generators: Windows-1252 text,
CR LF blocks, and the counters that feed the generator's report."""

import collections
import unicodedata

# Characters that are common in the sources and have a plain ASCII form.
_PLAIN = {
    "\u2010": "-", "\u2011": "-", "\u2012": "-", "\u2212": "-",
    "\u00a0": " ", "\u2009": " ", "\u202f": " ", "\u200b": "",
    "\u2032": "'", "\u2033": '"', "\u00ad": "",
}


class Report:
    """Counts what the generators keep and refuse, with the reason."""

    def __init__(self):
        self.kept = collections.Counter()
        self.refused = collections.Counter()
        self.notes = collections.Counter()

    def keep(self, source, n=1):
        self.kept[source] += n

    def refuse(self, source, reason, n=1):
        self.refused[(source, reason)] += n

    def note(self, what, n=1):
        self.notes[what] += n


def to_cp1252(text, report=None, ascii_only=False):
    """Returns text that Windows-1252 (or ASCII) can hold: accents are kept
    where the code page has them, other characters are transliterated when a
    plain form exists and dropped otherwise (each drop is counted)."""
    out = []
    for ch in text:
        ch = _PLAIN.get(ch, ch)
        if not ch:
            continue
        try:
            enc = ch.encode("ascii" if ascii_only else "cp1252")
            if enc and enc[0] < 32:
                out.append(" ")
            else:
                out.append(ch)
            continue
        except UnicodeEncodeError:
            pass
        plain = unicodedata.normalize("NFKD", ch)
        plain = "".join(c for c in plain if not unicodedata.combining(c))
        try:
            plain.encode("ascii" if ascii_only else "cp1252")
            out.append(plain)
            if report:
                report.note("characters transliterated")
        except UnicodeEncodeError:
            if report:
                report.note("characters dropped (no Windows-1252 form)")
    return " ".join("".join(out).split())


def block_bytes(lines):
    """Joins lines into a block: Windows-1252, CR LF after every line."""
    return b"".join(line.encode("cp1252") + b"\r\n" for line in lines)


EXT_CHARS = frozenset("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789!#$&()*+-.=?[]^_{}~@")
MAX_EXT_LEN = 20


def clean_extension(ext):
    """Upper-case extension without its leading dot, or None when it cannot
    stand in a section header (length 1 to 20, the header character set)."""
    ext = ext.strip()
    if ext.startswith("*."):
        ext = ext[2:]
    if ext.startswith("."):
        ext = ext[1:]
    ext = "".join(c.upper() if "a" <= c <= "z" else c for c in ext)
    if not 1 <= len(ext) <= MAX_EXT_LEN or any(c not in EXT_CHARS for c in ext):
        return None
    return ext


def block_of(ext):
    c = ext[0]
    if "A" <= c <= "Z":
        return c
    if "0" <= c <= "9":
        return "NUMBERS"
    return "SYMBOLS"
