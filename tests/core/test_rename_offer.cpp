// The rename offer weighs the best match against the extension database:
// no offer for an extension the database gives for the same format, none for
// a known text extension when the match rests on a few printable words, and
// still one for an extension that is really wrong.
#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "core/blocks.h"
#include "core/file_analysis.h"
#include "core/rename_offer.h"
#include "core/text_rules.h"
#include "data/builtin_blocks.h"

using namespace kx;

namespace {

const std::string kFixtures = std::string(KX_SOURCE_DIR) + "/tests/fixtures/everyday/";

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(RenameOffer, PrintableWordsAreTheEntriesWithoutOtherEvidence) {
    struct Case {
        const char* signature;
        const char* content;
        bool words;
    } cases[] = {
        {"636C617373", "<|>", true},                       // "class"
        {"5B6D61696E5D", "<|>AuthType=<|>", true},         // "[main]" and a key
        {"31", "<|> --> <|>", true},                       // "1" and a time arrow
        {"5B556E69745D0A", "<|>", true},                   // "[Unit]" and a line feed
        {"25504446", "<|>", true},                         // "%PDF": printable, so the file's bytes decide
        {"3C3F786D6C????????", "<|>", true},               // wildcards fix nothing
        // Printable starts of any length: an interpreter line or an XML
        // declaration is told by its structure elsewhere, not by this entry.
        {"23212F62696E2F7368", "<|>", true},               // "#!/bin/sh"
        {"3C3F786D6C2076657273696F6E3D22", "<|>", true},   // "<?xml version=\""
        {"89504E470D0A1A0A", "<|>", false},                // PNG: 0x89 and 0x1A
        {"504B0304", "<|>", false},                        // ZIP: control bytes
        {"3C3F786D6C", "<|>S'V'G<|>", false},              // a zero byte between letters
        {"FFD8FF", "<|>", false},
        {"6D6F6F76", "<|>\xE9t\xE9<|>", false},            // a byte above 127 in a content string
        // Structural tests are evidence of the format, whatever words follow.
        {"@json", "<|>", false},
        {"@script:python|pypy", "<|>", false},
        {"@ini:Unit&Service", "<|>ExecStart=<|>", false},
        // ... but a language guessed from keywords, or a table shape, is words.
        {"@code:python", "<|>", true},
        {"@table:csv", "<|>", true},
        {"@diff", "<|>", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RestsOnPrintableWords(c.signature, c.content), c.words) << c.signature << " " << c.content;
}

TEST(RenameOffer, TextIsWhatHoldsNoControlBytes) {
    struct Case {
        std::string bytes;
        bool text;
    } cases[] = {
        {"", true},
        {"line one\r\n\tline two\f\x1b[0m\n", true},
        {"caf\xC3\xA9 cr\xE8me", true},  // UTF-8 and 8-bit letters
        {std::string("a\0b", 3), false},
        {"GIF89a\x01\x00", false},
        {"x\x7Fy", false},
        {std::string("\xFF\xFEh\0i\0", 6), false},  // UTF-16 has zero bytes
    };
    for (const Case& c : cases) EXPECT_EQ(ReadsAsText(ByteView(c.bytes)), c.text) << c.bytes;
}

class RenameOfferShipped : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        store_ = new BlockStore;
        RegisterBuiltinBlocks(*store_);
        db_ = new Databases(LoadDatabases(*store_, true));
        ASSERT_TRUE(db_->ok());
    }
    static void TearDownTestSuite() {
        delete db_;
        delete store_;
    }

    // The offer for `bytes` in a file named `name`: what the window would ask.
    static std::optional<std::string> Offer(const std::string& bytes, const std::string& name) {
        const std::string path = "/downloads/" + name;
        const std::size_t dot = name.rfind('.');
        const std::string shown = dot == std::string::npos ? std::string() : "." + AsciiUpper(name.substr(dot + 1));
        const HeaderAnalysis header = AnalyzeHeader(ByteView(bytes), false, shown, *db_->HeaderTable, *db_->HeaderIndex);
        return RenameOfferOf(header, path, shown, ByteView(bytes), db_->Blocks);
    }

    static BlockStore* store_;
    static Databases* db_;
};
BlockStore* RenameOfferShipped::store_ = nullptr;
Databases* RenameOfferShipped::db_ = nullptr;

TEST_F(RenameOfferShipped, TheDatabaseVouchesForExtensionsOfTheSameFormat) {
    struct Case {
        const char* extension;
        const char* matchExtensions;
        const char* fileType;
        bool same;
    } cases[] = {
        // A unit file's list stops at five: SERVICE is a unit by its media type.
        {"SERVICE", ".AUTOMOUNT/.DEVICE/.MOUNT/.PATH/.SCOPE", "Systemd unit file", true},
        {"service", ".AUTOMOUNT/.DEVICE/.MOUNT/.PATH/.SCOPE", "Systemd unit file", true},
        {"PY3", ".WSGI/.PY/.PYX", "Python script", true},
        {"PY3", ".PY/.JS/.MJS/.TS/.JAVA",
         "Source code beginning with an import statement (Python, JavaScript, Java)", true},
        {"JPEG", ".JPG", "JPEG image", true},
        // Names that differ only in words every format uses: CGI's meanings
        // include "Perl source code".
        {"CGI", ".PL", "Perl script", true},
        {"SH", ".PL", "Perl script", false},
        {"PL", ".PY", "Python script", false},
        // Really different formats.
        {"JPG", ".PNG", "PNG image non-interlaced", false},
        {"TXT", ".ZIP/.ZIPX", "Self-extracting PKZIP archive", false},
        {"PDF", ".DOC/.DOT", "Microsoft Word document", false},
        {"SERVICE", ".PNG", "PNG image non-interlaced", false},
        // No extension, or one the database does not know.
        {"", ".PNG", "PNG image non-interlaced", false},
        {"QQQQZZ", ".PNG", "PNG image non-interlaced", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SameFormatInExtensionDatabase(*store_, c.extension, c.matchExtensions, c.fileType), c.same)
            << c.extension << " vs " << c.matchExtensions << " (" << c.fileType << ")";
}

TEST_F(RenameOfferShipped, KnownTextExtensions) {
    for (const char* e : {"TXT", "json", "INI", "XML", "SERVICE", "PY3", "CSV", "MD"})
        EXPECT_TRUE(IsKnownTextExtension(*store_, e)) << e;
    for (const char* e : {"PNG", "JPG", "ZIP", "EXE", "MP3", "", "QQQQZZ"})
        EXPECT_FALSE(IsKnownTextExtension(*store_, e)) << e;
}

TEST_F(RenameOfferShipped, RightNamesKeepTheirExtension) {
    struct Case {
        std::string bytes;
        const char* name;
    } cases[] = {
        {"[Unit]\nDescription=Demo\n\n[Service]\nExecStart=/bin/true\n", "demo.service"},
        {"import os\nprint(os.getcwd())\n", "tool.py3"},
        {"[1]\n", "numbers.json"},
        {"[main]\nAuthType=1\nHost=example.org\n", "settings.ini"},
        {"class Point:\n    pass\n", "point.py"},
        {"class Point {\n}\n", "Point.java"},
        {"This is a note about the release.\n", "notes.txt"},
        // A guess from keywords names what the text is, never its name wrong:
        // a makefile named after its platform, a C file kept as a backup.
        {"CC = bcc\n\nall: less.exe\n\nless.exe: main.obj\n\t$(CC) -eless.exe main.obj\n.PHONY: all\n",
         "Makefile.bor"},
        {"#include <stdio.h>\n#include \"x.h\"\n#define N 4\nint main(void) {\n  return 0;\n}\n", "main.c.bak"},
        // An XML vocabulary under its own name: the declaration says only "XML".
        {"<?xml version=\"1.0\"?>\n<policyconfig>\n</policyconfig>\n", "org.example.policy"},
        // A script found by its interpreter line under a name whose meanings
        // include that language.
        {"#!/usr/bin/perl\nprint \"Content-type: text/plain\\n\\n\";\n", "form.cgi"},
    };
    for (const Case& c : cases) EXPECT_EQ(Offer(c.bytes, c.name), std::nullopt) << c.name;
}

TEST_F(RenameOfferShipped, WrongNamesStillGetTheirOffer) {
    struct Case {
        std::string bytes;
        const char* name;
        const char* offer;
    } cases[] = {
        {ReadAll(kFixtures + "png-1.png"), "photo.jpg", ".png"},
        {ReadAll(kFixtures + "zip-1.zip"), "notes.txt", ".zip"},
        {ReadAll(kFixtures + "pdf-writer-1.pdf"), "letter.txt", ".pdf"},
        {ReadAll(kFixtures + "gif-1.gif"), "readme.txt", ".gif"},
        {ReadAll(kFixtures + "pe-executable-1.exe"), "invoice.pdf", ".exe"},
        {ReadAll(kFixtures + "rich-text-1.rtf"), "letter.png", ".rtf"},
        {"#!/usr/bin/perl\nprint \"hi\\n\";\n", "tool.sh", ".pl"},
    };
    for (const Case& c : cases) {
        ASSERT_FALSE(c.bytes.empty()) << c.name;
        EXPECT_EQ(Offer(c.bytes, c.name), std::optional<std::string>(c.offer)) << c.name;
    }
}

TEST_F(RenameOfferShipped, AUnitIsOfferedItsExtensionUnderAnotherName) {
    // A unit file is told by its sections (its structure, not loose words):
    // a binary extension, none, or plain text's is offered the unit's own.
    const std::string unit = "[Unit]\nDescription=Demo\n";
    EXPECT_TRUE(Offer(unit, "demo").has_value());
    EXPECT_TRUE(Offer(unit, "demo.png").has_value());
    EXPECT_EQ(Offer(unit, "demo.txt"), std::optional<std::string>(".target"));
    EXPECT_EQ(Offer(unit, "demo.target"), std::nullopt);
}

TEST_F(RenameOfferShipped, ABinaryFileUnderATextNameIsNotWeakText) {
    // "%PDF" is printable, but the rest of the file is not text.
    std::string pdf = ReadAll(kFixtures + "pdf-cairo-1.pdf");
    ASSERT_FALSE(pdf.empty());
    EXPECT_FALSE(ReadsAsText(ByteView(pdf)));
    EXPECT_EQ(Offer(pdf, "report.txt"), std::optional<std::string>(".pdf"));
}

TEST_F(RenameOfferShipped, OnlyWeakEvidenceYieldsToATextExtension) {
    // The same answer, found by a text's structure or by a few of its words.
    MatchEvidence json{".JSON", "JSON data", false};
    EXPECT_EQ(OfferRename("/d/list.txt", ".TXT", json, true, store_)->NewExtension, ".json");
    json.PrintableWordsOnly = true;
    EXPECT_EQ(OfferRename("/d/list.txt", ".TXT", json, true, store_), std::nullopt);
    // ... but not when the file does not read as text, nor without the database.
    EXPECT_TRUE(OfferRename("/d/list.txt", ".TXT", json, false, store_).has_value());
    EXPECT_TRUE(OfferRename("/d/list.txt", ".TXT", json, true, nullptr).has_value());
}

TEST_F(RenameOfferShipped, AGuessOffersAnExtensionOnlyToAFileWithout) {
    const MatchEvidence guess{".C/.H", "C source code", true, true};
    EXPECT_EQ(OfferRename("/d/main.png", ".PNG", guess, true, store_), std::nullopt);
    EXPECT_EQ(OfferRename("/d/main.png", ".PNG", guess, true, nullptr), std::nullopt);
    EXPECT_EQ(OfferRename("/d/main", "", guess, true, store_)->NewExtension, ".c");
}

}  // namespace
