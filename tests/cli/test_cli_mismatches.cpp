// --mismatches over a folder of real files (tests/fixtures/everyday): only
// the files whose content contradicts their extension are listed, with the
// extension on offer, and the exit status tells whether there were any; every
// record's analysis holds the offer the window would make.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "cli_run.h"
#include "record_schema.h"

using kxcli::RunCli;
using kxcli::TempDir;
using Json = nlohmann::ordered_json;

namespace {

// The trailing slash lets Fixture append a bare file name.
const std::string kFixtures = std::string(KX_SOURCE_DIR) + "/tests/fixtures/everyday/";

// Reads the whole fixture through its stream buffer. A missing or empty file is recorded as a
// failure, but an empty string is still returned, so the caller's own checks go on and fail too.
std::string Fixture(const std::string& name) {
    std::ifstream in(kFixtures + name, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    EXPECT_FALSE(s.str().empty()) << name;
    return s.str();
}

// Correctly named files of many kinds, text ones among them.
void WriteRightNames(const TempDir& d) {
    // Each fixture keeps its own name, so its extension agrees with its content and --mismatches
    // should list none of these files.
    for (const char* f : {"png-1.png", "json-1.json", "ini-1.ini", "xml-1.xml", "desktop-entry-1.desktop",
                          "python-1.py", "shell-1.sh", "jpeg-1.jpg", "opendocument-text-1.odt", "text-1.txt"})
        d.write(f, Fixture(f));
    // The same text under a name without a dot gives the extension check nothing to compare
    // against.
    d.write("README", Fixture("text-1.txt"));  // no extension: nothing to contradict
}

// rfind starting at position 0 can only match at index 0, which makes it a prefix test.
bool StartsWith(const std::string& s, const std::string& p) { return s.rfind(p, 0) == 0; }
// The size check comes first so that the subtraction cannot wrap when e is longer than s.
bool EndsWith(const std::string& s, const std::string& e) {
    return s.size() >= e.size() && s.compare(s.size() - e.size(), e.size(), e) == 0;
}

TEST(CliMismatches, ListsOnlyDisguisedFilesWithTheirOffer) {
    TempDir d;
    WriteRightNames(d);
    // Two disguised files join the right names: a PNG named .jpg and a ZIP named .txt. The
    // expected line order, holiday before notes, follows the order of their names.
    d.write("holiday.jpg", Fixture("png-1.png"));
    d.write("notes.txt", Fixture("zip-1.zip"));

    const auto text = RunCli({"--mismatches", "-r", d.path()});
    // Status 1 means at least one mismatch was found, and the text output holds one line for each
    // mismatch and nothing else.
    EXPECT_EQ(text.exitCode, 1) << text.err;
    const auto lines = text.lines();
    ASSERT_EQ(lines.size(), 2u) << text.out;
    // Only the start and the end of each line are pinned, so the content description between them
    // may vary.
    EXPECT_TRUE(StartsWith(lines[0], d.file("holiday.jpg") + ": extension .jpg, content ")) << lines[0];
    EXPECT_TRUE(EndsWith(lines[0], ", offered .png")) << lines[0];
    EXPECT_TRUE(StartsWith(lines[1], d.file("notes.txt") + ": extension .txt, content ")) << lines[1];
    EXPECT_TRUE(EndsWith(lines[1], ", offered .zip")) << lines[1];

    const auto json = RunCli({"--mismatches", "--json", "-r", d.path()});
    EXPECT_EQ(json.exitCode, 1);
    const auto recs = json.records();
    ASSERT_EQ(recs.size(), 2u) << json.out;
    EXPECT_EQ(recs[0]["path"], d.file("holiday.jpg"));
    EXPECT_EQ(recs[0]["analysis"]["rename_offer"], ".png");
    EXPECT_EQ(recs[1]["path"], d.file("notes.txt"));
    EXPECT_EQ(recs[1]["analysis"]["rename_offer"], ".zip");
    // Each listed record must also pass the full file-record shape check.
    for (const Json& r : recs) EXPECT_TRUE(kxcli::CheckFileRecord(r).empty()) << r.dump();
}

TEST(CliMismatches, RightNamesListNothingAndExitZero) {
    TempDir d;
    WriteRightNames(d);
    const auto r = RunCli({"--mismatches", "-r", d.path()});
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
    EXPECT_EQ(r.out, "");
}

// Either argument could be listed, but only the unreadable one is.
TEST(CliMismatches, AFileThatCannotBeAnalysedIsListedAndCountsToo) {
    TempDir d;
    const std::string ok = d.write("picture.png", Fixture("png-1.png"));
    // picture.png is correctly named, and gone.png was never written. So the only line is the
    // error for the missing file, and that error alone turns the status to 1.
    const auto r = RunCli({"--mismatches", ok, d.file("gone.png")});
    EXPECT_EQ(r.exitCode, 1);
    ASSERT_EQ(r.lines().size(), 1u) << r.out;
    EXPECT_TRUE(StartsWith(r.lines()[0], d.file("gone.png") + ": error: ")) << r.out;

    const auto j = RunCli({"--mismatches", "--json", ok, d.file("gone.png")});
    EXPECT_EQ(j.exitCode, 1);
    ASSERT_EQ(j.records().size(), 1u) << j.out;
    // In JSON the failure is an error record, and it must have exactly the error-record shape.
    EXPECT_TRUE(kxcli::CheckErrorRecord(j.records()[0]).empty()) << j.out;
}

TEST(CliMismatches, EveryAnalysisRecordCarriesTheOffer) {
    TempDir d;
    // The unit text under a .service name is expected to need no offer, which the record shows as
    // a null rename_offer.
    const std::string right = d.write("unit.service", "[Unit]\nDescription=Demo\n\n[Service]\nExecStart=/bin/true\n");
    const std::string wrong = d.write("song.mp3", Fixture("png-1.png"));
    // --analyze without --mismatches reports both files, so the offer appears on right and wrong
    // names alike.
    const auto recs = RunCli({"--analyze", "--json", right, wrong}).records();
    ASSERT_EQ(recs.size(), 2u);
    EXPECT_TRUE(recs[0]["analysis"]["rename_offer"].is_null()) << recs[0]["analysis"].dump();
    EXPECT_EQ(recs[1]["analysis"]["rename_offer"], ".png");
}

TEST(CliMismatches, TakesNoExtensionLookup) {
    // --ext together with --mismatches is a usage error: status 2 and nothing on standard output.
    const auto r = RunCli({"--mismatches", "--ext", "png"});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(r.out, "");
}

}  // namespace
