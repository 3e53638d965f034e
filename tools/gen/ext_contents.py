"""Counts file-name extensions over the Debian archive's contents index
(one line per file: path, blanks, then section/package list) and tells
which packages ship each extension."""

import gzip
import re

_PLAIN_NUMBER = re.compile(r"^[0-9]+$")


def extension_of(path):
    """The extension of a path's file name: the text after its last dot,
    when the name has a dot and more than the dot (".bashrc" gives
    "bashrc")."""
    name = path.rsplit("/", 1)[-1]
    if "." not in name:
        return None
    ext = name.rsplit(".", 1)[1]
    return ext.upper() if ext else None


def count(path):
    """{EXT: [files, {package: files}]} over every file of the index."""
    out = {}
    with gzip.open(path, "rt", encoding="utf-8", errors="replace") as f:
        for line in f:
            file_path, _, where = line.rstrip("\n").rpartition(" ")
            file_path = file_path.rstrip()
            ext = extension_of(file_path)
            if ext is None:
                continue
            slot = out.setdefault(ext, [0, {}])
            slot[0] += 1
            for pkg in where.split(","):
                pkg = pkg.rsplit("/", 1)[-1]
                slot[1][pkg] = slot[1].get(pkg, 0) + 1
    return out


def read_not_extensions(paths):
    """The name parts listed in the reviewed tables (first column; "#"
    starts a comment line)."""
    out = set()
    for path in paths:
        with open(path, encoding="utf-8") as f:
            for line in f:
                if line.strip() and not line.startswith(("#", "ext\t")):
                    out.add(line.split("\t")[0].strip().upper())
    return out


def most_frequent(counts, n):
    """The n most frequent extensions that are not plain numbers."""
    ranked = sorted((e for e in counts if not _PLAIN_NUMBER.match(e)),
                    key=lambda e: (-counts[e][0], e))
    return ranked[:n]
