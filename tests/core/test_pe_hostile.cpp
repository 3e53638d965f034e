// Broken and hostile images: each gives a bounded, honest result through the
// whole PE path (summary, imports, exports, detection, hardcore window and scan).
#include <gtest/gtest.h>

#include <functional>

#include "core/hardcore.h"
#include "core/pe.h"
#include "core/pe_analysis.h"
#include "core/pe_format.h"
#include "tests/common/pe_builder.h"

using namespace kx;
using kxtest::PeBuilder;
using kxtest::PeImageBytes;
using kxtest::PeImport;

namespace {

struct Outcome {
    std::optional<PeAnalysis> a;
    PeMainInfoText text;
    HardcoreWindow window;
    HardcoreScan scan;
};

const PeSignatureList& Signatures() {
    static const PeSignatureList list = LoadPeSignatureList({"[Any byte]", "??", "[Nops]", "9090"});
    return list;
}

Outcome RunWholePath(const PeImageBytes& img) {
    Outcome o;
    o.a = AnalyzePe(img.view(), Signatures());
    if (!o.a) return o;
    o.text = FormatPeMainInfo(o.a->Image);
    o.window = GetHardcoreWindow(img.view(), o.a->Image);
    o.scan = ScanHardcore(ByteView(o.window.Bytes.data(), o.window.Bytes.size()), Signatures());
    return o;
}

PeBuilder WithTables() {
    PeBuilder b;
    b.entryCode = {0x90, 0x90};
    b.imports = {{"KERNEL32.DLL", {{"ExitProcess", 0x01A2}, PeImport::ByOrdinal(0x10)}}};
    b.exports = kxtest::PeExports{"t.dll", 1, {{0x1000}, {0x1004}, {0x1008}}, {{"Alpha", 2}, {"Beta", 0}, {"Gamma", 1}}};
    return b;
}

std::vector<std::uint8_t> Repeat(const PeImageBytes& img, std::uint32_t offset, std::size_t size, std::size_t times) {
    std::vector<std::uint8_t> out;
    for (std::size_t i = 0; i < times; ++i)
        out.insert(out.end(), img.bytes.begin() + offset, img.bytes.begin() + offset + size);
    return out;
}

}  // namespace

TEST(PeHostile, EveryCaseGivesABoundedResult) {
    struct Case {
        const char* what;
        std::function<void(PeImageBytes&)> breakIt;
        std::function<void(const Outcome&)> check;
    };
    const Case cases[] = {
        {"NumberOfSections 0",
         [](PeImageBytes& i) { i.Put16(i.layout.nt + 6, 0); },
         [](const Outcome& o) {
             EXPECT_TRUE(o.a->Image.SectionList.empty());
             EXPECT_FALSE(o.a->Image.SectionsTruncated);
             EXPECT_EQ(o.text.EntryPointRAW, "-");
             EXPECT_EQ(o.a->Detection.Text, "Nothing found");
             EXPECT_FALSE(o.window.SectionFound);
             EXPECT_TRUE(o.a->Imports.Truncated);  // the table's RVA maps nowhere now
             EXPECT_TRUE(o.a->Exports.DirectoryShort);
         }},
        {"NumberOfSections 0xFFFF",
         [](PeImageBytes& i) { i.Put16(i.layout.nt + 6, 0xFFFF); },
         [](const Outcome& o) {
             EXPECT_EQ(o.text.NumberOfSectionsMemo, "0000FFFF");
             EXPECT_TRUE(o.a->Image.SectionsTruncated);
             EXPECT_LE(o.a->Image.SectionList.size(), pe_limits::kMaxSections);
             EXPECT_EQ(o.a->Image.SectionList.at(0).Name, ".text");
             EXPECT_EQ(o.a->Detection.Text, "[Nops]");
         }},
        {"SizeOfOptionalHeader 0: the table overlaps the optional header",
         [](PeImageBytes& i) { i.Put16(i.layout.nt + 20, 0); },
         [](const Outcome& o) {
             EXPECT_EQ(o.a->Image.SectionTableOffset, 0x80u + 24);
             EXPECT_EQ(o.text.SectionStartMemo, Hex8(0x400000 + 0x80 + 24));
             EXPECT_EQ(o.a->Image.SectionList.size(), 2u);
             EXPECT_EQ(o.text.Directories.size(), 15u);
         }},
        {"SizeOfOptionalHeader 0xFFFF: the table lies past the end",
         [](PeImageBytes& i) { i.Put16(i.layout.nt + 20, 0xFFFF); },
         [](const Outcome& o) {
             EXPECT_TRUE(o.a->Image.SectionList.empty());
             EXPECT_TRUE(o.a->Image.SectionsTruncated);
             EXPECT_EQ(o.text.EntryPointRAW, "-");
             EXPECT_EQ(o.a->Detection.Text, "Nothing found");
             EXPECT_TRUE(o.scan.Hits.empty());
         }},
        {"NumberOfRvaAndSizes 0xFFFFFFFF",
         [](PeImageBytes& i) { i.Put32(i.layout.dataDirectories - 4, 0xFFFFFFFF); },
         [](const Outcome& o) {
             EXPECT_EQ(o.a->Image.NumberOfRvaAndSizes, 0xFFFFFFFFu);
             EXPECT_EQ(o.text.Directories.size(), 15u);
             EXPECT_EQ(o.a->Imports.Libraries.size(), 1u);
         }},
        {"entry point 0",
         [](PeImageBytes& i) { i.Put32(i.layout.optionalHeader + 16, 0); },
         [](const Outcome& o) {
             EXPECT_EQ(o.text.EntryPointRVA, "00000000");
             EXPECT_EQ(o.text.EntryPointRAW, "-");
             EXPECT_TRUE(o.a->Detection.NoRawOffset);
             EXPECT_EQ(o.a->Detection.Text, "Nothing found");
             EXPECT_TRUE(o.scan.Hits.empty());
         }},
        {"entry point in the headers",
         [](PeImageBytes& i) { i.Put32(i.layout.optionalHeader + 16, 0x40); },
         [](const Outcome& o) {
             EXPECT_EQ(o.text.EntryPointRAW, "-");
             EXPECT_EQ(o.a->Detection.Text, "Nothing found");
             EXPECT_FALSE(o.window.SectionFound);
         }},
        {"entry point past the image",
         [](PeImageBytes& i) { i.Put32(i.layout.optionalHeader + 16, 0xFFFFFFF0); },
         [](const Outcome& o) {
             EXPECT_EQ(o.text.EntryPointRAW, "-");
             EXPECT_EQ(o.a->Detection.Text, "Nothing found");
             EXPECT_TRUE(o.scan.Hits.empty());
         }},
        {"section with SizeOfRawData 0 holding the entry point",
         [](PeImageBytes& i) { i.Put32(i.layout.SectionHeader(0) + 16, 0); },
         [](const Outcome& o) {
             EXPECT_EQ(o.text.EntryPointRAW, "-");
             EXPECT_TRUE(o.window.SectionFound);
             EXPECT_TRUE(o.window.Bytes.empty());
             EXPECT_TRUE(o.scan.Hits.empty());
         }},
        {"section with PointerToRawData past the end",
         [](PeImageBytes& i) { i.Put32(i.layout.SectionHeader(0) + 20, 0x7FFFFF00); },
         [](const Outcome& o) {
             EXPECT_EQ(o.text.EntryPointRAW, "7FFFFF00");  // the offset the table gives...
             EXPECT_EQ(o.a->Detection.Text, "Nothing found");  // ... holds no bytes
             EXPECT_TRUE(o.a->Detection.WindowShort);
             EXPECT_TRUE(o.window.CutAtEnd);
             EXPECT_TRUE(o.window.Bytes.empty());
         }},
        {"import directory past the end",
         [](PeImageBytes& i) { i.Put32(i.layout.DataDirectory(1), 0x7FFFFFF0); },
         [](const Outcome& o) {
             EXPECT_TRUE(o.a->Imports.empty());
             EXPECT_TRUE(o.a->Imports.Truncated);
         }},
        {"import descriptors without a terminator up to the end",
         [](PeImageBytes& i) {
             auto copies = Repeat(i, i.layout.libraries[0].descriptor, 20, 7);
             copies.resize(copies.size() + 13, 0xEE);  // a partial eighth entry
             i.Put32(i.layout.DataDirectory(1), i.AppendToLastSection(copies));
         },
         [](const Outcome& o) {
             ASSERT_EQ(o.a->Imports.Libraries.size(), 7u);
             EXPECT_TRUE(o.a->Imports.Truncated);
             EXPECT_EQ(o.a->Imports.Libraries[6].LibraryName, "KERNEL32.DLL");
             EXPECT_EQ(o.a->Imports.Libraries[6].Functions.size(), 2u);
         }},
        {"a thunk array without a terminator up to the end",
         [](PeImageBytes& i) {
             const auto rva = i.AppendToLastSection(Repeat(i, i.layout.libraries[0].lookup, 4, 5));
             i.Put32(i.layout.libraries[0].descriptor, rva);
         },
         [](const Outcome& o) {
             const auto& lib = o.a->Imports.Libraries.at(0);
             ASSERT_EQ(lib.Functions.size(), 5u);
             EXPECT_TRUE(lib.FunctionsTruncated);
             EXPECT_EQ(lib.Functions[4].Name, "ExitProcess");
             EXPECT_FALSE(o.a->Imports.Truncated);
         }},
        {"library name at the last byte with no NUL",
         [](PeImageBytes& i) {
             const auto rva = i.AppendToLastSection({'K'});
             i.Put32(i.layout.libraries[0].descriptor + 12, rva);
         },
         [](const Outcome& o) {
             const auto& lib = o.a->Imports.Libraries.at(0);
             EXPECT_EQ(lib.LibraryName, "K");
             EXPECT_TRUE(lib.NameCut);
             EXPECT_FALSE(lib.NameMissing);
         }},
        {"hint-and-name RVA in no section",
         [](PeImageBytes& i) { i.Put32(i.layout.libraries[0].lookup, 0x00700000); },
         [](const Outcome& o) {
             const auto& f = o.a->Imports.Libraries.at(0).Functions.at(0);
             EXPECT_TRUE(f.NameMissing);
             EXPECT_EQ(f.Name, "");
             EXPECT_EQ(o.a->Imports.Libraries[0].Functions.size(), 2u);
         }},
        {"export NumberOfNames 0xFFFFFFFF",
         [](PeImageBytes& i) { i.Put32(i.layout.exportOffset + 24, 0xFFFFFFFF); },
         [](const Outcome& o) {
             const auto& e = o.a->Exports;
             EXPECT_TRUE(e.Truncated);
             EXPECT_LE(e.ExportList.size(), pe_limits::kMaxExportNames);
             EXPECT_GE(e.ExportList.size(), 3u);
             EXPECT_EQ(e.ExportList[0].Name, "Alpha");
         }},
        {"a name-ordinal index past NumberOfFunctions",
         [](PeImageBytes& i) { i.Put16(i.layout.exportOrdinals + 2, 3); },
         [](const Outcome& o) {
             const auto& row = o.a->Exports.ExportList.at(1);
             EXPECT_EQ(row.Name, "Beta");
             EXPECT_FALSE(row.RvaKnown);
             EXPECT_EQ(row.RVA, 0u);
             EXPECT_EQ(row.Offset, 0u);
             EXPECT_FALSE(row.Forwarded);
             EXPECT_EQ(Hex4(row.Ordinal), "0004");
             EXPECT_TRUE(o.a->Exports.ExportList.at(0).RvaKnown);
         }},
        {"an export directory near RVA 0xFFFFFFFF",
         [](PeImageBytes& i) {
             i.Put32(i.layout.DataDirectory(0), 0xFFFFFFF0);
             i.Put32(i.layout.DataDirectory(0) + 4, 0x100);
         },
         [](const Outcome& o) {
             EXPECT_FALSE(o.a->Exports.NoExportTable);
             EXPECT_TRUE(o.a->Exports.DirectoryShort);
             EXPECT_TRUE(o.a->Exports.ExportList.empty());
         }},
        {"the file ends inside the optional header",
         [](PeImageBytes& i) { i.Resize(i.layout.optionalHeader + 20); },
         [](const Outcome& o) {
             EXPECT_TRUE(o.a->Image.HeadersShort);
             EXPECT_EQ(o.a->Image.AddressOfEntryPoint, 0x1000u);  // present bytes still read
             EXPECT_EQ(o.a->Image.ImageBase, 0u);                  // missing ones read as zero
             EXPECT_TRUE(o.a->Image.SectionList.empty());
             EXPECT_TRUE(o.a->Image.SectionsTruncated);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        PeImageBytes img = WithTables().Build();
        c.breakIt(img);
        const Outcome o = RunWholePath(img);
        ASSERT_TRUE(o.a);
        c.check(o);
    }
}

TEST(PeHostile, BadDosHeadersAreNoPeImages) {
    struct Case {
        const char* what;
        std::uint32_t lfanew;
        std::size_t size;
    };
    const Case cases[] = {{"e_lfanew negative", 0x80000000u, 0x400},
                          {"e_lfanew 2045", 2045, 0x1000},
                          {"e_lfanew past the end", 0x7F0, 0x200}};
    for (const auto& c : cases) {
        PeImageBytes img = PeBuilder().Build();
        img.Put32(60, c.lfanew);
        img.Resize(c.size);
        EXPECT_FALSE(RunWholePath(img).a) << c.what;
    }
}

TEST(PeHostile, TablesThatAllPointAtOneLongRunStopAtTheLimits) {
    const auto img = kxtest::HostileTablesImage(64, 20000);
    const auto a = AnalyzePe(img.view(), LoadPeSignatureList({}));
    ASSERT_TRUE(a);
    std::size_t importBytes = 0, imports = 0;
    for (const auto& lib : a->Imports.Libraries) {
        importBytes += lib.LibraryName.size();
        for (const auto& f : lib.Functions) importBytes += f.Name.size();
        imports += lib.Functions.size();
    }
    EXPECT_TRUE(a->Imports.Truncated);
    EXPECT_LE(importBytes, pe_limits::kMaxNameBytesPerTable + pe_limits::kMaxNameLength);
    EXPECT_LE(imports, pe_limits::kMaxImportsTotal);
    EXPECT_EQ(a->Imports.Libraries.at(0).Functions.at(0).Name.size(), pe_limits::kMaxNameLength);
    EXPECT_TRUE(a->Imports.Libraries[0].Functions[0].NameCut);

    std::size_t exportBytes = 0;
    for (const auto& e : a->Exports.ExportList) exportBytes += e.Name.size();
    EXPECT_TRUE(a->Exports.Truncated);
    EXPECT_LE(exportBytes, pe_limits::kMaxNameBytesPerTable + pe_limits::kMaxNameLength);
    EXPECT_LE(a->Exports.ExportList.size(), pe_limits::kMaxExportNames);
}
