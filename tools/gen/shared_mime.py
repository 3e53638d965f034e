"""Reads shared-mime-info's freedesktop.org.xml: per MIME type its English
comment, acronym, globs, aliases, parent types, icon class and the magic
match trees as header signatures."""

import xml.etree.ElementTree as ET

from magic_parse import MAX_SIGNATURE_BYTES, parse_number, unescape

NS = "{http://www.freedesktop.org/standards/shared-mime-info}"
XML_LANG = "{http://www.w3.org/XML/1998/namespace}lang"
# Types that every file may carry; no signature identifies them.
GENERIC_TYPES = {"text/plain", "application/octet-stream"}
_WIDTH = {"byte": 1, "big16": 2, "little16": 2, "big32": 4, "little32": 4}


def _english(node, tag):
    for el in node.findall(NS + tag):
        if XML_LANG not in el.attrib:
            return (el.text or "").strip()
    return ""


def read_types(path):
    types = {}
    root = ET.parse(path).getroot()
    for mt in root.findall(NS + "mime-type"):
        name = mt.get("type")
        icon = mt.find(NS + "generic-icon")
        types[name] = {
            "comment": _english(mt, "comment"),
            "acronym": _english(mt, "acronym"),
            "expanded": _english(mt, "expanded-acronym"),
            "globs": [g.get("pattern") for g in mt.findall(NS + "glob")],
            "aliases": [a.get("type") for a in mt.findall(NS + "alias")],
            "parents": [a.get("type") for a in mt.findall(NS + "sub-class-of")],
            "icon": icon.get("name") if icon is not None else "",
            "magic": [m for mg in mt.findall(NS + "magic") for m in mg.findall(NS + "match")],
        }
    return types


def glob_extension(pattern):
    """"*.png" -> "png"; other patterns (whole names, wildcards inside) give
    None."""
    if not pattern.startswith("*.") or any(c in pattern[2:] for c in "*[]"):
        return None
    return pattern[2:]


def match_bytes(m):
    """(offset, end_offset, bytes-or-None list) of one match element, or a
    refusal reason."""
    kind = m.get("type")
    off = m.get("offset", "0")
    start, _, end = off.partition(":")
    start = int(start)
    end = int(end) if end else start
    value = m.get("value", "")
    if kind == "string":
        data = unescape(value)
    elif kind in _WIDTH:
        width = _WIDTH[kind]
        order = "little" if kind.startswith("little") else "big"
        data = (parse_number(value) & ((1 << (8 * width)) - 1)).to_bytes(width, order)
    else:
        return "number in the machine's own byte order"
    data = list(data)
    mask = m.get("mask")
    if mask:
        mb = parse_number(mask).to_bytes(len(data), "big") if kind == "string" else \
            (parse_number(mask) & ((1 << (8 * len(data))) - 1)).to_bytes(len(data), "little" if kind.startswith("little") else "big")
        data = [d if k == 0xFF else None for d, k in zip(data, mb)]
    return start, end, data, kind


def signatures(types):
    """Yields one dict per path through each magic tree (sig, content, mime)
    or ("refused", reason)."""
    for mime, info in sorted(types.items()):
        for root in info["magic"]:
            for path in _paths(root):
                sig, content, bad = [], [], None
                for m in path:
                    r = match_bytes(m)
                    if isinstance(r, str):
                        bad = r
                        break
                    start, end, data, kind = r
                    if start == end:
                        if start + len(data) > MAX_SIGNATURE_BYTES:
                            bad = "fixed bytes lie too far into the file"
                            break
                        if len(sig) < start + len(data):
                            sig.extend([None] * (start + len(data) - len(sig)))
                        for k, b in enumerate(data):
                            if b is not None:
                                if sig[start + k] not in (None, b):
                                    bad = "contradicting tests"
                                sig[start + k] = b
                    elif kind == "string" and None not in data:
                        content.append(bytes(data))
                    else:
                        bad = "masked value at a range of offsets"
                        break
                if bad:
                    yield ("refused", bad)
                elif not any(b is not None for b in sig):
                    yield ("refused", "no fixed bytes at a fixed offset (search only)")
                else:
                    yield {"sig": sig, "content": content, "mime": mime}


def _paths(node, depth=0):
    children = node.findall(NS + "match")
    if not children or depth >= 3:
        yield [node]
        return
    for c in children:
        for p in _paths(c, depth + 1):
            yield [node] + p
