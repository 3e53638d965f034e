// A small PE image generator for tests: builds PE32 and PE32+ images with
// sections, imports (by name and by ordinal), exports (forwarded ones too) and
// chosen entry-point bytes, and tells where every structure landed so a test
// can break any field afterwards (Put16/Put32/Put64 at a layout offset).
//
//   kxtest::PeBuilder b;                    // one ".text" section at RVA 0x1000
//   b.entryCode = {0xE8, 0x05};
//   b.imports.push_back({"KERNEL32.DLL", {{"ExitProcess", 0x01A2}, kxtest::PeImport::ByOrdinal(0x10)}});
//   auto img = b.Build();
//   img.Put32(img.layout.nt + 6, 0xFFFF);  // break a field
//   kx::ByteView v = img.view();
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/byte_view.h"

namespace kxtest {

// One imported function, by name or by ordinal. When `ordinal` is set, Build writes no hint/name
// record: the thunk holds the ordinal with the top bit set (bit 31 on PE32, bit 63 on PE32+), and
// the layout's hintName entry is 0.
struct PeImport {
    PeImport(std::string n, std::uint16_t h) : name(std::move(n)), hint(h) {}
    // Gives an empty name and hint 0; only the ordinal reaches the image. For example,
    // ByOrdinal(0x10) on PE32 becomes the thunk value 0x80000010.
    static PeImport ByOrdinal(std::uint16_t o) {
        PeImport i("", 0);
        i.ordinal = o;
        return i;
    }
    std::string name;                      // imported by name (with `hint`) unless `ordinal` is set
    std::uint16_t hint = 0;
    std::optional<std::uint16_t> ordinal;
};

// With withOriginalFirstThunk false, Build reserves no lookup table and writes 0 to the
// descriptor's first field, so only the address table carries the thunks.
struct PeImportLibrary {
    std::string dll;
    std::vector<PeImport> functions;
    bool withOriginalFirstThunk = true;  // false: OriginalFirstThunk 0, the walk uses FirstThunk
};

// A non-empty forwarder makes Build ignore `rva` and store the address of the forwarder string
// instead.
struct PeExportFunction {
    PeExportFunction(std::uint32_t r, std::string f = {}) : rva(r), forwarder(std::move(f)) {}
    std::uint32_t rva = 0;   // the address-table entry, unless `forwarder` is given
    std::string forwarder;   // "DLL.Name": stored inside the export directory, rva points at it
};

// Each name's `index` goes as a 16-bit value into the ordinal table, in the same position as the
// name's pointer.
struct PeExportName {
    std::string name;
    std::uint16_t index = 0;  // name-ordinal entry: index into the address table
};

// `base` is written to the directory's ordinal base field (+16); Build does not use it in any
// other way.
struct PeExports {
    std::string dllName = "test.dll";
    std::uint32_t base = 1;
    std::vector<PeExportFunction> functions;
    std::vector<PeExportName> names;
};

// `rawSize` becomes SizeOfRawData and also caps how much of `data` is copied, so bytes past it are
// dropped. A section without `rawPointer` is placed at the next file-aligned offset after the
// headers and the sections before it.
struct PeSection {
    std::string name;
    std::uint32_t virtualAddress = 0;
    std::uint32_t virtualSize = 0;
    std::uint32_t rawSize = 0;
    std::uint32_t characteristics = 0x60000020;
    std::vector<std::uint8_t> data;            // written at the start of the raw data
    std::optional<std::uint32_t> rawPointer;   // default: next file-aligned place
};

// Where the builder put things (file offsets unless named Rva).
struct PeLayout {
    // nt is lfanew and the optional header starts 24 bytes later. The directories start 96 (PE32)
    // or 112 (PE32+) bytes into it, and the section table starts SizeOfOptionalHeader bytes into
    // it. With the PE32 defaults that gives 0x80, 0x98, 0xF8 and 0x178.
    std::uint32_t nt = 0, optionalHeader = 0, dataDirectories = 0, sectionTable = 0;
    std::vector<std::uint32_t> sectionRaw;  // PointerToRawData per section
    std::vector<std::uint32_t> sectionRva;  // VirtualAddress per section
    std::optional<std::uint32_t> entryOffset;
    // Section headers are 40 bytes each and data directory entries 8 bytes each, both counted from
    // index 0.
    std::uint32_t SectionHeader(std::size_t i) const { return sectionTable + 40 * static_cast<std::uint32_t>(i); }
    std::uint32_t DataDirectory(std::size_t i) const { return dataDirectories + 8 * static_cast<std::uint32_t>(i); }

    // The section the builder adds for import and export tables, if any.
    std::optional<std::size_t> dataSection;
    std::uint32_t dataRva = 0, dataOffset = 0;
    // Valid only for RVAs inside the builder's data section, because that section's raw bytes are
    // contiguous. With data at RVA 0x2000 and file offset 0x400, RVA 0x2030 maps to 0x430. Both
    // bases stay 0 when no data section exists.
    std::uint32_t OffsetOfDataRva(std::uint32_t rva) const { return dataOffset + (rva - dataRva); }

    // `lookup` and `lookupRva` are 0 for a library built without OriginalFirstThunk.
    struct Library {
        std::uint32_t descriptor = 0, name = 0, lookup = 0, address = 0;  // offsets
        std::uint32_t lookupRva = 0, addressRva = 0;
        std::vector<std::uint32_t> hintName;  // offset of each by-name record (0 for ordinals)
    };
    std::uint32_t importRva = 0, importOffset = 0;
    std::vector<Library> libraries;

    std::uint32_t exportRva = 0, exportOffset = 0, exportSize = 0;
    std::uint32_t exportFunctions = 0, exportNames = 0, exportOrdinals = 0, exportDllName = 0;
    std::vector<std::uint32_t> exportNameRva;  // RVA of each exported name string
};

// The built file plus its layout. Every Put grows the file with zeros when the write goes past its
// end, so a test can also write beyond the built size.
struct PeImageBytes {
    std::vector<std::uint8_t> bytes;
    PeLayout layout;

    kx::ByteView view() const { return kx::ByteView(bytes.data(), bytes.size()); }
    // All Put helpers store values little-endian through Put, using the value's low bytes only.
    void Put8(std::uint64_t at, std::uint8_t v) { Put(at, v, 1); }
    void Put16(std::uint64_t at, std::uint16_t v) { Put(at, v, 2); }
    void Put32(std::uint64_t at, std::uint32_t v) { Put(at, v, 4); }
    void Put64(std::uint64_t at, std::uint64_t v) { Put(at, v, 8); }
    // The file grows before the copy, so the iterator range always lies inside `bytes`.
    void PutBytes(std::uint64_t at, const std::vector<std::uint8_t>& b) {
        Grow(at + b.size());
        std::copy(b.begin(), b.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at));
    }
    void PutString(std::uint64_t at, const std::string& s) {  // with its terminating zero
        PutBytes(at, std::vector<std::uint8_t>(s.begin(), s.end()));
        Put8(at + s.size(), 0);
    }
    // Cuts (or extends with zeros) the file to `size` bytes.
    void Resize(std::uint64_t size) { bytes.resize(size); }

    // Appends bytes at the end of the file and grows the last section's raw
    // data over them (its SizeOfRawData and VirtualSize); returns their RVA.
    std::uint32_t AppendToLastSection(const std::vector<std::uint8_t>& b) {
        // The last section is the builder's data section whenever imports or exports were given.
        // The code assumes there is at least one section.
        const std::size_t last = layout.sectionRaw.size() - 1;
        const auto at = static_cast<std::uint32_t>(bytes.size());
        PutBytes(at, b);
        // The new raw size runs from the last section's raw start to the new end of the file. It
        // therefore also covers any padding earlier appends or Build left there.
        const auto rawSize = static_cast<std::uint32_t>(bytes.size()) - layout.sectionRaw[last];
        // Offset +16 is SizeOfRawData and +8 is VirtualSize; both get the same value. SizeOfImage
        // is left as Build wrote it.
        Put32(layout.SectionHeader(last) + 16, rawSize);
        Put32(layout.SectionHeader(last) + 8, rawSize);
        // For example, a last section at raw 0x400 and RVA 0x2000, with the file ending at 0x600,
        // gives the appended bytes RVA 0x2200 and a new size of 0x200 plus their length.
        return layout.sectionRva[last] + (at - layout.sectionRaw[last]);
    }

private:
    void Grow(std::uint64_t end) {
        if (end > bytes.size()) bytes.resize(end, 0);
    }
    void Put(std::uint64_t at, std::uint64_t v, int width) {
        Grow(at + width);
        for (int i = 0; i < width; ++i) bytes[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
    }
};

// Public fields describe the image and Build turns them into bytes without changing them, so one
// builder can be built again after a tweak.
class PeBuilder {
public:
    bool pe32plus = false;
    std::uint32_t lfanew = 0x80;
    std::optional<std::uint16_t> sizeOfOptionalHeader;  // default 224 (PE32) or 240 (PE32+)
    std::optional<std::uint64_t> imageBase;             // default 0x400000 or 0x140000000
    std::uint32_t entryPoint = 0x1000;
    std::vector<std::uint8_t> entryCode;                // written at the entry point's file offset
    std::uint32_t sectionAlignment = 0x1000, fileAlignment = 0x200;
    std::uint32_t checkSum = 0, numberOfRvaAndSizes = 16;
    // All 16 entries are written whatever numberOfRvaAndSizes says. Build replaces entry 0
    // (exports) and entry 1 (imports) only when it creates those tables.
    std::array<std::pair<std::uint32_t, std::uint32_t>, 16> directories{};  // 0 and 1 are set by Build when used
    std::vector<PeSection> sections{PeSection{".text", 0x1000, 0x1000, 0x200, 0x60000020, {}, {}}};
    std::vector<PeImportLibrary> imports;
    std::optional<PeExports> exports;

    // Build lays out the import and export tables by RVA in a new data section first, then writes
    // the headers and the sections' raw data. It then writes the entry code over them and finally
    // turns the recorded RVAs into file offsets for the layout.
    PeImageBytes Build() const {
        PeImageBytes img;
        PeLayout& L = img.layout;
        std::vector<PeSection> secs = sections;
        // This is the size of one import thunk, and the size of the ordinal flag's word.
        const std::uint32_t thunk = pe32plus ? 8 : 4;

        // The data section for imports and exports, after the last section.
        std::vector<std::uint8_t> data;
        // The data section starts at the first section-aligned RVA past every section's virtual
        // extent, taking the larger of the virtual and raw sizes, and never below one alignment
        // unit. The default .text section (0x1000 + 0x1000) puts it at 0x2000.
        std::uint32_t dataRva = sectionAlignment;
        for (const auto& s : secs)
            dataRva = std::max(dataRva, Align(s.virtualAddress + std::max(s.virtualSize, s.rawSize), sectionAlignment));
        // Gives the RVA the next appended byte will have.
        auto here = [&] { return dataRva + static_cast<std::uint32_t>(data.size()); };
        // Fills space reserved earlier by RVA, growing `data` if the write runs past its end.
        auto put = [&](std::uint32_t rva, std::uint64_t v, int width) {
            const std::size_t at = rva - dataRva;
            if (data.size() < at + width) data.resize(at + width, 0);
            for (int i = 0; i < width; ++i) data[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
        };
        // Appends the string with a zero byte and returns the RVA where it starts.
        auto addString = [&](const std::string& s) {
            const std::uint32_t rva = here();
            data.insert(data.end(), s.begin(), s.end());
            data.push_back(0);
            return rva;
        };
        std::vector<PeLayout::Library> libRva;  // RVAs first, turned into offsets below
        std::uint32_t importRva = 0, importSize = 0;
        if (!imports.empty()) {
            importRva = here();
            // The descriptors are 20 bytes each, plus an all-zero terminating descriptor; one
            // library takes 40 bytes.
            importSize = 20 * static_cast<std::uint32_t>(imports.size() + 1);
            data.resize(data.size() + importSize, 0);
            for (std::size_t i = 0; i < imports.size(); ++i) {
                const auto& lib = imports[i];
                PeLayout::Library r;
                r.descriptor = importRva + 20 * static_cast<std::uint32_t>(i);
                // Each function gets one thunk, plus a zero terminator. Two functions on PE32 take
                // 12 bytes.
                const std::uint32_t tableBytes = thunk * static_cast<std::uint32_t>(lib.functions.size() + 1);
                // The lookup table comes directly before the address table. The library name
                // follows both, then the hint/name records.
                r.lookupRva = lib.withOriginalFirstThunk ? here() : 0;
                if (lib.withOriginalFirstThunk) data.resize(data.size() + tableBytes, 0);
                r.addressRva = here();
                data.resize(data.size() + tableBytes, 0);
                r.name = addString(lib.dll);
                for (std::size_t k = 0; k < lib.functions.size(); ++k) {
                    const auto& f = lib.functions[k];
                    std::uint64_t value = 0;
                    if (f.ordinal) {
                        value = *f.ordinal | (pe32plus ? (std::uint64_t{1} << 63) : (std::uint64_t{1} << 31));
                        r.hintName.push_back(0);
                    } else {
                        // A hint/name record is a 2-byte little-endian hint followed by the
                        // zero-terminated name.
                        const std::uint32_t rec = here();
                        data.push_back(static_cast<std::uint8_t>(f.hint));
                        data.push_back(static_cast<std::uint8_t>(f.hint >> 8));
                        addString(f.name);
                        // Pads the data to an even size, so each following record starts at an
                        // even offset within the section.
                        if (data.size() % 2) data.push_back(0);
                        value = rec;
                        r.hintName.push_back(rec);
                    }
                    // Both tables get the same value, as in a file whose imports are not yet
                    // bound.
                    if (lib.withOriginalFirstThunk) put(r.lookupRva + thunk * static_cast<std::uint32_t>(k), value, thunk);
                    put(r.addressRva + thunk * static_cast<std::uint32_t>(k), value, thunk);
                }
                // The descriptor fields are at +0 (OriginalFirstThunk), +12 (Name) and +16
                // (FirstThunk); the fields at +4 and +8 stay zero.
                put(r.descriptor + 0, r.lookupRva, 4);
                put(r.descriptor + 12, r.name, 4);
                put(r.descriptor + 16, r.addressRva, 4);
                libRva.push_back(r);
            }
        }
        std::uint32_t exportRva = 0, exportSize = 0;
        if (exports) {
            while (data.size() % 4) data.push_back(0);
            const auto& e = *exports;
            // The export tables follow in this order: the 40-byte directory, the address table (4
            // bytes per function), the name pointer table (4 per name) and the ordinal table (2
            // per name). After them come the DLL name, the names and any forwarder strings. The
            // L.export* fields hold RVAs until the end of Build.
            exportRva = here();
            data.resize(data.size() + 40, 0);
            L.exportFunctions = here();
            data.resize(data.size() + 4 * e.functions.size(), 0);
            L.exportNames = here();
            data.resize(data.size() + 4 * e.names.size(), 0);
            L.exportOrdinals = here();
            data.resize(data.size() + 2 * e.names.size(), 0);
            L.exportDllName = addString(e.dllName);
            // Names are stored in the order given; nothing sorts them.
            for (std::size_t i = 0; i < e.names.size(); ++i) {
                const std::uint32_t rva = addString(e.names[i].name);
                L.exportNameRva.push_back(rva);
                put(L.exportNames + 4 * static_cast<std::uint32_t>(i), rva, 4);
                put(L.exportOrdinals + 2 * static_cast<std::uint32_t>(i), e.names[i].index, 2);
            }
            for (std::size_t i = 0; i < e.functions.size(); ++i) {
                const auto& f = e.functions[i];
                // A forwarder string is appended inside the export data, so its RVA falls within
                // the export directory's range. That range is what marks an address-table entry as
                // a forwarder.
                const std::uint32_t rva = f.forwarder.empty() ? f.rva : addString(f.forwarder);
                put(L.exportFunctions + 4 * static_cast<std::uint32_t>(i), rva, 4);
            }
            // The size is taken after the forwarder strings, so the directory's range includes
            // them.
            exportSize = here() - exportRva;
            // Directory fields: +12 name, +16 base, +20 and +24 the counts, then the RVAs of the
            // three tables at +28, +32 and +36.
            put(exportRva + 12, L.exportDllName, 4);
            put(exportRva + 16, e.base, 4);
            put(exportRva + 20, e.functions.size(), 4);
            put(exportRva + 24, e.names.size(), 4);
            put(exportRva + 28, L.exportFunctions, 4);
            put(exportRva + 32, L.exportNames, 4);
            put(exportRva + 36, L.exportOrdinals, 4);
        }
        // The data section is added only when imports or exports exist, as the last section. Its
        // VirtualSize is the exact data size and its raw size is rounded up to fileAlignment.
        if (!data.empty()) {
            L.dataSection = secs.size();
            const auto size = static_cast<std::uint32_t>(data.size());
            secs.push_back(PeSection{".kxdata", dataRva, size, Align(size, fileAlignment), 0x40000040, data, {}});
        }

        // Headers, then the sections' raw data in order.
        const std::uint16_t soh = sizeOfOptionalHeader.value_or(pe32plus ? 240 : 224);
        L.nt = lfanew;
        L.optionalHeader = lfanew + 24;
        // The section table is placed by SizeOfOptionalHeader alone. Overriding that size moves
        // the section table but not the data directories.
        L.dataDirectories = L.optionalHeader + (pe32plus ? 112 : 96);
        L.sectionTable = L.optionalHeader + soh;
        const std::uint32_t headerEnd = L.sectionTable + 40 * static_cast<std::uint32_t>(secs.size());
        // Raw data starts at the end of the headers rounded up to fileAlignment, and never before
        // the end of the 16 directory entries (128 bytes). For PE32 with two sections, 0x178 + 80
        // = 0x1C8 rounds up to 0x200.
        std::uint32_t raw = Align(std::max(headerEnd, L.dataDirectories + 128), fileAlignment);
        const std::uint32_t sizeOfHeaders = raw;
        std::uint32_t imageEnd = Align(sizeOfHeaders, sectionAlignment);
        for (auto& s : secs) {
            // An explicit rawPointer is kept as given and does not move the next default
            // placement. Default placements follow one another, each rounded up to fileAlignment.
            if (!s.rawPointer) {
                s.rawPointer = raw;
                raw = Align(raw + s.rawSize, fileAlignment);
            }
            L.sectionRaw.push_back(*s.rawPointer);
            L.sectionRva.push_back(s.virtualAddress);
            // SizeOfImage is the largest section-aligned end of any section's virtual extent, and
            // never less than the aligned headers.
            imageEnd = std::max(imageEnd, Align(s.virtualAddress + std::max(s.virtualSize, s.rawSize), sectionAlignment));
        }

        // These are the DOS magic, e_lfanew at 60, the PE signature, the machine, the section
        // count, the optional header size and the file characteristics. The other file-header
        // fields stay zero.
        img.Put16(0, 0x5A4D);
        img.Put32(60, lfanew);
        img.Put32(L.nt, 0x00004550);
        img.Put16(L.nt + 4, pe32plus ? 0x8664 : 0x014C);
        img.Put16(L.nt + 6, static_cast<std::uint16_t>(secs.size()));
        img.Put16(L.nt + 20, soh);
        img.Put16(L.nt + 22, 0x0102);
        const std::uint32_t o = L.optionalHeader;
        // PE32 keeps ImageBase as 4 bytes at +28. PE32+ stores 8 bytes at +24.
        img.Put16(o, pe32plus ? 0x20B : 0x10B);
        img.Put32(o + 16, entryPoint);
        if (pe32plus)
            img.Put64(o + 24, imageBase.value_or(0x140000000ULL));
        else
            img.Put32(o + 28, static_cast<std::uint32_t>(imageBase.value_or(0x400000)));
        img.Put32(o + 32, sectionAlignment);
        img.Put32(o + 36, fileAlignment);
        img.Put32(o + 56, imageEnd);
        img.Put32(o + 60, sizeOfHeaders);
        img.Put32(o + 64, checkSum);
        // Sets the Subsystem field at +68.
        img.Put16(o + 68, 2);
        // NumberOfRvaAndSizes sits directly before the directory entries, at +92 on PE32 and +108
        // on PE32+.
        img.Put32(L.dataDirectories - 4, numberOfRvaAndSizes);
        auto dirs = directories;
        if (importRva) dirs[1] = {importRva, importSize};
        if (exportRva) dirs[0] = {exportRva, exportSize};
        for (std::size_t i = 0; i < dirs.size(); ++i) {
            img.Put32(L.DataDirectory(i), dirs[i].first);
            img.Put32(L.DataDirectory(i) + 4, dirs[i].second);
        }
        for (std::size_t i = 0; i < secs.size(); ++i) {
            const auto& s = secs[i];
            const std::uint32_t h = L.SectionHeader(i);
            // The name is cut at 8 bytes and padded with zeros; an 8-character name has no
            // terminator.
            for (std::size_t c = 0; c < 8; ++c) img.Put8(h + c, c < s.name.size() ? s.name[c] : 0);
            img.Put32(h + 8, s.virtualSize);
            img.Put32(h + 12, s.virtualAddress);
            img.Put32(h + 16, s.rawSize);
            img.Put32(h + 20, *s.rawPointer);
            img.Put32(h + 36, s.characteristics);
        }
        // The file is made long enough for every section's raw range before anything is copied, so
        // sections without data read as zeros.
        std::uint32_t fileEnd = sizeOfHeaders;
        for (const auto& s : secs) fileEnd = std::max(fileEnd, *s.rawPointer + s.rawSize);
        img.Resize(std::max<std::uint64_t>(img.bytes.size(), fileEnd));
        for (const auto& s : secs)
            if (!s.data.empty())
                img.PutBytes(*s.rawPointer, std::vector<std::uint8_t>(
                                                s.data.begin(), s.data.begin() + std::min<std::size_t>(s.data.size(), s.rawSize)));

        // The entry offset is looked up in the raw range (not the virtual size) of the first
        // section containing the entry point. With the defaults, entry 0x1000 in .text (raw at
        // 0x200) gives offset 0x200. If no section contains it, entryOffset stays empty.
        for (std::size_t i = 0; i < secs.size(); ++i) {
            const auto& s = secs[i];
            if (entryPoint >= s.virtualAddress && std::uint64_t{entryPoint} < std::uint64_t{s.virtualAddress} + s.rawSize) {
                L.entryOffset = *s.rawPointer + (entryPoint - s.virtualAddress);
                break;
            }
        }
        // Entry code is written after the section data, so it overwrites whatever a section's
        // `data` put at that place.
        if (!entryCode.empty()) {
            if (!L.entryOffset) throw std::logic_error("entry code given but the entry point lies in no section's raw data");
            img.PutBytes(*L.entryOffset, entryCode);
        }

        // Without a data section, every import and export field of the layout stays 0.
        if (L.dataSection) {
            L.dataRva = dataRva;
            L.dataOffset = L.sectionRaw[*L.dataSection];
            L.importRva = importRva;
            L.importOffset = importRva ? L.OffsetOfDataRva(importRva) : 0;
            for (auto r : libRva) {
                PeLayout::Library l = r;
                l.descriptor = L.OffsetOfDataRva(r.descriptor);
                l.name = L.OffsetOfDataRva(r.name);
                l.lookup = r.lookupRva ? L.OffsetOfDataRva(r.lookupRva) : 0;
                l.address = L.OffsetOfDataRva(r.addressRva);
                // An ordinal import keeps its 0 in place of an offset.
                for (auto& h : l.hintName) h = h ? L.OffsetOfDataRva(h) : 0;
                L.libraries.push_back(l);
            }
            L.exportRva = exportRva;
            L.exportSize = exportSize;
            if (exportRva) {
                L.exportOffset = L.OffsetOfDataRva(exportRva);
                L.exportFunctions = L.OffsetOfDataRva(L.exportFunctions);
                L.exportNames = L.OffsetOfDataRva(L.exportNames);
                L.exportOrdinals = L.OffsetOfDataRva(L.exportOrdinals);
                L.exportDllName = L.OffsetOfDataRva(L.exportDllName);
            }
        }
        return img;
    }

private:
    // Rounds v up to a multiple of a, and returns v unchanged when a is 0. For example,
    // Align(0x1C8, 0x200) gives 0x200.
    static std::uint32_t Align(std::uint32_t v, std::uint32_t a) { return a ? (v + a - 1) / a * a : v; }
};

// The worst shape of tables: `descriptors` import descriptors without a
// terminator, all pointing at one thunk array of `thunks` entries without a
// terminator, whose entries all name one run of 5,000 non-zero bytes; and an
// export table that claims 0xFFFFFFFF names, the thunk array doubling as its
// name table (and, read as 16-bit values, as its ordinal table).
inline PeImageBytes HostileTablesImage(std::size_t descriptors, std::size_t thunks) {
    PeBuilder b;
    // One import and one export make Build create the data section and an export directory, which
    // the code below then repoints.
    b.imports = {{"A.DLL", {{"F", 0}}}};
    b.exports = PeExports{"e.dll", 1, {{0x1000}}, {{"E", 0}}};
    auto img = b.Build();
    // Every append extends the last section, so the RVAs handed back fall inside it.
    const std::uint32_t longName = img.AppendToLastSection(std::vector<std::uint8_t>(5000, 'A'));
    auto le32 = [](std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t v) {
        for (int k = 0; k < 4; ++k) out[at + k] = static_cast<std::uint8_t>(v >> (8 * k));
    };
    // The thunk array has no zero entry, so a walk finds no end within it.
    std::vector<std::uint8_t> table(4 * thunks);
    for (std::size_t i = 0; i < thunks; ++i) le32(table, 4 * i, longName);
    const std::uint32_t thunkRva = img.AppendToLastSection(table);
    std::vector<std::uint8_t> desc(20 * descriptors, 0);
    for (std::size_t d = 0; d < descriptors; ++d) {
        // Each descriptor uses the same thunk array for OriginalFirstThunk (+0) and FirstThunk
        // (+16), and the long run as its name (+12).
        le32(desc, 20 * d, thunkRva);
        le32(desc, 20 * d + 12, longName);
        le32(desc, 20 * d + 16, thunkRva);
    }
    // Only the import directory's RVA changes. Its size stays what Build wrote for one library.
    img.Put32(img.layout.DataDirectory(1), img.AppendToLastSection(desc));
    // The export directory's NumberOfNames (+24) gets this value, and its AddressOfNames (+32) and
    // AddressOfNameOrdinals (+36) point at the thunk array.
    img.Put32(img.layout.exportOffset + 24, 0xFFFFFFFF);
    img.Put32(img.layout.exportOffset + 32, thunkRva);
    img.Put32(img.layout.exportOffset + 36, thunkRva);
    return img;
}

}  // namespace kxtest
