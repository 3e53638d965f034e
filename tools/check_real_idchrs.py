#!/usr/bin/env python3
"""Holds the identifying bytes of each extension's first meaning against
the real files on this machine: for every extension that files under the
given folders carry and whose first meaning shows bytes, the share of those
files that have the bytes where the meaning says. A first meaning whose
bytes most real files lack is listed, so that its bytes go or are set right.

    check_real_idchrs.py [--blocks data/blocks] [--min-files 3] [--below 0.5] FOLDER...
"""

import argparse
import glob
import os
import re
import sys

# Files read per extension (the share of a large sample says enough).
MAX_FILES_PER_EXT = 300


def sections(blocks_dir):
    """{extension: {key: value}} of the extension blocks."""
    out = {}
    for path in glob.glob(os.path.join(blocks_dir, "*.txt")):
        if os.path.basename(path) in ("HEADERSIGS.txt", "PESIGS.txt"):
            continue
        cur = None
        with open(path, encoding="cp1252", newline="") as f:
            for line in f.read().split("\r\n"):
                if line.startswith("[") and line.endswith("]"):
                    cur = out.setdefault(line[1:-1], {})
                elif cur is not None and "=" in line:
                    key, _, value = line.partition("=")
                    cur[key] = value
    return out


def shown_bytes(idchrs):
    """(offset, bytes) of an identifying-characters value, or None."""
    m = re.match(r"Hex(?: \(at offset (\d+)\))?: ([0-9A-F]{2}(?: [0-9A-F]{2})*)", idchrs or "")
    return (int(m.group(1) or 0), bytes.fromhex(m.group(2).replace(" ", ""))) if m else None


def extension_of(name):
    """The part after the last dot of a file name, as the blocks spell it
    (upper case), or None for names without one or dot files."""
    stem, dot, ext = name.rpartition(".")
    if not dot or not stem or not ext or len(ext) > 16:
        return None
    return ext.upper()


def files_by_extension(folders, wanted):
    """{extension: [paths]} of the regular files (not links) under the
    folders whose extension is in wanted, at most MAX_FILES_PER_EXT each."""
    out = {}
    for top in folders:
        for dirpath, dirnames, filenames in os.walk(top):
            dirnames[:] = [d for d in dirnames if not os.path.islink(os.path.join(dirpath, d))]
            for name in filenames:
                ext = extension_of(name)
                if ext not in wanted:
                    continue
                paths = out.setdefault(ext, [])
                if len(paths) >= MAX_FILES_PER_EXT:
                    continue
                path = os.path.join(dirpath, name)
                if os.path.isfile(path) and not os.path.islink(path):
                    paths.append(path)
    return out


def share(paths, offset, want):
    """(files read, files that have want at offset)."""
    read = hits = 0
    for path in paths:
        try:
            with open(path, "rb") as f:
                f.seek(offset)
                got = f.read(len(want))
        except OSError:
            continue
        read += 1
        hits += got == want
    return read, hits


def measure(blocks_dir, folders, min_files=3):
    """[(extension, files, share, shown value)] for every first meaning with
    bytes that at least min_files files carry, most files first."""
    secs = sections(blocks_dir)
    wanted = {e: shown_bytes(s.get("IDchrs1")) for e, s in secs.items()}
    wanted = {e: v for e, v in wanted.items() if v}
    found = files_by_extension(folders, wanted)
    rows = []
    for ext, paths in found.items():
        offset, want = wanted[ext]
        read, hits = share(paths, offset, want)
        if read >= min_files:
            rows.append((ext, read, hits / read, secs[ext]["IDchrs1"]))
    rows.sort(key=lambda r: (-r[1], r[0]))
    return rows


def main():
    root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--blocks", default=os.path.join(root, "data", "blocks"))
    ap.add_argument("--min-files", type=int, default=3)
    ap.add_argument("--below", type=float, default=None,
                    help="list only the extensions whose share is below this")
    ap.add_argument("folders", nargs="*", default=["/usr", os.path.join(root, "tests", "fixtures", "everyday")])
    a = ap.parse_args()
    rows = measure(a.blocks, a.folders, a.min_files)
    low = [r for r in rows if r[2] < 0.5]
    for ext, files, part, ids in rows:
        if a.below is None or part < a.below:
            print("%s\t%d\t%.0f%%\t%s" % (ext, files, 100 * part, ids))
    print("%d extensions checked, %d with bytes that most of their files lack" % (len(rows), len(low)),
          file=sys.stderr)


if __name__ == "__main__":
    main()
