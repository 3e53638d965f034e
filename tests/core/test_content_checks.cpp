// The structural checks that header entries ask for in braces: each one on
// minimal files built as the format's documentation lays them out, with the
// one field broken that the check must notice, and the way a check takes
// part in matching (both search paths, unknown names, no checker given).
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/content_checks.h"
#include "core/header_match.h"
#include "core/stream_peek.h"
#include "tests/common/pe_builder.h"

using namespace kx;
using kxtest::PeBuilder;

namespace {

std::string Bytes(std::initializer_list<int> b) {
    std::string s;
    for (int c : b) s.push_back(static_cast<char>(c));
    return s;
}

bool Holds(const std::string& file, const char* check, const StreamPeeker* streams = nullptr) {
    return ContentChecks(ByteView(file), streams).holds(check);
}

// A tar header for one file, with the checksum written as GNU tar writes it
// (six octal digits, a zero byte, a blank); `ustar` adds the POSIX mark.
std::string TarHeader(bool ustar) {
    std::string h(512, '\0');
    h.replace(0, 9, "notes.txt");
    h.replace(100, 8, std::string("0000644") + '\0');
    h.replace(124, 12, std::string("00000000012") + '\0');
    if (ustar) h.replace(257, 8, std::string("ustar") + '\0' + "00");
    unsigned sum = 0;
    for (int i = 0; i < 512; ++i) sum += (i >= 148 && i < 156) ? ' ' : static_cast<unsigned char>(h[i]);
    char field[9];
    std::snprintf(field, sizeof field, "%06o", sum);
    h.replace(148, 6, field);
    h[154] = '\0';
    h[155] = ' ';
    return h;
}

std::string PeWith(std::uint16_t characteristics, std::uint16_t subsystem, bool clr) {
    PeBuilder b;
    if (clr) b.directories[14] = {0x1000, 0x48};
    auto img = b.Build();
    img.Put16(img.layout.nt + 22, characteristics);
    img.Put16(img.layout.optionalHeader + 68, subsystem);
    return std::string(img.bytes.begin(), img.bytes.end());
}

// A decoder stand-in that "decompresses" by handing back the bytes after
// the magic: enough to see which checks ask it what.
class FakePeeker : public StreamPeeker {
public:
    explicit FakePeeker(std::string inner) : inner_(std::move(inner)) {}
    bool canPeek(StreamKind kind) const override { return kind == StreamKind::Gzip; }
    std::optional<std::string> peek(StreamKind, ByteView, std::size_t limit) const override {
        ++calls;
        return inner_.substr(0, limit);
    }
    mutable int calls = 0;

private:
    std::string inner_;
};

TEST(ContentChecks, PeImagesAreNamedByWhatTheReaderSees) {
    struct Case {
        std::uint16_t characteristics, subsystem;
        bool clr;
        const char* holds;
    } cases[] = {
        {0x0102, 2, false, "{pe:exe}"},     // GUI executable
        {0x0022, 3, false, "{PE:EXE}"},     // console executable, any case
        {0x2102, 2, false, "{pe:dll}"},     // the DLL flag
        {0x0102, 1, false, "{pe:driver}"},  // native subsystem
        {0x2102, 10, false, "{pe:efi}"},    // EFI application, DLL flag or not
        {0x0102, 12, false, "{pe:efi}"},    // EFI runtime driver
    };
    const char* kinds[] = {"{pe:exe}", "{pe:dll}", "{pe:driver}", "{pe:efi}"};
    for (const Case& c : cases) {
        const std::string pe = PeWith(c.characteristics, c.subsystem, c.clr);
        int holding = 0;
        for (const char* k : kinds) holding += Holds(pe, k) ? 1 : 0;
        EXPECT_EQ(holding, 1) << c.holds;
        EXPECT_TRUE(Holds(pe, c.holds)) << c.holds;
        EXPECT_FALSE(Holds(pe, "{pe:dotnet}")) << c.holds;
    }
    EXPECT_TRUE(Holds(PeWith(0x2102, 3, true), "{pe:dotnet}"));
    EXPECT_TRUE(Holds(PeWith(0x2102, 3, true), "{pe:dll}"));
    // Not a PE image: a DOS header whose e_lfanew leads to no "PE".
    std::string dos = PeWith(0x0102, 2, true);
    dos[0x80] = 'X';
    for (const char* k : {"{pe:exe}", "{pe:dll}", "{pe:driver}", "{pe:efi}", "{pe:dotnet}"}) EXPECT_FALSE(Holds(dos, k));
}

TEST(ContentChecks, EbmlDocTypeWhereverTheHeaderPutsIt) {
    // EBML header with a one-byte size and DocType "webm" after four elements.
    const std::string compact = Bytes({0x1A, 0x45, 0xDF, 0xA3, 0x9F, 0x42, 0x86, 0x81, 0x01, 0x42, 0xF7, 0x81, 0x01,
                                       0x42, 0xF2, 0x81, 0x04, 0x42, 0xF3, 0x81, 0x08, 0x42, 0x82, 0x84}) +
                                "webm" + Bytes({0x42, 0x87, 0x81, 0x04, 0x42, 0x85, 0x81, 0x02});
    EXPECT_TRUE(Holds(compact, "{ebml-doctype:webm}"));
    EXPECT_FALSE(Holds(compact, "{ebml-doctype:matroska}"));
    // An eight-byte header size and DocType first, "matroska" with a zero pad.
    const std::string wide = Bytes({0x1A, 0x45, 0xDF, 0xA3, 0x01, 0, 0, 0, 0, 0, 0, 0x0E, 0x42, 0x82, 0x89}) +
                             std::string("matroska") + '\0' + Bytes({0x42, 0x87, 0x81, 0x04});
    EXPECT_TRUE(Holds(wide, "{ebml-doctype:matroska}"));
    // A DocType element longer than the header that holds it, or cut by the file.
    std::string overlong = compact;
    overlong[23] = static_cast<char>(0x84 + 0x40);
    EXPECT_FALSE(Holds(overlong, "{ebml-doctype:webm}"));
    EXPECT_FALSE(Holds(compact.substr(0, 25), "{ebml-doctype:webm}"));
    EXPECT_FALSE(Holds("webm", "{ebml-doctype:webm}"));
}

TEST(ContentChecks, TarHeadersByTheirChecksum) {
    const std::string old = TarHeader(false) + std::string(1024, '\0');
    const std::string posix = TarHeader(true) + std::string(1024, '\0');
    EXPECT_TRUE(IsTarHeader(ByteView(old)));
    EXPECT_TRUE(IsTarHeader(ByteView(posix)));
    EXPECT_TRUE(Holds(old, "{tar:old}"));
    EXPECT_FALSE(Holds(posix, "{tar:old}"));  // the ustar entries name those

    std::string broken = old;
    broken[5] ^= 1;  // a changed name byte no longer adds up
    EXPECT_FALSE(Holds(broken, "{tar:old}"));
    EXPECT_FALSE(IsTarHeader(ByteView(std::string(512, '\0'))));      // an end-of-archive block
    EXPECT_FALSE(IsTarHeader(ByteView(old.substr(0, 511))));          // cut short
    std::string letters = old;
    letters.replace(148, 6, "00a123");
    EXPECT_FALSE(IsTarHeader(ByteView(letters)));
}

TEST(ContentChecks, CompressedStreamsAskTheDecoderOnce) {
    const std::string gzip = Bytes({0x1F, 0x8B, 0x08, 0, 0, 0, 0, 0, 0, 3}) + "compressed";
    FakePeeker tar(TarHeader(true));
    EXPECT_TRUE(Holds(gzip, "{stream:tar}", &tar));
    const ContentChecks checks(ByteView(gzip), &tar);
    EXPECT_TRUE(checks.holds("{stream:tar}"));
    EXPECT_FALSE(checks.holds("{stream:pdf}"));
    EXPECT_FALSE(checks.holds("{stream:postscript}"));
    EXPECT_EQ(tar.calls, 2);  // once per ContentChecks, however many checks

    FakePeeker ps("%!PS-Adobe-3.0\n");
    EXPECT_TRUE(Holds(gzip, "{stream:postscript}", &ps));
    FakePeeker pdf("%PDF-1.7\n");
    EXPECT_TRUE(Holds(gzip, "{stream:pdf}", &pdf));
    // No decoder, a kind it cannot decode, or no compressed stream at all.
    EXPECT_FALSE(Holds(gzip, "{stream:tar}"));
    const std::string xz = std::string("\xFD" "7zXZ", 5) + '\0' + "rest";
    EXPECT_FALSE(Holds(xz, "{stream:tar}", &tar));
    FakePeeker unused(TarHeader(true));
    EXPECT_FALSE(Holds(TarHeader(true), "{stream:tar}", &unused));
    EXPECT_EQ(unused.calls, 0);
}

TEST(ContentChecks, CompressedStreamKinds) {
    struct Case {
        std::string bytes;
        std::optional<StreamKind> kind;
    } cases[] = {
        {Bytes({0x1F, 0x8B, 0x08, 0}), StreamKind::Gzip},
        {Bytes({0x1F, 0x8B, 0x07, 0}), std::nullopt},  // not deflate
        {std::string("\xFD" "7zXZ", 5) + '\0', StreamKind::Xz},
        {"BZh9" + Bytes({0x31, 0x41}), StreamKind::Bzip2},
        {"BZh0", std::nullopt},
        {Bytes({0x28, 0xB5, 0x2F, 0xFD, 0}), StreamKind::Zstd},
        {"LZIP" + Bytes({1, 0x16}), StreamKind::Lzip},
        {"LZIP" + Bytes({2, 0x16}), std::nullopt},
        {Bytes({0x5D, 0, 0, 0x80, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}), StreamKind::Lzma},
        {Bytes({0x5D, 0, 0}), std::nullopt},  // too short for the LZMA header
        {"", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(CompressedStreamKind(ByteView(c.bytes)), c.kind) << c.bytes.size();
}

TEST(ContentChecks, OpenPgpKeyPackets) {
    // gpg --export of an Ed25519 key: old-format public key packet (tag 6,
    // one length byte), version 4, creation time, algorithm 22 (EdDSA), then
    // a user ID packet (tag 13).
    std::string key = Bytes({0x98, 0x33, 0x04, 0x65, 0x53, 0xF0, 0x00, 0x16}) + std::string(0x33 - 6, '\x01');
    const std::string userId = Bytes({0xB4, 0x06}) + "Sample";
    EXPECT_TRUE(Holds(key + userId, "{openpgp:public-key}"));
    EXPECT_TRUE(Holds(key, "{openpgp:public-key}"));  // the packet alone
    EXPECT_FALSE(Holds(key + userId, "{openpgp:secret-key}"));
    // New-format header, secret key (tag 5), RSA.
    const std::string secret = Bytes({0xC5, 0x08, 0x04, 0, 0, 0, 0, 0x01, 0, 0}) + Bytes({0xCD, 0x01, 'x'});
    EXPECT_TRUE(Holds(secret, "{openpgp:secret-key}"));

    struct Broken {
        const char* why;
        std::string bytes;
    } broken[] = {
        {"version 7", Bytes({0x98, 0x06, 0x07, 0, 0, 0, 0, 0x16})},
        {"unknown algorithm", Bytes({0x98, 0x06, 0x04, 0, 0, 0, 0, 0x63})},
        {"longer than the file", Bytes({0x98, 0x40, 0x04, 0, 0, 0, 0, 0x16})},
        {"indeterminate length", Bytes({0x9B, 0x04, 0, 0, 0, 0, 0x16})},
        {"followed by a literal data packet", key + Bytes({0xAC, 0x02, 'b', 0})},
        {"followed by no packet", key + "plain text"},
    };
    for (const Broken& b : broken) EXPECT_FALSE(Holds(b.bytes, "{openpgp:public-key}")) << b.why;
}

TEST(ContentChecks, PdfHeaderAfterOtherBytes) {
    EXPECT_TRUE(Holds("\xEF\xBB\xBF%PDF-1.4\n", "{pdf:late-header}"));
    EXPECT_TRUE(Holds(std::string(1023, '\n') + "%PDF-1.7", "{pdf:late-header}"));
    EXPECT_FALSE(Holds(std::string(1024, '\n') + "%PDF-1.7", "{pdf:late-header}"));
    EXPECT_FALSE(Holds("%PDF-1.7\n", "{pdf:late-header}"));  // the plain PDF entries name it
    EXPECT_FALSE(Holds("text mentioning %PDF without the dash", "{pdf:late-header}"));
}

TEST(ContentChecks, TiffTagsAndCoffObjects) {
    // A little-endian TIFF whose first IFD (at 8) lists ImageWidth and DNGVersion.
    const std::string dng = Bytes({'I', 'I', 42, 0, 8, 0, 0, 0, 2, 0, 0x00, 0x01, 3, 0, 1, 0, 0, 0, 16, 0, 0, 0,
                                   0x12, 0xC6, 1, 0, 4, 0, 0, 0, 1, 4, 0, 0, 0, 0, 0, 0});
    EXPECT_TRUE(Holds(dng, "{tiff:dng}"));
    std::string plain = dng;
    plain[22] = 0x13;  // another tag
    EXPECT_FALSE(Holds(plain, "{tiff:dng}"));
    EXPECT_FALSE(Holds(dng.substr(0, 23), "{tiff:dng}"));  // the IFD cut short within the tag
    const std::string bigEndian = Bytes({'M', 'M', 0, 42, 0, 0, 0, 8, 0, 1, 0xC6, 0x12, 0, 1, 0, 0, 0, 4, 1, 4, 0, 0});
    EXPECT_TRUE(Holds(bigEndian, "{tiff:dng}"));

    // x86-64 COFF object: one section ".text" with 4 bytes of code at 60,
    // one symbol at 64; `field`/`value` breaks one field.
    auto coff = [](std::size_t field = 0, unsigned value = 0, int width = 0) {
        std::string o(20 + 40 + 4 + 18 + 4, '\0');
        auto put = [&](std::size_t at, unsigned v, int w) {
            for (int i = 0; i < w; ++i) o[at + i] = static_cast<char>(v >> (8 * i));
        };
        put(0, 0x8664, 2);
        put(2, 1, 2);
        put(8, 64, 4);
        put(12, 1, 4);
        o.replace(20, 5, ".text");
        put(20 + 16, 4, 4);
        put(20 + 20, 60, 4);
        if (width) put(field, value, width);
        return o;
    };
    EXPECT_TRUE(Holds(coff(), "{coff:object}"));
    struct Broken {
        const char* why;
        std::size_t at;
        unsigned value;
        int width;
    } broken[] = {
        {"unknown machine", 0, 0x1234, 2},       {"no sections", 2, 0, 2},
        {"optional header", 16, 224, 2},         {"symbols beyond the end", 8, 1000, 4},
        {"section data beyond the end", 40, 200, 4}, {"name with a control byte", 21, 0x01, 1},
    };
    for (const Broken& b : broken) EXPECT_FALSE(Holds(coff(b.at, b.value, b.width), "{coff:object}")) << b.why;
}

TEST(ContentChecks, TakePartInMatchingOnBothSearchPaths) {
    // Three entries on one header: the plain one, one with a check, one with a
    // check and a string.
    const std::vector<std::string> hex{"1F8B08", "1F8B08", "1F8B08"};
    const std::vector<std::string> content{"<|>", "<|>{stream:tar}<|>", "<|>{stream:tar}<|>USTAR<|>"};
    const std::vector<std::string> type{"GZ<|>gzip", "TAR.GZ<|>tar in gzip", "X<|>with a string"};
    const HeaderTableRef t(hex, content, type);
    const std::string gzip = Bytes({0x1F, 0x8B, 0x08, 0, 0, 0, 0, 0, 0, 3, 'u', 's', 't', 'a', 'r'});
    const std::string header = MakeHeaderHexText(ByteView(gzip)), text = MakeContentText(ByteView(gzip));
    using V = std::vector<std::uint32_t>;

    FakePeeker tar(TarHeader(true));
    const ContentChecks yes(ByteView(gzip), &tar);
    EXPECT_EQ(MatchHeaderSignaturesDirect(header, text, false, t, nullptr, &yes), (V{0, 1, 2}));
    ContentStringIndex index(t);
    index.prepare();
    EXPECT_EQ(MatchHeaderSignatures(header, text, false, t, index, nullptr, &yes), (V{0, 1, 2}));
    EXPECT_EQ(AnalyzeFileHeader(ByteView(gzip), false, t, index, &tar), (V{0, 1, 2}));

    FakePeeker text_(std::string("just text"));
    const ContentChecks no(ByteView(gzip), &text_);
    EXPECT_EQ(MatchHeaderSignaturesDirect(header, text, false, t, nullptr, &no), (V{0}));
    EXPECT_EQ(MatchHeaderSignatures(header, text, false, t, index, nullptr, &no), (V{0}));
    // Without a checker no check holds; the literal text "{STREAM:TAR}" in the
    // file is not taken for one either.
    EXPECT_EQ(MatchHeaderSignatures(header, text + "{STREAM:TAR}", false, t, index), (V{0}));
    // Skipping the content skips the strings but not the checks.
    EXPECT_EQ(MatchHeaderSignatures(header, "", true, t, index, nullptr, &yes), (V{0, 1, 2}));
    EXPECT_EQ(MatchHeaderSignatures(header, "", true, t, index, nullptr, &no), (V{0}));
    EXPECT_EQ(MatchHeaderSignaturesDirect(header, "", true, t, nullptr, &no), (V{0}));
    EXPECT_EQ(AnalyzeFileHeader(ByteView(gzip), true, t, index, &text_), (V{0}));
    ContentStringIndex fresh(t);  // the first search, before the index is built
    EXPECT_EQ(MatchHeaderSignatures(header, "", true, t, fresh, nullptr, &no), (V{0}));
    EXPECT_FALSE(ContentChecks(ByteView(gzip), &tar).holds("{no-such-check}"));
    EXPECT_FALSE(ContentChecks(ByteView(gzip), &tar).holds("stream:tar"));
}

}  // namespace
