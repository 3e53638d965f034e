// make-sample-pe: writes a small made-up PE image (sections, imports,
// exports) for the screenshots in docs/.
//
//   make-sample-pe [--pe32plus] OUT.exe
//
// --pe32plus writes the 64-bit form (16-digit ImageBase and header addresses).
#include <cstdio>
#include <cstring>
#include <fstream>

#include "common/pe_builder.h"

using namespace kxtest;

int main(int argc, char** argv) {
    // The 64-bit form is chosen only with exactly two arguments whose first is "--pe32plus"; two
    // arguments with any other first one fall through to the usage message.
    const bool pe32plus = argc == 3 && std::strcmp(argv[1], "--pe32plus") == 0;
    if (argc != 2 && !pe32plus) {
        std::fprintf(stderr, "usage: make-sample-pe [--pe32plus] OUT.exe\n");
        return 2;
    }
    // The output path is the last argument whether or not the flag was given.
    const char* outPath = argv[argc - 1];
    PeBuilder b;
    b.pe32plus = pe32plus;
    b.entryCode = {0x60, 0xE8, 0x00, 0x00, 0x00, 0x00, 0x5D, 0x81, 0xED};
    b.sections = {PeSection{".text", 0x1000, 0x3000, 0x2E00, 0x60000020, {}, {}},
                  PeSection{".rdata", 0x4000, 0x800, 0x800, 0x40000040, {}, {}},
                  PeSection{".data", 0x5000, 0x400, 0x200, 0xC0000040, {}, {}}};
    b.imports.push_back({"KERNEL32.DLL", {{"ExitProcess", 0x011A}, {"GetTickCount", 0x0220}, {"CreateFileA", 0x0051}}, true});
    // The second library mixes a named import with one taken by ordinal alone.
    b.imports.push_back({"USER32.DLL", {{"MessageBoxA", 0x01BD}, PeImport::ByOrdinal(0x10)}, true});
    PeExports e;
    e.dllName = "sample.exe";
    // The functions are indexed by position: the first two carry addresses, and the third has
    // address 0 with the text "KERNEL32.Sleep" in place of code.
    e.functions = {PeExportFunction(0x1010), PeExportFunction(0x1020), PeExportFunction(0, "KERNEL32.Sleep")};
    // Each name pairs with an index into functions, so Alpha gives 0x1010, Beta gives 0x1020 and
    // Snooze gives the third entry.
    e.names = {{"Alpha", 0}, {"Beta", 1}, {"Snooze", 2}};
    b.exports = e;
    b.checkSum = 0x0001A2B3;
    auto img = b.Build();
    std::ofstream out(outPath, std::ios::binary);
    out.write(reinterpret_cast<const char*>(img.bytes.data()), static_cast<std::streamsize>(img.bytes.size()));
    // The stream's state after the write covers both a failed open and a failed write, so the
    // result is 0 for a written file, 1 for any failure, and 2 (above) for bad usage.
    return out ? 0 : 1;
}
