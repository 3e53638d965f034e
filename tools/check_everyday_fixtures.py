#!/usr/bin/env python3
"""Runs kestrix-cli's header analysis over the everyday-files fixture set.

Each fixture is analysed twice: under its true name, and as a copy with no
extension at all. Per file it prints the true extension, the best match of
both runs, whether the window would offer a rename for the named file, and
what `file` says (extension and MIME type) for reference; a summary follows.

    tools/check_everyday_fixtures.py [build/kestrix-cli] [--dir DIR] [--failures]

Exit status 0 when every fixture is right both ways, 1 otherwise.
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
    return match is not None and ext.upper() in extension_tokens(match["extensions"])


def rename_offered(record, match):
    """The window's check: the current extension, upper-cased and without its
    dot, must occur in the best match's extensions; otherwise it offers a
    rename (a file without extension always gets the offer)."""
    if match is None:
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

        no_offer = named_right = bare_right = both = 0
        print("name\ttrue ext\tnamed best\toffer\tbare best\tbare ok\tfile ext\tfile mime")
        for row, n_path, b_path in zip(rows, named, bare):
            ext = row["ext"]
            n_rec, b_rec = named_records.get(n_path), bare_records.get(b_path)
            n_best, b_best = best_match(n_rec), best_match(b_rec)
            offer = n_rec is not None and rename_offered(n_rec, n_best)
            b_ok = names_extension(b_best, ext)
            no_offer += not offer
            named_right += names_extension(n_best, ext)
            bare_right += b_ok
            both += (not offer) and b_ok
            if args.failures and not offer and b_ok:
                continue
            file_ext, file_mime = (reference.get(n_path, []) + ["?", "?"])[:2]
            print("\t".join([row["name"], ext or "(none)", describe(n_best), "OFFER" if offer else "-",
                             describe(b_best), "ok" if b_ok else "WRONG", file_ext, file_mime]))

    total = len(rows)
    kinds = len({row["kind"] for row in rows})
    print(f"\n{total} fixtures of {kinds} kinds: named without rename offer {no_offer}/{total}, "
          f"named best match has the true extension {named_right}/{total}, "
          f"bare best match has the true extension {bare_right}/{total}, right both ways {both}/{total}; "
          f"analysis took {named_seconds:.2f} s named, {bare_seconds:.2f} s bare")
    return 0 if both == total else 1


if __name__ == "__main__":
    sys.exit(main())
