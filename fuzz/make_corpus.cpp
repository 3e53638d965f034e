// Writes the fuzzer's starting images (small PE32 and PE32+ images with and
// without tables, and a few broken ones) into the folder given as argument.
#include <cstdio>
#include <fstream>
#include <string>

#include "tests/common/pe_builder.h"

using kxtest::PeBuilder;
using kxtest::PeImport;

namespace {

// Writes the image's bytes as they are to dir/name. If the file cannot be opened, nothing is
// written and nothing is reported.
void Write(const std::string& dir, const std::string& name, const kxtest::PeImageBytes& img) {
    std::ofstream out(dir + "/" + name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(img.bytes.data()), static_cast<std::streamsize>(img.bytes.size()));
}

// The base for every seed file: a 0x40 file alignment and header offset, a first section with 0x80
// raw bytes, and fixed entry code, in PE32 or PE32+ form.
PeBuilder Small(bool plus) {
    PeBuilder b;
    b.pe32plus = plus;
    b.fileAlignment = 0x40;
    b.lfanew = 0x40;
    b.sections[0].rawSize = 0x80;
    b.entryCode = {0x60, 0xE8, 0x00, 0x00, 0x00, 0x00, 0x5D, 0xC3};
    return b;
}

}  // namespace

// Expects exactly one argument, the output folder; any other count prints the usage line and exits
// with 2.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT_FOLDER\n", argv[0]);
        return 2;
    }
    const std::string dir = argv[1];
    Write(dir, "pe32_plain", Small(false).Build());
    Write(dir, "pe32plus_plain", Small(true).Build());

    // Two import libraries that mix imports by name and by ordinal, in a PE32 image.
    PeBuilder imports = Small(false);
    imports.imports = {{"KERNEL32.DLL", {{"ExitProcess", 0x01A2}, PeImport::ByOrdinal(0x10)}},
                       {"USER32.dll", {{"MessageBoxA", 1}}, false}};
    Write(dir, "pe32_imports", imports.Build());

    PeBuilder plusImports = Small(true);
    plusImports.imports = {{"KERNEL32.dll", {PeImport::ByOrdinal(0x10), {"Sleep", 2}}}};
    Write(dir, "pe32plus_imports", plusImports.Build());

    PeBuilder exports = Small(false);
    exports.exports = kxtest::PeExports{"t.dll", 1, {{0x1000}, {0x1004}, {0, "NTDLL.RtlX"}}, {{"Alpha", 2}, {"Beta", 0}, {"", 1}}};
    Write(dir, "pe32_exports", exports.Build());

    // An image with an empty section table and no entry code.
    PeBuilder noSections = Small(false);
    noSections.sections.clear();
    noSections.entryCode.clear();
    Write(dir, "pe32_no_sections", noSections.Build());

    // Starts from the built imports image and overwrites two 16-bit words at fixed offsets from
    // the NT header. The patch is made after Build, so the builder's own layout does not adjust to
    // these values.
    auto hostile = imports.Build();
    hostile.Put16(hostile.layout.nt + 6, 0xFFFF);
    hostile.Put16(hostile.layout.nt + 20, 0);
    Write(dir, "pe32_hostile_headers", hostile);
    return 0;
}
