"""Loaders for the MIME and language sources: each returns plain Python
data, independent of the block formats."""

import json


def mime_db(path):
    """mime-db: {type: {"source": ..., "extensions": [...]}}"""
    with open(path, encoding="utf-8") as f:
        return json.load(f)


def media_types(path):
    """/etc/mime.types: {type: [extensions]}"""
    out = {}
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.split("#", 1)[0].split()
            if len(line) >= 2:
                out.setdefault(line[0].lower(), []).extend(line[1:])
    return out


def ruby_mime_types(path):
    """ruby-mime-types-data: list of records with content-type, extensions,
    friendly names, registered and obsolete flags."""
    with open(path, encoding="utf-8") as f:
        return json.load(f)


def linguist(path):
    """linguist-languages exported as JSON: {name: {type, extensions, ...}}"""
    with open(path, encoding="utf-8") as f:
        return json.load(f)


def exiftool(path):
    """Lines "EXT<TAB>type<TAB>description<TAB>mime" written by the
    generator's Perl step."""
    out = []
    with open(path, encoding="utf-8") as f:
        for line in f:
            parts = line.rstrip("\n").split("\t")
            if len(parts) == 4:
                out.append(parts)
    return out
