#!/usr/bin/env python3
"""Runs kestrix-cli's header analysis over the everyday-files fixture set.

Each fixture is analysed twice: under its true name, and as a copy with no
extension at all. Per file it prints the true extension, the best match of
both runs, whether the window would offer a rename for the named file, how
the bare copy fared ("ok": its best match names the true extension; "none":
no match, or one without an extension; "WRONG": another format's extension)
and what `file` says (extension and MIME type) for reference; a summary
follows.

    tools/check_everyday_fixtures.py [build/kestrix-cli] [--dir DIR] [--failures]

Exit status 0 when no named file gets a rename offer and no bare copy gets
another format's extension, 1 otherwise.
"""
import argparse
import csv
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def read_manifest(folder):
    with open(os.path.join(folder, "manifest.tsv"), newline="", encoding="utf-8") as f:
        return list(csv.DictReader(f, delimiter="\t"))


def analyse(cli, paths):
    """One JSON record per path, keyed by path, and the seconds it took."""
    start = time.monotonic()
    run = subprocess.run([cli, "--json", "--analyze", *paths], capture_output=True, text=True)
    seconds = time.monotonic() - start
    records = {}
    for line in run.stdout.splitlines():
        if line.strip():
            record = json.loads(line)
            records[record["path"]] = record
    return records, seconds


def best_match(record):
    analysis = (record or {}).get("analysis") or {}
    best = analysis.get("best")
    if best is None:
        return None
    return analysis["matches"][best]


def extension_tokens(display):
    """'.DOC/.DOT' -> {'DOC', 'DOT'}; '.' (no usual extension) -> {''}."""
    return {part.strip().lstrip(".").upper() for part in display.split("/")}


def names_extension(match, ext):
    """Whether the match gives `ext`, also as the last part of a compound
    extension (".TAR.GZ" names a .gz file's own extension)."""
    if match is None:
        return False
    want = ext.upper()
    return any(t == want or t.endswith("." + want) for t in extension_tokens(match["extensions"]))


def rename_offered(record, match):
    """The window's check: the current extension, upper-cased and without its
    dot, must occur in the best match's extensions; otherwise it offers a
    rename, unless the best match has no usual extension (shown as ".")."""
    if match is None or match["extensions"] == ".":
        return False
    current = (record.get("extension") or "").lstrip(".").upper()
    return not current or current not in match["extensions"]


def file_reference(paths):
    out = {}
    for option in ("--extension", "--mime-type"):
        run = subprocess.run(["file", "-N", "-F", "\t", option, *paths], capture_output=True, text=True)
        for line in run.stdout.splitlines():
            path, _, value = line.partition("\t")
            out.setdefault(path, []).append(value.strip())
    return out


def describe(match):
    if match is None:
        return "(no match)"
    return f'{match["extensions"]} {match["file_type"]!r}'


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("cli", nargs="?", default=os.path.join(ROOT, "build", "kestrix-cli"))
    parser.add_argument("--dir", default=os.path.join(ROOT, "tests", "fixtures", "everyday"))
    parser.add_argument("--failures", action="store_true", help="print only the files that are wrong")
    args = parser.parse_args()

    rows = read_manifest(args.dir)
    with tempfile.TemporaryDirectory(prefix="everyday-check.") as tmp:
        named_dir, bare_dir = os.path.join(tmp, "named"), os.path.join(tmp, "bare")
        os.makedirs(named_dir)
        os.makedirs(bare_dir)
        named, bare = [], []
        for row in rows:
            source = os.path.join(args.dir, row["name"])
            named.append(os.path.join(named_dir, row["name"]))
            # Every dot goes: "tar-gzip-1.tar.gz" becomes "tar-gzip-1".
            bare.append(os.path.join(bare_dir, row["name"].split(".")[0]))
            shutil.copyfile(source, named[-1])
            shutil.copyfile(source, bare[-1])
        named_records, named_seconds = analyse(args.cli, named)
        bare_records, bare_seconds = analyse(args.cli, bare)
        reference = file_reference(named)

        no_offer = named_right = bare_right = bare_silent = both = 0
        print("name\ttrue ext\tnamed best\toffer\tbare best\tbare ok\tfile ext\tfile mime")
        for row, n_path, b_path in zip(rows, named, bare):
            ext = row["ext"]
            n_rec, b_rec = named_records.get(n_path), bare_records.get(b_path)
            n_best, b_best = best_match(n_rec), best_match(b_rec)
            offer = n_rec is not None and rename_offered(n_rec, n_best)
            b_ok = names_extension(b_best, ext)
            # No answer, or one without an extension: not right, but no other
            # format's extension either (all a file with no identifying bytes
            # can get).
            b_silent = not b_ok and (b_best is None or b_best["extensions"] == ".")
            bare_silent += b_silent
            no_offer += not offer
            named_right += names_extension(n_best, ext)
            bare_right += b_ok
            both += (not offer) and b_ok
            if args.failures and not offer and b_ok:
                continue
            file_ext, file_mime = (reference.get(n_path, []) + ["?", "?"])[:2]
            print("\t".join([row["name"], ext or "(none)", describe(n_best), "OFFER" if offer else "-",
                             describe(b_best), "ok" if b_ok else "none" if b_silent else "WRONG",
                             file_ext, file_mime]))

    total = len(rows)
    kinds = len({row["kind"] for row in rows})
    print(f"\n{total} fixtures of {kinds} kinds: named without rename offer {no_offer}/{total}, "
          f"named best match has the true extension {named_right}/{total}, "
          f"bare best match has the true extension {bare_right}/{total} "
          f"(no extension named {bare_silent}, another one {total - bare_right - bare_silent}), "
          f"right both ways {both}/{total}; "
          f"analysis took {named_seconds:.2f} s named, {bare_seconds:.2f} s bare")
    return 0 if no_offer == total and bare_right + bare_silent == total else 1


if __name__ == "__main__":
    sys.exit(main())
