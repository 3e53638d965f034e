#include "core/pe_exports.h"

#include <algorithm>

namespace kx {

namespace {

constexpr std::uint64_t kExportDirectorySize = 40;

}  // namespace

ExportTable BuildExportList(ByteView view, const PeImage& image) {
    ExportTable t;
    const DataDirectory dir = image.DataDirectories[0];
    if (dir.VirtualAddress == 0) return t;
    t.NoExportTable = false;

    // The directory is a fixed window: bytes it lacks read as zero.
    const auto dirOffset = RvaToFileOffset(image, dir.VirtualAddress);
    const ByteView d = dirOffset ? view.clamp(*dirOffset, kExportDirectorySize) : ByteView();
    t.DirectoryShort = d.size() < kExportDirectorySize;
    ExportDirectoryInfo& info = t.Directory;
    info.Characteristics = d.u32z(0);
    const std::uint32_t nameRva = d.u32z(12);
    info.Base = d.u32z(16);
    info.NumberOfFunctions = d.u32z(20);
    info.NumberOfNames = d.u32z(24);
    info.AddressOfFunctions = d.u32z(28);
    info.AddressOfNames = d.u32z(32);
    info.AddressOfNameOrdinals = d.u32z(36);
    PeString name = ReadStringAtRva(view, image.SectionList, nameRva);
    info.Name = std::move(name.Text);
    info.NameMissing = name.Missing;
    info.NameCut = name.Cut;

    const auto functions = RvaToFileOffset(image, info.AddressOfFunctions);
    const auto names = RvaToFileOffset(image, info.AddressOfNames);
    const auto ordinals = RvaToFileOffset(image, info.AddressOfNameOrdinals);
    const std::uint64_t dirEnd = std::uint64_t{dir.VirtualAddress} + dir.Size;
    std::size_t listed = 0;
    std::size_t nameBytes = 0;
    if (names && ordinals) {
        const std::uint64_t wanted = std::min<std::uint64_t>(info.NumberOfNames, pe_limits::kMaxExportNames);
        for (std::uint64_t i = 0; i < wanted && nameBytes < pe_limits::kMaxNameBytesPerTable; ++i) {
            const auto entryRva = view.u32le(*names + 4 * i);
            const auto index = view.u16le(*ordinals + 2 * i);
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
                item.Forwarded = *rva >= dir.VirtualAddress && *rva <= dirEnd;
                if (item.Forwarded) item.Name = kForwardedPrefix + item.Name;
            }
            item.Ordinal = static_cast<std::uint16_t>((std::uint64_t{*index} + info.Base) & 0xFFFF);
            t.ExportList.push_back(std::move(item));
            ++listed;
        }
    }
    t.Truncated = listed < info.NumberOfNames;
    return t;
}

}  // namespace kx
