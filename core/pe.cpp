#include "core/pe.h"

#include <algorithm>
#include <cstring>

#include "core/pe_format.h"
#include "core/pe_layout.h"

namespace kx {

namespace {

namespace dos = pe_layout::dos;
namespace nt = pe_layout::nt;
namespace opt_header = pe_layout::optional_header;
namespace directory = pe_layout::directory;
namespace section = pe_layout::section;

constexpr std::uint16_t kDosMagic = 0x5A4D;
constexpr std::uint32_t kPeSignature = 0x00004550;

HeaderAddress AddressAt(std::uint64_t base, std::uint64_t offset) {
    HeaderAddress a;
    a.low = base + offset;
    a.carry = a.low < base;
    return a;
}

std::string FormatAddress(const HeaderAddress& a, int width) {
    if (!a.carry) return HexPad(a.low, width);
    return "1" + HexPad(a.low, 16);
}

}  // namespace

bool IsValidPE(ByteView view) {
    const ByteView window = view.clamp(0, pe_limits::kValidityWindow);
    if (window.u16z(dos::e_magic) != kDosMagic) return false;
    const auto lfanew = static_cast<std::int32_t>(window.u32z(dos::e_lfanew));
    if (lfanew < 0 || lfanew > static_cast<std::int32_t>(pe_limits::kValidityWindow - 4)) return false;
    return window.u32z(static_cast<std::uint64_t>(lfanew) + nt::Signature) == kPeSignature;
}

std::optional<PeImage> ReadPeImage(ByteView view) {
    if (!IsValidPE(view)) return std::nullopt;
    PeImage img;
    const ByteView hw = view.clamp(0, pe_limits::kHeaderWindow);
    img.e_lfanew = static_cast<std::int32_t>(hw.u32z(dos::e_lfanew));
    const std::uint64_t ntAt = static_cast<std::uint64_t>(img.e_lfanew);
    const std::uint64_t opt = ntAt + nt::OptionalHeader;

    img.Machine = hw.u16z(ntAt + nt::Machine);
    img.NumberOfSections = hw.u16z(ntAt + nt::NumberOfSections);
    img.TimeDateStamp = hw.u32z(ntAt + nt::TimeDateStamp);
    img.SizeOfOptionalHeader = hw.u16z(ntAt + nt::SizeOfOptionalHeader);
    img.FileCharacteristics = hw.u16z(ntAt + nt::Characteristics);

    img.Magic = hw.u16z(opt + opt_header::Magic);
    img.Pe32Plus = img.Magic == kPe32PlusMagic;
    img.AddressOfEntryPoint = hw.u32z(opt + opt_header::AddressOfEntryPoint);
    img.ImageBase = img.Pe32Plus ? hw.u64z(opt + opt_header::ImageBase64) : hw.u32z(opt + opt_header::ImageBase32);
    img.SectionAlignment = hw.u32z(opt + opt_header::SectionAlignment);
    img.FileAlignment = hw.u32z(opt + opt_header::FileAlignment);
    img.SizeOfImage = hw.u32z(opt + opt_header::SizeOfImage);
    img.SizeOfHeaders = hw.u32z(opt + opt_header::SizeOfHeaders);
    img.CheckSum = hw.u32z(opt + opt_header::CheckSum);
    img.Subsystem = hw.u16z(opt + opt_header::Subsystem);
    const std::uint64_t dirs = opt + (img.Pe32Plus ? opt_header::DataDirectory64 : opt_header::DataDirectory32);
    img.NumberOfRvaAndSizes = hw.u32z(dirs - 4);
    for (std::size_t i = 0; i < img.DataDirectories.size(); ++i) {
        const std::uint64_t entry = dirs + directory::EntrySize * i;
        img.DataDirectories[i].VirtualAddress = hw.u32z(entry + directory::VirtualAddress);
        img.DataDirectories[i].Size = hw.u32z(entry + directory::Size);
    }
    img.HeadersShort = !view.contains(0, dirs + directory::EntrySize * pe_limits::kDirectoryCount);

    img.OptionalHeaderOffset = opt;
    img.DirectoriesOffset = dirs;
    img.SectionTableOffset = opt + img.SizeOfOptionalHeader;
    img.MZHeader = AddressAt(img.ImageBase, 0);
    img.PEHeader = AddressAt(img.ImageBase, ntAt);
    img.OptionalHeader = AddressAt(img.ImageBase, opt);
    img.DirectoriesStart = AddressAt(img.ImageBase, dirs);
    img.SectionsStart = AddressAt(img.ImageBase, img.SectionTableOffset);

    const std::size_t wanted = std::min<std::size_t>(img.NumberOfSections, pe_limits::kMaxSections);
    img.SectionList.reserve(wanted);
    for (std::size_t i = 0; i < wanted; ++i) {
        auto entry = view.sub(img.SectionTableOffset + section::HeaderSize * i, section::HeaderSize);
        if (!entry) break;
        SectionInfo s;
        const auto name = entry->cstring(section::Name, section::NameLength);
        s.Name = name ? name->text : std::string();
        s.VirtualSize = entry->u32z(section::VirtualSize);
        s.VirtualAddress = entry->u32z(section::VirtualAddress);
        s.SizeOfRawData = entry->u32z(section::SizeOfRawData);
        s.PointerToRawData = entry->u32z(section::PointerToRawData);
        s.Characteristics = entry->u32z(section::Characteristics);
        img.SectionList.push_back(std::move(s));
    }
    img.SectionsTruncated = img.SectionList.size() < img.NumberOfSections;

    img.EntryPoint.Rva = img.AddressOfEntryPoint;
    img.EntryPoint.RawOffset = RvaToFileOffset(img.SectionList, img.AddressOfEntryPoint);
    return img;
}

std::optional<std::size_t> FindRawSection(const std::vector<SectionInfo>& sections, std::uint32_t rva) {
    for (std::size_t i = 0; i < sections.size(); ++i) {
        const std::uint64_t start = sections[i].VirtualAddress;
        if (rva >= start && rva < start + sections[i].SizeOfRawData) return i;
    }
    return std::nullopt;
}

std::optional<std::uint32_t> RvaToFileOffset(const std::vector<SectionInfo>& sections, std::uint32_t rva) {
    const auto i = FindRawSection(sections, rva);
    if (!i) return std::nullopt;
    const SectionInfo& s = sections[*i];
    const std::uint64_t offset = std::uint64_t{s.PointerToRawData} + (rva - s.VirtualAddress);
    if (offset > UINT32_MAX) return std::nullopt;
    return static_cast<std::uint32_t>(offset);
}

PeString ReadStringAt(ByteView view, std::uint64_t offset) {
    auto s = view.cstring(offset, pe_limits::kMaxNameLength);
    if (!s) return PeString{{}, true, false};
    return PeString{std::move(s->text), false, s->cut};
}

PeString ReadStringAtRva(ByteView view, const std::vector<SectionInfo>& sections, std::uint32_t rva) {
    const auto offset = RvaToFileOffset(sections, rva);
    if (!offset) return PeString{{}, true, false};
    return ReadStringAt(view, *offset);
}

std::optional<std::size_t> FindSection(const std::vector<SectionInfo>& sections, std::uint32_t rva) {
    for (std::size_t i = 0; i < sections.size(); ++i) {
        const std::uint64_t start = sections[i].VirtualAddress;
        if (rva >= start && rva <= start + sections[i].VirtualSize) return i;
    }
    return std::nullopt;
}

std::uint32_t SectionRvaToOffset(const std::vector<SectionInfo>& sections, std::uint32_t rva) {
    const auto i = FindSection(sections, rva);
    if (!i) return 0;
    const auto& s = sections[*i];
    const std::uint64_t offset = std::uint64_t{s.PointerToRawData} + (rva - s.VirtualAddress);
    return offset > UINT32_MAX ? 0 : static_cast<std::uint32_t>(offset);
}

const std::array<const char*, pe_limits::kDirectoryCount> PeDirectoryNames = {
    "Export table", "Import table",  "Resource",   "Exception",    "Security",
    "Relocations",  "Debug datas",   "Description", "Global PTR",  "TLS table",
    "Load config",  "Bound import",  "Import address table", "Delay Import descriptor", "COM+ Runtime Header",
};

const std::array<SectionFlag, 15> kSectionFlags = {{
    {"Shareable in memory", 0x10000000, "IMAGE_SCN_MEM_SHARED"},
    {"Executable as code", 0x20000000, "IMAGE_SCN_MEM_EXECUTE"},
    {"Readable", 0x40000000, "IMAGE_SCN_MEM_READ"},
    {"Writeable", 0x80000000, "IMAGE_SCN_MEM_WRITE"},
    {"Contains extended relocations", 0x01000000, "IMAGE_SCN_LNK_NRELOC_OVFL"},
    {"Discardable as needed", 0x02000000, "IMAGE_SCN_MEM_DISCARDABLE"},
    {"Can't be cached", 0x04000000, "IMAGE_SCN_MEM_NOT_CACHED"},
    {"Not pageable", 0x08000000, "IMAGE_SCN_MEM_NOT_PAGED"},
    {"Contains COMDAT data", 0x00001000, "IMAGE_SCN_LNK_COMDAT"},
    {"Contains comments or other infos", 0x00000200, "IMAGE_SCN_LNK_INFO"},
    {"Won't become part of the image", 0x00000800, "IMAGE_SCN_LNK_REMOVE"},
    {"Contains executable code", 0x00000020, "IMAGE_SCN_CNT_CODE"},
    {"Contains initialized data", 0x00000040, "IMAGE_SCN_CNT_INITIALIZED_DATA"},
    {"Contains uninitialized data", 0x00000080, "IMAGE_SCN_CNT_UNINITIALIZED_DATA"},
    {"Shouldn't be padded to next boundary", 0x00000008, "IMAGE_SCN_TYPE_NO_PAD"},
}};

PeMainInfoText FormatPeMainInfo(const PeImage& img) {
    PeMainInfoText t;
    const int addressWidth = img.Pe32Plus ? 16 : 8;
    t.EntryPointRVA = Hex8(img.EntryPoint.Rva);
    t.EntryPointRAW = img.EntryPoint.RawOffset ? Hex8(*img.EntryPoint.RawOffset) : kNoOffsetText;
    t.ImageBaseMemo = HexPad(img.ImageBase, addressWidth);
    t.SizeOfImageMemo = Hex8(img.SizeOfImage);
    t.SizeOfHeadersMemo = Hex8(img.SizeOfHeaders);
    t.FileAlignmentMemo = Hex8(img.FileAlignment);
    t.CheckSumMemo = Hex8(img.CheckSum);
    t.SectionAlignmentMemo = Hex8(img.SectionAlignment);
    t.NumberOfSectionsMemo = Hex8(img.NumberOfSections);
    t.MZHeaderMemo = FormatAddress(img.MZHeader, addressWidth);
    t.PEHeaderMemo = FormatAddress(img.PEHeader, addressWidth);
    t.OptionalHeaderMemo = FormatAddress(img.OptionalHeader, addressWidth);
    t.DirectoriesStartMemo = FormatAddress(img.DirectoriesStart, addressWidth);
    t.SectionStartMemo = FormatAddress(img.SectionsStart, addressWidth);
    for (std::size_t i = 0; i < img.DataDirectories.size(); ++i)
        t.Directories.push_back({PeDirectoryNames[i], Hex8(img.DataDirectories[i].VirtualAddress),
                                 Hex8(img.DataDirectories[i].Size)});
    for (const auto& s : img.SectionList)
        t.Sections.push_back({s.Name, Hex8(s.VirtualAddress), Hex8(s.VirtualSize), Hex8(s.PointerToRawData),
                              Hex8(s.SizeOfRawData), Hex8(s.Characteristics)});
    t.SectionsTruncated = img.SectionsTruncated;
    return t;
}

}  // namespace kx
