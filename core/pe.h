// PE images: validation, the header model, the section table, the data
// directories and the two ways of turning an RVA into a file offset.
//
// Everything here reads through ByteView: the NT headers come from a header
// window of the first 4,096 bytes in which missing bytes read as zero; the
// section table is read from the view and stops at the first entry that
// leaves it. All sums of RVAs, sizes and offsets are formed in 64 bits.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/byte_view.h"
#include "core/pe_limits.h"

namespace kx {

// True when the view starts with "MZ" and e_lfanew (signed, at offset 60)
// points, within the first 2,048 bytes (0 <= e_lfanew <= 2044), at
// "PE\0\0". Bytes past the end of a short view count as zero.
bool IsValidPE(ByteView view);

// One data directory entry.
struct DataDirectory {
    std::uint32_t VirtualAddress = 0;
    std::uint32_t Size = 0;
};

// One section-table entry. `Name` is the 8-byte Name field up to its first
// zero byte (all 8 bytes when it holds none), as raw 8-bit text.
struct SectionInfo {
    std::string Name;
    std::uint32_t VirtualSize = 0;
    std::uint32_t VirtualAddress = 0;
    std::uint32_t SizeOfRawData = 0;
    std::uint32_t PointerToRawData = 0;
    std::uint32_t Characteristics = 0;
};

// The entry point: its RVA and, when a section's raw data holds it (by
// RvaToFileOffset), its file offset. No section -> no RawOffset.
struct EntryPointInfo {
    std::uint32_t Rva = 0;
    std::optional<std::uint32_t> RawOffset;
};

// A header address as the image places it when loaded at ImageBase: ImageBase
// plus a small offset, formed without wrapping (`carry` is the 65th bit, set
// only when a PE32+ ImageBase lies within a few KB of 2^64).
struct HeaderAddress {
    std::uint64_t low = 0;
    bool carry = false;
};

// Optional header Magic values. Anything other than kPe32PlusMagic is read
// with the PE32 layout.
inline constexpr std::uint16_t kPe32Magic = 0x10B;
inline constexpr std::uint16_t kPe32PlusMagic = 0x20B;

// The header model of one image: every value the PE Info page shows.
struct PeImage {
    std::int32_t e_lfanew = 0;

    // File header.
    std::uint16_t Machine = 0;
    std::uint16_t NumberOfSections = 0;  // as the header says (SectionList may hold fewer)
    std::uint32_t TimeDateStamp = 0;
    std::uint16_t SizeOfOptionalHeader = 0;
    std::uint16_t FileCharacteristics = 0;

    // Optional header. `Magic` decides the layout: PE32+ (0x20B) has an
    // 8-byte ImageBase and its data directories 16 bytes further on.
    std::uint16_t Magic = 0;
    bool Pe32Plus = false;
    std::uint32_t AddressOfEntryPoint = 0;
    std::uint64_t ImageBase = 0;
    std::uint32_t SectionAlignment = 0;
    std::uint32_t FileAlignment = 0;
    std::uint32_t SizeOfImage = 0;
    std::uint32_t SizeOfHeaders = 0;
    std::uint32_t CheckSum = 0;
    std::uint16_t Subsystem = 0;
    std::uint32_t NumberOfRvaAndSizes = 0;  // shown only; the 15 entries are always read

    // Entries 0 to 14 (0 = export table, 1 = import table).
    std::array<DataDirectory, pe_limits::kDirectoryCount> DataDirectories{};

    // File offsets of the header parts: the NT headers at e_lfanew, the
    // optional header 24 bytes on, the data directories 96 (PE32) or 112
    // (PE32+) bytes into the optional header, and the section table right
    // after SizeOfOptionalHeader bytes of optional header.
    std::uint64_t OptionalHeaderOffset = 0;
    std::uint64_t DirectoriesOffset = 0;
    std::uint64_t SectionTableOffset = 0;

    // The five header addresses: ImageBase plus 0, e_lfanew, e_lfanew + 24,
    // the directories' offset and the section table's offset.
    HeaderAddress MZHeader, PEHeader, OptionalHeader, DirectoriesStart, SectionsStart;

    EntryPointInfo EntryPoint;

    // Section-table entries in table order. It holds fewer than
    // NumberOfSections entries when the table leaves the view or passes
    // kMaxSections; `SectionsTruncated` then says so.
    std::vector<SectionInfo> SectionList;
    bool SectionsTruncated = false;

    // True when the NT headers (up to the end of the data directories) reach
    // past the end of the file: the missing bytes were read as zero.
    bool HeadersShort = false;
};

// Reads the header model of an image that passed IsValidPE. Returns absent
// when the view does not pass IsValidPE. Never reads outside the view.
std::optional<PeImage> ReadPeImage(ByteView view);

// The file offset of the byte at `rva`: the first section in table order with
// VirtualAddress <= rva < VirtualAddress + SizeOfRawData holds it, and the
// offset is PointerToRawData + (rva - VirtualAddress). Absent when no section
// holds it (every RVA in the headers, every RVA beyond a section's raw data)
// or when the sum does not fit in 32 bits. The offset may lie past the end of
// the file; readers check it against the view.
std::optional<std::uint32_t> RvaToFileOffset(const std::vector<SectionInfo>& sections, std::uint32_t rva);
// The index of the section RvaToFileOffset takes: the first in table order
// whose raw data holds the RVA (VirtualAddress <= rva < VirtualAddress +
// SizeOfRawData); none when no section's raw data holds it.
std::optional<std::size_t> FindRawSection(const std::vector<SectionInfo>& sections, std::uint32_t rva);
inline std::optional<std::uint32_t> RvaToFileOffset(const PeImage& image, std::uint32_t rva) {
    return RvaToFileOffset(image.SectionList, rva);
}

// A zero-terminated 8-bit name at an RVA (library, function and export
// names): at most kMaxNameLength bytes, ending at the end of the view.
struct PeString {
    std::string Text;
    bool Missing = false;  // the RVA lies in no section's raw data or outside the view
    bool Cut = false;      // no terminator before the end of the view or the limit
};
PeString ReadStringAtRva(ByteView view, const std::vector<SectionInfo>& sections, std::uint32_t rva);
// The same at a file offset.
PeString ReadStringAt(ByteView view, std::uint64_t offset);

// The index of the first section with VirtualAddress <= rva <=
// VirtualAddress + VirtualSize (both ends included, the sum taken without
// wrapping), or absent.
std::optional<std::size_t> FindSection(const std::vector<SectionInfo>& sections, std::uint32_t rva);

// PointerToRawData + (rva - VirtualAddress) of the section FindSection finds;
// 0 when no section holds the RVA or the sum does not fit in 32 bits (use
// FindSection to tell that case from a real offset 0).
std::uint32_t SectionRvaToOffset(const std::vector<SectionInfo>& sections, std::uint32_t rva);

// The captions of data directories 0 to 14.
extern const std::array<const char*, pe_limits::kDirectoryCount> PeDirectoryNames;

// The fifteen section flags that the characteristics viewer spells out, top
// to bottom: caption, mask and the flag's standard name.
struct SectionFlag {
    const char* caption;
    std::uint32_t mask;
    const char* standardName;
};
extern const std::array<SectionFlag, 15> kSectionFlags;

// One section row of the page, formatted: name, RVA, virtual size, raw
// offset, raw size, characteristics.
struct SectionRowText {
    std::string Name, Rva, VirtualSize, RawOffset, RawSize, Characteristics;
};
// One directory row: caption, RVA, size.
struct DirectoryRowText {
    std::string Directory, Rva, Size;
};

// Every text the PE Info page shows for an image, named after its control.
// Numbers are 8-digit upper-case hexadecimal; a PE32+ ImageBase and the five
// header addresses of a PE32+ image use 16 digits. EntryPointRAW is "-" when
// the entry point has no file offset.
struct PeMainInfoText {
    std::string EntryPointRVA, EntryPointRAW;
    std::string ImageBaseMemo, SizeOfImageMemo, SizeOfHeadersMemo, FileAlignmentMemo, CheckSumMemo,
        SectionAlignmentMemo, NumberOfSectionsMemo;
    std::string MZHeaderMemo, PEHeaderMemo, OptionalHeaderMemo, DirectoriesStartMemo, SectionStartMemo;
    std::vector<DirectoryRowText> Directories;  // always 15 rows
    std::vector<SectionRowText> Sections;       // one per SectionList entry
    bool SectionsTruncated = false;             // show "(truncated)" under the list
};
PeMainInfoText FormatPeMainInfo(const PeImage& image);

// The text shown when the entry point has no file offset.
inline constexpr const char* kNoOffsetText = "-";

}  // namespace kx
