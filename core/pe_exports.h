// The export table of a PE image.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/byte_view.h"
#include "core/pe.h"

namespace kx {

// The directory's values, and the library's own name.
struct ExportDirectoryInfo {
    std::uint32_t Characteristics = 0;
    std::uint32_t Base = 0;
    std::uint32_t NumberOfFunctions = 0;
    std::uint32_t NumberOfNames = 0;
    std::uint32_t AddressOfFunctions = 0;
    std::uint32_t AddressOfNames = 0;
    std::uint32_t AddressOfNameOrdinals = 0;
    std::string Name;
    bool NameMissing = false;  // the Name RVA lies in no section or outside the file
    bool NameCut = false;
};

// One named export, in name-table order.
struct TsampleListItem {
    TsampleListItem() = default;
    TsampleListItem(std::uint16_t ordinal, std::string name, std::uint32_t offset, std::uint32_t rva)
        : Ordinal(ordinal), Name(std::move(name)), Offset(offset), RVA(rva) {}

    std::uint16_t Ordinal = 0;  // name-ordinal index + Base, modulo 65,536
    std::string Name;           // the name; "{F}" + name for a forwarded export
    std::uint32_t Offset = 0;   // SectionRvaToOffset(RVA): 0 when no section holds it
    std::uint32_t RVA = 0;      // the address-table entry

    // Forwarded: the RVA lies in the export directory (VA <= RVA <= VA + Size).
    // Tells a forwarded export from a real name that begins with "{".
    bool Forwarded = false;
    // False when the name-ordinal index is not below NumberOfFunctions or the
    // address-table entry lies outside the file: RVA and Offset are 0 then and
    // mean nothing.
    bool RvaKnown = true;
    bool NameMissing = false;  // the name RVA lies in no section or outside the file
    bool NameCut = false;
};

// The prefix that marks a forwarded export's name.
inline constexpr const char* kForwardedPrefix = "{F}";

struct ExportTable {
    // Set when DataDirectories[0].VirtualAddress is 0; nothing else is filled then.
    bool NoExportTable = true;
    ExportDirectoryInfo Directory;
    // The directory lies in no section or partly outside the file: its missing
    // bytes read as zero.
    bool DirectoryShort = false;
    std::vector<TsampleListItem> ExportList;
    // The name walk stopped before NumberOfNames entries: a table left the
    // file, or kMaxExportNames or kMaxNameBytesPerTable was reached.
    bool Truncated = false;
};

// Reads the export directory that DataDirectories[0] locates, with
// RvaToFileOffset for the directory, its name and its three tables and
// SectionRvaToOffset for each export's Offset. Exports without a name are not
// listed.
ExportTable BuildExportList(ByteView view, const PeImage& image);

}  // namespace kx
