// The import table of a PE image.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/byte_view.h"
#include "core/pe.h"

namespace kx {

// The name shown for an import by ordinal.
inline constexpr const char* kOrdinalOnlyName = "(ordinal only)";

// One non-zero entry of a library's lookup (or address) table.
struct ImportedFunction {
    std::uint32_t ThunkOffset = 0;  // file offset of the table entry itself
    std::uint64_t ThunkValue = 0;   // the entry: 32 bits in PE32, 64 bits in PE32+
    std::uint16_t Ordinal = 0;      // the ordinal (by ordinal) or the hint (by name)
    std::string Name;               // the function name, or kOrdinalOnlyName
    bool ByOrdinal = false;         // bit 31 (PE32) or bit 63 (PE32+) was set
    // The hint-and-name record lies in no section or outside the file: Name is
    // empty and Ordinal 0 (no silent made-up name).
    bool NameMissing = false;
    bool NameCut = false;           // the name had no terminator within the view/limit
};

// One import descriptor, in directory order; duplicates are kept.
struct ImportedLibrary {
    std::string LibraryName;
    bool NameMissing = false;       // the Name RVA lies in no section or outside the file
    bool NameCut = false;
    std::uint32_t ThunkTable = 0;   // RVA walked: OriginalFirstThunk, or FirstThunk when that is 0
    std::vector<ImportedFunction> Functions;
    // The walk ended without the zero entry: the table left its section or
    // the file, or a limit of core/pe_limits.h (thunks, name bytes) was reached.
    bool FunctionsTruncated = false;
};

struct ImportList {
    std::vector<ImportedLibrary> Libraries;
    // The descriptor array ended without its all-zero entry (it left the
    // file, or kMaxImportLibraries, kMaxImportsTotal or kMaxNameBytesPerTable
    // was reached), or the directory RVA lies in no section.
    bool Truncated = false;
    bool empty() const { return Libraries.empty(); }
};

// Reads the import table that DataDirectories[1] locates. Returns an empty
// list when its VirtualAddress is 0. Every RVA is turned into a file offset
// with RvaToFileOffset; descriptors and thunks are read one after another
// from the file offset of their array's start. PE32+ images have 8-byte
// thunks with the ordinal flag in bit 63.
ImportList BuildImportList(ByteView view, const PeImage& image);

}  // namespace kx
