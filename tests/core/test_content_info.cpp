/*
 * Tests the helpers that describe a file's content and the facts the operating system keeps about
 * it. The content side covers the first bytes shown as hex and as characters, the size text with
 * thousands groups, the text-or-binary verdict (the fast test is checked against a byte-by-byte
 * walk), and date formatting. On POSIX systems a temporary folder holds real files: their stamps
 * are read through a name or an open descriptor and turned into local time in a zone with summer
 * time. Attributes come from the leading dot and from permissions, and two rename routines must
 * refuse to replace a file or to take names Windows forbids.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <random>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "core/content_info.h"
#include "platform/os/file_facts.h"
#include "platform/os/mapped_file.h"

using namespace kx;

namespace {

ByteView View(const std::string& s) { return ByteView(s); }

// Cycles through the 95 printable ASCII characters 32..126, so index 94 gives '~' and index 95
// wraps back to ' '. Every byte is a text byte, so any binary verdict in the tests comes only from
// the byte they plant.
std::string Printable(std::size_t n) {
    std::string s;
    for (std::size_t i = 0; i < n; ++i) s.push_back(static_cast<char>(32 + i % 95));
    return s;
}

#ifndef _WIN32  // the Windows file facts have their own tests (tests/windows)
// A fresh folder for the file tests, removed afterwards.
struct TempFolder {
    std::filesystem::path path;
    TempFolder() {
        // mkdtemp fills in the XXXXXX in place, so the template must be a writable array rather
        // than a string literal.
        char name[] = "/tmp/kx_content_XXXXXX";
        path = ::mkdtemp(name);
    }
    // Removes the folder together with every file the test wrote into it.
    ~TempFolder() { std::filesystem::remove_all(path); }
    std::string write(const std::string& name, const std::string& bytes) const {
        const std::string p = (path / name).string();
        // The unnamed ofstream is flushed and closed at the end of this statement, so the file is
        // complete on disk before its path is returned.
        std::ofstream(p, std::ios::binary) << bytes;
        return p;
    }
};

std::string ReadAll(const std::string& p) {
    std::ifstream f(p, std::ios::binary);
    // The empty braces make the default end-of-stream iterator, so this reads the whole file; a
    // file that cannot be opened gives an empty string.
    return std::string(std::istreambuf_iterator<char>(f), {});
}
#endif

}  // namespace

TEST(ContentInfo, FiveByteFile) {
    // CR (0x0D) and LF (0x0A) are shown as dots in the text form yet still count as text bytes, so
    // the file is not binary.
    const std::string bytes("ab\r\nc");
    const FileContentInfo info = MakeFileContentInfo(View(bytes), FileStamp{});
    EXPECT_EQ(info.FirstBytesHex, "61 62 0D 0A 63");
    EXPECT_EQ(info.FirstBytesText, "ab..c");
    EXPECT_FALSE(info.IsBinary);
    // FileStamp{} carries no times, so Created stays empty and formats as "-".
    EXPECT_FALSE(info.Created);  // a time the system does not record
    EXPECT_EQ(FormatFileTime(info.Created), "-");
}

TEST(ContentInfo, SizeTextGroupsThousandsWithDots) {
    const std::pair<std::uint64_t, const char*> cases[] = {
        {1, "1 bytes"},
        {999, "999 bytes"},
        {1000, "1.000 bytes"},
        {1234567, "1.234.567 bytes"},
        {52428800, "52.428.800 bytes"},
        {4294967296ULL, "4.294.967.296 bytes"},
    };
    // Dots go every three digits from the right: 1234567 becomes "1.234.567", and "bytes" is kept
    // even for 1. The last case is past 32 bits.
    for (const auto& [size, text] : cases) EXPECT_EQ(SizeText(size), text) << size;
}

TEST(ContentInfo, TextBytesBoundaries) {
    struct Case {
        std::uint8_t byte;
        bool binary;
    };
    // Only 0xA9, 0xAB and 0xAE above ASCII pass as text, and each neighbour (0xA8, 0xAA, 0xAD,
    // 0xAF) does not. Tab, LF and CR pass, while form feed 0x0C, DEL 0x7F and NUL do not.
    const Case cases[] = {{0xA9, false}, {0xAB, false}, {0xAE, false}, {0x09, false}, {0x0A, false},
                          {0x0D, false}, {0x0C, true},  {0x7F, true},  {0xE9, true},  {0x00, true},
                          {0xA8, true},  {0xAA, true},  {0xAD, true},  {0xAF, true},  {0x1F, true}};
    // Each byte at the start, inside a whole block, and in the tail after the blocks.
    for (const Case& c : cases)
        for (std::size_t pos : {std::size_t(0), std::size_t(37), std::size_t(64), std::size_t(200)}) {
            // The string is rebuilt each time, so exactly one byte differs from plain printable
            // text.
            std::string s = Printable(203);
            s[pos] = static_cast<char>(c.byte);
            EXPECT_EQ(IsBinaryContent(View(s)), c.binary) << int(c.byte) << " at " << pos;
        }
    // An empty view counts as text.
    EXPECT_FALSE(IsBinaryContent(ByteView()));
}

TEST(ContentInfo, BinaryTestAgreesWithByteByByteWalk) {
    // Every byte value at every offset of a block, in texts of several lengths.
    std::mt19937 rng(7);
    for (int v = 0; v < 256; ++v)
        for (std::size_t len : {std::size_t(1), std::size_t(63), std::size_t(64), std::size_t(130)}) {
            std::string s = Printable(len);
            // With length 1 the planted byte is the whole string.
            s[rng() % len] = static_cast<char>(v);
            EXPECT_EQ(IsBinaryContent(View(s)), IsBinaryContentDirect(View(s))) << v << " " << len;
            // One planted byte in printable text decides the verdict, so the walk must agree with
            // the single-byte rule.
            EXPECT_EQ(IsBinaryContentDirect(View(s)), !IsTextByte(static_cast<std::uint8_t>(v)));
        }
}

TEST(ContentInfo, FirstBytesAsHexAndCharacters) {
    struct Case {
        std::string bytes;
        const char* hex;
        const char* text;
    };
    // 0xB4 is shown as itself but 0xB5 as a dot. Control bytes and 0x7F and 0xFF become dots. The
    // 20-byte case shows that only the first 16 bytes are rendered.
    const Case cases[] = {
        {"\xB4", "B4", "\xB4"},
        {"\xB5", "B5", "."},
        {std::string("MZ\x90", 3), "4D 5A 90", "MZ."},
        {std::string("\x1F \x7F\xFF", 4), "1F 20 7F FF", ". .."},
        // Bytes without a Windows-1252 character are dots; their neighbours are not.
        {std::string("\x80\x81\x82\x8C\x8D\x8E\x8F\x90\x91\x9C\x9D\x9E\x7E", 13),
         "80 81 82 8C 8D 8E 8F 90 91 9C 9D 9E 7E", "\x80.\x82\x8C.\x8E..\x91\x9C.\x9E~"},
        {"0123456789ABCDEFGHIJ", "30 31 32 33 34 35 36 37 38 39 41 42 43 44 45 46", "0123456789ABCDEF"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FirstBytesHex(View(c.bytes)), c.hex);
        EXPECT_EQ(FirstBytesText(View(c.bytes)), c.text);
    }
}

TEST(ContentInfo, FileTimeFormat) {
    // Day/month/year with zero-padded two-digit fields and a 24-hour clock; month 3 day 7 gives
    // "07/03/2006".
    EXPECT_EQ(FormatFileTime(LocalFileTime{2006, 3, 7, 14, 5, 9}), "07/03/2006 14:05:09");
    EXPECT_EQ(FormatFileTime(LocalFileTime{2007, 1, 1, 5, 3, 9}), "01/01/2007 05:03:09");
    EXPECT_EQ(FormatFileTime(LocalFileTime{1999, 12, 31, 23, 59, 58}), "31/12/1999 23:59:58");
    EXPECT_EQ(FormatFileTime(std::optional<LocalFileTime>()), "-");
}

TEST(ContentInfo, AttributeWordGivesTheSixFlags) {
    FileStamp stamp;
    // Three flags are set and three left clear, so each flag must map onto its own boolean.
    stamp.Attributes = FileAttributeArchive | FileAttributeHidden | FileAttributeCompressed;
    const FileContentInfo info = MakeFileContentInfo(View("x"), stamp);
    EXPECT_TRUE(info.Archive && info.Hidden && info.Compressed);
    EXPECT_FALSE(info.ReadOnly || info.System || info.Temporary);
}

// --- the operating system's facts -----------------------------------------
#ifndef _WIN32

class FileFacts : public ::testing::Test {
protected:
    void SetUp() override {
        // The offset must come from the stamped date: a zone with summer time.
        ::setenv("TZ", "Europe/Berlin", 1);
        ::tzset();
    }
    TempFolder dir;
};

TEST_F(FileFacts, TimesUseTheOffsetInForceAtTheStampedMoment) {
    struct Case {
        std::int64_t utc;
        const char* local;
    };
    const Case cases[] = {
        {1167624189, "01/01/2007 05:03:09"},  // 04:03:09 UTC in winter: +1
        {1183258989, "01/07/2007 05:03:09"},  // 03:03:09 UTC in summer: +2
    };
    // 1183258989 is 03:03:09 UTC in July, so the summer offset of +2 must give 05:03:09, not the
    // +1 in force at test time.
    for (const Case& c : cases) EXPECT_EQ(FormatFileTime(LocalTimeAt(c.utc)), c.local);

    // The same through a file's own stamps.
    const std::string p = dir.write("stamped.txt", "x");
    // utimensat takes access first and modification second; flags 0 follows symbolic links.
    const timespec times[2] = {{1167624189, 0}, {1183258989, 0}};  // access, modification
    ASSERT_EQ(::utimensat(AT_FDCWD, p.c_str(), times, 0), 0);
    const FileStamp s = ReadFileStamp(p);
    EXPECT_EQ(FormatFileTime(s.Accessed), "01/01/2007 05:03:09");
    EXPECT_EQ(FormatFileTime(s.Modified), "01/07/2007 05:03:09");
}

TEST_F(FileFacts, AnOpenFileIsStampedFromItsDescriptorNotItsName) {
    const std::string p = dir.write("report.txt", "first");
    const std::string other = dir.write("other.txt", "second");
    const timespec first[2] = {{1167624189, 0}, {1167624189, 0}};
    const timespec second[2] = {{1183258989, 0}, {1183258989, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, p.c_str(), first, 0), 0);
    ASSERT_EQ(::utimensat(AT_FDCWD, other.c_str(), second, 0), 0);

    // What MappedFile::open reports, for a file with bytes and an empty one.
    const MappedFile::OpenResult opened = MappedFile::open(p);
    ASSERT_TRUE(opened.file);
    EXPECT_EQ(FormatFileTime(opened.stamp.Modified), "01/01/2007 05:03:09");
    const std::string empty = dir.write(".empty", "");
    ASSERT_EQ(::utimensat(AT_FDCWD, empty.c_str(), second, 0), 0);
    // Even an empty file, reported with `empty` set, still gets its stamp, and its leading dot
    // still sets the hidden flag.
    const MappedFile::OpenResult none = MappedFile::open(empty);
    ASSERT_TRUE(none.empty);
    EXPECT_EQ(FormatFileTime(none.stamp.Modified), "01/07/2007 05:03:09");
    EXPECT_NE(none.stamp.Attributes & FileAttributeHidden, 0u);

    // Another file moved to the name after the open: the descriptor still
    // tells about the file that was opened, the name about the new one.
    const int fd = ::open(p.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::rename(other.c_str(), p.c_str()), 0);
    EXPECT_EQ(FormatFileTime(ReadFileStamp(fd, p).Modified), "01/01/2007 05:03:09");
    EXPECT_EQ(FormatFileTime(ReadFileStamp(p).Modified), "01/07/2007 05:03:09");
    ::close(fd);
}

TEST_F(FileFacts, AttributesFromNameAndPermissions) {
    const std::string plain = dir.write("plain.txt", "x");
    const std::string hidden = dir.write(".hidden", "x");
    EXPECT_EQ(ReadFileStamp(plain).Attributes & FileAttributeHidden, 0u);
    EXPECT_NE(ReadFileStamp(hidden).Attributes & FileAttributeHidden, 0u);
    // Archive, system and temporary do not exist here.
    EXPECT_EQ(ReadFileStamp(plain).Attributes & (FileAttributeArchive | FileAttributeSystem | FileAttributeTemporary),
              0u);
    // A missing file: no times, no attributes.
    const FileStamp missing = ReadFileStamp((dir.path / "none").string());
    EXPECT_FALSE(missing.Modified || missing.Accessed || missing.Created);
    EXPECT_EQ(missing.Attributes, 0u);

    ::chmod(plain.c_str(), 0444);
    if (::geteuid() != 0) {  // the superuser may write any file
        EXPECT_NE(ReadFileStamp(plain).Attributes & FileAttributeReadOnly, 0u);
    }
}

TEST_F(FileFacts, RenameNeverReplacesAndRefusesWindowsInvalidNames) {
    const std::string from = dir.write("photo", "image bytes");
    const std::string taken = dir.write("photo.jpg", "another file");

    // Both routines run through the same checks: an existing target is never overwritten, and both
    // files keep their contents.
    for (auto rename : {&RenameFileNoReplace, &RenameFileByLink}) {
        EXPECT_EQ(rename(from, taken).Outcome, RenameOutcome::TargetExists);
        EXPECT_EQ(ReadAll(from), "image bytes");
        EXPECT_EQ(ReadAll(taken), "another file");

        // These names hold *, ?, |, ", : or <, which POSIX allows but Windows forbids; they are
        // refused, and nothing is created at the target.
        for (const char* bad : {"photo.c4*", "photo.??_", "photo.a|b", "photo.a\"b", "photo.a:b", "photo.a<b"}) {
            const std::string to = (dir.path / bad).string();
            EXPECT_EQ(rename(from, to).Outcome, RenameOutcome::InvalidName) << bad;
            EXPECT_FALSE(std::filesystem::exists(to)) << bad;
            EXPECT_EQ(ReadAll(from), "image bytes");
        }
    }

    const std::string to = (dir.path / "photo.png").string();
    EXPECT_EQ(RenameFileNoReplace(from, to).Outcome, RenameOutcome::Renamed);
    EXPECT_FALSE(std::filesystem::exists(from));
    EXPECT_EQ(ReadAll(to), "image bytes");

    const std::string back = (dir.path / "photo.gif").string();
    EXPECT_EQ(RenameFileByLink(to, back).Outcome, RenameOutcome::Renamed);
    EXPECT_FALSE(std::filesystem::exists(to));
    EXPECT_EQ(ReadAll(back), "image bytes");

    // A missing source gives Failed with a non-empty error text rather than an exception.
    const RenameResult missing = RenameFileNoReplace((dir.path / "none").string(), (dir.path / "n2").string());
    EXPECT_EQ(missing.Outcome, RenameOutcome::Failed);
    EXPECT_FALSE(missing.Error.empty());
}

// Another program may put a file on the old name between the link and the
// removal: that file stays where it was put.
TEST_F(FileFacts, RenameByLinkLeavesAFileSwappedOntoTheOldName) {
    const std::string from = dir.write("report", "the analysed file");
    const std::string intruder = dir.write("intruder", "a file put there meanwhile");
    const std::string to = (dir.path / "report.txt").string();
    // The hook runs between the link and the removal and moves the intruder onto the old name. The
    // removal then leaves that name alone, since it no longer refers to the linked file.
    const RenameResult r = RenameFileByLinkWith(from, to, [&] { ASSERT_EQ(::rename(intruder.c_str(), from.c_str()), 0); });
    EXPECT_EQ(r.Outcome, RenameOutcome::Renamed);
    EXPECT_EQ(ReadAll(to), "the analysed file");
    EXPECT_EQ(ReadAll(from), "a file put there meanwhile");

    // Nothing in between: the old name goes.
    const std::string again = (dir.path / "report.log").string();
    // An empty hook is the plain case, where nothing replaces the old name before its removal.
    EXPECT_EQ(RenameFileByLinkWith(to, again, [] {}).Outcome, RenameOutcome::Renamed);
    EXPECT_FALSE(std::filesystem::exists(to));
    EXPECT_EQ(ReadAll(again), "the analysed file");
}
#endif
