// Everyday files made by the programs that make them (tests/fixtures/everyday,
// listed with their true extension in manifest.tsv) against the shipped
// header database: under its true name a file gets no rename offer, and
// without its extension the best match names the true one, alone or as the
// last part of a compound extension such as .TAR.GZ (or, for the few
// formats whose files begin with nothing that identifies them, names no
// other format).
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/blocks.h"
#include "core/byte_view.h"
#include "core/header_match.h"
#include "core/rename_offer.h"
#include "data/builtin_blocks.h"
#include "platform/streams/stream_peeker.h"

using namespace kx;

namespace {

const std::string kFolder = std::string(KX_SOURCE_DIR) + "/tests/fixtures/everyday/";

struct Fixture {
    std::string file;
    std::string extension;  // true extension without its dot; empty when the format has none
};

// Formats whose files begin with no identifying bytes: plain text of any
// kind (source code, data, configuration, prose), text that begins with a
// byte-order mark (the mark tells the encoding, not the kind of text),
// brotli streams, Targa images without the version 2 footer and bare
// OpenPGP signatures (a one-byte tag; keys are told by their packet's
// structure). Without their extension the analysis
// cannot name them; it must then give no answer or one without an
// extension ("."), never another format's extension.
const char* const kNoIdentifyingBytes[] = {
    "bash-2.bash",     "batch-1.bat",         "batch-2.cmd",        "brotli-1.br",
    "c-header-1.h",    "cpp-source-1.cpp",    "csv-1.csv",          "csv-utf8-bom-1.csv",
    "gettext-source-1.po", "ini-1.ini",       "java-source-1.java", "javascript-1.js",
    "java-source-2.java", "javascript-2.js", "json-1.json",         "json-2.json",        "json-utf8-bom-1.json",
    "log-1.log",       "makefile-1.mk",       "markdown-1.md",      "modelica-look-alike-1.py",
    "openpgp-signature-1.sig", "perl-module-1.pm", "powershell-1.ps1", "powershell-utf8-bom-1.ps1",
    "python-2.py",     "sql-1.sql",           "stylesheet-1.css",   "stylesheet-2.css",
    "subrip-utf8-bom-1.srt", "targa-1.tga",   "text-1.txt",         "text-2.txt",
    "text-utf16be-bom-1.txt", "text-utf16le-bom-1.txt", "text-utf8-bom-1.txt", "toml-1.toml",
    "tsv-1.tsv",       "yaml-1.yaml",         "yaml-2.yml",
};

bool HasNoIdentifyingBytes(const std::string& file) {
    for (const char* f : kNoIdentifyingBytes)
        if (file == f) return true;
    return false;
}

std::string Upper(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return s;
}

// Manifest lines: file name, true extension, kind, program (tab-separated);
// "#" starts a comment, and a first line naming the columns is skipped.
std::vector<Fixture> ReadManifest() {
    std::vector<Fixture> out;
    std::ifstream in(kFolder + "manifest.tsv");
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        Fixture f;
        std::getline(fields, f.file, '\t');
        std::getline(fields, f.extension, '\t');
        if (f.file == "file" || f.file == "name") continue;  // the column names
        if (!f.extension.empty() && f.extension[0] == '.') f.extension.erase(0, 1);
        out.push_back(f);
    }
    return out;
}

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The extensions of a display form (".JPG/.JPEG"), one by one.
std::vector<std::string> Shown(const std::string& display) {
    std::vector<std::string> out;
    std::size_t start = 0;
    while (start <= display.size()) {
        const std::size_t slash = display.find('/', start);
        const std::string part = display.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        out.push_back(part.size() > 1 ? part.substr(1) : std::string());
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    return out;
}

class EverydayFixtures : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        store_ = new BlockStore;
        RegisterBuiltinBlocks(*store_);
        const auto lines = LoadBlockLines(*store_, "HEADERSIGS");
        ASSERT_TRUE(lines);
        table_ = new HeaderSignatureTable(SplitHeaderSignatureTable(*lines));
        index_ = new ContentStringIndex(*table_);
    }
    static void TearDownTestSuite() {
        delete index_;
        delete table_;
        delete store_;
    }

    struct Best {
        bool found = false;
        std::string display, type;
        MatchEvidence evidence;
    };
    static Best BestMatch(const std::string& bytes, const std::string& shownExtension) {
        const auto matches = AnalyzeFileHeader(ByteView(bytes), false, *table_, *index_, &PlatformStreamPeeker());
        const HeaderRanking r = RankHeaderMatches(matches, shownExtension, *table_);
        Best b;
        if (!r.Best) return b;
        const HeaderType t = SplitTypeLine(table_->HeaderTypeList[matches[*r.Best]]);
        b.found = true;
        b.display = ExtensionDisplay(t.Extensions);
        b.type = t.FileType;
        b.evidence = EvidenceOfEntry(*table_, matches[*r.Best]);
        return b;
    }

    static BlockStore* store_;
    static HeaderSignatureTable* table_;
    static ContentStringIndex* index_;
};
BlockStore* EverydayFixtures::store_ = nullptr;
HeaderSignatureTable* EverydayFixtures::table_ = nullptr;
ContentStringIndex* EverydayFixtures::index_ = nullptr;

TEST_F(EverydayFixtures, RightNamedGetNoOfferAndBareNameTheirExtension) {
    const std::vector<Fixture> fixtures = ReadManifest();
    if (fixtures.empty()) GTEST_SKIP() << "no fixture manifest at " << kFolder;
    std::vector<std::string> failures;
    int named = 0, bare = 0, named_bare = 0;
    for (const Fixture& f : fixtures) {
        const std::string bytes = ReadAll(kFolder + f.file);
        if (bytes.empty()) {
            failures.push_back(f.file + ": missing or empty");
            continue;
        }
        const std::string ext = Upper(f.extension);
        const std::string shown = ext.empty() ? std::string() : "." + ext;

        // (a) under its true name: no rename offer, weighed as the window
        // weighs it (the extension database is the second witness).
        const Best asNamed = BestMatch(bytes, shown);
        const auto offer = asNamed.found ? OfferRename("/d/x" + shown, shown, asNamed.evidence,
                                                       ReadsAsText(ByteView(bytes)), store_)
                                         : std::nullopt;
        if (offer)
            failures.push_back(f.file + ": named ." + f.extension + ", offered " + asNamed.display + " (" +
                               asNamed.type + ")");
        else
            ++named;

        // (b) without its extension: the best match names the true one
        // (or shows "." for a format without a usual extension); a file
        // without identifying bytes gets no other format's extension.
        const Best asBare = BestMatch(bytes, "");
        const bool unnameable = HasNoIdentifyingBytes(f.file);
        bool right = unnameable && (!asBare.found || asBare.display == ".");
        // A compound extension (".TAR.GZ") names the file's own last one.
        if (asBare.found)
            for (const std::string& e : Shown(asBare.display))
                right = right || e == ext ||
                        (!ext.empty() && e.size() > ext.size() && e.ends_with("." + ext));
        if (right) {
            ++bare;
            named_bare += unnameable ? 0 : 1;
        } else {
            failures.push_back(f.file + ": bare, best match " +
                               (asBare.found ? asBare.display + " (" + asBare.type + ")" : std::string("none")) +
                               ", wanted ." + f.extension + (unnameable ? " or no answer" : ""));
        }
    }
    std::string report;
    for (const std::string& line : failures) report += "  " + line + "\n";
    EXPECT_TRUE(failures.empty()) << failures.size() << " wrong of " << 2 * fixtures.size() << " (named right "
                                  << named << ", bare right " << bare << " of " << fixtures.size() << ", "
                                  << named_bare << " of them by their true extension):\n"
                                  << report;
}

}  // namespace
