// Where the reader finds each field: offsets within the PE/COFF structures,
// counted from the start of each structure, and the structures' sizes. The
// readers name these instead of writing numbers; the tests build their images
// with their own numbers (tests/common/pe_builder.h), so a wrong offset here
// shows as a failing test rather than agreeing with itself.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kx::pe_layout {

// DOS header, at the start of the file.
namespace dos {
inline constexpr std::uint64_t e_magic = 0;
inline constexpr std::uint64_t e_lfanew = 60;
}  // namespace dos

// NT headers, at e_lfanew: the signature, the COFF file header, then the
// optional header.
namespace nt {
inline constexpr std::uint64_t Signature = 0;
inline constexpr std::uint64_t Machine = 4;
inline constexpr std::uint64_t NumberOfSections = 6;
inline constexpr std::uint64_t TimeDateStamp = 8;
inline constexpr std::uint64_t SizeOfOptionalHeader = 20;
inline constexpr std::uint64_t Characteristics = 22;
inline constexpr std::uint64_t OptionalHeader = 24;  // signature (4) + COFF file header (20)
}  // namespace nt

// Optional header, PE32 and PE32+ where they differ.
namespace optional_header {
inline constexpr std::uint64_t Magic = 0;
inline constexpr std::uint64_t AddressOfEntryPoint = 16;
inline constexpr std::uint64_t ImageBase32 = 28;  // u32 in PE32
inline constexpr std::uint64_t ImageBase64 = 24;  // u64 in PE32+ (BaseOfData is gone)
inline constexpr std::uint64_t SectionAlignment = 32;
inline constexpr std::uint64_t FileAlignment = 36;
inline constexpr std::uint64_t SizeOfImage = 56;
inline constexpr std::uint64_t SizeOfHeaders = 60;
inline constexpr std::uint64_t CheckSum = 64;
inline constexpr std::uint64_t Subsystem = 68;
inline constexpr std::uint64_t DataDirectory32 = 96;   // NumberOfRvaAndSizes is the u32 just before
inline constexpr std::uint64_t DataDirectory64 = 112;
}  // namespace optional_header

// One data directory entry, and the entries the readers use.
namespace directory {
inline constexpr std::size_t Export = 0;
inline constexpr std::size_t Import = 1;
inline constexpr std::uint64_t VirtualAddress = 0;
inline constexpr std::uint64_t Size = 4;
inline constexpr std::uint64_t EntrySize = 8;
}  // namespace directory

// One section header of the section table.
namespace section {
inline constexpr std::uint64_t Name = 0;
inline constexpr std::uint64_t NameLength = 8;
inline constexpr std::uint64_t VirtualSize = 8;
inline constexpr std::uint64_t VirtualAddress = 12;
inline constexpr std::uint64_t SizeOfRawData = 16;
inline constexpr std::uint64_t PointerToRawData = 20;
inline constexpr std::uint64_t Characteristics = 36;
inline constexpr std::uint64_t HeaderSize = 40;
}  // namespace section

// One import descriptor of the import directory.
namespace import_descriptor {
inline constexpr std::uint64_t OriginalFirstThunk = 0;
inline constexpr std::uint64_t Name = 12;
inline constexpr std::uint64_t FirstThunk = 16;
inline constexpr std::uint64_t Size = 20;
}  // namespace import_descriptor

// The export directory.
namespace export_directory {
inline constexpr std::uint64_t Characteristics = 0;
inline constexpr std::uint64_t Name = 12;
inline constexpr std::uint64_t Base = 16;
inline constexpr std::uint64_t NumberOfFunctions = 20;
inline constexpr std::uint64_t NumberOfNames = 24;
inline constexpr std::uint64_t AddressOfFunctions = 28;
inline constexpr std::uint64_t AddressOfNames = 32;
inline constexpr std::uint64_t AddressOfNameOrdinals = 36;
inline constexpr std::uint64_t Size = 40;
}  // namespace export_directory

}  // namespace kx::pe_layout
