#!/usr/bin/python3
"""Compares the PE details of kestrix-cli with an independent reader,
Debian's python3-pefile (and Python's hashlib for the file hashes).

  tools/pefile_compare.py --cli build/kestrix-cli FILE|DIR... [--quiet]

Prints, per field, how many files agree and differ, then the first
differences. Exit status 1 when any field differs, 2 when pefile is missing.
Files that pefile refuses or that are no PE images are counted and skipped.
"""
import argparse
import collections
import hashlib
import json
import os
import struct
import subprocess
import sys

try:
    import pefile
except ImportError:
    print("python3-pefile is not installed", file=sys.stderr)
    sys.exit(2)


def files_of(paths):
    for p in paths:
        if os.path.isdir(p):
            for root, _, names in os.walk(p):
                for n in sorted(names):
                    f = os.path.join(root, n)
                    if os.path.isfile(f) and not os.path.islink(f):
                        yield f
        elif os.path.isfile(p):
            yield p


def cli_records(cli, files):
    out = {}
    chunk = 200
    for i in range(0, len(files), chunk):
        part = files[i:i + chunk]
        r = subprocess.run([cli, "--json", "--"] + part, capture_output=True, text=True)
        for line in r.stdout.splitlines():
            rec = json.loads(line)
            out[rec.get("path")] = rec
    return out


def guid(cv):
    # pefile splits the GUID's last eight bytes into two bytes and six.
    return "%08X-%04X-%04X-%02X%02X-%s" % (cv.Signature_Data1, cv.Signature_Data2, cv.Signature_Data3,
                                           cv.Signature_Data4, cv.Signature_Data5,
                                           bytes(cv.Signature_Data6).hex().upper())


def directory(pe, index):
    """The data directory entry `index`, or None when the header has fewer."""
    dirs = pe.OPTIONAL_HEADER.DATA_DIRECTORY
    return dirs[index] if index < len(dirs) else None


def expected(path, pe, data):
    """The values pefile (and hashlib) give, by field name."""
    e = {}
    e["md5"] = hashlib.md5(data).hexdigest()
    e["sha1"] = hashlib.sha1(data).hexdigest()
    e["sha256"] = hashlib.sha256(data).hexdigest()
    e["imphash"] = pe.get_imphash() or None
    e["time_stamp"] = pe.FILE_HEADER.TimeDateStamp
    e["checksum"] = pe.generate_checksum()
    e["dll_characteristics"] = pe.OPTIONAL_HEADER.DllCharacteristics
    if pe.sections:
        e["entropy"] = round(pe.sections[0].entropy_H(data), 3)
    e["section_entropy"] = [round(s.get_entropy(), 3) if s.SizeOfRawData else None for s in pe.sections]
    rich = getattr(pe, "RICH_HEADER", None)
    if rich is not None:
        v = rich.values
        e["rich_entries"] = [[v[i], v[i + 1]] for i in range(0, len(v) - 1, 2)]
        e["rich_hash"] = pe.get_rich_header_hash()
    else:
        e["rich_entries"] = None
    # Overlay: pefile counts a certificate table at the end as overlay; this
    # reader leaves it out.
    start = pe.get_overlay_data_start_offset()
    sec = directory(pe, 4)
    if start is not None and sec is not None and sec.VirtualAddress and sec.Size and sec.VirtualAddress == start \
            and sec.VirtualAddress + sec.Size == len(data):
        start = None
    e["overlay_offset"] = start
    strings = {}
    fixed = []
    for vs in getattr(pe, "VS_FIXEDFILEINFO", None) or []:
        fixed.append("%d.%d.%d.%d" % (vs.FileVersionMS >> 16, vs.FileVersionMS & 0xFFFF,
                                      vs.FileVersionLS >> 16, vs.FileVersionLS & 0xFFFF))
    for info in getattr(pe, "FileInfo", None) or []:
        for fi in info:
            if getattr(fi, "Key", b"") != b"StringFileInfo":
                continue
            for st in fi.StringTable:
                lang = st.LangID.decode("utf-8", "replace").upper()
                table = strings.setdefault(lang, {})
                for k, val in st.entries.items():
                    table[k.decode("utf-8", "replace")] = val.decode("utf-8", "replace")
    e["version_strings"] = strings
    e["file_versions"] = fixed
    debug = []
    for d in getattr(pe, "DIRECTORY_ENTRY_DEBUG", []) or []:
        row = [d.struct.Type]
        cv = d.entry
        if d.struct.Type == 2 and cv is not None and getattr(cv, "CvSignature", b"") == b"RSDS":
            row += [guid(cv), cv.Age, cv.PdbFileName.rstrip(b"\0").decode("utf-8", "replace")]
        debug.append(row)
    e["debug"] = debug
    tls = getattr(pe, "DIRECTORY_ENTRY_TLS", None)
    if tls is not None:
        cbs = []
        addr = tls.struct.AddressOfCallBacks
        width = 8 if pe.PE_TYPE == pefile.OPTIONAL_HEADER_MAGIC_PE_PLUS else 4
        if addr:
            rva = addr - pe.OPTIONAL_HEADER.ImageBase
            for i in range(1024):
                try:
                    raw = pe.get_data(rva + i * width, width)
                except pefile.PEFormatError:
                    break
                if len(raw) < width:
                    break
                v = int.from_bytes(raw, "little")
                if v == 0:
                    break
                cbs.append(v)
        e["tls"] = [addr, cbs]
    else:
        e["tls"] = None
    # The CLR header, read through pefile's address mapping.
    clr = directory(pe, 14)
    e["clr"] = None
    if clr is not None and clr.VirtualAddress:
        try:
            raw = pe.get_data(clr.VirtualAddress, 24)
            major, minor, meta, _, flags = struct.unpack_from("<HHIII", raw, 4)
            root = pe.get_data(meta, 16)
            version = None
            if root[:4] == b"BSJB":
                n = struct.unpack_from("<I", root, 12)[0]
                version = pe.get_data(meta + 16, min(n, 256)).split(b"\0")[0].decode("utf-8", "replace")
            e["clr"] = ["%d.%d" % (major, minor), flags, version]
        except (pefile.PEFormatError, struct.error):
            pass
    return e


def actual(rec):
    d = rec["pe"]["details"]
    a = {}
    h = d["hashes"] or {}
    a["md5"], a["sha1"], a["sha256"] = h.get("md5"), h.get("sha1"), h.get("sha256")
    a["imphash"] = d["import_hash"]
    a["time_stamp"] = d["time_stamp"]
    a["checksum"] = d["checksum"]["computed"]
    a["dll_characteristics"] = d["security"]["dll_characteristics"]
    a["entropy"] = round(d["entropy"], 3)
    a["section_entropy"] = [None if s["entropy"] is None else round(s["entropy"], 3) for s in d["section_entropy"]]
    rich = d["rich"]
    if rich is not None:
        a["rich_entries"] = [[(e["product_id"] << 16) | e["build"], e["count"]] for e in rich["entries"]]
        a["rich_hash"] = rich["hash"]
    else:
        a["rich_entries"] = None
    a["overlay_offset"] = d["overlay"]["offset"] if d["overlay"] else None
    strings, fixed = {}, []
    for v in d["resources"]["versions"]:
        if v["fixed"]:
            fixed.append(v["fixed"]["file_version"])
        for t in v["string_tables"]:
            strings.setdefault(t["lang_codepage"].upper(), {}).update(t["strings"])
    a["version_strings"] = strings
    a["file_versions"] = fixed
    debug = []
    for e in (d["debug"] or {}).get("entries", []):
        row = [e["type"]]
        cv = e["codeview"]
        if cv and cv["format"] == "RSDS":
            row += [cv["guid"], cv["age"], cv["pdb_path"]]
        debug.append(row)
    a["debug"] = debug
    a["tls"] = [d["tls"]["address_of_callbacks"], d["tls"]["callbacks"]] if d["tls"] else None
    clr = d["clr"]
    a["clr"] = [clr["runtime_version"], clr["flags"], clr["metadata_version"]] if clr and clr["flags"] is not None else None
    return a


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--cli", required=True)
    ap.add_argument("--quiet", action="store_true")
    ap.add_argument("paths", nargs="+")
    args = ap.parse_args()
    files = list(files_of(args.paths))
    recs = cli_records(args.cli, files)
    agree = collections.Counter()
    differ = collections.Counter()
    diffs = []
    compared = skipped = 0
    for f in files:
        rec = recs.get(f)
        if not rec or not rec.get("pe") or not rec["pe"].get("details"):
            skipped += 1
            continue
        try:
            with open(f, "rb") as fh:
                data = fh.read()
            pe = pefile.PE(data=data)
        except Exception:
            skipped += 1
            continue
        compared += 1
        e, a = expected(f, pe, data), actual(rec)
        for k, v in e.items():
            if a.get(k) == v:
                agree[k] += 1
            else:
                differ[k] += 1
                diffs.append((f, k, v, a.get(k)))
    print("files: %d compared, %d skipped (no PE image for one of the readers)" % (compared, skipped))
    for k in sorted(set(agree) | set(differ)):
        print("  %-20s agree %5d  differ %4d" % (k, agree[k], differ[k]))
    if not args.quiet:
        for f, k, v, got in diffs[:40]:
            print("DIFF %s %s: pefile %r, kestrix %r" % (f, k, v, got))
    return 1 if diffs else 0


if __name__ == "__main__":
    sys.exit(main())
