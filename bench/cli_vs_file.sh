#!/usr/bin/env bash
# Whole-process comparison: `kestrix-cli --json --analyze` against
# `file --mime-type` over the same set of varied files, made here.
# Usage: bench/cli_vs_file.sh [BUILD_DIR] [FILE_COUNT] [RUNS]
# Prints the best time of each over RUNS runs and their ratio. Figures only:
# nothing here passes or fails on time.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "${1:-$root/build}" && pwd)"
count="${2:-1200}"
runs="${3:-3}"
cli="$build/kestrix-cli"
[ -x "$cli" ] || { echo "kestrix-cli not found in $build (build it first)" >&2; exit 1; }
command -v file >/dev/null || { echo "file(1) is not installed" >&2; exit 1; }
[ "$count" -ge 1000 ] || { echo "use at least 1000 files" >&2; exit 1; }

set_dir="$(mktemp -d)"
trap 'rm -rf "$set_dir"' EXIT

# A set of kinds that a real folder holds: text, markup, scripts, images,
# archives, documents, executables and random binary data, of varied sizes.
python3 - "$set_dir" "$count" <<'PY'
import os, random, struct, sys, zlib
out, count = sys.argv[1], int(sys.argv[2])
rnd = random.Random(20261213)
words = "the file type header content signature archive image text binary data".split()

def text(n): return (" ".join(rnd.choice(words) for _ in range(n)) + "\n").encode()
def png():
    def chunk(t, d): return struct.pack(">I", len(d)) + t + d + struct.pack(">I", zlib.crc32(t + d))
    raw = b"".join(b"\0" + bytes(rnd.randrange(256) for _ in range(24)) for _ in range(8))
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", 8, 8, 8, 2, 0, 0, 0)) + \
        chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b"")
def gif(): return b"GIF89a" + bytes(rnd.randrange(256) for _ in range(rnd.randrange(50, 3000)))
def jpeg(): return b"\xff\xd8\xff\xe0\x00\x10JFIF\x00" + bytes(rnd.randrange(256) for _ in range(rnd.randrange(100, 20000))) + b"\xff\xd9"
def pdf(): return b"%PDF-1.4\n" + text(rnd.randrange(20, 400)) + b"%%EOF\n"
def zipf():
    name = b"a.txt"; data = text(50)
    local = struct.pack("<IHHHHHIIIHH", 0x04034b50, 20, 0, 0, 0, 0, zlib.crc32(data), len(data), len(data), len(name), 0)
    return local + name + data
def gz(): return b"\x1f\x8b\x08\x00" + bytes(rnd.randrange(256) for _ in range(rnd.randrange(50, 5000)))
def elf(): return b"\x7fELF\x02\x01\x01" + bytes(9) + bytes(rnd.randrange(256) for _ in range(rnd.randrange(200, 20000)))
def pe():
    img = bytearray(1024)
    img[0:2] = b"MZ"; img[60:64] = struct.pack("<I", 0x80)
    img[0x80:0x84] = b"PE\0\0"; img[0x84:0x86] = struct.pack("<H", 0x14c)
    img[0x86:0x88] = struct.pack("<H", 1); img[0x94:0x96] = struct.pack("<H", 224)
    img[0x98:0x9a] = struct.pack("<H", 0x10b); img[0xa8:0xac] = struct.pack("<I", 0x1000)
    img[0xb4:0xb8] = struct.pack("<I", 0x400000)
    s = 0x80 + 248
    img[s:s+8] = b".text\0\0\0"; img[s+8:s+24] = struct.pack("<IIII", 0x200, 0x1000, 0x200, 0x200)
    img[0x200:0x210] = b"\x55\x8b\xec\x6a\xff\x68" + bytes(10)
    return bytes(img) + bytes(rnd.randrange(256) for _ in range(rnd.randrange(0, 4000)))
def script(): return b"#!/bin/sh\n" + text(rnd.randrange(5, 200))
def html(): return b"<!DOCTYPE html>\n<html><body>" + text(rnd.randrange(5, 500)) + b"</body></html>\n"
def xml(): return b'<?xml version="1.0"?>\n<root>' + text(rnd.randrange(5, 300)) + b"</root>\n"
def jsonf(): return b'{"k": [' + b",".join(str(rnd.randrange(1000)).encode() for _ in range(rnd.randrange(5, 500))) + b"]}\n"
def blob(): return bytes(rnd.randrange(256) for _ in range(rnd.randrange(1, 60000)))

kinds = [("txt", lambda: text(rnd.randrange(1, 3000))), ("png", png), ("gif", gif), ("jpg", jpeg),
         ("pdf", pdf), ("zip", zipf), ("gz", gz), ("so", elf), ("exe", pe), ("dll", pe), ("sh", script),
         ("html", html), ("xml", xml), ("json", jsonf), ("bin", blob), ("", blob), ("dat", blob)]
for i in range(count):
    ext, make = kinds[i % len(kinds)]
    sub = os.path.join(out, "d%02d" % (i % 20))
    os.makedirs(sub, exist_ok=True)
    with open(os.path.join(sub, "f%05d" % i + ("." + ext if ext else "")), "wb") as f:
        f.write(make())
PY

mapfile -d '' files < <(cd "$set_dir" && find . -type f -print0 | sort -z)
echo "files: ${#files[@]} ($(du -sh "$set_dir" | cut -f1)) in $set_dir"

# Best wall and CPU time of "$@" over $runs runs in the set's folder.
best() { python3 "$root/bench/best_time.py" "$runs" "$set_dir" "$@"; }

read -r cli_w cli_c < <(best "$cli" --json --analyze "${files[@]}")
read -r cli1_w cli1_c < <(best "$cli" --json --analyze -j 1 "${files[@]}")
read -r file_w file_c < <(best file --mime-type "${files[@]}")
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
printf '%-40s %8s %8s\n' "best of $runs runs" "wall s" "cpu s"
printf '%-40s %8s %8s\n' "kestrix-cli --json --analyze (-j $(nproc))" "$cli_w" "$cli_c"
printf '%-40s %8s %8s\n' "kestrix-cli --json --analyze -j 1" "$cli1_w" "$cli1_c"
printf '%-40s %8s %8s\n' "file --mime-type" "$file_w" "$file_c"
echo "ratio kestrix-cli / file: wall $(ratio "$cli_w" "$file_w") (-j 1: $(ratio "$cli1_w" "$file_w")), cpu $(ratio "$cli_c" "$file_c") (-j 1: $(ratio "$cli1_c" "$file_c"))"
