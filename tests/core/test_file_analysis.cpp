// The one analysis of a file that the window and the command line render:
// the databases loaded once, every part filled from small blocks of our own,
// and damage kept as issues instead of made-up values.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/blocks.h"
#include "core/file_analysis.h"
#include "tests/common/pe_builder.h"

using namespace kx;

namespace {

const char* const kPeSigs = "[Test Packer 1.0]\r\n60E8000000005D\r\n";
const char* const kHeaderSigs =
    "89504E470D0A1A0A\r\n<|>\r\nPNG<|>Portable Network Graphics<a>https://www.w3.org/TR/png/\r\n"
    "89504E47\r\n<|>\r\nAPNG/PNG<|>Animated picture\r\n";
const char* const kBlockP =
    "[PNG]\r\nNr=1\r\nFct1=Portable Network Graphics\r\nMIME1=image/png\r\nClassif1=Graphic\r\n"
    "IDchrs1=(NoU)\r\nPrgID1=(NoU)\r\nGNotes1=(None)\r\nCompany1=W3C\r\n";

struct Store {
    BlockStore blocks;
    explicit Store(bool withPe = true, bool withHeaders = true) {
        if (withPe) blocks.add("PESIGS", kPeSigs);
        if (withHeaders) blocks.add("HEADERSIGS", kHeaderSigs);
        blocks.add("P", kBlockP);
        blocks.add("A", "[ANI]\r\nNr=0\r\n");
    }
};

const std::string kPng = std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\x01\0\0\0\x01\x08\x02\0\0\0", 29);

std::vector<std::string> codes(const std::vector<Issue>& issues) {
    std::vector<std::string> out;
    for (const Issue& i : issues) out.emplace_back(i.Code);
    return out;
}

}  // namespace

TEST(FileAnalysis, LoadDatabasesNeedsEveryBlockItIsAskedFor) {
    struct Case {
        bool pe, headers, askHeaders;
        bool ok;
    };
    const Case cases[] = {
        {true, true, true, true},   {true, false, false, true}, {true, false, true, false},
        {false, true, true, false}, {false, true, false, false},
    };
    for (const Case& c : cases) {
        Store s(c.pe, c.headers);
        const Databases db = LoadDatabases(s.blocks, c.askHeaders);
        EXPECT_EQ(db.ok(), c.ok) << c.pe << c.headers << c.askHeaders;
        if (!c.ok) {
            EXPECT_EQ(db.Error, "Error while reading file resources, probably corrupted file, please reinstall!");
            continue;
        }
        ASSERT_TRUE(db.PeSignatures);
        EXPECT_EQ(db.PeSignatures->list().size(), 1u);
        EXPECT_EQ(db.Blocks, &s.blocks);
        EXPECT_EQ(db.HeaderTable != nullptr, c.askHeaders);
        EXPECT_EQ(db.HeaderIndex != nullptr, c.askHeaders);
        if (c.askHeaders) {
            EXPECT_EQ(db.HeaderTable->size(), 2u);
        }
    }
}

// The index builds itself from the table when first needed, so whoever holds
// the one (a worker holds the index) keeps the other alive too.
TEST(FileAnalysis, HeaderIndexKeepsItsTableAlive) {
    Store s;
    Databases db = LoadDatabases(s.blocks, true);
    ASSERT_TRUE(db.HeaderTable && db.HeaderIndex);
    const std::weak_ptr<const HeaderSignatureViews> table = db.HeaderTable;
    const HeaderTableRef ref(*db.HeaderTable);
    const std::shared_ptr<const ContentStringIndex> index = db.HeaderIndex;
    db = Databases();
    ASSERT_FALSE(table.expired());
    EXPECT_FALSE(index->prepared());
    index->prepare();  // reads the table now
    EXPECT_EQ(index->headerCandidates(MakeHeaderHexText(ByteView(kPng))), (std::vector<std::uint32_t>{0, 1}));
    EXPECT_EQ(MatchHeaderSignatures(MakeHeaderHexText(ByteView(kPng)), "", true, ref, *index),
              (std::vector<std::uint32_t>{0, 1}));
}

TEST(FileAnalysis, APictureGetsEveryPartButPe) {
    Store s;
    const Databases db = LoadDatabases(s.blocks, true);
    AnalysisOptions options;
    options.HeaderAnalysis = true;
    const FileAnalysis a = AnalyzeFile("/tmp/dir.x/pic.png", kPng.size(), ByteView(kPng), FileStamp{}, db, options);
    EXPECT_EQ(a.Size, 29u);
    EXPECT_EQ(a.Extension, ".png");
    EXPECT_EQ(a.ShownExtension(), ".PNG");
    EXPECT_EQ(a.ExtensionInfo.Status, ExtensionStatus::Found);
    ASSERT_EQ(a.ExtensionInfo.Entries.size(), 1u);
    EXPECT_EQ(a.ExtensionInfo.Entries[0].Caption, "1. Portable Network Graphics");
    EXPECT_EQ(a.ExtensionInfo.Entries[0].IDchrs, "(None or Unknown)");
    EXPECT_EQ(a.Size, 29u);
    EXPECT_EQ(a.Content.FirstBytesHex, "89 50 4E 47 0D 0A 1A 0A 00 00 00 0D 49 48 44 52");
    EXPECT_FALSE(a.Content.Created);  // no stamp given: no time
    EXPECT_TRUE(a.Content.IsBinary);
    ASSERT_TRUE(a.Header);
    EXPECT_FALSE(a.Header->SkipContent);
    ASSERT_EQ(a.Header->Matches.size(), 2u);
    const HeaderMatchInfo& first = a.Header->Matches[0];
    EXPECT_EQ(first.Entry, 0u);
    EXPECT_EQ(first.Percent, 67);  // 16 of 24 signature digits
    EXPECT_EQ(first.Extensions, ".PNG");
    EXPECT_EQ(first.FileType, "Portable Network Graphics");
    EXPECT_EQ(first.WebAddress, "https://www.w3.org/TR/png/");
    EXPECT_EQ(first.SignatureLength, 16u);
    const HeaderMatchInfo& second = a.Header->Matches[1];
    EXPECT_EQ(second.Entry, 1u);
    EXPECT_EQ(second.Percent, 33);
    EXPECT_EQ(second.Extensions, ".APNG/.PNG");
    EXPECT_EQ(second.WebAddress, "");
    EXPECT_EQ(a.Header->Best, std::optional<std::size_t>(0));
    EXPECT_FALSE(a.Pe);
    EXPECT_TRUE(codes(Issues(a.ExtensionInfo)).empty());
}

// The best match is the longest among those that carry the shown extension.
TEST(FileAnalysis, BestMatchFollowsTheShownExtension) {
    Store s;
    const Databases db = LoadDatabases(s.blocks, true);
    AnalysisOptions options;
    options.HeaderAnalysis = true;
    const FileAnalysis a = AnalyzeFile("moving.apng", kPng.size(), ByteView(kPng), FileStamp{}, db, options);
    EXPECT_EQ(a.ShownExtension(), ".APNG");
    EXPECT_EQ(a.ExtensionInfo.Status, ExtensionStatus::NoInfo);  // block "A" has no [APNG]
    ASSERT_TRUE(a.Header);
    EXPECT_EQ(a.Header->Best, std::optional<std::size_t>(1));
}

TEST(FileAnalysis, AnEmptyFileIsAFileWithNothingToMatch) {
    Store s;
    const Databases db = LoadDatabases(s.blocks, true);
    AnalysisOptions options;
    options.HeaderAnalysis = true;
    options.Hardcore = true;
    for (const char* name : {"empty.png", "empty"}) {
        SCOPED_TRACE(name);
        const FileAnalysis a = AnalyzeFile(name, 0, ByteView(), FileStamp{}, db, options);
        EXPECT_EQ(a.Size, 0u);
        EXPECT_EQ(a.Content.FirstBytesHex, "");
        EXPECT_EQ(a.Content.FirstBytesText, "");
        EXPECT_FALSE(a.Content.IsBinary);
        ASSERT_TRUE(a.Header);
        EXPECT_TRUE(a.Header->Matches.empty());
        EXPECT_FALSE(a.Header->Best);
        EXPECT_FALSE(a.Pe);
    }
    const FileAnalysis noExt = AnalyzeFile("/a.b/empty", 0, ByteView(), FileStamp{}, db, options);
    EXPECT_EQ(noExt.ExtensionInfo.Status, ExtensionStatus::NoExtension);
    EXPECT_EQ(noExt.ShownExtension(), "");
}

// Without the header signatures the analysis is not run, even when asked.
TEST(FileAnalysis, HeaderAnalysisOnlyWithItsDatabase) {
    Store s;
    const Databases db = LoadDatabases(s.blocks, false);
    AnalysisOptions options;
    options.HeaderAnalysis = true;
    const FileAnalysis a = AnalyzeFile("pic.png", kPng.size(), ByteView(kPng), FileStamp{}, db, options);
    EXPECT_FALSE(a.Header);
    EXPECT_EQ(a.ExtensionInfo.Status, ExtensionStatus::Found);
}

TEST(FileAnalysis, PeSummaryHoldsTheTablesAndTheirIssues) {
    Store s;
    const Databases db = LoadDatabases(s.blocks, false);
    kxtest::PeBuilder b;
    b.entryCode = {0x60, 0xE8, 0x00, 0x00, 0x00, 0x00, 0x5D};
    b.imports.push_back({"KERNEL32.DLL", {{"ExitProcess", 0x01A2}, kxtest::PeImport("Sleep", 0x0588)}});
    b.exports = kxtest::PeExports{"x.dll", 1, {{0x1000}, {0x1004}, {0x900000}, {0, "NTDLL.RtlX"}}, {}};
    b.exports->names = {{"Plain", 0}, {"Fwd", 3}, {"NoSection", 2}, {"Lost", 7}};
    auto img = b.Build();
    // The second import's hint-and-name record points outside the file.
    img.Put32(img.layout.libraries[0].lookup + 4, 0x7FFFFFF0);
    const std::string bytes(img.bytes.begin(), img.bytes.end());
    AnalysisOptions options;
    options.Hardcore = true;
    const FileAnalysis a = AnalyzeFile("x.dll", bytes.size(), ByteView(bytes), FileStamp{}, db, options);
    ASSERT_TRUE(a.Pe);
    const PeAnalysis& pe = a.Pe->Analysis;
    EXPECT_EQ(pe.Detection.Text, "[Test Packer 1.0]");
    EXPECT_EQ(a.Pe->Text.EntryPointRVA, "00001000");
    EXPECT_TRUE(codes(Issues(pe)).empty());

    ASSERT_EQ(pe.Imports.Libraries.size(), 1u);
    const ImportedLibrary& lib = pe.Imports.Libraries[0];
    EXPECT_TRUE(codes(Issues(lib)).empty());
    ASSERT_EQ(lib.Functions.size(), 2u);
    EXPECT_TRUE(codes(Issues(lib.Functions[0])).empty());
    EXPECT_EQ(codes(Issues(lib.Functions[1])), std::vector<std::string>{"name_missing"});

    const auto& list = pe.Exports.ExportList;
    ASSERT_EQ(list.size(), 4u);
    const auto& sections = pe.Image.SectionList;
    // Plain: a real address in the data section.
    EXPECT_EQ(ExportShownName(list[0]), "Plain");
    EXPECT_TRUE(codes(Issues(list[0], sections)).empty());
    EXPECT_EQ(ExportOffset(list[0], sections), std::optional<std::uint32_t>(list[0].Offset));
    // Fwd: forwarded, shown without its mark.
    EXPECT_EQ(list[1].Name, "{F}Fwd");
    EXPECT_EQ(ExportShownName(list[1]), "Fwd");
    // NoSection: the address is known, no section holds it.
    EXPECT_EQ(codes(Issues(list[2], sections)), std::vector<std::string>{"offset_unmapped"});
    EXPECT_FALSE(ExportOffset(list[2], sections));
    // Lost: its name-ordinal index is past NumberOfFunctions.
    EXPECT_FALSE(list[3].RvaKnown);
    EXPECT_EQ(codes(Issues(list[3], sections)), std::vector<std::string>{"rva_unknown"});
    EXPECT_FALSE(ExportOffset(list[3], sections));
    EXPECT_TRUE(codes(Issues(pe.Exports)).empty());

    ASSERT_TRUE(a.Pe->Hardcore);
    EXPECT_NE(a.Pe->Hardcore->Text().find("[Test Packer 1.0] --> Signature length: 7 characters."),
              std::string::npos);
}

// A file cut inside its headers and tables: each cut reaches the issues.
TEST(FileAnalysis, ACutImageReportsEveryCut) {
    Store s;
    const Databases db = LoadDatabases(s.blocks, false);
    kxtest::PeBuilder b;
    b.exports = kxtest::PeExports{"cut.dll", 1, {{0x1000}}, {{"Only", 0}}};
    auto img = b.Build();
    // Entry point outside every section; export name table beyond the file.
    img.Put32(img.layout.optionalHeader + 16, 0x00F00000);
    img.Put32(img.layout.exportOffset + 32, 0x7FFFFF00);
    const std::string bytes(img.bytes.begin(), img.bytes.end());
    AnalysisOptions options;
    options.Hardcore = true;
    const FileAnalysis a = AnalyzeFile("cut.dll", bytes.size(), ByteView(bytes), FileStamp{}, db, options);
    ASSERT_TRUE(a.Pe);
    EXPECT_EQ(codes(Issues(a.Pe->Analysis)), std::vector<std::string>{"entry_point_unmapped"});
    EXPECT_EQ(a.Pe->Text.EntryPointRAW, "-");
    EXPECT_EQ(codes(Issues(a.Pe->Analysis.Exports)), std::vector<std::string>{"exports_truncated"});
    ASSERT_TRUE(a.Pe->Hardcore);
    EXPECT_EQ(codes(Issues(*a.Pe->Hardcore)), std::vector<std::string>{"hardcore_no_section"});
    EXPECT_EQ(a.Pe->Hardcore->Text(), "Nothing found");

    // Headers cut short: the data directories leave the file.
    const std::string shortHeaders = bytes.substr(0, img.layout.dataDirectories + 8);
    const FileAnalysis h = AnalyzeFile("cut.dll", shortHeaders.size(), ByteView(shortHeaders), FileStamp{}, db, {});
    ASSERT_TRUE(h.Pe);
    const auto c = codes(Issues(h.Pe->Analysis));
    EXPECT_NE(std::find(c.begin(), c.end(), "headers_short"), c.end()) << ::testing::PrintToString(c);
    EXPECT_NE(std::find(c.begin(), c.end(), "sections_truncated"), c.end()) << ::testing::PrintToString(c);
}

TEST(FileAnalysis, NamesAndNotesAsTheFacesShowThem) {
    EXPECT_EQ(ShownName("KERNEL32.DLL", false, false), "KERNEL32.DLL");
    EXPECT_EQ(ShownName("KERN", false, true), "KERN (truncated)");
    EXPECT_EQ(ShownName("", true, false), "-");
    EXPECT_EQ(IssueNote({}), "");
    EXPECT_EQ(IssueNote({issue::NameCut}), "(name cut short)");
    EXPECT_EQ(IssueNote({issue::RvaUnknown, issue::NameMissing}), "(address unknown; name lies outside the file)");

    struct Case {
        const char* name;
        bool forwarded;
        const char* shown;
    };
    const Case cases[] = {
        {"{F}Fwd", true, "Fwd"},
        {"{F}", true, ""},
        {"{Brace}", false, "{Brace}"},  // a real name that starts with "{"
        {"{F}Real", false, "{F}Real"},  // not forwarded: the name is all there is
        {"Plain", false, "Plain"},
    };
    for (const Case& c : cases) {
        TsampleListItem item(1, c.name, 0, 0);
        item.Forwarded = c.forwarded;
        EXPECT_EQ(ExportShownName(item), c.shown) << c.name;
    }
}
