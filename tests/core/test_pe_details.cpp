// The PE details readers on images built in memory: known values first, then
// a table of broken and hostile structures, each giving a bounded result
// with its damage flagged.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

#include "core/file_analysis.h"
#include "core/pe_analysis.h"
#include "core/pe_details.h"
#include "core/pe_limits.h"
#include "platform/os/crypto.h"
#include "tests/common/pe_builder.h"

using namespace kx;
using kxtest::PeBuilder;
using kxtest::PeImageBytes;

namespace {

// Image places the section here, and VersionTree writes its data-entry RVA as kDataRva plus a
// buffer offset, so buffer offsets and section offsets coincide.
constexpr std::uint32_t kDataRva = 0x2000;  // the second section, 0x400 raw bytes

// Little-endian. The buffer grows when `at` lies past its end, so builders can write anywhere
// without sizing first.
void Put16(std::vector<std::uint8_t>& b, std::size_t at, std::uint16_t v) {
    if (b.size() < at + 2) b.resize(at + 2);
    b[at] = v & 0xFF;
    b[at + 1] = v >> 8;
}
// Low half first, which keeps the value little-endian.
void Put32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
    Put16(b, at, v & 0xFFFF);
    Put16(b, at + 2, v >> 16);
}
// Writes one 16-bit unit per char and then a zero unit: s.size() + 1 units.
void PutWide(std::vector<std::uint8_t>& b, std::size_t at, const std::string& s) {
    for (std::size_t i = 0; i <= s.size(); ++i) Put16(b, at + 2 * i, i < s.size() ? s[i] : 0);
}

// A resource tree with one RT_VERSION entry in `languages` languages (0x409,
// or 0x400 on) that share one data entry, whose data (`versionSize` bytes,
// at section offset 0x60 for one language) holds a VS_VERSIONINFO with
// wLength `rootLength` and file version 1.2.3.4.
std::vector<std::uint8_t> VersionTree(std::uint32_t versionSize, std::uint16_t rootLength, std::size_t languages = 1) {
    // Layout: the root directory at 0 with its one entry at 16, the names directory at 0x18, and
    // the language directory at 0x30 with 8-byte entries from 0x40. The data entry follows those
    // entries, and the version data starts 0x18 past it. One language gives entry 0x48 and version
    // 0x60.
    const std::size_t entry = 0x40 + 8 * languages, at = entry + 0x18;  // data entry, version
    // The buffer keeps at least 0x100 bytes past the version, rounded up to a 0x200 multiple and
    // never under 0x400. For one language, 0x60 + 0x100 rounds to 0x200, so the size is 0x400.
    std::vector<std::uint8_t> r(std::max<std::size_t>(0x400, (at + 0x100 + 0x1FF) & ~std::size_t(0x1FF)));
    // Offset 14 of a resource directory is its count of id entries, and the 16-byte header puts
    // the entries at 16.
    Put16(r, 14, 1);                     // root: one id entry
    Put32(r, 16, 16);                    // RT_VERSION
    // The high bit marks the offset as a subdirectory, here the names directory at 0x18.
    Put32(r, 20, 0x80000000u | 0x18);
    Put16(r, 0x18 + 14, 1);              // names
    Put32(r, 0x28, 1);
    // The names entry likewise points to the language directory at 0x30.
    Put32(r, 0x2C, 0x80000000u | 0x30);
    Put16(r, 0x30 + 14, static_cast<std::uint16_t>(languages));
    for (std::size_t i = 0; i < languages; ++i) {
        Put32(r, 0x40 + 8 * i, languages == 1 ? 0x409 : static_cast<std::uint32_t>(0x400 + i));
        // Without the high bit each language entry is a leaf, and all of them share the one data
        // entry.
        Put32(r, 0x44 + 8 * i, static_cast<std::uint32_t>(entry));
    }
    // The data entry holds an RVA, not a tree offset, which is why kDataRva is added.
    Put32(r, entry, static_cast<std::uint32_t>(kDataRva + at));
    Put32(r, entry + 4, versionSize);
    // The tests pass 0x5C here, which is 0x28 + 52: the header and key up to 0x28, plus the
    // 52-byte value.
    Put16(r, at, rootLength);
    Put16(r, at + 2, 52);
    Put16(r, at + 4, 0);
    PutWide(r, at + 6, "VS_VERSION_INFO");
    // The key's 16 units end at 6 + 32 = 0x26, so the value starts at the next dword boundary,
    // 0x28.
    Put32(r, at + 0x28, 0xFEEF04BDu);
    // The dwords 8 and 12 bytes into the value carry the file version's high and low halves,
    // giving 1.2 and 3.4.
    Put32(r, at + 0x28 + 8, 0x00010002);
    Put32(r, at + 0x28 + 12, 0x00030004);
    return r;
}

// The data in a section of at least 0x400 raw bytes at kDataRva, named by
// directory `dir`.
PeImageBytes Image(std::vector<std::uint8_t> data, std::size_t dir = 2, std::uint32_t dirSize = 0x400) {
    // The section's raw and virtual sizes are both the larger of the data size and 0x400.
    // Directory 2 is the resource table.
    const auto raw = static_cast<std::uint32_t>(std::max<std::size_t>(0x400, data.size()));
    PeBuilder b;
    b.sections.push_back({".rsrc", kDataRva, raw, raw, 0x40000040, std::move(data), {}});
    b.directories[dir] = {kDataRva, dirSize};
    return b.Build();
}

PeDetails Details(const PeImageBytes& img) {
    const auto image = ReadPeImage(img.view());
    EXPECT_TRUE(image);
    // Details are read against the whole file's size, with no imports and the platform crypto.
    return ReadPeDetails(img.view(), img.view().size(), *image, ImportList{}, &SystemCrypto());
}

}  // namespace

TEST(PeDetails, EntropyChecksumAndProfileOfKnownBytes) {
    std::array<std::uint64_t, 256> h{};
    // Entropy is in bits per byte, taken from a 256-bucket histogram. A zero total or a single
    // byte value gives 0. Equal counts over all 256 values give 8, and equal counts over two
    // values give 1.
    EXPECT_EQ(EntropyOf(h, 0), 0.0);
    h[7] = 100;
    EXPECT_EQ(EntropyOf(h, 100), 0.0);
    h.fill(4);
    EXPECT_DOUBLE_EQ(EntropyOf(h, 1024), 8.0);
    h.fill(0);
    h[0] = h[1] = 50;
    EXPECT_DOUBLE_EQ(EntropyOf(h, 100), 1.0);

    // Checksum: the dwords' sum with end-around carry folded to 16 bits, the
    // field's dword skipped, a short last dword padded with zeros, then the
    // file size added.
    struct ChecksumCase {
        const char* what;
        std::vector<std::uint8_t> bytes;
        std::uint64_t field;
        std::uint32_t expected;
    };
    // In the first case, the dwords 1 and 2 count, the field's dword at 8 is skipped, and the
    // 2-byte tail counts as 3, so 6 + 14 = 20. In the second, 0xFFFFFFFF + 1 carries out and comes
    // round as 1. In the fourth, the sum 0xFFFFFFFF folds to 0xFFFF + 0xFFFF = 0x1FFFE and then to
    // 0xFFFE + 1 = 0xFFFF; a field at 100 skips nothing. With the field at 6, the dword at 4 is
    // left out, so only the size 12 remains.
    const std::vector<ChecksumCase> checksums = {
        {"plain sum, short last dword", {1, 0, 0, 0, 2, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 3, 0}, 8, 1 + 2 + 3 + 14},
        {"carry out of 32 bits comes round", {0xFF, 0xFF, 0xFF, 0xFF, 1, 0, 0, 0, 9, 9, 9, 9}, 8, 1 + 12},
        {"a sum of 0xFFFF stays 0xFFFF", {0xFF, 0xFF, 0, 0, 7, 7, 7, 7}, 4, 0xFFFF + 8},
        {"0xFFFFFFFF folds to 0xFFFF", {0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0}, 100, 0xFFFF + 8},
        {"only the field is not zero", {0, 0, 0, 0, 5, 6, 7, 8, 0, 0, 0, 0}, 6, 12},
        {"field in the short last dword", {1, 0, 0, 0, 0xFF, 0xFF}, 4, 1 + 6},
    };
    for (const ChecksumCase& c : checksums)
        EXPECT_EQ(ComputePeChecksum(ByteView(c.bytes.data(), c.bytes.size()), c.field), c.expected) << c.what;

    std::vector<std::uint8_t> ramp(0x400);
    for (std::size_t i = 0; i < ramp.size(); ++i) ramp[i] = static_cast<std::uint8_t>(i);
    // Directory 3 with size 0 gives the reader nothing to parse, so only the raw bytes matter.
    const PeImageBytes img = Image(ramp, 3, 0);  // no directory worth reading
    const PeDetails d = Details(img);
    ASSERT_EQ(d.EntropyProfile.size(), 256u);
    std::uint64_t at = 0;
    // The blocks must tile the file: each starts where the previous one ended, and the last ends
    // at the file size.
    for (const EntropyBlock& b : d.EntropyProfile) {
        EXPECT_EQ(b.Offset, at);
        at += b.Size;
    }
    EXPECT_EQ(at, img.view().size());
    // A block of the ramp holds distinct bytes; a block of the padding one.
    const ByteView v = img.view();
    const std::uint64_t rampAt = ReadPeImage(v)->SectionList.at(1).PointerToRawData;
    int rampBlocks = 0, zeroBlocks = 0;
    for (const EntropyBlock& b : d.EntropyProfile) {
        // Any run of up to 256 ramp bytes holds distinct values, so a block of n such bytes has
        // entropy log2 n.
        const bool inRamp = b.Offset >= rampAt && b.Offset + b.Size <= rampAt + ramp.size();
        const bool zeros = std::all_of(v.data() + b.Offset, v.data() + b.Offset + b.Size, [](std::uint8_t x) { return x == 0; });
        if (inRamp) {
            ++rampBlocks;
            EXPECT_DOUBLE_EQ(b.Entropy, std::log2(static_cast<double>(b.Size))) << b.Offset;
        }
        if (zeros) {
            ++zeroBlocks;
            EXPECT_EQ(b.Entropy, 0.0) << b.Offset;
        }
    }
    // Only lower bounds are checked, so the test does not depend on the exact block size.
    EXPECT_GT(rampBlocks, 50);
    EXPECT_GT(zeroBlocks, 10);
    ASSERT_EQ(d.SectionEntropy.size(), 2u);
    EXPECT_DOUBLE_EQ(*d.SectionEntropy[1], 8.0);  // every byte value four times
    ASSERT_TRUE(d.Hashes);
    // The hash is given as hex text, so MD5's 16 bytes become 32 characters.
    EXPECT_EQ(d.Hashes->Md5.size(), 32u);
    EXPECT_FALSE(d.Overlay);
}

TEST(PeDetails, OverlayLeavesOutACertificateTableAtTheEnd) {
    PeImageBytes img = Image(std::vector<std::uint8_t>(0x10, 0x41), 3, 0);
    const auto end = static_cast<std::uint32_t>(img.bytes.size());
    // Before any certificate table is set, the 0x100 bytes appended past the built file's end are
    // all overlay.
    img.Resize(end + 0x100);
    EXPECT_EQ(Details(img).Overlay->Offset, end);
    EXPECT_EQ(Details(img).Overlay->Size, 0x100u);
    // The certificate directory holds a file offset, not an RVA, so end + 0x80 names the last 0x80
    // appended bytes. Those bytes then drop out of the overlay.
    img.Put32(img.layout.DataDirectory(4), end + 0x80);  // a certificate table on the last 0x80 bytes
    img.Put32(img.layout.DataDirectory(4) + 4, 0x80);
    const PeDetails d = Details(img);
    ASSERT_TRUE(d.Overlay);
    EXPECT_EQ(d.Overlay->Size, 0x80u);
    ASSERT_TRUE(d.Certificates);
    EXPECT_TRUE(d.Certificates->Cut);  // its first entry's length is 0
}

TEST(PeDetails, VersionResource) {
    // The 0x100 data bytes hold the whole 0x5C-byte root, so nothing is cut.
    const PeDetails d = Details(Image(VersionTree(0x100, 0x5C)));
    ASSERT_EQ(d.Resources.Types.size(), 1u);
    EXPECT_EQ(d.Resources.Types[0].Name, "RT_VERSION");
    EXPECT_EQ(d.Resources.Types[0].Count, 1u);
    ASSERT_EQ(d.Resources.Versions.size(), 1u);
    const VersionInfo& v = d.Resources.Versions[0];
    EXPECT_EQ(v.Language, 0x409u);
    ASSERT_TRUE(v.Fixed);
    EXPECT_EQ(VersionText(v.Fixed->File), "1.2.3.4");
    EXPECT_FALSE(v.Cut);
    EXPECT_FALSE(d.Resources.Cut);
}

// A version resource in many languages (Wine's kernel32.dll carries 36):
// every one is read up to the limit, and a tree past it says it was cut.
TEST(PeDetails, VersionResourceInEveryLanguage) {
    // 36 languages stay under the limit. One past the limit must stop at the limit and set Cut.
    for (const std::size_t languages : {std::size_t(36), pe_limits::kMaxVersionResources + 1}) {
        const auto tree = VersionTree(0x100, 0x5C, languages);
        // The directory size covers the whole tree, which grows past 0x400 when many languages are
        // added.
        const PeDetails d = Details(Image(tree, 2, static_cast<std::uint32_t>(tree.size())));
        const bool overLimit = languages > pe_limits::kMaxVersionResources;
        ASSERT_EQ(d.Resources.Versions.size(), overLimit ? pe_limits::kMaxVersionResources : languages) << languages;
        // The last version kept comes from the language entry at that count's position, so entries
        // are read in order and any cut drops the tail.
        EXPECT_EQ(d.Resources.Versions.back().Language, 0x400 + d.Resources.Versions.size() - 1);
        EXPECT_EQ(VersionText(d.Resources.Versions.back().Fixed.value().File), "1.2.3.4");
        EXPECT_EQ(d.Resources.Cut, overLimit) << languages;
    }
}

TEST(PeDetails, UtcTimeText) {
    // The count is read unsigned: 0xFFFFFFFF is the last second of the 32-bit range, not -1.
    EXPECT_EQ(UtcTimeText(0), "1970-01-01 00:00:00 UTC");
    EXPECT_EQ(UtcTimeText(0x518BB0F8), "2013-05-09 14:21:44 UTC");
    EXPECT_EQ(UtcTimeText(0xFFFFFFFF), "2106-02-07 06:28:15 UTC");
    EXPECT_EQ(UtcTimeText(951782400), "2000-02-29 00:00:00 UTC");
}

TEST(PeDetails, ImportHashTextResolvesKnownOrdinals) {
    ImportList imports;
    ImportedLibrary ws;
    ws.LibraryName = "WS2_32.dll";
    ImportedFunction byOrdinal;
    byOrdinal.ByOrdinal = true;
    byOrdinal.Ordinal = 23;
    ImportedFunction unknown = byOrdinal;
    unknown.Ordinal = 9999;
    ws.Functions = {byOrdinal, unknown};
    ImportedLibrary k;
    k.LibraryName = "KERNEL32.DLL";
    ImportedFunction named;
    named.Name = "ExitProcess";
    k.Functions = {named};
    ImportedLibrary other;
    other.LibraryName = "my.lib.ocx";
    other.Functions = {byOrdinal};
    imports.Libraries = {ws, k, other};
    // Library names are lower-cased and lose only their last extension ("my.lib.ocx" keeps
    // "my.lib"), and function names are lower-cased. Ordinal 23 resolves to a name for ws2_32 but
    // stays ord23 for my.lib, as does the unknown 9999. Entries are joined by commas in import
    // order.
    EXPECT_EQ(ImportHashText(imports), "ws2_32.socket,ws2_32.ord9999,kernel32.exitprocess,my.lib.ord23");
}

TEST(PeDetails, HostileStructuresGiveBoundedFlaggedResults) {
    struct Case {
        const char* what;
        std::function<PeImageBytes()> make;
        std::function<void(const PeDetails&)> check;
    };
    // Each case builds structures that loop or claim more bytes than the data holds, and checks
    // which damage flags the reader sets and how much it still returns.
    const Case cases[] = {
        {"version resource longer than its data",
         [] { return Image(VersionTree(0x80, 0x300)); },
         [](const PeDetails& d) {
             ASSERT_EQ(d.Resources.Versions.size(), 1u);
             EXPECT_TRUE(d.Resources.Versions[0].Cut);
             // The fixed part ends at 0x5C, inside the 0x80 data bytes, so it is still read even
             // though wLength 0x300 runs past them.
             EXPECT_TRUE(d.Resources.Versions[0].Fixed);
         }},
        {"version data past the end of the file",
         [] { return Image(VersionTree(0x7FFFFFFF, 0x5C)); },
         [](const PeDetails& d) {
             ASSERT_EQ(d.Resources.Versions.size(), 1u);
             // A size of 0x7FFFFFFF reaches far beyond the file, so the read is marked cut.
             EXPECT_TRUE(d.Resources.Versions[0].Cut);
         }},
        {"version node of length 0",
         [] { return Image(VersionTree(0x100, 0)); },
         [](const PeDetails& d) {
             ASSERT_EQ(d.Resources.Versions.size(), 1u);
             EXPECT_TRUE(d.Resources.Versions[0].Cut);
             // A zero-length node holds not even the fixed part, so none is reported.
             EXPECT_FALSE(d.Resources.Versions[0].Fixed);
         }},
        {"resource directory that refers back to the root",
         [] {
             auto r = VersionTree(0x100, 0x5C);
             // Offset 0 with the subdirectory bit points the names entry back at the root
             // directory.
             Put32(r, 0x2C, 0x80000000u);  // the names directory is the root again
             return Image(r);
         },
         [](const PeDetails& d) {
             // The loop is flagged instead of followed, and no version is reached.
             EXPECT_TRUE(d.Resources.Loop);
             EXPECT_TRUE(d.Resources.Versions.empty());
         }},
        {"resource directory with 0xFFFF entries past the data",
         [] {
             std::vector<std::uint8_t> r(0x400);
             // Offsets 12 and 14 hold the named and id entry counts; 0x1FFFE entries of 8 bytes
             // each run far past the 0x400 data bytes.
             Put16(r, 12, 0xFFFF);
             Put16(r, 14, 0xFFFF);
             return Image(r);
         },
         [](const PeDetails& d) { EXPECT_TRUE(d.Resources.Cut); }},
        {"certificate table past the end of the file",
         [] {
             auto img = Image({}, 3, 0);
             // The table starts 8 bytes before the file's end but claims 0x10000 bytes.
             img.Put32(img.layout.DataDirectory(4), static_cast<std::uint32_t>(img.bytes.size()) - 8);
             img.Put32(img.layout.DataDirectory(4) + 4, 0x10000);
             img.Put32(img.bytes.size() - 8, 0x10000);  // an entry as long as the table
             // The entry's revision at end - 4 stays 0, and its type at end - 2 is set to 2.
             img.Put16(img.bytes.size() - 2, 2);
             return img;
         },
         [](const PeDetails& d) {
             ASSERT_TRUE(d.Certificates);
             EXPECT_TRUE(d.Certificates->Outside);
             EXPECT_TRUE(d.Certificates->Cut);
             // The first entry's 0x10000 length runs past the file, so no entry is kept.
             EXPECT_TRUE(d.Certificates->Entries.empty());
         }},
        {"certificate entry holding no Authenticode data",
         [] {
             auto img = Image({}, 3, 0);
             const auto end = static_cast<std::uint32_t>(img.bytes.size());
             img.Resize(end + 0x20);
             img.Put32(img.layout.DataDirectory(4), end);
             img.Put32(img.layout.DataDirectory(4) + 4, 0x20);
             // A 0x20-byte entry fills the whole table, with revision 0x200, type 2, and content
             // from end + 8.
             img.Put32(end, 0x20);
             img.Put16(end + 4, 0x200);
             img.Put16(end + 6, 2);
             img.Put8(end + 8, 0x30);  // a SEQUENCE whose length runs past the entry
             img.Put8(end + 9, 0x84);
             // The long-form length byte 0x84 announces four length bytes, here 0xFFFFFFFF, far
             // past the entry's 0x18 content bytes.
             img.Put32(end + 10, 0xFFFFFFFF);
             return img;
         },
         [](const PeDetails& d) {
             ASSERT_TRUE(d.Certificates);
             ASSERT_TRUE(d.Certificates->Signature);
             EXPECT_TRUE(d.Certificates->Signature->Unreadable);
         }},
        {"Rich header without its end mark",
         [] {
             auto img = Image({}, 3, 0);
             const std::uint32_t key = 0x12345678;
             img.Put32(0x40, 0x536E6144 ^ key);  // "DanS", then entries, no "Rich"
             // Each entry XORed with the key gives zero, and with no end mark the header is not
             // reported at all.
             for (std::uint32_t o = 0x44; o < 0x80; o += 4) img.Put32(o, key);
             return img;
         },
         [](const PeDetails& d) { EXPECT_FALSE(d.Rich); }},
        {"CLR header outside the image",
         [] {
             auto img = Image({}, 3, 0);
             // Directory 14 names the CLR header, and its RVA 0x7FFF0000 lies in no section.
             img.Put32(img.layout.DataDirectory(14), 0x7FFF0000);
             img.Put32(img.layout.DataDirectory(14) + 4, 72);
             return img;
         },
         [](const PeDetails& d) {
             ASSERT_TRUE(d.Clr);
             EXPECT_TRUE(d.Clr->Unmapped);
             // Unmapped is the only issue, so no metadata issue is added for a header that was
             // never read.
             EXPECT_EQ(Issues(*d.Clr), std::vector<Issue>{issue::ClrUnmapped});
         }},
        {"CLR metadata pointing nowhere",
         [] {
             std::vector<std::uint8_t> r(0x100);
             // A 72-byte CLR header with runtime version 2.5, whose metadata RVA at offset 8 lies
             // in no section.
             Put32(r, 0, 72);
             Put16(r, 4, 2);
             Put16(r, 6, 5);
             Put32(r, 8, 0x7FFF0000);  // metadata RVA
             return Image(r, 14, 72);
         },
         [](const PeDetails& d) {
             ASSERT_TRUE(d.Clr);
             EXPECT_FALSE(d.Clr->Unmapped);
             EXPECT_EQ(d.Clr->MajorRuntimeVersion, 2);
             // The header itself is mapped, so only the metadata is flagged as missing.
             EXPECT_TRUE(d.Clr->MetadataMissing);
         }},
        {"TLS callbacks running off the end of the file",
         [] {
             std::vector<std::uint8_t> r(0x400, 0);
             // Offset 12 of the 32-bit TLS directory is AddressOfCallBacks, a virtual address:
             // base 0x400000 plus kDataRva plus 0x3F8.
             Put32(r, 12, 0x400000 + kDataRva + 0x3F8);  // the callback array's last 8 bytes
             Put32(r, 0x3F8, 0x401000);
             Put32(r, 0x3FC, 0x401010);
             return Image(r, 9, 24);
         },
         [](const PeDetails& d) {
             ASSERT_TRUE(d.Tls);
             // The two 4-byte callbacks fill the section's last 8 bytes and leave no zero entry to
             // end the array, so it is read to the data's end and marked cut.
             EXPECT_EQ(d.Tls->Callbacks, (std::vector<std::uint64_t>{0x401000, 0x401010}));
             EXPECT_EQ(d.Tls->AddressOfCallBacks, 0x400000 + kDataRva + 0x3F8);
             EXPECT_TRUE(d.Tls->Cut);
         }},
        {"TLS directory at an address no section holds",
         [] {
             PeBuilder b;
             // Directory 9 is the TLS directory, placed here at an RVA that no section holds.
             b.directories[9] = {0x7FFF0000, 24};
             return b.Build();
         },
         [](const PeDetails& d) {
             ASSERT_TRUE(d.Tls);
             EXPECT_EQ(d.Tls->AddressOfCallBacks, std::nullopt);  // never read, so never shown as 0
             EXPECT_TRUE(d.Tls->Callbacks.empty());
             EXPECT_TRUE(d.Tls->Cut);
         }},
        {"debug directory larger than its section",
         [] {
             std::vector<std::uint8_t> r(0x400, 0);
             Put32(r, 12, 2);                  // CODEVIEW
             Put32(r, 16, 0x7FFFFFFF);         // SizeOfData
             Put32(r, 24, 0x7FFFFFF0);         // PointerToRawData past the end
             // A directory size of 0xFFFFFFF0 claims far more 28-byte entries than the 0x400 bytes
             // hold, so the count is capped and Cut is set.
             return Image(r, 6, 0xFFFFFFF0);
         },
         [](const PeDetails& d) {
             ASSERT_TRUE(d.Debug);
             EXPECT_TRUE(d.Debug->Cut);
             ASSERT_FALSE(d.Debug->Entries.empty());
             // The entry's data pointer lies past the file's end, so the CODEVIEW entry yields no
             // CodeView record.
             EXPECT_FALSE(d.Debug->Entries[0].CodeView);
             EXPECT_LE(d.Debug->Entries.size(), pe_limits::kMaxDebugEntries);
         }},
        {"section raw data past the end of the file",
         [] {
             auto img = Image({}, 3, 0);
             // Offset 16 in a section header is SizeOfRawData, so the second section now claims
             // 0x7FFFFFFF raw bytes.
             img.Put32(img.layout.SectionHeader(1) + 16, 0x7FFFFFFF);
             return img;
         },
         [](const PeDetails& d) {
             EXPECT_TRUE(d.SectionDataCut);
             // The section claims bytes to the file's end and beyond, so nothing counts as
             // overlay, yet entropy is still computed over the bytes that exist.
             EXPECT_FALSE(d.Overlay);
             EXPECT_TRUE(d.SectionEntropy[1]);
         }},
    };
    for (const Case& c : cases) {
        // Tags each failure with the case's name, since one loop runs every case.
        SCOPED_TRACE(c.what);
        const PeImageBytes img = c.make();
        c.check(Details(img));
    }
}
