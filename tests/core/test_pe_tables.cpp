// The import and export readers over images built in the test.
#include <gtest/gtest.h>

#include "core/pe.h"
#include "core/pe_exports.h"
#include "core/pe_format.h"
#include "core/pe_imports.h"
#include "tests/common/pe_builder.h"

using namespace kx;
using kxtest::PeBuilder;
using kxtest::PeImport;

namespace {

// Parses the built image with ReadPeImage and records a failed parse without stopping the test. On
// failure it returns an empty ImportList, so later size assertions fail instead of dereferencing
// an empty result.
ImportList Imports(const kxtest::PeImageBytes& img) {
    const auto pe = ReadPeImage(img.view());
    EXPECT_TRUE(pe);
    return pe ? BuildImportList(img.view(), *pe) : ImportList{};
}

// Works like Imports: a parse failure is recorded and yields an empty ExportTable.
ExportTable Exports(const kxtest::PeImageBytes& img) {
    const auto pe = ReadPeImage(img.view());
    EXPECT_TRUE(pe);
    return pe ? BuildExportList(img.view(), *pe) : ExportTable{};
}

}  // namespace

TEST(PeImports, LibrariesInDirectoryOrderWithTheirFunctions) {
    PeBuilder b;
    // The third descriptor repeats KERNEL32.DLL. The reader must keep one entry per descriptor, in
    // directory order, rather than merging entries by library name.
    b.imports = {
        {"KERNEL32.DLL", {{"ExitProcess", 0x01A2}, PeImport::ByOrdinal(0x10)}},
        {"USER32.dll", {{"MessageBoxA", 7}}},
        {"KERNEL32.DLL", {{"GetVersion", 3}}},  // a second descriptor for the same library
    };
    const auto img = b.Build();
    const ImportList list = Imports(img);
    EXPECT_FALSE(list.Truncated);
    ASSERT_EQ(list.Libraries.size(), 3u);
    EXPECT_EQ(list.Libraries[0].LibraryName, "KERNEL32.DLL");
    EXPECT_EQ(list.Libraries[1].LibraryName, "USER32.dll");
    EXPECT_EQ(list.Libraries[2].LibraryName, "KERNEL32.DLL");
    EXPECT_EQ(list.Libraries[2].Functions.at(0).Name, "GetVersion");

    const auto& k = list.Libraries[0];
    // When a lookup table is present, ThunkTable reports its RVA and the functions are read from
    // it.
    EXPECT_EQ(k.ThunkTable, img.layout.libraries[0].lookupRva);
    ASSERT_EQ(k.Functions.size(), 2u);
    EXPECT_FALSE(k.FunctionsTruncated);
    // For an import by name, Ordinal carries the hint given to the builder (0x01A2).
    EXPECT_EQ(Hex4(k.Functions[0].Ordinal), "01A2");
    EXPECT_EQ(k.Functions[0].Name, "ExitProcess");
    EXPECT_EQ(k.Functions[0].ThunkOffset, img.layout.libraries[0].lookup);
    // A named PE32 thunk holds the RVA of its hint/name entry. The builder reports that entry as a
    // file offset, so the test converts it into the data section's RVA. For example, an entry at
    // dataOffset + 0x20 is expected as dataRva + 0x20.
    EXPECT_EQ(k.Functions[0].ThunkValue, img.layout.libraries[0].hintName[0] - img.layout.dataOffset + img.layout.dataRva);
    // An ordinal thunk in PE32 sets bit 31 and keeps the ordinal in the low bits, so ordinal 0x10
    // reads as 0x80000010.
    EXPECT_EQ(Hex8(k.Functions[1].ThunkValue), "80000010");
    EXPECT_EQ(Hex4(k.Functions[1].Ordinal), "0010");
    EXPECT_EQ(k.Functions[1].Name, "(ordinal only)");
    EXPECT_TRUE(k.Functions[1].ByOrdinal);
    // PE32 thunks are 4 bytes wide, so the second function's thunk sits 4 bytes after the first.
    EXPECT_EQ(k.Functions[1].ThunkOffset, img.layout.libraries[0].lookup + 4);
}

TEST(PeImports, WithoutOriginalFirstThunkTheAddressTableIsWalked) {
    PeBuilder b;
    // With withOriginalFirstThunk set to false, the builder writes no lookup table. The reader
    // must then walk the address table instead, and both ThunkTable and the offsets point there.
    b.imports = {{"A.DLL", {{"F", 1}, {"G", 2}}, /*withOriginalFirstThunk*/ false}};
    const auto img = b.Build();
    const ImportList list = Imports(img);
    ASSERT_EQ(list.Libraries.size(), 1u);
    const auto& lib = list.Libraries[0];
    EXPECT_EQ(lib.ThunkTable, img.layout.libraries[0].addressRva);
    ASSERT_EQ(lib.Functions.size(), 2u);
    EXPECT_EQ(lib.Functions[0].ThunkOffset, img.layout.libraries[0].address);
    EXPECT_EQ(lib.Functions[1].ThunkOffset, img.layout.libraries[0].address + 4);
    EXPECT_EQ(lib.Functions[1].Name, "G");
}

// A descriptor with no functions still yields a library with an empty, untruncated list. An image
// with no import directory at all yields an empty list that is not marked truncated.
TEST(PeImports, EmptyTablesAndNoTable) {
    PeBuilder b;
    b.imports = {{"EMPTY.DLL", {}}};
    const ImportList list = Imports(b.Build());
    ASSERT_EQ(list.Libraries.size(), 1u);
    EXPECT_TRUE(list.Libraries[0].Functions.empty());
    EXPECT_FALSE(list.Libraries[0].FunctionsTruncated);

    const ImportList none = Imports(PeBuilder().Build());
    EXPECT_TRUE(none.empty());
    EXPECT_FALSE(none.Truncated);
}

// PE32+ thunks are 8 bytes wide, and the ordinal flag moves to bit 63.
TEST(PeImports, Pe32PlusHasEightByteThunksWithTheFlagInBit63) {
    PeBuilder b;
    b.pe32plus = true;
    b.imports = {{"KERNEL32.dll", {PeImport::ByOrdinal(0x10), {"Sleep", 0x0588}}}};
    const auto img = b.Build();
    const ImportList list = Imports(img);
    ASSERT_EQ(list.Libraries.size(), 1u);
    const auto& f = list.Libraries[0].Functions;
    ASSERT_EQ(f.size(), 2u);
    EXPECT_TRUE(f[0].ByOrdinal);
    EXPECT_EQ(Hex8(f[0].ThunkValue), "8000000000000010");
    EXPECT_EQ(Hex4(f[0].Ordinal), "0010");
    EXPECT_EQ(f[0].Name, "(ordinal only)");
    // The step between thunks is 8 bytes here, not 4.
    EXPECT_EQ(f[1].ThunkOffset, img.layout.libraries[0].lookup + 8);
    EXPECT_EQ(f[1].Name, "Sleep");
    EXPECT_EQ(Hex4(f[1].Ordinal), "0588");
    EXPECT_FALSE(f[1].ByOrdinal);

    // A PE32 reader would take bit 31 of the low half for the flag: here it
    // is part of a (broken) 64-bit name RVA, which maps nowhere.
    auto broken = img;
    // This writes into the copy, so img keeps its original thunks for the checks above.
    broken.Put64(img.layout.libraries[0].lookup, 0x80000010ULL);
    const auto g = Imports(broken).Libraries.at(0).Functions;
    EXPECT_FALSE(g.at(0).ByOrdinal);
    EXPECT_TRUE(g.at(0).NameMissing);
}

TEST(PeExports, NamesInNameTableOrderWithOrdinalsFromBase) {
    PeBuilder b;
    // Base is 1, and the names point at address-table indices 2, 0 and 1. Each ordinal is Base
    // plus the index: Alpha gets 1 + 2 = 3, Beta gets 1, Gamma gets 2. Rows stay in name-table
    // order, not ordinal order.
    b.exports = kxtest::PeExports{"alpha.dll", 1, {{0x1010}, {0x1020}, {0x1030}}, {{"Alpha", 2}, {"Beta", 0}, {"Gamma", 1}}};
    const auto img = b.Build();
    const ExportTable t = Exports(img);
    EXPECT_FALSE(t.NoExportTable);
    EXPECT_FALSE(t.Truncated);
    EXPECT_EQ(t.Directory.Name, "alpha.dll");
    EXPECT_EQ(t.Directory.Base, 1u);
    EXPECT_EQ(t.Directory.NumberOfFunctions, 3u);
    EXPECT_EQ(t.Directory.NumberOfNames, 3u);
    struct Row {
        const char* ordinal;
        const char* name;
        std::uint32_t rva;
    };
    const Row rows[] = {{"0003", "Alpha", 0x1030}, {"0001", "Beta", 0x1010}, {"0002", "Gamma", 0x1020}};
    ASSERT_EQ(t.ExportList.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        const auto& e = t.ExportList[i];
        EXPECT_EQ(Hex4(e.Ordinal), rows[i].ordinal);
        EXPECT_EQ(e.Name, rows[i].name);
        EXPECT_EQ(e.RVA, rows[i].rva);
        // The expected offset treats 0x1000 as the first section's RVA. For example, RVA 0x1030
        // maps to sectionRaw[0] + 0x30.
        EXPECT_EQ(e.Offset, img.layout.sectionRaw[0] + (rows[i].rva - 0x1000));
        EXPECT_FALSE(e.Forwarded);
        EXPECT_TRUE(e.RvaKnown);
    }
}

TEST(PeExports, EdgeRows) {
    PeBuilder b;
    // Base 0xFFFF tests ordinal wrap-around. Entry 2 (0x900000) lies outside every section. Entry
    // 3 has RVA 0 plus forwarder text for the builder to place.
    b.exports = kxtest::PeExports{"x.dll", 0xFFFF, {{0x1000}, {0x1004}, {0x900000}, {0, "NTDLL.RtlX"}}, {}};
    b.exports->names = {{"Wrap", 2}, {"", 1}, {"Fwd", 3}, {"NoSection", 2}};
    auto img = b.Build();
    const ExportTable t = Exports(img);
    ASSERT_EQ(t.ExportList.size(), 4u);
    EXPECT_EQ(Hex4(t.ExportList[0].Ordinal), "0001");  // 0xFFFF + 2 modulo 65,536
    EXPECT_EQ(t.ExportList[1].Name, "");                // an empty name: empty, not forwarded
    EXPECT_FALSE(t.ExportList[1].Forwarded);
    EXPECT_EQ(t.ExportList[2].Name, "{F}Fwd");          // the forwarder text lies in the directory
    EXPECT_TRUE(t.ExportList[2].Forwarded);
    EXPECT_EQ(t.ExportList[3].RVA, 0x900000u);          // in no section: offset 0
    EXPECT_EQ(Hex8(t.ExportList[3].Offset), "00000000");

    // "Wrap" uses address-table entry 2: an RVA exactly at the directory's
    // end counts as forwarded, one byte further does not, the start does.
    struct Case {
        std::uint32_t rva;
        bool forwarded;
    };
    // Both ends of the directory's range count as forwarded. One byte below the start or one past
    // the end does not.
    const Case cases[] = {{img.layout.exportRva + img.layout.exportSize, true},
                          {img.layout.exportRva + img.layout.exportSize + 1, false},
                          {img.layout.exportRva, true},
                          {img.layout.exportRva - 1, false}};
    for (const auto& c : cases) {
        // Entry 2 of the address table is rewritten in place, and each case parses the image again
        // from scratch.
        img.Put32(img.layout.exportFunctions + 4 * 2, c.rva);
        const auto row = Exports(img).ExportList.at(0);
        EXPECT_EQ(row.Forwarded, c.forwarded) << std::hex << c.rva;
        // A forwarded export is shown with "{F}" in front of its name.
        EXPECT_EQ(row.Name, c.forwarded ? "{F}Wrap" : "Wrap");
    }
}

TEST(PeExports, MoreFunctionsThanNamesAndNoTable) {
    PeBuilder b;
    // There are ten functions but only four names. ExportList has one row per name, so the six
    // unnamed functions get no row.
    b.exports = kxtest::PeExports{"n.dll", 1, std::vector<kxtest::PeExportFunction>(10, {0x1000}), {}};
    b.exports->names = {{"A", 0}, {"B", 1}, {"C", 2}, {"D", 9}};
    const ExportTable t = Exports(b.Build());
    // 0x0000000A is the ten functions.
    EXPECT_EQ(Hex8(t.Directory.NumberOfFunctions), "0000000A");
    EXPECT_EQ(Hex8(t.Directory.NumberOfNames), "00000004");
    EXPECT_EQ(t.ExportList.size(), 4u);

    PeBuilder noNames;
    // An export directory with a function but no names still counts as a table. Its list is empty,
    // but the directory fields are read.
    noNames.exports = kxtest::PeExports{"e.dll", 1, {{0x1000}}, {}};
    const ExportTable e = Exports(noNames.Build());
    EXPECT_FALSE(e.NoExportTable);
    EXPECT_TRUE(e.ExportList.empty());
    EXPECT_EQ(e.Directory.Name, "e.dll");

    // An image built without exports reports NoExportTable, together with an empty list.
    const ExportTable none = Exports(PeBuilder().Build());
    EXPECT_TRUE(none.NoExportTable);
    EXPECT_TRUE(none.ExportList.empty());
}
