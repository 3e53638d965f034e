#!/usr/bin/env python3
"""Census of the header analysis over files named by the programs and people
that made them: the ordinary contents of installed Debian packages and the
ordinary source files of Debian source packages (fetched with `apt-get
source` into a folder outside the repository). Each file is analysed with its
extension removed, as a new user's bare file would be, and its best match is
held against the kind its own name gives: the extension's media types in
shared-mime-info and /etc/mime.types with all their extensions (and the
extension itself); a file without a known extension is judged by file(1)'s
media type, or left out when that says only "text" or "data".

It reports, for text and binary files separately, the share of files whose
best match is right, that get no answer (no match, or a best match without
an extension) and whose best match is of another kind, and per entry how
often it is the best match of another kind's file; then the false rename
offers for the same files under their own names.

    tools/text_census.py --cli build/kestrix-cli --root /usr/share --root /var/tmp/kx-src
    tools/text_census.py --fetch /var/tmp/kx-src aria2 fonttools   # source packages first

Never point --fetch into the repository, and never at the test files or
sample collections of another file-identification tool: those measure this
one from outside.
"""

import argparse
import collections
import json
import os
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import header_census as hc  # noqa: E402

# Folders that hold version-control data or build output, not files people name.
SKIP_DIRS = {".git", ".svn", ".hg", "__pycache__", "node_modules", ".pc"}
# Media types that say nothing about the kind of a file.
VAGUE_MIMES = {"text/plain", "application/octet-stream", "inode/x-empty", "application/x-empty"}
BATCH = 200


def fetch_sources(dest, packages):
    """apt-get source of the packages into dest, through a private deb-src
    list (the machine's apt configuration is left alone)."""
    if os.path.realpath(dest).startswith(os.path.realpath(os.path.join(os.path.dirname(__file__), ".."))):
        sys.exit("refusing to fetch sources into the repository")
    os.makedirs(dest, exist_ok=True)
    mirror = subprocess.run(
        ["apt-get", "indextargets", "--format", "$(REPO_URI) $(RELEASE) $(COMPONENT)", "Identifier: Packages"],
        capture_output=True, text=True, check=True).stdout.split("\n")
    codename = dict(l.split("=", 1) for l in open("/etc/os-release").read().split("\n") if "=" in l)[
        "VERSION_CODENAME"].strip('"')
    uri = next(l.split()[0].rstrip("/") for l in mirror if l.split()[1:3] == [codename, "main"])
    work = tempfile.mkdtemp(prefix="kx-aptsrc-", dir="/var/tmp")
    try:
        os.makedirs(os.path.join(work, "lists", "partial"))
        with open(os.path.join(work, "sources.list"), "w") as f:
            f.write("deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] %s %s main\n" % (uri, codename))
        opts = ["-o", "Dir::Etc::SourceList=" + os.path.join(work, "sources.list"),
                "-o", "Dir::Etc::SourceParts=" + os.path.join(work, "none"),
                "-o", "Dir::State::Lists=" + os.path.join(work, "lists"), "-o", "APT::Sandbox::User=root"]
        subprocess.run(["apt-get"] + opts + ["update", "-qq"], check=True)
        for p in packages:
            subprocess.run(["apt-get"] + opts + ["source", "-qq", p], cwd=dest, check=False)
    finally:
        shutil.rmtree(work, ignore_errors=True)


def walk(roots, max_bytes):
    return hc.walk(roots, max_bytes, SKIP_DIRS)


def pick(roots, per_ext, max_bytes):
    by_ext = collections.defaultdict(list)
    for p in walk(roots, max_bytes):
        by_ext[hc.name_extension(p)].append(p)
    out = []
    for ext, paths in by_ext.items():
        out += sorted(paths, key=hc.stable_key)[:per_ext]
    return sorted(out)


def kind_of(path, file_mime):
    """The extensions of the file's kind, from its own name, else from
    file(1); empty when neither tells it."""
    ext = hc.name_extension(path)
    mimes = set(hc.EXT_MIMES.get(ext, ())) - VAGUE_MIMES
    if mimes:
        kinds = {ext}
        for m in mimes:
            kinds |= hc.MIMES.get(m, set())
        return kinds, sorted(mimes)[0]
    if file_mime not in VAGUE_MIMES and hc.MIMES.get(file_mime):
        return set(hc.MIMES[file_mime]) | ({ext} if ext else set()), file_mime
    return set(), file_mime


def analyse_bare(cli, paths, jobs):
    """Records of the files analysed under a name without extension (a
    symbolic link in a temporary folder), keyed by the original path."""
    recs = {}
    tmp = tempfile.mkdtemp(prefix="kx-bare-", dir="/var/tmp")
    try:
        links = {}
        for i, p in enumerate(paths):
            link = os.path.join(tmp, "f%06d" % i)
            os.symlink(os.path.abspath(p), link)
            links[link] = p
        items = list(links)
        for i in range(0, len(items), BATCH):
            chunk = items[i:i + BATCH]
            r = subprocess.run([cli, "--json", "--analyze", "-j", str(jobs), "--"] + chunk,
                               capture_output=True, text=True, errors="surrogateescape")
            for line in r.stdout.splitlines():
                rec = json.loads(line)
                recs[links.get(rec["path"], rec["path"])] = rec
    finally:
        shutil.rmtree(tmp, ignore_errors=True)
    return recs


def classify(rows):
    """right / none / wrong per row."""
    for r in rows:
        best = r["best"]
        exts = hc.display_extensions(best["extensions"]) if best else set()
        if not exts:
            r["verdict"] = "none"
        elif exts & set(r["kind_exts"]) or any(
                r["mime"] in hc.ancestors(m) or r["mime"] == m for e in exts for m in hc.EXT_MIMES.get(e, ())):
            r["verdict"] = "right"
        else:
            r["verdict"] = "wrong"


def report(rows, top):
    out = []
    pc = lambda a, b: "%5.1f%%" % (100.0 * a / b) if b else "  n/a"
    out.append("%-8s %6s %8s %8s %8s %8s" % ("files", "count", "right", "none", "wrong", "offers"))
    for label, group in (("all", rows), ("text", [r for r in rows if not r["binary"]]),
                         ("binary", [r for r in rows if r["binary"]])):
        n = len(group)
        c = collections.Counter(r["verdict"] for r in group)
        named = [r for r in group if r["offer"] is not None]
        offers = sum(1 for r in named if r["offer"])
        out.append("%-8s %6d %8s %8s %8s %8s" % (label, n, pc(c["right"], n), pc(c["none"], n), pc(c["wrong"], n),
                                                 pc(offers, len(named))))
    for label, binary in (("text", False), ("binary", True)):
        per = collections.Counter()
        kinds = collections.defaultdict(collections.Counter)
        for r in rows:
            if r["binary"] == binary and r["verdict"] == "wrong":
                b = r["best"]
                key = "%s  %s%s" % (b["extensions"], b["file_type"], "  [structural]" if b.get("structural") else "")
                per[key] += 1
                kinds[key][r["ext"] or "(none)"] += 1
        out.append("Entries most often the best match of another kind's %s file:" % label)
        for key, c in per.most_common(top):
            out.append("  %4d  %s  <- %s" % (c, key, ", ".join("%s %d" % kv for kv in kinds[key].most_common(4))))
    return "\n".join(out)


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--cli", help="kestrix-cli to run")
    ap.add_argument("--root", action="append", help="folder to sample (may repeat)")
    ap.add_argument("--fetch", nargs="+", metavar=("DEST", "PACKAGE"),
                    help="fetch source packages into DEST (outside the repository) and stop")
    ap.add_argument("--per-ext", type=int, default=15, help="files per file-name extension")
    ap.add_argument("--max-bytes", type=int, default=8 << 20)
    ap.add_argument("--sample", help="read the sample (one path a line)")
    ap.add_argument("--save-sample", help="write the sample picked to this file")
    ap.add_argument("--rows", help="write one JSON line per file")
    ap.add_argument("--top", type=int, default=20)
    ap.add_argument("-j", "--jobs", type=int, default=2)
    a = ap.parse_args()
    if a.fetch:
        fetch_sources(a.fetch[0], a.fetch[1:])
        return
    if not a.cli or not (a.root or a.sample):
        ap.error("--cli and --root (or --sample) are needed")
    hc.MIMES = hc.mime_extensions()
    if a.sample:
        with open(a.sample, encoding="utf-8", errors="surrogateescape") as f:
            sample = [l.rstrip("\n") for l in f if l.strip() and os.path.isfile(l.rstrip("\n"))]
    else:
        sample = pick(a.root, a.per_ext, a.max_bytes)
    if a.save_sample:
        with open(a.save_sample, "w", encoding="utf-8", errors="surrogateescape") as f:
            f.write("".join(p + "\n" for p in sample))
    mimes = dict(zip(sample, hc.run_file(sample, "--mime-type")))
    bare = analyse_bare(a.cli, sample, a.jobs)
    named = hc.analyse(a.cli, sample, a.jobs)
    rows = []
    for p in sample:
        rec = bare.get(p)
        if not rec or not isinstance(rec.get("analysis"), dict):
            continue
        kinds, mime = kind_of(p, mimes[p])
        if not kinds:
            continue
        an = rec["analysis"]
        best = an["matches"][an["best"]] if an.get("best") is not None else None
        ext = hc.name_extension(p)
        offer = None
        if ext and ext in kinds:
            n = named.get(p, {}).get("analysis")
            nb = n["matches"][n["best"]] if isinstance(n, dict) and n.get("best") is not None else None
            # The offer the program itself makes; older records lack it.
            if isinstance(n, dict) and "rename_offer" in n:
                offer = bool(n["rename_offer"])
            else:
                offer = bool(nb) and hc.offer(ext.upper(), nb["extensions"], True)
        rows.append({"path": p, "ext": ext, "mime": mime, "kind_exts": sorted(kinds), "best": best,
                     "binary": bool(rec["content"]["binary"]), "offer": offer})
    classify(rows)
    if a.rows:
        with open(a.rows, "w", encoding="utf-8", errors="surrogateescape") as f:
            for r in rows:
                f.write(json.dumps(r) + "\n")
    print("Files sampled: %d, of a known kind: %d" % (len(sample), len(rows)))
    print(report(rows, a.top))


if __name__ == "__main__":
    main()
