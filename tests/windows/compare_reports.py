#!/usr/bin/env python3
"""Compares kestrix-cli.exe under Wine with the native kestrix-cli.

Both run with --json --analyze --hardcore -r on the same folders (the Windows
side through Wine's drive Z:, which is the Linux root). Every record must be
equal field by field except:
  - "path": Windows writes it as Z: and the Linux path with backslashes,
    which is checked exactly;
  - the three times, which each system reads from its own clock and zone
    rules;
  - the "archive" attribute, which only Windows has (Wine sets it on every
    file, as Windows does for a file that has not been backed up);
  - the header analysis (matches, best match, rename offer) of a stream that
    only the Linux build can look into: the Windows build has zlib alone, so
    an xz, lzip, LZMA, bzip2 or Zstandard file is named by its compressor
    there (see the README);
  - the last digits of a floating-point value (entropy), which the two C
    libraries may round differently: equal within a relative 1e-12.
Exit status 0 when all records agree, 1 otherwise.
"""
import argparse
import json
import subprocess
import sys

TIME_FIELDS = ("created", "modified", "accessed")
# What the Windows build names by the compressor only: the magic of xz,
# lzip, LZMA ("alone"), bzip2 and Zstandard streams.
LINUX_ONLY_STREAMS = ("FD377A585A00", "4C5A4950", "5D0000", "425A68", "28B52FFD")


def run(cmd, env=None):
    p = subprocess.run(cmd, stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=env)
    if p.returncode not in (0, 1):
        sys.exit(f"{cmd[0]} ended with {p.returncode}: {p.stderr.decode(errors='replace')}")
    return [json.loads(line) for line in p.stdout.decode("utf-8").splitlines()]


def windows_path(path):
    return "Z:" + path.replace("/", "\\")


def comparable(record):
    r = json.loads(json.dumps(record))
    r.pop("path", None)
    content = r.get("content")
    if isinstance(content, dict) and str(content.get("first_bytes_hex", "")).replace(" ", "").startswith(LINUX_ONLY_STREAMS):
        r.pop("analysis", None)
    if isinstance(content, dict):
        for f in TIME_FIELDS:
            content.pop(f, None)
        content.get("attributes", {}).pop("archive", None)
    return r


def differences(a, b, where=""):
    if isinstance(a, dict) and isinstance(b, dict):
        for k in sorted(set(a) | set(b)):
            if k not in a or k not in b:
                yield f"{where}.{k}: only on {'Windows' if k in b else 'Linux'}"
            else:
                yield from differences(a[k], b[k], f"{where}.{k}")
    elif isinstance(a, list) and isinstance(b, list) and len(a) == len(b):
        for i, (x, y) in enumerate(zip(a, b)):
            yield from differences(x, y, f"{where}[{i}]")
    elif isinstance(a, float) and isinstance(b, float):
        if abs(a - b) > 1e-12 * max(abs(a), abs(b), 1.0):
            yield f"{where}: Linux {a!r} / Windows {b!r}"
    elif a != b:
        yield f"{where}: Linux {json.dumps(a)[:120]} / Windows {json.dumps(b)[:120]}"


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--native", required=True)
    ap.add_argument("--windows", required=True)
    ap.add_argument("--wine", required=True)
    ap.add_argument("folders", nargs="+")
    a = ap.parse_args()
    args = ["--json", "--analyze", "--hardcore", "-r"]
    linux = run([a.native] + args + a.folders)
    win = run([a.wine, a.windows] + args + [windows_path(f) for f in a.folders])
    failures = []
    if len(linux) != len(win):
        failures.append(f"{len(linux)} records on Linux, {len(win)} on Windows")
    for l, w in zip(linux, win):
        if w.get("path") != windows_path(l.get("path", "")):
            failures.append(f"path {l.get('path')!r} is {w.get('path')!r} on Windows")
            continue
        for d in differences(comparable(l), comparable(w)):
            failures.append(f"{l['path']}: {d}")
    analysed = sum(1 for r in linux if "error" not in r)
    print(f"{len(linux)} records compared ({analysed} files analysed, "
          f"{sum(1 for r in linux if r.get('pe'))} PE images)")
    for f in failures[:50]:
        print("DIFFERENT", f)
    if failures:
        print(f"{len(failures)} differences")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
