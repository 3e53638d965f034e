/*
 * Reads the export directory into an ExportTable. The 40-byte directory is read through a clamped
 * window, and its name is read by RVA. Then the name table and the name-ordinal table are walked
 * side by side. Each name's 16-bit index picks an entry of the address table, which gives the
 * export's RVA, its file offset and whether it is forwarded. Exports without a name are never
 * visited.
 */
#include "core/pe_exports.h"

#include <algorithm>

#include "core/pe_layout.h"

namespace kx {

namespace {

namespace directory = pe_layout::export_directory;

}  // namespace

ExportTable BuildExportList(ByteView view, const PeImage& image) {
    ExportTable t;
    const DataDirectory dir = image.DataDirectories[pe_layout::directory::Export];
    // With no directory RVA, NoExportTable stays true and every other field keeps its default.
    if (dir.VirtualAddress == 0) return t;
    t.NoExportTable = false;

    // The directory is a fixed window: bytes it lacks read as zero.
    const auto dirOffset = RvaToFileOffset(image, dir.VirtualAddress);
    // When the RVA maps nowhere or the file ends early, the window is shorter than 40 bytes, and
    // u32z reads each missing field as zero.
    const ByteView d = dirOffset ? view.clamp(*dirOffset, directory::Size) : ByteView();
    t.DirectoryShort = d.size() < directory::Size;
    ExportDirectoryInfo& info = t.Directory;
    info.Characteristics = d.u32z(directory::Characteristics);
    const std::uint32_t nameRva = d.u32z(directory::Name);
    info.Base = d.u32z(directory::Base);
    info.NumberOfFunctions = d.u32z(directory::NumberOfFunctions);
    info.NumberOfNames = d.u32z(directory::NumberOfNames);
    info.AddressOfFunctions = d.u32z(directory::AddressOfFunctions);
    info.AddressOfNames = d.u32z(directory::AddressOfNames);
    info.AddressOfNameOrdinals = d.u32z(directory::AddressOfNameOrdinals);
    PeString name = ReadStringAtRva(view, image.SectionList, nameRva);
    info.Name = std::move(name.Text);
    info.NameMissing = name.Missing;
    info.NameCut = name.Cut;

    const auto functions = RvaToFileOffset(image, info.AddressOfFunctions);
    const auto names = RvaToFileOffset(image, info.AddressOfNames);
    const auto ordinals = RvaToFileOffset(image, info.AddressOfNameOrdinals);
    // This is computed in 64 bits so that VirtualAddress plus Size cannot wrap past 32 bits.
    const std::uint64_t dirEnd = std::uint64_t{dir.VirtualAddress} + dir.Size;
    std::size_t listed = 0;
    std::size_t nameBytes = 0;
    if (names && ordinals) {
        const std::uint64_t wanted = std::min<std::uint64_t>(info.NumberOfNames, pe_limits::kMaxExportNames);
        // Name bytes are checked before each entry, so the entry that crosses
        // kMaxNameBytesPerTable is still kept.
        for (std::uint64_t i = 0; i < wanted && nameBytes < pe_limits::kMaxNameBytesPerTable; ++i) {
            const auto entryRva = view.u32le(*names + 4 * i);
            const auto index = view.u16le(*ordinals + 2 * i);
            // An entry of either table that lies outside the file ends the walk, and Truncated is
            // then set below.
            if (!entryRva || !index) break;
            TsampleListItem item;
            PeString text = ReadStringAtRva(view, image.SectionList, *entryRva);
            item.Name = std::move(text.Text);
            item.NameMissing = text.Missing;
            item.NameCut = text.Cut;
            nameBytes += item.Name.size();
            const auto rva = (*index < info.NumberOfFunctions && functions)
                                 ? view.u32le(*functions + 4 * std::uint64_t{*index})
                                 : std::nullopt;
            item.RvaKnown = rva.has_value();
            if (rva) {
                item.RVA = *rva;
                item.Offset = SectionRvaToOffset(image.SectionList, *rva);
                // The bounds are inclusive. For VA 0x2000 and Size 0x100, RVAs from 0x2000 through
                // 0x2100 count as forwarded.
                item.Forwarded = *rva >= dir.VirtualAddress && *rva <= dirEnd;
                if (item.Forwarded) item.Name = kForwardedPrefix + item.Name;
            }
            // For Base 1 and index 0xFFFF, the sum 0x10000 wraps to ordinal 0.
            item.Ordinal = static_cast<std::uint16_t>((std::uint64_t{*index} + info.Base) & 0xFFFF);
            t.ExportList.push_back(std::move(item));
            ++listed;
        }
    }
    // This compares with NumberOfNames rather than the capped count, so stopping at
    // kMaxExportNames also sets Truncated.
    t.Truncated = listed < info.NumberOfNames;
    return t;
}

}  // namespace kx
