"""Meanings derived from the Debian archive itself: an extension that no
source names, whose files in the contents index all come from one package,
is that package's file; the package's own short description says what the
program is. Such meanings say so in their notes and are counted apart."""

import lzma
import re

# Share of an extension's files that one package must ship.
ONE_PACKAGE_SHARE = 0.9
# Fewest files that make the evidence worth stating.
LEAST_FILES = 5
_PLAIN_NUMBER = re.compile(r"^[0-9]+$")


def short_descriptions(packages_xz):
    """{package: short description} from a Packages index."""
    out, name = {}, None
    with lzma.open(packages_xz, "rt", encoding="utf-8", errors="replace") as f:
        for line in f:
            if line.startswith("Package: "):
                name = line[9:].strip()
            elif line.startswith("Description: ") and name:
                out[name] = line[13:].strip()
    return out


def derive(counts, known, descriptions, limit):
    """[(EXT, package, files, description)] for the `limit` most frequent
    extensions of the contents index that are unknown and shipped (almost)
    only by one package."""
    ranked = sorted((e for e in counts if not _PLAIN_NUMBER.match(e)),
                    key=lambda e: (-counts[e][0], e))[:limit]
    out = []
    for ext in ranked:
        files, packages = counts[ext]
        if ext in known or files < LEAST_FILES:
            continue
        package, n = max(packages.items(), key=lambda kv: (kv[1], kv[0]))
        if n >= ONE_PACKAGE_SHARE * files and package in descriptions:
            out.append((ext, package, files, descriptions[package]))
    return out
