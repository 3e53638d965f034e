// Real sample types are identified by the shipped header signature block:
// small fixture headers go through the analysis, and the type's usual
// extension must be among the best-ranked matches.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "core/blocks.h"
#include "core/byte_view.h"
#include "core/header_match.h"
#include "data/builtin_blocks.h"

using namespace kx;

namespace {

// How many of the longest matches count as the top matches.
constexpr std::size_t kTopMatches = 5;

std::string Bytes(std::initializer_list<int> b) {
    std::string s;
    for (int c : b) s.push_back(static_cast<char>(c));
    return s;
}

void PutLe32(std::string& s, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) s[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

std::string Riff(const std::string& kind, const std::string& chunks) {
    std::string s = "RIFF" + std::string(4, '\0') + kind + chunks;
    PutLe32(s, 4, static_cast<std::uint32_t>(s.size() - 8));
    return s;
}

// A DOS header whose e_lfanew points at a PE signature and a COFF header.
std::string PeImage() {
    std::string s(0x80, '\0');
    s.replace(0, 16, Bytes({'M', 'Z', 0x90, 0, 3, 0, 0, 0, 4, 0, 0, 0, 0xFF, 0xFF, 0, 0}));
    s[0x18] = 0x40;
    PutLe32(s, 0x3C, 0x80);
    return s + Bytes({'P', 'E', 0, 0, 0x4C, 0x01, 1, 0}) + std::string(12, '\0') +
           Bytes({0xE0, 0, 0x02, 0x01, 0x0B, 0x01}) + std::string(200, '\0');
}

std::string Utf16Le(const std::string& ascii) {
    std::string s = Bytes({0xFF, 0xFE});
    for (char c : ascii) s += std::string{c, '\0'};
    return s;
}

struct Sample {
    const char* kind;
    std::set<std::string> extensions;  // "" stands for "no usual extension"
    std::string bytes;
};

std::vector<Sample> Samples() {
    return {
        {"PNG", {"PNG"}, Bytes({0x89, 'P', 'N', 'G', 13, 10, 0x1A, 10, 0, 0, 0, 13, 'I', 'H', 'D', 'R', 0, 0, 0, 1,
                                0, 0, 0, 1, 8, 2, 0, 0, 0})},
        {"JPEG", {"JPG", "JPEG"}, Bytes({0xFF, 0xD8, 0xFF, 0xE0, 0, 0x10, 'J', 'F', 'I', 'F', 0, 1, 1, 0, 0, 1, 0, 1})},
        {"GIF", {"GIF"}, "GIF89a" + Bytes({1, 0, 1, 0, 0x80, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, '!', 0xF9, 4})},
        {"PDF", {"PDF"}, "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n1 0 obj\n<< /Type /Catalog /Pages 2 0 R >>\nendobj\n"},
        {"ZIP", {"ZIP"}, Bytes({'P', 'K', 3, 4, 0x14, 0, 0, 0, 8, 0}) + std::string(16, '\0') + "\x09" +
                             std::string(1, '\0') + "hello.txt"},
        {"GZIP", {"GZ"}, Bytes({0x1F, 0x8B, 8, 0, 0, 0, 0, 0, 0, 3, 0xCB, 'H', 0xCD, 0xC9, 0xC9, 7, 0})},
        // An ELF executable has no usual extension: the type name says ELF.
        {"ELF", {"", "ELF"}, Bytes({0x7F, 'E', 'L', 'F', 2, 1, 1, 0}) + std::string(8, '\0') +
                                 Bytes({2, 0, 0x3E, 0, 1, 0, 0, 0}) + std::string(40, '\0')},
        // Refinements of a container carry the refined format's extension.
        {"ELF shared library", {"SO"}, Bytes({0x7F, 'E', 'L', 'F', 2, 1, 1, 0}) + std::string(8, '\0') +
                                            Bytes({3, 0, 0x3E, 0, 1, 0, 0, 0}) + std::string(40, '\0')},
        {"ELF relocatable object", {"O"}, Bytes({0x7F, 'E', 'L', 'F', 2, 1, 1, 0}) + std::string(8, '\0') +
                                              Bytes({1, 0, 0x3E, 0, 1, 0, 0, 0}) + std::string(40, '\0')},
        {"Word 97-2003", {"DOC"}, Bytes({0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1}) + std::string(120, '\0') +
                                      Utf16Le("WordDocument").substr(2)},
        {"Office Open XML word processing", {"DOCX"},
         Bytes({'P', 'K', 3, 4, 0x14, 0, 6, 0, 8, 0}) + std::string(16, '\0') + Bytes({19, 0, 0, 0}) +
             "[Content_Types].xml" + std::string(200, 'x') + "PK" + Bytes({3, 4}) + "word/document.xml"},
        {"PE", {"EXE"}, PeImage()},
        {"MP3", {"MP3"}, "ID3" + Bytes({3, 0, 0, 0, 0, 0, 10}) + std::string(10, '\0') + Bytes({0xFF, 0xFB, 0x90, 0x64})},
        {"OGG", {"OGG", "OGA"}, "OggS" + Bytes({0, 2}) + std::string(8, '\0') + Bytes({1, 0, 0, 0}) +
                                    std::string(8, '\0') + Bytes({1, 0x1E, 1}) + "vorbis" + std::string(4, '\0')},
        {"WAV", {"WAV"}, Riff("WAVE", "fmt " + Bytes({16, 0, 0, 0, 1, 0, 1, 0, 0x44, 0xAC, 0, 0, 0x88, 0x58, 1, 0, 2, 0,
                                                     16, 0}) + "data" + std::string(4, '\0'))},
        {"SQLite", {"SQLITE", "SQLITE3", "DB"}, std::string("SQLite format 3", 15) + std::string(1, '\0') +
                                                    Bytes({0x10, 0, 1, 1, 0, 0x40, 0x20, 0x20}) + std::string(80, '\0')},
        {"TTF", {"TTF"}, Bytes({0, 1, 0, 0, 0, 10, 0, 0x80, 0, 3, 0, 0x20}) + "OS/2" + std::string(12, '\0') + "cmap" +
                             std::string(12, '\0')},
        {"XML", {"XML"}, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<catalog><item/></catalog>\n"},
        // A byte-order mark tells the encoding, not the kind of text: no usual extension.
        {"UTF-16", {""}, Utf16Le("Hello, world\r\n")},
    };
}

class ShippedHeaders : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        BlockStore store;
        RegisterBuiltinBlocks(store);
        const auto lines = LoadBlockLines(store, "HEADERSIGS");
        ASSERT_TRUE(lines);
        table_ = new HeaderSignatureTable(SplitHeaderSignatureTable(*lines));
        index_ = new ContentStringIndex(*table_);
    }
    static void TearDownTestSuite() {
        delete index_;
        delete table_;
    }
    // The matches, longest signature first (the earlier entry on a tie),
    // as the analysis ranks them when the file's extension says nothing.
    static std::vector<std::uint32_t> Ranked(const std::string& bytes) {
        const ByteView view(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
        std::vector<std::uint32_t> m = AnalyzeFileHeader(view, false, *table_, *index_);
        std::stable_sort(m.begin(), m.end(), [](std::uint32_t a, std::uint32_t b) {
            return table_->HeaderHexList[a].size() > table_->HeaderHexList[b].size();
        });
        return m;
    }
    static HeaderSignatureTable* table_;
    static ContentStringIndex* index_;
};

HeaderSignatureTable* ShippedHeaders::table_ = nullptr;
ContentStringIndex* ShippedHeaders::index_ = nullptr;

bool HasExtension(const HeaderType& type, const std::string& ext) {
    std::string part;
    for (std::size_t i = 0; i <= type.Extensions.size(); ++i) {
        if (i == type.Extensions.size() || type.Extensions[i] == '/') {
            if (part == ext) return true;
            part.clear();
        } else {
            part += type.Extensions[i];
        }
    }
    return false;
}

}  // namespace

TEST_F(ShippedHeaders, SampleTypesHaveTheirExtensionAmongTheTopMatches) {
    for (const Sample& s : Samples()) {
        const auto ranked = Ranked(s.bytes);
        ASSERT_FALSE(ranked.empty()) << s.kind << ": no entry matches";
        bool found = false;
        std::string seen;
        for (std::size_t j = 0; j < std::min(ranked.size(), kTopMatches); ++j) {
            const HeaderType type = SplitTypeLine(table_->HeaderTypeList[ranked[j]]);
            seen += " [" + table_->HeaderTypeList[ranked[j]] + "]";
            for (const std::string& ext : s.extensions) {
                if (HasExtension(type, ext) && (!ext.empty() || type.FileType.find(s.kind) != std::string::npos))
                    found = true;
            }
        }
        EXPECT_TRUE(found) << s.kind << ": top matches were" << seen;
    }
}

TEST_F(ShippedHeaders, FileWithMatchingExtensionGetsThatTypeAsBestMatch) {
    // A correctly named sample is not offered another extension: some match
    // carries its extension, and the ranking prefers such a match.
    for (const Sample& s : Samples()) {
        if (s.extensions.count("")) continue;  // no usual extension to keep
        const std::string ext = *s.extensions.rbegin();
        const ByteView view(reinterpret_cast<const std::uint8_t*>(s.bytes.data()), s.bytes.size());
        const auto matches = AnalyzeFileHeader(view, false, *table_, *index_);
        const HeaderRanking r = RankHeaderMatches(matches, "." + ext, *table_);
        ASSERT_TRUE(r.Best) << s.kind;
        const HeaderType best = SplitTypeLine(table_->HeaderTypeList[matches[*r.Best]]);
        EXPECT_NE(ExtensionDisplay(best.Extensions).find("." + ext), std::string::npos) << s.kind;
    }
}

TEST_F(ShippedHeaders, PlainTextIsNotTakenForABinaryFormat) {
    for (std::uint32_t k : Ranked("just a few words of plain text\n")) {
        const HeaderType type = SplitTypeLine(table_->HeaderTypeList[k]);
        for (const char* ext : {"EXE", "PNG", "ZIP", "PDF", "ELF"})
            EXPECT_FALSE(HasExtension(type, ext)) << table_->HeaderTypeList[k];
    }
}

// Formats that no program in Debian writes, laid out as their documentation
// describes the start of a file: the best match without an extension names
// the format, not its container.
TEST_F(ShippedHeaders, RefinementsWithoutAWriterInDebianWinOverTheirContainer) {
    auto at = [](std::string s, std::size_t offset, const std::string& bytes) {
        if (s.size() < offset + bytes.size()) s.resize(offset + bytes.size(), '\0');
        s.replace(offset, bytes.size(), bytes);
        return s;
    };
    const std::string logo("\xCE\xED\x66\x66\xCC\x0D\x00\x0B\x03\x73\x00\x83\x00\x0C\x00\x0D\x00\x08\x11\x1F\x88\x89"
                           "\x00\x0E\xDC\xCC\x6E\xE6\xDD\xDD\xD9\x99\xBB\xBB\x67\x63\x6E\x0E\xEC\xCC\xDD\xDC\x99\x9F"
                           "\xBB\xB9\x33\x3E", 48);
    // A Game Boy cartridge header: logo at 0x104, title, the colour flag at
    // 0x143, cartridge type, ROM and RAM sizes after it.
    const std::string gb = at(at(at(std::string(0x8000, '\0'), 0x104, logo), 0x134, "SAMPLE"), 0x147,
                              std::string("\x01\x00\x00", 3));
    // ELF x86-64 executable with the AppImage type 2 mark in its ident padding.
    const std::string elf = at(std::string("\x7F" "ELF\x02\x01\x01\x00", 8) + "AI\x02" + std::string(5, '\0'), 16,
                               std::string("\x02\x00\x3E\x00", 4)) + std::string(512, '\0');
    // A 31-instrument module: title, samples, order table, the mark at 1080.
    const std::string mod = at(std::string(2048, '\0'), 1080, "M.K.");
    struct Case {
        const char* what;
        std::string bytes;
        const char* extension;
    } cases[] = {
        {"Game Boy Color ROM", at(gb, 0x143, "\x80"), "GBC"},
        {"Game Boy Color-only ROM", at(gb, 0x143, "\xC0"), "GBC"},
        {"Game Boy ROM", gb, "GB"},
        {"AppImage", elf, "APPIMAGE"},
        {"ProTracker module", mod, "MOD"},
        {"Olympus raw", std::string("IIRO\x08\x00\x00\x00", 8) + std::string(256, '\0'), "ORF"},
        {"Panasonic raw", std::string("IIU\x00\x18\x00\x00\x00", 8) + std::string(256, '\0'), "RW2"},
        {"Canon raw", std::string("II*\x00\x10\x00\x00\x00" "CR\x02\x00", 12) + std::string(256, '\0'), "CR2"},
        {"Nikon raw", std::string("MM\x00*\x00\x00\x00\x08", 8) + std::string(64, '\0') + "NIKON CORPORATION", "NEF"},
        {"PDF after a byte-order mark", "\xEF\xBB\xBF%PDF-1.4\n%\xE2\xE3\xCF\xD3\n1 0 obj\n<< >>\nendobj\n", "PDF"},
    };
    for (const Case& c : cases) {
        const auto ranked = Ranked(c.bytes);
        ASSERT_FALSE(ranked.empty()) << c.what;
        const HeaderType best = SplitTypeLine(table_->HeaderTypeList[ranked.front()]);
        EXPECT_TRUE(HasExtension(best, c.extension)) << c.what << ": best " << table_->HeaderTypeList[ranked.front()];
    }
}
