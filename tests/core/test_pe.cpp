/*
 * Tests the PE header reader and the text summary built from it, using images from PeBuilder or
 * raw byte buffers made by Stub and PutPe. The validity cases bound where e_lfanew may point and
 * require IsValidPE and ReadPeImage to agree. The summary cases check header addresses and fields
 * as hex text for PE32 and PE32+, including a section table placed by SizeOfOptionalHeader and
 * sums that pass 32 or 64 bits. The RVA cases pin down how RvaToFileOffset, FindSection and
 * SectionRvaToOffset each bound a section, and a final test checks the section-flag table.
 */
#include <gtest/gtest.h>

#include <functional>

#include "core/pe.h"
#include "core/pe_format.h"
#include "tests/common/pe_builder.h"

using namespace kx;
using kxtest::PeBuilder;
using kxtest::PeImageBytes;

namespace {

// A failed parse is recorded as a test failure, and a default PeImage comes back so the calling
// test can still run to its end.
PeImage Read(const PeImageBytes& img) {
    auto pe = ReadPeImage(img.view());
    EXPECT_TRUE(pe);
    return pe ? *pe : PeImage{};
}

// Builds a zero-filled buffer with "MZ" at 0 and e_lfanew little-endian at offset 60; size must be
// at least 64.
std::vector<std::uint8_t> Stub(std::uint32_t lfanew, std::size_t size) {
    std::vector<std::uint8_t> b(size, 0);
    b[0] = 'M';
    b[1] = 'Z';
    for (int i = 0; i < 4; ++i) b[60 + i] = static_cast<std::uint8_t>(lfanew >> (8 * i));
    return b;
}

// Writes only the first `bytes` of the four-byte signature and never past the buffer, so a case
// can make the file end partway through the signature.
void PutPe(std::vector<std::uint8_t>& b, std::size_t at, std::size_t bytes = 4) {
    const char sig[4] = {'P', 'E', 0, 0};
    for (std::size_t i = 0; i < bytes && at + i < b.size(); ++i) b[at + i] = static_cast<std::uint8_t>(sig[i]);
}

}  // namespace

// The Hex functions set a minimum width, not a maximum: 0x100000000 keeps all nine digits, and a
// width of 0 still prints one digit for 0. Digits are upper case.
TEST(PeFormat, HexPadsToAMinimumWidth) {
    EXPECT_EQ(Hex8(0x400000), "00400000");
    EXPECT_EQ(Hex4(0x10), "0010");
    EXPECT_EQ(Hex8(0x100000000ULL), "100000000");
    EXPECT_EQ(Hex16(0x140000000ULL), "0000000140000000");
    EXPECT_EQ(HexPad(0xABCDEF, 2), "ABCDEF");
    EXPECT_EQ(HexPad(0, 0), "0");
}

TEST(PeValidity, OnlyMzWithPeSignatureWithinTheFirst2048Bytes) {
    struct Case {
        const char* what;
        std::function<std::vector<std::uint8_t>()> make;
        bool valid;
    };
    // The signature must start at or before 2044 so that its four bytes end within the first 2048:
    // 2044 + 4 = 2048 passes, while 2045 fails even in a 4096-byte file. 0xFFFFFFF0 fails as a
    // negative e_lfanew. A 0x42-byte file with only "PE" at 0x40 passes, because the two missing
    // bytes read as zeros.
    const Case cases[] = {
        {"usual", [] { auto b = Stub(0x80, 0x200); PutPe(b, 0x80); return b; }, true},
        {"e_lfanew 2044, the last place", [] { auto b = Stub(2044, 2048); PutPe(b, 2044); return b; }, true},
        {"e_lfanew 2045", [] { auto b = Stub(2045, 4096); PutPe(b, 2045); return b; }, false},
        {"e_lfanew negative", [] { auto b = Stub(0xFFFFFFF0, 0x200); PutPe(b, 0x80); return b; }, false},
        {"e_lfanew past the end", [] { return Stub(0x300, 0x100); }, false},
        {"short file ends after PE: zeros complete it",
         [] { auto b = Stub(0x40, 0x42); PutPe(b, 0x40, 2); return b; }, true},
        {"e_lfanew points at other bytes", [] { auto b = Stub(0x80, 0x200); b[0x80] = 'N'; b[0x81] = 'E'; return b; }, false},
        {"ZM is no DOS header", [] { auto b = Stub(0x80, 0x200); PutPe(b, 0x80); b[0] = 'Z'; b[1] = 'M'; return b; }, false},
        {"empty file", [] { return std::vector<std::uint8_t>(); }, false},
        {"two bytes MZ", [] { return std::vector<std::uint8_t>{'M', 'Z'}; }, false},
    };
    for (const auto& c : cases) {
        const auto b = c.make();
        EXPECT_EQ(IsValidPE(ByteView(b.data(), b.size())), c.valid) << c.what;
        // Both functions must give the same answer on every case here.
        EXPECT_EQ(ReadPeImage(ByteView(b.data(), b.size())).has_value(), c.valid) << c.what;
    }
}

TEST(PeSummary, UsualPe32ShowsThePageValues) {
    PeBuilder b;
    b.checkSum = 0x1234;
    b.sections.push_back({"ABCDEFGH", 0x2000, 0x800, 0x200, 0xC0000040, {}, {}});
    b.directories[15] = {0x9999, 0x10};  // never shown
    b.directories[2] = {0x3000, 0x40};
    const auto img = b.Build();
    const PeImage pe = Read(img);
    const PeMainInfoText t = FormatPeMainInfo(pe);
    EXPECT_FALSE(pe.Pe32Plus);
    EXPECT_EQ(t.EntryPointRVA, "00001000");
    // The entry RVA 0x1000 is the first section's start, so its raw offset is that section's raw
    // data pointer.
    EXPECT_EQ(t.EntryPointRAW, Hex8(img.layout.sectionRaw[0]));
    EXPECT_EQ(t.ImageBaseMemo, "00400000");
    EXPECT_EQ(t.SizeOfImageMemo, "00003000");
    EXPECT_EQ(t.SizeOfHeadersMemo, "00000200");
    EXPECT_EQ(t.FileAlignmentMemo, "00000200");
    EXPECT_EQ(t.SectionAlignmentMemo, "00001000");
    EXPECT_EQ(t.CheckSumMemo, "00001234");
    // The count is two: the builder's own section plus the one added above.
    EXPECT_EQ(t.NumberOfSectionsMemo, "00000002");
    // Header addresses are the image base plus file offsets. The PE header is at 0x400000 + 0x80,
    // the optional header is 24 bytes later at 0x400098, and the directories begin 96 bytes into
    // it at 0x4000F8.
    EXPECT_EQ(t.MZHeaderMemo, "00400000");
    EXPECT_EQ(t.PEHeaderMemo, "00400080");
    EXPECT_EQ(t.OptionalHeaderMemo, "00400098");
    EXPECT_EQ(t.DirectoriesStartMemo, "004000F8");
    // The usual PE32 image: the table after 224 bytes of optional header is
    // the fixed place e_lfanew + 248.
    EXPECT_EQ(t.SectionStartMemo, Hex8(0x400000 + 0x80 + 248));
    ASSERT_EQ(t.Directories.size(), 15u);
    EXPECT_EQ(t.Directories[0].Directory, "Export table");
    EXPECT_EQ(t.Directories[14].Directory, "COM+ Runtime Header");
    EXPECT_EQ(t.Directories[0].Rva, "00000000");
    EXPECT_EQ(t.Directories[0].Size, "00000000");
    // Rows follow directory index, so row 2 carries the 0x3000/0x40 set above, and rows never set
    // read as zeros.
    EXPECT_EQ(t.Directories[2].Rva, "00003000");
    EXPECT_EQ(t.Directories[2].Size, "00000040");
    ASSERT_EQ(t.Sections.size(), 2u);
    // ".text" comes from the builder's default section. The added section keeps its full
    // eight-character name.
    EXPECT_EQ(t.Sections[0].Name, ".text");
    EXPECT_EQ(t.Sections[1].Name, "ABCDEFGH");
    EXPECT_EQ(t.Sections[1].Rva, "00002000");
    EXPECT_EQ(t.Sections[1].VirtualSize, "00000800");
    EXPECT_EQ(t.Sections[1].RawOffset, Hex8(img.layout.sectionRaw[1]));
    EXPECT_EQ(t.Sections[1].RawSize, "00000200");
    EXPECT_EQ(t.Sections[1].Characteristics, "C0000040");
    EXPECT_FALSE(t.SectionsTruncated);
}

TEST(PeSummary, Pe32PlusReadsItsOwnLayout) {
    PeBuilder b;
    b.pe32plus = true;
    b.imageBase = 0x00007FF712340000ULL;
    b.directories[2] = {0x5000, 0x60};
    const auto img = b.Build();
    const PeImage pe = Read(img);
    const PeMainInfoText t = FormatPeMainInfo(pe);
    EXPECT_TRUE(pe.Pe32Plus);
    // Pe32Plus goes with the optional header's magic being kPe32PlusMagic.
    EXPECT_EQ(pe.Magic, kPe32PlusMagic);
    EXPECT_EQ(t.ImageBaseMemo, "00007FF712340000");
    EXPECT_EQ(t.PEHeaderMemo, "00007FF712340080");
    EXPECT_EQ(t.DirectoriesStartMemo, "00007FF712340108");  // 24 + 112 bytes on
    EXPECT_EQ(t.SectionStartMemo, "00007FF712340188");      // 24 + 240 bytes on
    EXPECT_EQ(t.Directories[2].Rva, "00005000");
    EXPECT_EQ(t.Directories[2].Size, "00000060");
    // The single default section ends at 0x2000, which is the SizeOfImage shown.
    EXPECT_EQ(t.SizeOfImageMemo, "00002000");
    ASSERT_EQ(pe.SectionList.size(), 1u);
    EXPECT_EQ(t.EntryPointRAW, Hex8(img.layout.sectionRaw[0]));
}

TEST(PeSummary, SectionTableFollowsSizeOfOptionalHeader) {
    PeBuilder b;
    // This is 64 bytes more than the usual 224, so a table taken from the fixed e_lfanew + 248
    // would land 64 bytes too early.
    b.sizeOfOptionalHeader = 224 + 64;
    const auto img = b.Build();
    const PeImage pe = Read(img);
    // 0x80 + 24 + 288 = 0x1B8: the signature and file header, then the declared optional-header
    // size.
    EXPECT_EQ(pe.SectionTableOffset, 0x80u + 24 + 288);
    EXPECT_EQ(FormatPeMainInfo(pe).SectionStartMemo, Hex8(0x400000 + 0x80 + 24 + 288));
    ASSERT_EQ(pe.SectionList.size(), 1u);
    EXPECT_EQ(pe.SectionList[0].Name, ".text");
    // The entry's raw offset is still found, so the sections were read from the moved table.
    EXPECT_EQ(pe.EntryPoint.RawOffset, img.layout.sectionRaw[0]);
}

TEST(PeSummary, HeaderAddressesNeverWrapAt32Bits) {
    PeBuilder b;
    b.imageBase = 0xFFFFFF00;
    b.lfanew = 0x100;
    const PeMainInfoText t = FormatPeMainInfo(Read(b.Build()));
    EXPECT_EQ(t.ImageBaseMemo, "FFFFFF00");
    // 0xFFFFFF00 + 0x100 = 0x100000000, one past 32 bits. The text keeps the carry digit instead
    // of wrapping to 0.
    EXPECT_EQ(t.PEHeaderMemo, "100000000");
    EXPECT_EQ(t.OptionalHeaderMemo, "100000018");

    PeBuilder plus;
    plus.pe32plus = true;
    plus.imageBase = 0xFFFFFFFFFFFFFF00ULL;
    plus.lfanew = 0x100;
    // The PE32+ sum 0xFFFFFFFFFFFFFF00 + 0x100 is also kept whole, giving 17 digits.
    EXPECT_EQ(FormatPeMainInfo(Read(plus.Build())).PEHeaderMemo, "10000000000000000");
}

TEST(PeRva, TheTwoTranslationsDifferInTheirBound) {
    std::vector<SectionInfo> s(2);
    // Only 0x200 raw bytes back .a's 0x1000 virtual bytes, so the raw bound and the virtual bound
    // differ inside .a.
    s[0] = {".a", /*VirtualSize*/ 0x1000, /*VirtualAddress*/ 0x1000, /*SizeOfRawData*/ 0x200, /*Pointer*/ 0x400, 0};
    s[1] = {".b", 0x100, 0x1000, 0x2000, 0x800, 0};  // overlaps: the first entry wins where both hold
    struct Case {
        std::uint32_t rva;
        std::optional<std::uint32_t> raw;
        std::optional<std::size_t> section;
        std::uint32_t sectionOffset;
    };
    // The three functions bound a section differently. RvaToFileOffset takes the first section
    // with VirtualAddress <= rva < VirtualAddress + SizeOfRawData. FindSection takes the first
    // with VirtualAddress <= rva <= VirtualAddress + VirtualSize. SectionRvaToOffset adds rva -
    // VirtualAddress to the PointerToRawData of FindSection's section, or gives 0 when there is
    // none. So 0x1200, past .a's raw bytes, maps through .b to 0x800 + 0x200 = 0xA00, while
    // FindSection still picks .a and gives 0x400 + 0x200 = 0x600.
    const Case cases[] = {
        {0x0FFF, std::nullopt, std::nullopt, 0},  // in the headers
        {0x1000, 0x400, 0, 0x400},
        {0x11FF, 0x5FF, 0, 0x5FF},
        {0x1200, 0xA00, 0, 0x600},  // past .a's raw data: .b's raw data holds it
        {0x2000, 0x1800, 0, 0x1400},  // VirtualAddress + VirtualSize: end included
        {0x2001, 0x1801, std::nullopt, 0},
        {0x3000, std::nullopt, std::nullopt, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(RvaToFileOffset(s, c.rva), c.raw) << std::hex << c.rva;
        EXPECT_EQ(FindSection(s, c.rva), c.section) << std::hex << c.rva;
        EXPECT_EQ(SectionRvaToOffset(s, c.rva), c.sectionOffset) << std::hex << c.rva;
    }
    // Sums are formed in 64 bits: a section at the top of the address space.
    std::vector<SectionInfo> top{{".top", 0x2000, 0xFFFFF000, 0x2000, 0x200, 0}};
    // 0xFFFFF000 + 0x2000 exceeds 32 bits, so only a 64-bit sum keeps 0xFFFFFFFF inside the
    // section.
    EXPECT_EQ(FindSection(top, 0xFFFFFFFF), 0u);
    EXPECT_EQ(RvaToFileOffset(top, 0xFFFFFFFF), 0x200u + 0xFFF);
    std::vector<SectionInfo> far{{".far", 0x1000, 0x1000, 0x1000, 0xFFFFFF00, 0}};
    // 0xFFFFFF00 + 0x200 = 0x100000100, which is past 32 bits.
    EXPECT_EQ(RvaToFileOffset(far, 0x1200), std::nullopt);  // the offset would not fit 32 bits
    // The result is 0 here too, although 0x1200 lies in .far's virtual range, because the offset
    // does not fit.
    EXPECT_EQ(SectionRvaToOffset(far, 0x1200), 0u);
}

TEST(PeSummary, EntryPointThatNoSectionHoldsHasNoRawOffset) {
    struct Case {
        const char* what;
        std::uint32_t entry;
        std::uint32_t virtualSize;
        bool sectionFound;
    };
    // Entries 0 and 0x100 lie in the headers before the section at 0x1000. 0x1800 sits in the
    // section's virtual range but past its raw bytes, so FindSection finds it while no raw offset
    // exists and the summary shows "-".
    const Case cases[] = {
        {"entry point 0", 0, 0x1000, false},
        {"in the headers", 0x100, 0x1000, false},
        {"past the image", 0x80000, 0x1000, false},
        {"in the section beyond its raw data", 0x1800, 0x1000, true},
    };
    for (const auto& c : cases) {
        PeBuilder b;
        b.entryPoint = c.entry;
        b.sections[0].virtualSize = c.virtualSize;
        const PeImage pe = Read(b.Build());
        EXPECT_FALSE(pe.EntryPoint.RawOffset) << c.what;
        EXPECT_EQ(FormatPeMainInfo(pe).EntryPointRAW, "-") << c.what;
        EXPECT_EQ(FindSection(pe.SectionList, c.entry).has_value(), c.sectionFound) << c.what;
    }
}

TEST(PeSummary, NoSectionsGiveAnEmptyListAndNoOffsets) {
    PeBuilder b;
    b.sections.clear();
    b.entryPoint = 0x1000;
    const PeImage pe = Read(b.Build());
    EXPECT_TRUE(pe.SectionList.empty());
    EXPECT_FALSE(pe.SectionsTruncated);
    EXPECT_EQ(FormatPeMainInfo(pe).NumberOfSectionsMemo, "00000000");
    // With no sections, every RVA gives 0, including the extremes 0 and 0xFFFFFFFF.
    for (std::uint32_t rva : {0u, 0x1000u, 0xFFFFFFFFu}) EXPECT_EQ(SectionRvaToOffset(pe.SectionList, rva), 0u);
}

TEST(PeSectionFlags, FifteenFlagsInWindowOrder) {
    ASSERT_EQ(kSectionFlags.size(), 15u);
    EXPECT_STREQ(kSectionFlags[0].caption, "Shareable in memory");
    // Entries follow the window's order, so index 3 holds the top bit.
    EXPECT_EQ(kSectionFlags[3].mask, 0x80000000u);
    EXPECT_STREQ(kSectionFlags[14].caption, "Shouldn't be padded to next boundary");
    std::uint32_t all = 0;
    for (const auto& f : kSectionFlags) {
        // mask & (mask - 1) clears the lowest set bit, so a result of 0 means no more than one bit
        // is set.
        EXPECT_EQ(f.mask & (f.mask - 1), 0u) << f.caption;  // one bit each
        EXPECT_EQ(all & f.mask, 0u) << f.caption;           // no bit twice
        all |= f.mask;
    }
    // Bits 20 to 23 hold the section alignment as a number, so none of them may be listed as a
    // flag.
    EXPECT_EQ(all & 0x00F00000u, 0u);  // the alignment field is not a flag
}
