#!/usr/bin/env python3
"""Checks the shipped database blocks against their grammar and reports
coverage. Exit status 1 when any block breaks its grammar or a coverage
minimum (given on the command line) is not reached."""

import argparse
import os
import re
import sys

import ext_hygiene

EXT_BLOCKS = [chr(c) for c in range(ord("A"), ord("Z") + 1)] + ["NUMBERS", "SYMBOLS"]
EXT_KEYS = ("Fct", "MIME", "Classif", "IDchrs", "PrgID", "GNotes", "Company")
MAX_ENTRIES = 36
MAX_BLOCK_BYTES = 5_000_001
HEADER_CHARS = re.compile(r"^[A-Z0-9!#$&()*+\-.=?\[\]^_{}~@]{1,20}$")
SIG = re.compile(r"^[0-9A-F?]+$")
SEP = "<|>"


def _lines(name, data, errors):
    """Common rules of every block: size, no NUL, Windows-1252, CR LF after
    every line and no empty line. Returns the lines."""
    if not data:
        errors.append("%s: block is empty" % name)
        return []
    if len(data) > MAX_BLOCK_BYTES:
        errors.append("%s: %d bytes, more than the reader takes" % (name, len(data)))
    if b"\0" in data:
        errors.append("%s: holds a NUL byte" % name)
    if data.startswith(b"\xef\xbb\xbf"):
        errors.append("%s: starts with a byte-order mark" % name)
    try:
        text = data.decode("cp1252")
    except UnicodeDecodeError as e:
        errors.append("%s: byte %d is not Windows-1252" % (name, e.start))
        text = data.decode("cp1252", "replace")
    if not text.endswith("\r\n"):
        errors.append("%s: last line does not end with CR LF" % name)
    lines = text[:-2].split("\r\n") if text.endswith("\r\n") else text.split("\r\n")
    for i, line in enumerate(lines):
        if "\r" in line or "\n" in line:
            errors.append("%s line %d: line end other than CR LF" % (name, i + 1))
        if line == "":
            errors.append("%s line %d: empty line" % (name, i + 1))
    return lines


def block_for(ext):
    c = ext[0]
    return c if "A" <= c <= "Z" else "NUMBERS" if "0" <= c <= "9" else "SYMBOLS"


def validate_extension_block(name, data, seen=None):
    """Returns (errors, sections, entries)."""
    errors = []
    lines = _lines(name, data, errors)
    seen = {} if seen is None else seen
    i = sections = entries = 0
    while i < len(lines):
        head = lines[i]
        if not (head.startswith("[") and head.endswith("]") and HEADER_CHARS.match(head[1:-1])):
            errors.append("%s line %d: expected a section header, found %r" % (name, i + 1, head[:40]))
            break
        ext = head[1:-1]
        if block_for(ext) != name:
            errors.append("%s line %d: [%s] belongs in block %s" % (name, i + 1, ext, block_for(ext)))
        if ext in seen:
            errors.append("%s line %d: [%s] occurs again (first in %s)" % (name, i + 1, ext, seen[ext]))
        seen[ext] = name
        if i + 1 >= len(lines) or not re.match(r"^Nr=(0|[1-9][0-9]*)$", lines[i + 1]):
            errors.append("%s line %d: expected the count line Nr=N" % (name, i + 2))
            break
        n = int(lines[i + 1][3:])
        if n > MAX_ENTRIES:
            errors.append("%s line %d: count %d is above %d" % (name, i + 2, n, MAX_ENTRIES))
            break
        if i + 2 + 7 * n > len(lines):
            errors.append("%s: section [%s] is cut short" % (name, ext))
            break
        values = [[""] * len(EXT_KEYS) for _ in range(n)]
        for g, key in enumerate(EXT_KEYS):
            for k in range(n):
                at = i + 2 + g * n + k
                line = lines[at]
                prefix = "%s%d=" % (key, k + 1)
                if not line.startswith(prefix):
                    errors.append("%s line %d: expected %s..., found %r" % (name, at + 1, prefix, line[:40]))
                    continue
                value = line[len(prefix):]
                values[k][g] = value
                if not value:
                    errors.append("%s line %d: empty value" % (name, at + 1))
                if SEP in value and key not in ("Fct", "Company"):
                    errors.append("%s line %d: link separator outside Fct/Company" % (name, at + 1))
                if value.count(SEP) > 1:
                    errors.append("%s line %d: more than one link separator" % (name, at + 1))
        for rule, k, what in ext_hygiene.check_section(ext, values):
            errors.append("%s [%s] entry %d: %s: %s" % (name, ext, k, rule, what[:80]))
        sections += 1
        entries += n
        i += 2 + 7 * n
    return errors, sections, entries


def is_check(content_string):
    """A content string that names a check ("{pe:dll}"): the analysis tests
    the file's structure instead of searching for it."""
    return len(content_string) >= 3 and content_string[0] == "{" and content_string[-1] == "}"


def validate_header_block(data):
    """Returns (errors, entries)."""
    errors = []
    lines = _lines("HEADERSIGS", data, errors)
    if len(lines) % 3:
        errors.append("HEADERSIGS: %d lines do not form whole entries" % len(lines))
    for k in range(len(lines) // 3):
        sig, content, typ = lines[3 * k:3 * k + 3]
        where = "HEADERSIGS entry %d (line %d)" % (k, 3 * k + 1)
        if sig.startswith("@"):
            from gen_headersigs import structural_ok
            if not structural_ok(sig):
                errors.append("%s: structural line with an unknown test: %r" % (where, sig[:40]))
        elif not SIG.match(sig):
            errors.append("%s: signature is not upper-case hex digits and '?': %r" % (where, sig[:40]))
        elif len(sig) > 2600:
            errors.append("%s: signature longer than the analysed header" % where)
        elif set(sig) == {"?"} and not any(is_check(s) for s in content.split(SEP)):
            errors.append("%s: signature has no fixed digit (and no check)" % where)
        if not (content.startswith(SEP) and content.endswith(SEP)):
            errors.append("%s: content line must begin and end with <|>" % where)
        else:
            for s in content[3:-3].split(SEP) if content != SEP else []:
                if not s:
                    errors.append("%s: empty content string" % where)
                elif s.startswith(">"):
                    errors.append("%s: content string begins with '>'" % where)
        if typ.count(SEP) != 1:
            errors.append("%s: type line needs exactly one <|>" % where)
            continue
        exts, rest = typ.split(SEP)
        ftype = rest.split("<a>", 1)[0]
        if not ftype.strip():
            errors.append("%s: empty file type" % where)
        if "<a>" in rest and not rest.split("<a>", 1)[1]:
            errors.append("%s: <a> without an address" % where)
        if exts and any(not e or e != e.upper() for e in exts.split("/")):
            errors.append("%s: extensions must be upper case and '/'-separated" % where)
        if any(ord(c) > 126 or ord(c) < 32 for c in sig + content + typ):
            errors.append("%s: character outside printable ASCII" % where)
    errors += header_data_rules(lines)
    return errors, len(lines) // 3


def header_data_rules(lines):
    """The rules the header generator keeps: no two entries that nothing can
    tell apart, no signature of one or two fixed bytes unless that is the
    format's whole magic, and a refinement (an entry whose signature and
    content strings imply another's and say more) never ranked below the
    entry it refines."""
    from gen_headersigs import SHORT_MAGIC, _covers, _first_fixed
    errors = []
    entries = [(lines[3 * k], lines[3 * k + 1]) for k in range(len(lines) // 3)]
    seen = {}
    for k, (sig, content) in enumerate(entries):
        if (sig, content) in seen:
            errors.append("HEADERSIGS entries %d and %d: same signature and content line" % (seen[(sig, content)], k))
        seen.setdefault((sig, content), k)
        if sig.startswith("@"):
            continue  # a structural test: no bytes to weigh
        fixed = sum(c != "?" for c in sig)
        if content == SEP and fixed <= 4 and sig.strip("?") not in SHORT_MAGIC:
            errors.append("HEADERSIGS entry %d: %s has one or two fixed bytes and no content strings" % (k, sig))
    by_mark = {}
    for k, (sig, content) in enumerate(entries):
        if not sig.startswith("@"):
            by_mark.setdefault(_first_fixed(sig), []).append(k)
    for ks in by_mark.values():
        for c in ks:
            csig, ccontent = entries[c]
            cstrings = set(ccontent.split(SEP)) - {""}
            for r in ks:
                rsig, rcontent = entries[r]
                if r == c or not _covers(csig, rsig):
                    continue
                rstrings = set(rcontent.split(SEP)) - {""}
                more = (cstrings < rstrings) or (cstrings == rstrings and
                                                 sum(x != "?" for x in rsig) > sum(x != "?" for x in csig))
                if more and not (len(rsig) > len(csig) or (len(rsig) == len(csig) and r < c)):
                    errors.append("HEADERSIGS entry %d refines entry %d but ranks below it" % (r, c))
    return errors


def validate_pe_block(data):
    """Returns (errors, pairs)."""
    errors = []
    lines = _lines("PESIGS", data, errors)
    if len(lines) % 2:
        errors.append("PESIGS: odd number of lines, the last name has no pattern")
    for k in range(len(lines) // 2):
        name, pattern = lines[2 * k], lines[2 * k + 1]
        if not (name.startswith("[") and name.endswith("]") and len(name) > 2):
            errors.append("PESIGS pair %d: name line must be in brackets: %r" % (k + 1, name[:40]))
        if not SIG.match(pattern):
            errors.append("PESIGS pair %d: pattern must be hex digits and '?': %r" % (k + 1, pattern[:40]))
    pairs = list(zip(lines[0::2], lines[1::2]))
    if len(set(pairs)) != len(pairs):
        errors.append("PESIGS: %d exact duplicate pairs" % (len(pairs) - len(set(pairs))))
    return errors, len(lines) // 2


def validate_dir(folder, minimums=None):
    minimums = minimums or {}
    errors, seen = [], {}
    sections = entries = 0
    for name in EXT_BLOCKS:
        path = os.path.join(folder, name + ".txt")
        if not os.path.exists(path):
            errors.append("%s: block missing" % name)
            continue
        with open(path, "rb") as f:
            e, s, n = validate_extension_block(name, f.read(), seen)
        errors += e
        sections += s
        entries += n
    counts = {"extensions": sections, "entries": entries}
    for name, fn, key in (("HEADERSIGS", validate_header_block, "headers"),
                          ("PESIGS", validate_pe_block, "pe")):
        path = os.path.join(folder, name + ".txt")
        if not os.path.exists(path):
            errors.append("%s: block missing" % name)
            continue
        with open(path, "rb") as f:
            e, counts[key] = fn(f.read())
        errors += e
    for key, least in minimums.items():
        if counts.get(key, 0) < least:
            errors.append("coverage: %d %s, fewer than %d" % (counts.get(key, 0), key, least))
    return errors, counts


def main():
    ap = argparse.ArgumentParser(description=__doc__)
    ap.add_argument("folder")
    ap.add_argument("--min-extensions", type=int, default=0)
    ap.add_argument("--min-headers", type=int, default=0)
    ap.add_argument("--min-pe", type=int, default=0)
    a = ap.parse_args()
    errors, counts = validate_dir(a.folder, {"extensions": a.min_extensions,
                                             "headers": a.min_headers, "pe": a.min_pe})
    for e in errors[:200]:
        print(e)
    per_rule = {}
    for e in errors:
        rule = next((r for r in ext_hygiene.RULES if ": %s: " % r in e), None)
        if rule:
            per_rule[rule] = per_rule.get(rule, 0) + 1
    for rule in ext_hygiene.RULES:
        print("%-18s %6d" % (rule, per_rule.get(rule, 0)))
    print("%d extensions, %d entries, %d header entries, %d PE pairs; %d problems" % (
        counts.get("extensions", 0), counts.get("entries", 0), counts.get("headers", 0),
        counts.get("pe", 0), len(errors)))
    return 1 if errors else 0


if __name__ == "__main__":
    sys.exit(main())
