// Records and text of PE images (PE32, PE32+ and a library with exports),
// held against the PE core that the PE Info page and its viewers use.
#include <gtest/gtest.h>

#include <algorithm>

#include "cli_run.h"
#include "common/pe_builder.h"
#include "core/blocks.h"
#include "core/pe.h"
#include "core/pe_analysis.h"
#include "core/pe_format.h"
#include "core/pe_signatures.h"
#include "record_schema.h"

using kxcli::RunCli;
using kxcli::TempDir;
using Json = nlohmann::ordered_json;

namespace {

// The list is parsed once from the PESIGS block of the built-in store, as a function-local static,
// and every test here shares it.
const kx::PeSignatureList& signatures() {
    static const kx::PeSignatureList list =
        kx::LoadPeSignatureList(*kx::LoadBlockLines(kxcli::BuiltinStore(), "PESIGS"));
    return list;
}

// The line without its indent and with each run of blanks made one blank
// (table columns are padded).
std::string squeeze(const std::string& line) {
    // A blank is kept only after a non-blank character. So leading blanks vanish and each run
    // shrinks to one: "  a   b" becomes "a b", while "a  " still keeps one trailing blank as "a ".
    std::string out;
    for (char c : line)
        if (c != ' ' || (!out.empty() && out.back() != ' ')) out += c;
    return out;
}

// Copies the built image into a string, the form TempDir::write takes.
std::string bytesOf(const kxtest::PeImageBytes& img) { return std::string(img.bytes.begin(), img.bytes.end()); }

// The builder is kept rather than just its bytes, so the checks can read back the imports, exports
// and entry point it was told to write.
struct PeCase {
    std::string name;
    kxtest::PeBuilder builder;
};

std::vector<PeCase> peCases() {
    std::vector<PeCase> cases;
    kxtest::PeBuilder pe32;
    // A named import carries its hint, while PeImport::ByOrdinal has only an ordinal. For the
    // ordinal one, the record must show "(ordinal only)" and the ordinal itself.
    pe32.imports.push_back({"KERNEL32.DLL", {{"ExitProcess", 0x01A2}, kxtest::PeImport::ByOrdinal(0x10)}});
    pe32.imports.push_back({"USER32.DLL", {{"MessageBoxA", 0x0200}}, false});
    cases.push_back({"app.exe", pe32});

    kxtest::PeBuilder plus;
    plus.pe32plus = true;
    plus.imports.push_back({"KERNEL32.DLL", {{"GetProcAddress", 0x0010}, kxtest::PeImport::ByOrdinal(0x22)}});
    cases.push_back({"app64.exe", plus});

    kxtest::PeBuilder dll;
    // The export name holds byte 0xE9. There are three functions at base 1, and the third is
    // forwarded to KERNEL32.ExitProcess. Alpha, Beta and Gamma point at function indexes 2, 0 and
    // 1, so their ordinals (base plus index) are 3, 1 and 2, and only Alpha is forwarded.
    dll.exports = kxtest::PeExports{"lib\xE9.dll", 1,
                                    {{0x1000}, {0x1004}, {0, "KERNEL32.ExitProcess"}},
                                    {{"Alpha", 2}, {"Beta", 0}, {"Gamma", 1}}};
    cases.push_back({"library.dll", dll});
    return cases;
}

}  // namespace

TEST(CliPe, RecordsHoldWhatThePeCoreReads) {
    TempDir d;
    for (const PeCase& c : peCases()) {
        SCOPED_TRACE(c.name);
        const auto img = c.builder.Build();
        const std::string path = d.write(c.name, bytesOf(img));
        // The same bytes go through the PE core in process, which gives the values the CLI's
        // record must repeat.
        const auto pe = kx::AnalyzePe(img.view(), signatures());
        ASSERT_TRUE(pe);
        // Each image runs without and with --hardcore, and the last check ties the presence of the
        // hardcore field to the flag.
        for (bool hardcore : {false, true}) {
            std::vector<std::string> args{"--json", path};
            if (hardcore) args.push_back("--hardcore");
            const auto r = RunCli(args);
            EXPECT_EQ(r.exitCode, 0) << r.err;
            const auto recs = r.records();
            ASSERT_EQ(recs.size(), 1u);
            const Json& rec = recs[0];
            const auto problems = kxcli::CheckFileRecord(rec);
            EXPECT_TRUE(problems.empty()) << ::testing::PrintToString(problems);
            const Json& j = rec["pe"];
            ASSERT_TRUE(j.is_object());
            const kx::PeImage& im = pe->Image;
            EXPECT_EQ(j["format"], c.builder.pe32plus ? "PE32+" : "PE32");
            EXPECT_EQ(j["entry_point"]["rva"], c.builder.entryPoint);
            EXPECT_EQ(j["entry_point"]["raw_offset"], *img.layout.entryOffset);
            // The expected image bases are the defaults the builder writes for each format.
            EXPECT_EQ(j["image_base"], c.builder.pe32plus ? 0x140000000ull : 0x400000ull);
            // Header positions are reported as addresses: ImageBase plus the file offset that the
            // builder's layout recorded.
            EXPECT_EQ(j["pe_header"], im.ImageBase + img.layout.nt);
            EXPECT_EQ(j["sections_start"], im.ImageBase + img.layout.sectionTable);
            EXPECT_EQ(j["number_of_sections"], im.NumberOfSections);
            // All 15 directories are listed in table order, so index 1 is the import table.
            ASSERT_EQ(j["directories"].size(), 15u);
            EXPECT_EQ(j["directories"][1]["name"], "Import table");
            EXPECT_EQ(j["directories"][1]["rva"], im.DataDirectories[1].VirtualAddress);
            ASSERT_EQ(j["sections"].size(), im.SectionList.size());
            EXPECT_EQ(j["sections"][0]["name"], ".text");
            EXPECT_EQ(j["sections"][0]["raw_offset"], im.SectionList[0].PointerToRawData);
            EXPECT_EQ(j["processed_with"], pe->Detection.Text);

            // Imports: as the builder wrote them, with the window's offsets.
            ASSERT_EQ(j["imports"].size(), c.builder.imports.size());
            for (std::size_t l = 0; l < c.builder.imports.size(); ++l) {
                const auto& want = c.builder.imports[l];
                const Json& lib = j["imports"][l];
                EXPECT_EQ(lib["library"], want.dll);
                ASSERT_EQ(lib["functions"].size(), want.functions.size());
                for (std::size_t f = 0; f < want.functions.size(); ++f) {
                    const Json& fn = lib["functions"][f];
                    const auto& wf = want.functions[f];
                    // For an ordinal import the name is a placeholder and "ordinal" holds the
                    // ordinal; for a named one it holds the hint.
                    EXPECT_EQ(fn["name"], wf.ordinal ? "(ordinal only)" : wf.name);
                    EXPECT_EQ(fn["ordinal"], wf.ordinal ? *wf.ordinal : wf.hint);
                    // The builder gives no thunk positions, so the expected values come from the
                    // core's import list at the same indexes.
                    EXPECT_EQ(fn["thunk_offset"], pe->Imports.Libraries[l].Functions[f].ThunkOffset);
                    EXPECT_EQ(fn["thunk_value"], pe->Imports.Libraries[l].Functions[f].ThunkValue);
                }
            }

            // Exports: in name order, ordinals from the name-ordinal table,
            // forwarded names without their mark.
            if (!c.builder.exports) {
                // The executables have no export table, and the record shows that as null rather
                // than as an empty object.
                EXPECT_TRUE(j["exports"].is_null());
            } else {
                const Json& ex = j["exports"];
                ASSERT_TRUE(ex.is_object());
                EXPECT_EQ(ex["name"], "lib\xC3\xA9.dll");  // decoded as Windows-1252
                EXPECT_EQ(ex["base"], 1);
                EXPECT_EQ(ex["number_of_functions"], 3);
                EXPECT_EQ(ex["number_of_names"], 3);
                struct Want {
                    const char* name;
                    int ordinal;
                    bool forwarded;
                };
                // Entries are in name order, with ordinals as traced in peCases.
                const Want want[] = {{"Alpha", 3, true}, {"Beta", 1, false}, {"Gamma", 2, false}};
                ASSERT_EQ(ex["entries"].size(), 3u);
                for (std::size_t i = 0; i < 3; ++i) {
                    const Json& e = ex["entries"][i];
                    EXPECT_EQ(e["name"], want[i].name);
                    EXPECT_EQ(e["ordinal"], want[i].ordinal);
                    EXPECT_EQ(e["forwarded"], want[i].forwarded);
                    // RVA and offset are compared by index, so the core's export list must share
                    // the record's name order.
                    EXPECT_EQ(e["rva"], pe->Exports.ExportList[i].RVA);
                    EXPECT_EQ(e["offset"], pe->Exports.ExportList[i].Offset);
                }
            }
            // Without --hardcore the field is null; with it, the field is not null.
            EXPECT_EQ(j["hardcore"].is_null(), !hardcore);
        }
    }
}

// The hardcore list holds the patterns that occur near the entry point, each
// with its length in bytes.
TEST(CliPe, HardcoreListsPatternsFoundNearTheEntryPoint) {
    // The test takes the first pattern, so the list must not be empty.
    ASSERT_GT(signatures().size(), 0u);
    // Put the bytes of the first database pattern at the entry point, its
    // wildcards written as zero digits.
    const kx::PeSignature* chosen = &signatures().Entries.front();
    std::string digits = chosen->Pattern;
    for (char& ch : digits)
        if (ch == '?') ch = '0';
    if (digits.size() % 2) digits += '0';
    std::vector<std::uint8_t> code;
    for (std::size_t i = 0; i < digits.size(); i += 2)
        code.push_back(static_cast<std::uint8_t>(std::stoul(digits.substr(i, 2), nullptr, 16)));
    kxtest::PeBuilder b;
    // The pattern's bytes are written at the entry point, where the hardcore scan looks.
    b.entryCode = code;
    TempDir d;
    const auto img = b.Build();
    const auto r = RunCli({"--json", "--hardcore", d.write("packed.exe", bytesOf(img))});
    const Json rec = r.records().at(0);
    bool found = false;
    // Any entry with the chosen name and a length of half the pattern's characters counts, since
    // other patterns may match the same bytes.
    for (const Json& h : rec["pe"]["hardcore"])
        found = found || (h["name"] == chosen->Name && h["length"] == chosen->Pattern.size() / 2);
    EXPECT_TRUE(found) << rec["pe"]["hardcore"].dump();
    // processed_with must equal what the entry-point detection alone gives for this image.
    EXPECT_EQ(rec["pe"]["processed_with"], kx::DetectEntryPoint(img.view(), kx::ReadPeImage(img.view()).value(),
                                                                  signatures()).Text);
}

// The text report shows the PE Info page's own texts, the viewers' rows in
// their number formats, and the export list's "Forwarded" mark.
TEST(CliPe, TextShowsThePageTexts) {
    TempDir d;
    for (const PeCase& c : peCases()) {
        SCOPED_TRACE(c.name);
        const auto img = c.builder.Build();
        const auto r = RunCli({d.write(c.name, bytesOf(img))});
        EXPECT_EQ(r.exitCode, 0);
        const auto pe = kx::AnalyzePe(img.view(), signatures());
        // These are the very strings the PE Info page shows, so the text report must hold them
        // word for word.
        const kx::PeMainInfoText t = kx::FormatPeMainInfo(pe->Image);
        const std::vector<std::string> lines = r.lines();
        // has needs an exact match with a whole output line, indent included.
        auto has = [&](const std::string& line) {
            return std::find(lines.begin(), lines.end(), line) != lines.end();
        };
        // Each line is the caption, one blank, then the page's value.
        const std::pair<std::string, std::string> fields[] = {
            {"    RVA (Relative Virtual Address):", t.EntryPointRVA},
            {"    RAW (File Offset):", t.EntryPointRAW},
            {"  ImageBase:", t.ImageBaseMemo},
            {"  SizeOfImage:", t.SizeOfImageMemo},
            {"  SizeOfHeaders:", t.SizeOfHeadersMemo},
            {"  FileAlignment:", t.FileAlignmentMemo},
            {"  CheckSum:", t.CheckSumMemo},
            {"  SectionAlignment:", t.SectionAlignmentMemo},
            {"  NumberOfSections:", t.NumberOfSectionsMemo},
            {"  MZHeader:", t.MZHeaderMemo},
            {"  PEHeader:", t.PEHeaderMemo},
            {"  OptionalHeader:", t.OptionalHeaderMemo},
            {"  DirectoriesStart:", t.DirectoriesStartMemo},
            {"  SectionsStart:", t.SectionStartMemo},
            {"  Processed with:", pe->Detection.Text},
        };
        for (const auto& [caption, value] : fields) EXPECT_TRUE(has(caption + " " + value)) << caption << " " << value;
        // Table rows are compared after squeeze, so column padding and indent do not matter, only
        // the cells and their order.
        auto hasRow = [&](const std::string& cells) {
            return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return squeeze(l) == cells; });
        };
        for (const auto& row : t.Directories)
            EXPECT_TRUE(hasRow(row.Directory + " " + row.Rva + " " + row.Size)) << row.Directory;
        for (const auto& row : t.Sections)
            EXPECT_TRUE(hasRow(row.Name + " " + row.Rva + " " + row.VirtualSize + " " + row.RawOffset + " " +
                               row.RawSize + " " + row.Characteristics)) << row.Name;
        // Import rows show thunk offset and thunk value as eight hex digits and the ordinal as
        // four, then the name.
        for (const auto& lib : pe->Imports.Libraries)
            for (const auto& f : lib.Functions)
                EXPECT_TRUE(hasRow(kx::Hex8(f.ThunkOffset) + " " + kx::Hex8(f.ThunkValue) + " " +
                                   kx::Hex4(f.Ordinal) + " " + f.Name)) << f.Name;
        if (c.builder.exports) {
            // The function count shows as eight hex digits: 3 becomes 00000003.
            EXPECT_TRUE(has("    Number of functions 00000003"));
            // Alpha is forwarded: its name without the mark, and an X.
            const std::vector<std::string> shown = {"0003 Alpha X", "0001 Beta", "0002 Gamma"};
            ASSERT_EQ(pe->Exports.ExportList.size(), shown.size());
            for (std::size_t i = 0; i < shown.size(); ++i) {
                const auto& e = pe->Exports.ExportList[i];
                // The first four characters of each expected row are the ordinal. RVA and offset
                // go between it and the name with its mark, giving "0003 <rva> <offset> Alpha X".
                const std::string row = shown[i].substr(0, 4) + " " + kx::Hex8(e.RVA) + " " + kx::Hex8(e.Offset) +
                                        shown[i].substr(4);
                EXPECT_TRUE(hasRow(row)) << row;
            }
        } else {
            // For an image without exports, this line stands in for the export table.
            EXPECT_TRUE(has("  Exports: This PE file has no export table."));
        }
    }
}
