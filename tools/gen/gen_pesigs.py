"""Entry-point signatures: the ep_only rows of pev's userdb.txt as pairs of
a bracketed name line and a pattern line ("??" per unknown byte)."""

import re

SOURCE = "PESIGS: pev userdb.txt"
_PATTERN = re.compile(r"^[0-9A-F?]+$")


def _fits(text):
    try:
        text.encode("cp1252")
        return True
    except UnicodeEncodeError:
        return False


def _repair_name(name, report):
    """Some names in the source were decoded from an 8-bit code page as if it
    were GBK, which glued an accented letter to the ASCII letter after it.
    Undo that when every odd character is such a glued pair; otherwise keep
    what Windows-1252 can hold."""
    odd = [c for c in name if ord(c) > 126]
    if odd:
        try:
            pairs = [c.encode("gbk") for c in odd]
            if all(len(p) == 2 and p[1] < 0x80 for p in pairs):
                fixed = name.encode("gbk").decode("cp1252")
                report.note("PE names repaired from a mis-decoded code page")
                return fixed
        except (UnicodeEncodeError, UnicodeDecodeError):
            pass
        report.note("PE names with characters replaced by '?'")
        return "".join(c if _fits(c) else "?" for c in name)
    return name


def parse_userdb(text):
    """Yields (name, pattern, ep_only) for every complete record."""
    name = pattern = None
    for raw in text.splitlines():
        line = raw.strip()
        if not line or line.startswith(";"):
            continue
        if line.startswith("[") and line.endswith("]"):
            name, pattern = line, None
            continue
        key, sep, value = line.partition("=")
        if not sep or name is None:
            continue
        key, value = key.strip().lower(), value.strip()
        if key == "signature":
            pattern = value
        elif key == "ep_only" and pattern is not None:
            yield name, pattern, value.lower() == "true"
            name = pattern = None


def generate(text, report):
    lines, seen = [], set()
    for name, pattern, ep_only in parse_userdb(text):
        if not ep_only:
            report.refuse(SOURCE, "not an entry-point signature (ep_only = false)")
            continue
        pattern = "".join(pattern.split()).upper()
        if not _PATTERN.match(pattern):
            report.refuse(SOURCE, "pattern holds characters other than hex digits and '?'")
            continue
        name = _repair_name(name, report)
        if not _fits(name) or any(ord(c) < 32 for c in name):
            report.refuse(SOURCE, "name not representable in Windows-1252")
            continue
        if (name, pattern) in seen:
            report.refuse(SOURCE, "exact duplicate of an earlier pair")
            continue
        seen.add((name, pattern))
        lines += [name, pattern]
        report.keep(SOURCE)
    return lines
