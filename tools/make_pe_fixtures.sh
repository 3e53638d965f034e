#!/usr/bin/env bash
# Makes the PE fixtures of tests/fixtures/pe with the real tools that make
# such files (all from Debian):
#   dotnet-hello.exe   a .NET assembly (mono-mcs)
#   tls-overlay.exe    a 64-bit program with two TLS callbacks and a version
#                      resource (mingw-w64), with a ZIP archive appended
#   signed.exe         the same program signed by osslsigncode with a
#                      throwaway self-signed key made here and discarded
#   rich-cli-32.exe    not made here: setuptools' cli-32.exe launcher, linked
#                      by Microsoft's linker (it carries a Rich header), from
#                      Debian's python3-setuptools-whl (MIT licence)
# Run from the source folder: tools/make_pe_fixtures.sh
set -euo pipefail
out=tests/fixtures/pe
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$out"

cat > "$work/hello.cs" <<'CS'
public static class Hello { public static void Main() { System.Console.WriteLine("hello"); } }
CS
mcs -out:"$out/dotnet-hello.exe" "$work/hello.cs"

cat > "$work/tls.c" <<'C'
#include <windows.h>
static int seen;
static void NTAPI first(PVOID h, DWORD reason, PVOID r) { (void)h; (void)r; seen += (int)reason; }
static void NTAPI second(PVOID h, DWORD reason, PVOID r) { (void)h; (void)r; seen -= (int)reason; }
__attribute__((section(".CRT$XLB"), used)) PIMAGE_TLS_CALLBACK tls_first = first;
__attribute__((section(".CRT$XLC"), used)) PIMAGE_TLS_CALLBACK tls_second = second;
int main(void) { return seen; }
C
cat > "$work/version.rc" <<'RC'
1 VERSIONINFO
FILEVERSION 1,2,3,4
PRODUCTVERSION 1,2,0,0
FILETYPE 1
BEGIN
  BLOCK "StringFileInfo"
  BEGIN
    BLOCK "040904B0"
    BEGIN
      VALUE "CompanyName", "Kestrix Test Fixtures"
      VALUE "FileDescription", "TLS callback fixture"
      VALUE "FileVersion", "1.2.3.4"
      VALUE "InternalName", "tls-overlay"
      VALUE "LegalCopyright", "Public domain"
      VALUE "OriginalFilename", "tls-overlay.exe"
      VALUE "ProductName", "Kestrix fixtures"
      VALUE "ProductVersion", "1.2"
    END
  END
  BLOCK "VarFileInfo"
  BEGIN
    VALUE "Translation", 0x409, 1200
  END
END
RC
x86_64-w64-mingw32-windres "$work/version.rc" -O coff -o "$work/version.o"
x86_64-w64-mingw32-gcc -Os -s -Wl,--no-insert-timestamp -o "$work/tls.exe" "$work/tls.c" "$work/version.o"
printf 'appended data\n' > "$work/note.txt"
(cd "$work" && python3 -c "import zipfile; z=zipfile.ZipFile('a.zip','w'); z.write('note.txt'); z.close()")
cat "$work/tls.exe" "$work/a.zip" > "$out/tls-overlay.exe"

openssl req -x509 -newkey rsa:2048 -nodes -days 3650 -subj "/CN=Kestrix Throwaway Signer/O=Kestrix Tests" \
  -keyout "$work/key.pem" -out "$work/cert.pem" 2>/dev/null
osslsigncode sign -certs "$work/cert.pem" -key "$work/key.pem" -h sha256 -in "$work/tls.exe" \
  -out "$out/signed.exe" >/dev/null

unzip -o -q -j /usr/share/python-wheels/setuptools-*.whl setuptools/cli-32.exe -d "$work"
cp "$work/cli-32.exe" "$out/rich-cli-32.exe"
ls -l "$out"
