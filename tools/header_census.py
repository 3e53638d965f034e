#!/usr/bin/env python3
"""Hit census of the header signature database: runs the analysis of
kestrix-cli over a large sample of real files on this machine and holds its
best matches against an outside reference, file(1) (`file --extension` and
`file --mime-type`, with the usual extensions of that MIME type from
shared-mime-info and /etc/mime.types).

It reports
- the share of files whose best match is another kind's entry (none of the
  best match's extensions is one the reference gives for the file),
- the share of correctly named files (the reference lists the file's own
  extension) that would get a rename offer, and
- per entry, how often it is the best match for a file of another kind.

The sample: regular files under the given folders, at most --per-ext per
file-name extension, then at most --per-kind per MIME type, picked by a
stable hash of the path. --save-sample/--sample keep one sample for a
before-and-after comparison while the machine's files change.

    tools/header_census.py --cli build/kestrix-cli [--root /usr] [--report out.txt]
"""

import argparse
import collections
import hashlib
import json
import os
import subprocess
import sys
import xml.etree.ElementTree as ET

MIME_XML = "/usr/share/mime/packages/freedesktop.org.xml"
MIME_TYPES = "/etc/mime.types"
# Types file(1) gives when it cannot tell the format: their files have no
# kind to compare with.
UNKNOWN_MIMES = {"application/octet-stream", "inode/x-empty", "application/x-empty"}
BATCH = 200


def stable_key(path):
    return hashlib.sha1(path.encode("utf-8", "surrogateescape")).hexdigest()


def name_extension(path):
    base = os.path.basename(path)
    return base.rpartition(".")[2].lower() if "." in base else ""


def walk(roots, max_bytes, skip_dirs=()):
    for root in roots:
        for folder, dirs, files in os.walk(root):
            dirs[:] = sorted(d for d in dirs if d not in skip_dirs)
            for name in sorted(files):
                p = os.path.join(folder, name)
                if "\n" in p:
                    continue
                try:
                    st = os.lstat(p)
                except OSError:
                    continue
                if not (st.st_mode & 0o170000 == 0o100000) or st.st_size == 0 or st.st_size > max_bytes:
                    continue
                if not os.access(p, os.R_OK):
                    continue
                yield p


def run_file(paths, option):
    out = []
    for i in range(0, len(paths), 2000):
        chunk = paths[i:i + 2000]
        r = subprocess.run(["file", "-b", "-n", option, "-f", "-"], input="\n".join(chunk) + "\n",
                           capture_output=True, text=True, errors="surrogateescape", check=True)
        lines = r.stdout.splitlines()
        if len(lines) != len(chunk):
            sys.exit("file(1) gave %d answers for %d paths" % (len(lines), len(chunk)))
        out += lines
    return out


def mime_extensions():
    """MIME type -> the extensions it is usually given (lower case), aliases
    resolved to their type. Also fills PARENTS (type -> the types it is a
    kind of) and EXT_MIMES (extension -> types)."""
    exts = collections.defaultdict(set)
    ns = "{http://www.freedesktop.org/standards/shared-mime-info}"
    root = ET.parse(MIME_XML).getroot()
    alias = {}
    for mt in root.iter(ns + "mime-type"):
        t = mt.get("type")
        for g in mt.iter(ns + "glob"):
            pat = g.get("pattern", "")
            if pat.startswith("*.") and all(c not in pat[2:] for c in "*?["):
                exts[t].add(pat[2:].lower())
        for a in mt.iter(ns + "alias"):
            alias[a.get("type")] = t
        for sc in mt.iter(ns + "sub-class-of"):
            PARENTS[t].add(sc.get("type"))
    if os.path.exists(MIME_TYPES):
        with open(MIME_TYPES, encoding="utf-8", errors="replace") as f:
            for line in f:
                parts = line.split()
                if parts and not parts[0].startswith("#"):
                    exts[parts[0]].update(e.lower() for e in parts[1:])
    for a, t in alias.items():
        exts[a] |= exts[t]
        exts[t] |= exts[a]
        PARENTS[a] |= PARENTS[t]
    for t, es in exts.items():
        for e in es:
            EXT_MIMES[e].add(t)
    return exts


def ancestors(mime):
    seen, todo = set(), [mime]
    while todo:
        for p in PARENTS.get(todo.pop(), ()):
            if p not in seen:
                seen.add(p)
                todo.append(p)
    return seen


def same_kind(best_exts, row):
    """The best match names the file's kind: one of its extensions is one the
    reference gives, or belongs to a type that is a kind of the reference's
    type (a Java archive for a file the reference calls a ZIP archive)."""
    if best_exts & set(row["kind_exts"]):
        return True
    return any(row["mime"] in ancestors(m) for e in best_exts for m in EXT_MIMES.get(e, ()))


def pick_sample(roots, per_ext, per_kind, max_bytes):
    by_ext = collections.defaultdict(list)
    for p in walk(roots, max_bytes):
        by_ext[name_extension(p)].append(p)
    first = []
    for ext, paths in by_ext.items():
        first += sorted(paths, key=stable_key)[:per_ext]
    first.sort()
    mimes = run_file(first, "--mime-type")
    by_kind = collections.defaultdict(list)
    for p, m in zip(first, mimes):
        by_kind[m].append(p)
    sample = []
    for m, paths in by_kind.items():
        sample += sorted(paths, key=stable_key)[:per_kind]
    return sorted(sample)


def analyse(cli, paths, jobs):
    recs = {}
    for i in range(0, len(paths), BATCH):
        chunk = paths[i:i + BATCH]
        r = subprocess.run([cli, "--json", "--analyze", "-j", str(jobs), "--"] + chunk,
                           capture_output=True, text=True, errors="surrogateescape")
        for line in r.stdout.splitlines():
            rec = json.loads(line)
            recs[rec["path"]] = rec
    return recs


def display_extensions(display):
    """".JPG/.JPEG" -> {"jpg", "jpeg"}; "." -> empty."""
    return {e.lstrip(".").lower() for e in display.split("/") if e.lstrip(".")}


def offer(ext_upper, display, no_offer_without_extension):
    """Would the analysis offer a rename by the best match's extensions
    alone? (records that carry "rename_offer" say what the program offers)"""
    if ext_upper and ext_upper in display:
        return False
    if no_offer_without_extension and display == ".":
        return False
    return True


def census(recs, ref):
    rows = []
    for path, rec in recs.items():
        a = rec.get("analysis")
        if not isinstance(a, dict):
            continue
        ext = name_extension(path)
        mime, fext = ref[path]
        kind_exts = set() if mime in UNKNOWN_MIMES else set(MIMES.get(mime, set()))
        if fext != "???":
            kind_exts |= {e.lower() for e in fext.split("/") if e}
        best = a["matches"][a["best"]] if a.get("best") is not None else None
        rows.append({"path": path, "ext": ext, "mime": mime, "kind_exts": sorted(kind_exts),
                     "best": best, "named_right": bool(ext) and ext in kind_exts,
                     # The offer the program itself makes (absent from older records).
                     "rename_offer": a["rename_offer"] if "rename_offer" in a else "?"})
    return rows


def summarise(rows, top):
    n = len(rows)
    known = [r for r in rows if r["kind_exts"]]
    matched = [r for r in known if r["best"]]
    other = [r for r in matched if not same_kind(display_extensions(r["best"]["extensions"]), r)]
    named = [r for r in rows if r["named_right"]]
    offers = [r for r in named if r["best"] and (offer(r["ext"].upper(), r["best"]["extensions"], True)
                                                  if r["rename_offer"] == "?" else r["rename_offer"] is not None)]
    offers_old = [r for r in named if r["best"] and offer(r["ext"].upper(), r["best"]["extensions"], False)]
    out = []
    pc = lambda a, b: "%.2f%%" % (100.0 * a / b) if b else "n/a"
    out.append("Files analysed: %d (reference kind known: %d, with a best match: %d)" % (n, len(known), len(matched)))
    out.append("Best match of another kind: %d of %d known-kind files = %s (of those with a match: %s)" % (
        len(other), len(known), pc(len(other), len(known)), pc(len(other), len(matched))))
    out.append("Correctly named files: %d; false rename offers: %d = %s "
               "(counting offers of a type without extension too: %d = %s)" % (
                   len(named), len(offers), pc(len(offers), len(named)), len(offers_old),
                   pc(len(offers_old), len(named))))
    per = collections.Counter()
    kinds = collections.defaultdict(collections.Counter)
    for r in other:
        b = r["best"]
        key = "%s  %s  [%d digits]" % (b["extensions"], b["file_type"], b["signature_length"])
        per[key] += 1
        kinds[key][r["mime"]] += 1
    out.append("Entries most often the best match of another kind's file:")
    for key, c in per.most_common(top):
        ex = ", ".join("%s %d" % kv for kv in kinds[key].most_common(3))
        out.append("  %5d  %s  <- %s" % (c, key, ex))
    off = collections.Counter((r["ext"], r["best"]["extensions"]) for r in offers)
    out.append("False rename offers by extension and offer:")
    for (e, d), c in off.most_common(top):
        out.append("  %5d  .%s -> %s" % (c, e, d))
    return "\n".join(out), {"files": n, "known": len(known), "other_kind": len(other),
                            "named_right": len(named), "false_offers": len(offers),
                            "false_offers_with_dot": len(offers_old)}


def main():
    global MIMES
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--cli", required=True, help="kestrix-cli to run")
    ap.add_argument("--root", action="append", help="folder to sample (default /usr; may repeat)")
    ap.add_argument("--per-ext", type=int, default=30, help="files per file-name extension")
    ap.add_argument("--per-kind", type=int, default=40, help="files per MIME type")
    ap.add_argument("--max-bytes", type=int, default=64 << 20, help="skip larger files")
    ap.add_argument("--sample", help="read the sample (one path a line) instead of picking one")
    ap.add_argument("--save-sample", help="write the sample picked to this file")
    ap.add_argument("--rows", help="write one JSON line per file (path, reference, best match)")
    ap.add_argument("--top", type=int, default=25)
    ap.add_argument("-j", "--jobs", type=int, default=2)
    a = ap.parse_args()
    MIMES = mime_extensions()
    if a.sample:
        with open(a.sample, encoding="utf-8", errors="surrogateescape") as f:
            sample = [l.rstrip("\n") for l in f if l.strip() and os.path.isfile(l.rstrip("\n"))]
    else:
        sample = pick_sample(a.root or ["/usr"], a.per_ext, a.per_kind, a.max_bytes)
    if a.save_sample:
        with open(a.save_sample, "w", encoding="utf-8", errors="surrogateescape") as f:
            f.write("".join(p + "\n" for p in sample))
    ref = dict(zip(sample, zip(run_file(sample, "--mime-type"), run_file(sample, "--extension"))))
    recs = analyse(a.cli, sample, a.jobs)
    rows = census(recs, ref)
    if a.rows:
        with open(a.rows, "w", encoding="utf-8", errors="surrogateescape") as f:
            for r in rows:
                f.write(json.dumps(r) + "\n")
    text, _ = summarise(rows, a.top)
    print(text)


MIMES = {}
PARENTS = collections.defaultdict(set)
EXT_MIMES = collections.defaultdict(set)

if __name__ == "__main__":
    main()
