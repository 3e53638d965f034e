"""Debian's media-types: /etc/mime.types, one type and its extensions a
line."""

import gen_extensions as gx


def read(path):
    """{type: [extensions]}"""
    out = {}
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.split("#", 1)[0].split()
            if len(line) >= 2:
                out.setdefault(line[0].lower(), []).extend(line[1:])
    return out


def load(path, icon_of):
    """One record per extension of a type."""
    return [gx.Record(ext, None, "media-types", [t], classif=gx.classify_mime(t, icon_of))
            for t, exts in sorted(read(path).items()) for ext in exts]
