"""Reads magic sources in the file(1) text format (also used by binwalk) and
turns the tests that sit at fixed offsets near the start of a file into
header signatures: a list of bytes (None for "any byte") from offset 0, plus
content strings for "search" tests, a type name, extensions, MIME type and a
web address taken from the comments above the test."""

import re

# A header signature may describe at most this many bytes: the analysis
# turns only the first 1,300 bytes of a file into hexadecimal text.
MAX_SIGNATURE_BYTES = 512
# Only the first levels of a test tree describe the format itself; deeper
# levels print details such as versions or sizes.
MAX_DEPTH = 2

_NUM_TYPES = {"byte": 1, "short": 2, "long": 4, "quad": 8}
_URL = re.compile(r"(?:https?|ftp)://[^\s<>\"']+")
_LIST_ROW = re.compile(r"^#\s*[A-Za-z0-9]{1,6}\t")
_BRACES = re.compile(r"\{[^}]*\}")
# Words that only lead in to a printed value.
_LEAD_INS = {"version", "v", "rev", "revision", "size", "length", "at", "with", "from",
             "for", "of", "by", "to", "type", "is", "=", ":", "-", "level", "id", "x"}


class Test:
    __slots__ = ("level", "offset", "kind", "bytes", "content", "message",
                 "exts", "mime", "url", "own_url", "usable", "why", "line")


def parse_number(text):
    text = text.rstrip("LlUuHhBb") if not text.lower().startswith("0x") else text.rstrip("LlUu")
    neg = text.startswith("-")
    if neg or text.startswith("+"):
        text = text[1:]
    if text.lower().startswith("0x"):
        value = int(text[2:], 16)
    elif len(text) > 1 and text.startswith("0"):
        value = int(text[1:], 8)
    else:
        value = int(text, 10)
    return -value if neg else value


def unescape(text):
    """Magic string escapes to bytes: \\n, \\t, \\xHH, octal \\ooo, \\ and
    the escaped blank; anything else stands for itself."""
    out = bytearray()
    i = 0
    simple = {"n": 10, "t": 9, "r": 13, "b": 8, "f": 12, "v": 11, "a": 7, "e": 27}
    while i < len(text):
        c = text[i]
        if c != "\\" or i + 1 == len(text):
            out += c.encode("latin-1")
            i += 1
            continue
        c = text[i + 1]
        if c in simple:
            out.append(simple[c])
            i += 2
        elif c == "x":
            m = re.match(r"[0-9A-Fa-f]{1,2}", text[i + 2:])
            if m:
                out.append(int(m.group(0), 16))
                i += 2 + len(m.group(0))
            else:
                out += b"x"
                i += 2
        elif c in "01234567":
            m = re.match(r"[0-7]{1,3}", text[i + 1:])
            out.append(int(m.group(0), 8) & 0xFF)
            i += 1 + len(m.group(0))
        else:
            out += c.encode("latin-1")
            i += 2
    return bytes(out)


def _split_fields(line):
    """offset, type, test and the rest (message); the test may hold escaped
    blanks."""
    fields = []
    i, n = 0, len(line)
    for _ in range(3):
        while i < n and line[i] in " \t":
            i += 1
        start = i
        while i < n and line[i] not in " \t":
            i += 2 if line[i] == "\\" else 1
        fields.append(line[start:i])
    return fields + [line[i:].strip()]


def _numeric(kind_text, test, t):
    base = kind_text.split("&")[0].split("/")[0]
    mask = None
    if "&" in kind_text:
        mask = parse_number(kind_text.split("&", 1)[1])
    if base.startswith("u"):
        base = base[1:]
    order = "big" if base.startswith("be") else "little" if base.startswith("le") else None
    stem = base[2:] if order else base
    if stem not in _NUM_TYPES:
        return "type %s is not a plain number or string" % base
    width = _NUM_TYPES[stem]
    if order is None:
        if width > 1:
            return "number in the machine's own byte order"
        order = "big"
    if test in ("x", ""):
        return "test accepts any value"
    if test[0] == "=":
        test = test[1:]
    if not test or test[0] in "<>!&^~":
        return "comparison other than equality"
    try:
        value = parse_number(test)
    except ValueError:
        return "value is not a number"
    full = (1 << (8 * width)) - 1
    value &= full
    data = value.to_bytes(width, order)
    if mask is not None:
        mbytes = (mask & full).to_bytes(width, order)
        t.bytes = [d if m == 0xFF else None for d, m in zip(data, mbytes)]
    else:
        t.bytes = list(data)
    return None


def _string(kind_text, test, t):
    parts = kind_text.split("/")
    base, flags = parts[0], "".join(parts[1:])
    if test.startswith("="):
        test = test[1:]
    elif test[:1] in ("<", ">", "!"):
        return "string comparison other than equality"
    data = unescape(test)
    if not data:
        return "empty string"
    if base in ("lestring16", "bestring16"):
        data = b"".join(bytes([c, 0]) if base == "lestring16" else bytes([0, c]) for c in data)
    letters = any(65 <= c <= 90 or 97 <= c <= 122 for c in data)
    if ("c" in flags or "C" in flags) and letters:
        t.kind = "nocase"
    if ("w" in flags or "W" in flags) and b" " in data:
        return "string compares blanks loosely"
    if base == "search":
        t.kind = "search"
        t.content = data
        return None
    if t.kind == "nocase":
        return "case-insensitive string"
    t.bytes = list(data)
    return None


def _trim_url(url):
    """An address as written in a comment, without the punctuation of the
    sentence around it; a closing parenthesis stays when the address opened
    one ("..._(file_format)")."""
    while url and url[-1] in ").,;:":
        if url[-1] == ")" and url.count("(") >= url.count(")"):
            break
        url = url[:-1]
    # Microsoft's documentation pages carry the language of whoever copied
    # the address; the English page is the one our text matches.
    return re.sub(r"^(https?://(?:docs|learn|msdn|support)\.microsoft\.com/)[a-z]{2}-[a-z]{2}/",
                  r"\1en-us/", url)


def parse_test(line):
    t = Test()
    t.level = len(line) - len(line.lstrip(">"))
    offset, kind_text, test, message = _split_fields(line[t.level:])
    t.offset, t.kind, t.bytes, t.content = None, "bytes", None, None
    t.message, t.exts, t.mime, t.url = message, [], None, None
    t.usable, t.why = False, None
    try:
        t.offset = parse_number(offset)
    except ValueError:
        t.why = "offset is relative or indirect"
        return t
    if t.offset < 0:
        t.why = "offset counts from the end of the file"
        return t
    base = kind_text.split("/")[0].split("&")[0]
    if base in ("string", "lestring16", "bestring16", "search"):
        t.why = _string(kind_text, test, t)
    else:
        t.why = _numeric(kind_text, test, t)
    t.usable = t.why is None
    return t


def clean_message(text):
    """The printable type name of a message: printf parts, binwalk's braces
    and the join marker go; what is left is trimmed."""
    text = _BRACES.sub("", text.replace("\\b", ""))
    parts = [p.strip() for p in re.split(r",\s*", text)]
    kept = []
    for p in parts:
        if "%" in p:
            # Keep the words before the printed value, without the words that
            # only introduce it ("version %d", "MZ for %s").
            words = p[:p.index("%")].replace("(", " ( ").split()
            while words and (words[-1].lower().rstrip(":=") in _LEAD_INS or words[-1] == "("):
                words.pop()
            p = " ".join(words).replace("( ", "(").replace(" (", " (")
        if p:
            kept.append(p)
    text = ", ".join(kept).strip(" -:;,=")
    if text.count('"') % 2:
        text = text[:text.rindex('"')].strip(" -:;,=")  # a quoted value cut short
        while text.split() and text.split()[-1].lower() in _LEAD_INS:
            text = (text.rsplit(None, 1)[0] if " " in text else "").strip(" -:;,=")
    if text.count("(") > text.count(")"):
        text = text[:text.rindex("(")].strip(" -:;,=")  # an aside cut short
    return text


def _join(parent, child):
    if not child:
        return parent
    if child.startswith("\\b"):
        return parent + child[2:]
    return (parent + " " + child).strip()


def parse_magic(text):
    """Yields the test lines of one magic file as Test objects, with their
    !:ext, !:mime directives and the nearest web address from comments."""
    tests, pending_url, root_url = [], None, None
    for line in text.splitlines():
        if line.startswith("#"):
            m = _URL.search(line)
            # "# DAT<TAB>another format<TAB>address": a row of a list of
            # other formats, not the entry's own reference.
            if m and not _LIST_ROW.match(line):
                pending_url = _trim_url(m.group(0))
            continue
        if not line.strip():
            # An address counts only in the comment right above a test: a
            # blank line parts it from the entry it would be given to.
            pending_url = None
            continue
        if line.startswith("!:"):
            if tests:
                key, _, value = line[2:].partition(" ")
                key, value = key.strip(), value.strip()
                if "\t" in line[2:] and not value:
                    key, _, value = line[2:].partition("\t")
                    key, value = key.strip(), value.strip()
                if key == "ext":
                    tests[-1].exts = [e for e in value.split("/") if e]
                    tests[-1].url = tests[-1].own_url or tests[-1].url
                elif key == "mime":
                    tests[-1].mime = value.split()[0] if value else None
                    tests[-1].url = tests[-1].own_url or tests[-1].url
            continue
        if not line.strip() or not (line[0].isdigit() or line[0] in ">-(&"):
            continue
        t = parse_test(line)
        if t.level == 0:
            root_url = pending_url
        # A deeper test's own address is about a variant; it counts when the
        # test names its own extension or type.
        t.url = pending_url if pending_url and t.level == 0 else root_url
        t.own_url = pending_url
        pending_url = None
        tests.append(t)
    return tests


def signatures(tests, source_name):
    """Combines each tree of tests into signatures. Yields dicts with keys
    sig (list of byte or None), content (list of bytes), name, exts, mime,
    url; and ("refused", reason) tuples for roots that cannot be used."""
    i = 0
    while i < len(tests):
        root = tests[i]
        j = i + 1
        while j < len(tests) and tests[j].level > 0:
            j += 1
        tree = tests[i:j]
        i = j
        if root.kind == "bytes" and root.usable and root.offset + len(root.bytes) > MAX_SIGNATURE_BYTES:
            yield ("refused", "fixed bytes lie too far into the file")
            continue
        if not root.usable or root.kind != "bytes":
            yield ("refused", root.why or "no fixed bytes at a fixed offset (search or case-insensitive test)")
            continue
        yield from _walk(tree, source_name)


def _place(sig, offset, data):
    """Writes data into sig at offset; False when it contradicts what is
    there or runs past the limit."""
    end = offset + len(data)
    if end > MAX_SIGNATURE_BYTES:
        return False
    if len(sig) < end:
        sig.extend([None] * (end - len(sig)))
    for k, b in enumerate(data):
        if b is None:
            continue
        have = sig[offset + k]
        if have is not None and have != b:
            return False
        sig[offset + k] = b
    return True


def _walk(tree, source_name):
    # stack of (level, sig, content, name, exts, mime, url)
    stack = []
    for t in tree:
        if t.level > MAX_DEPTH or "{invalid}" in t.message:
            continue
        while stack and stack[-1][0] >= t.level:
            stack.pop()
        if t.level > 0 and (not stack or stack[-1][0] != t.level - 1):
            continue
        if stack:
            _, psig, pcontent, pname, pexts, pmime, purl = stack[-1]
        else:
            psig, pcontent, pname, pexts, pmime, purl = [], [], "", [], None, None
        sig, content = list(psig), list(pcontent)
        added = False
        if t.usable and t.kind == "bytes" and t.offset is not None:
            fixed_before = sum(b is not None for b in sig)
            if not _place(sig, t.offset, t.bytes):
                continue  # contradicts the parent or lies too far in
            added = sum(b is not None for b in sig) > fixed_before
            if t.level > 0 and not added and None in t.bytes:
                continue  # only half-bytes or masked bits: the test cannot be written
        elif t.usable and t.kind == "search" and t.offset is not None and t.offset < 1024:
            content.append(t.content)
            added = True
        elif t.level > 0:
            continue  # a test we cannot express: its branch is dropped
        name = clean_message(_join(pname, t.message))
        exts = t.exts or pexts
        mime = t.mime or pmime
        url = t.url or purl
        stack.append((t.level, sig, content, name, exts, mime, url))
        if not name:
            continue
        # A child that adds bytes but no words to the name is a detail
        # (a version field, a size): it is kept as a parent for deeper tests.
        own = t.level == 0 or (added and name != clean_message(pname)) or t.exts or t.mime
        if own:
            yield {"sig": sig, "content": content, "name": name, "exts": exts,
                   "mime": mime, "url": url, "source": source_name}


def extension_statements(tests):
    """Every test with !:ext, at any depth: the type name along its chain of
    tests, its MIME type and web address, and the fixed bytes of its root
    test at offset 0 (empty when the root is not such a test)."""
    chain = []
    for t in tests:
        while chain and chain[-1].level >= t.level:
            chain.pop()
        chain.append(t)
        if not t.exts:
            continue
        root = chain[0]
        sig = []
        if root.usable and root.kind == "bytes" and root.offset == 0:
            sig = list(root.bytes)
        name = ""
        for c in chain:
            name = _join(name, c.message)
        mime = next((c.mime for c in reversed(chain) if c.mime), None)
        url = next((c.url for c in reversed(chain) if c.url), None)
        name = clean_message(name)
        if name:
            yield {"name": name, "exts": t.exts, "mime": mime, "url": url, "sig": sig}
