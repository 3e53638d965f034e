/*
 * Reads the import descriptor array from the file offset of its directory, stopping at the
 * all-zero descriptor. For each library it reads the name and walks the thunk table until a zero
 * entry. Each thunk is decoded either as an ordinal or as a hint-and-name record. The total import
 * count and the name-byte count are shared by every library, so a large library can stop the walk
 * before later ones are read.
 */
#include "core/pe_imports.h"

#include "core/pe_layout.h"

namespace kx {

namespace {

namespace descriptor = pe_layout::import_descriptor;

}  // namespace

ImportList BuildImportList(ByteView view, const PeImage& image) {
    ImportList list;
    const std::uint32_t tableRva = image.DataDirectories[pe_layout::directory::Import].VirtualAddress;
    // A zero RVA means there are no imports. The list is empty and Truncated is false.
    if (tableRva == 0) return list;
    const auto tableOffset = RvaToFileOffset(image, tableRva);
    // A table RVA that maps nowhere yields an empty list that is flagged as truncated.
    if (!tableOffset) {
        list.Truncated = true;
        return list;
    }
    const std::uint64_t thunkSize = image.Pe32Plus ? 8 : 4;
    const std::uint64_t ordinalFlag = image.Pe32Plus ? (std::uint64_t{1} << 63) : (std::uint64_t{1} << 31);
    std::size_t total = 0;
    std::size_t nameBytes = 0;
    auto withinLimits = [&] {
        return total < pe_limits::kMaxImportsTotal && nameBytes < pe_limits::kMaxNameBytesPerTable;
    };
    bool terminated = false;
    // Descriptors lie 20 bytes apart, so descriptor 2 starts at the table offset plus 40.
    for (std::size_t i = 0; i < pe_limits::kMaxImportLibraries && withinLimits(); ++i) {
        const auto desc = view.sub(*tableOffset + descriptor::Size * i, descriptor::Size);
        if (!desc) break;
        bool allZero = true;
        // Only all 20 bytes being zero end the array. A descriptor with just a zero name or zero
        // thunks is still listed.
        for (std::uint64_t b = 0; b < descriptor::Size && allZero; ++b) allZero = desc->u8z(b) == 0;
        if (allZero) {
            terminated = true;
            break;
        }
        ImportedLibrary lib;
        const std::uint32_t originalFirstThunk = desc->u32z(descriptor::OriginalFirstThunk);
        const std::uint32_t nameRva = desc->u32z(descriptor::Name);
        const std::uint32_t firstThunk = desc->u32z(descriptor::FirstThunk);
        PeString name = ReadStringAtRva(view, image.SectionList, nameRva);
        lib.LibraryName = std::move(name.Text);
        lib.NameMissing = name.Missing;
        lib.NameCut = name.Cut;
        nameBytes += lib.LibraryName.size();
        lib.ThunkTable = originalFirstThunk != 0 ? originalFirstThunk : firstThunk;

        // An unmapped thunk table leaves Functions empty, with FunctionsTruncated set because no
        // zero entry was seen.
        const auto thunkStart = RvaToFileOffset(image, lib.ThunkTable);
        bool tableEnded = false;
        if (thunkStart) {
            for (std::size_t k = 0; k < pe_limits::kMaxImportsPerLibrary && withinLimits(); ++k) {
                const std::uint64_t at = *thunkStart + thunkSize * k;
                const std::optional<std::uint64_t> value =
                    image.Pe32Plus ? view.u64le(at) : std::optional<std::uint64_t>(view.u32le(at));
                // The walk also stops past 4 GiB, because ThunkOffset holds only 32 bits.
                if (!value || at > UINT32_MAX) break;
                if (*value == 0) {
                    tableEnded = true;
                    break;
                }
                ImportedFunction f;
                f.ThunkOffset = static_cast<std::uint32_t>(at);
                f.ThunkValue = *value;
                if (*value & ordinalFlag) {
                    f.ByOrdinal = true;
                    // Only the low 16 bits of the entry form the ordinal.
                    f.Ordinal = static_cast<std::uint16_t>(*value & 0xFFFF);
                    f.Name = kOrdinalOnlyName;
                } else {
                    // A hint-and-name RVA is 31 bits wide; a larger value maps nowhere.
                    const auto offset = *value <= UINT32_MAX
                                            ? RvaToFileOffset(image, static_cast<std::uint32_t>(*value))
                                            : std::nullopt;
                    const auto hint = offset ? view.u16le(*offset) : std::nullopt;
                    // The name follows the 2-byte hint. When the hint is unreadable, the name is
                    // empty and marked missing.
                    PeString fname = hint ? ReadStringAt(view, std::uint64_t{*offset} + 2) : PeString{{}, true, false};
                    f.Ordinal = hint.value_or(0);
                    f.Name = std::move(fname.Text);
                    f.NameMissing = fname.Missing;
                    f.NameCut = fname.Cut;
                    nameBytes += f.Name.size();
                }
                lib.Functions.push_back(std::move(f));
                ++total;
            }
        }
        // This is true whenever the walk stopped at a limit, at a read failure or on an unmapped
        // table.
        lib.FunctionsTruncated = !tableEnded;
        list.Libraries.push_back(std::move(lib));
    }
    // The flag stays set unless the all-zero descriptor was actually reached.
    list.Truncated = !terminated;
    return list;
}

}  // namespace kx
