// The system layer on Windows: wide-character paths, the attribute word and
// file times of GetFileAttributesExW, the rename that never replaces, the
// folder walk that does not follow junctions or links, and the OEP plug-in
// loaded from beside the executable.
#include <gtest/gtest.h>
#include <windows.h>
#include <winioctl.h>

#include <cstring>
#include <fstream>

#include "cli/file_list.h"
#include "platform/os/file_facts.h"
#include "platform/os/mapped_file.h"
#include "platform/os/oep_library.h"
#include "platform/os/win_text.h"
#include "tests/genoep/genoep_fixtures.h"
#include "win_test_util.h"

using namespace kxwin;

namespace {

// Names that the system's 8-bit code page cannot all spell.
const char* const kNames[] = {"plain.bin", "Gr\xC3\xBC\xC3\x9F" "e.txt", "\xE6\x97\xA5\xE6\x9C\xAC.dat",
                              "smile \xF0\x9F\x98\x80.bin", "with space and 'quote'.x"};

// Reads the whole file as bytes. The path goes through Path, so non-ASCII names open. A file that
// cannot be opened yields an empty string.
std::string Read(const std::string& path) {
    std::ifstream in(Path(path), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Builds a FILETIME from a UTC calendar time; the day-of-week field is left 0. The result of
// SystemTimeToFileTime is not checked, so an invalid date gives an all-zero FILETIME.
FILETIME UtcFileTime(WORD y, WORD mo, WORD d, WORD h, WORD mi, WORD s) {
    SYSTEMTIME st{y, mo, 0, d, h, mi, s, 0};
    FILETIME ft{};
    SystemTimeToFileTime(&st, &ft);
    return ft;
}

}  // namespace

TEST(WindowsMappedFile, WideNamesOpenAndMapTheirBytes) {
    TempDir d;
    for (const char* name : kNames) {
        SCOPED_TRACE(name);
        // The length argument is needed because the prefix contains a zero byte. Without it, the
        // string would end after three bytes. Appending the name makes every file's content
        // differ.
        const std::string bytes = std::string("MZ\x90\x00", 4) + name;
        const std::string path = d.write(name, bytes);
        EXPECT_TRUE(kx::IsExistingFile(path));
        const auto opened = kx::MappedFile::open(path);
        ASSERT_TRUE(opened.file) << opened.error;
        EXPECT_EQ(opened.file->fileSize(), bytes.size());
        EXPECT_EQ(opened.file->mappedSize(), bytes.size());
        const kx::ByteView v = opened.file->view();
        ASSERT_EQ(v.size(), bytes.size());
        EXPECT_EQ(std::memcmp(v.data(), bytes.data(), bytes.size()), 0);
        // path() must return the very UTF-8 string passed to open, not a converted or normalised
        // one.
        EXPECT_EQ(opened.file->path(), path);
    }
}

// An empty file is reported through the empty flag, not as an error. A missing file carries
// "(error 2)". A folder and the device NUL give no file at all.
TEST(WindowsMappedFile, EmptyMissingAndFolderPathsSayWhy) {
    TempDir d;
    const std::string empty = d.write("leer \xC3\xA4.txt", "");
    const auto e = kx::MappedFile::open(empty);
    EXPECT_TRUE(e.empty);
    EXPECT_FALSE(e.file);

    const auto missing = kx::MappedFile::open(d.file("missing \xC3\xA4.txt"));
    EXPECT_FALSE(missing.file);
    EXPECT_FALSE(missing.empty);
    EXPECT_NE(missing.error.find("(error 2)"), std::string::npos) << missing.error;
    EXPECT_FALSE(kx::IsExistingFile(d.file("missing \xC3\xA4.txt")));

    EXPECT_FALSE(kx::IsExistingFile(d.path()));
    EXPECT_FALSE(kx::MappedFile::open(d.path()).file);
    EXPECT_FALSE(kx::MappedFile::open("NUL").file);
}

TEST(WindowsFileFacts, AttributesSetBySetFileAttributesAreReported) {
    TempDir d;
    const std::string path = d.write("attr \xE2\x82\xAC.bin", "x");
    // The mask of the six attributes ReadFileStamp reports. It cuts the system's word down to what
    // may appear in the result.
    constexpr std::uint32_t kSix = kx::FileAttributeArchive | kx::FileAttributeReadOnly | kx::FileAttributeHidden |
                                   kx::FileAttributeSystem | kx::FileAttributeTemporary |
                                   kx::FileAttributeCompressed;
    // Every filesystem keeps these three as set.
    constexpr std::uint32_t kKept = kx::FileAttributeReadOnly | kx::FileAttributeHidden | kx::FileAttributeSystem;
    // FILE_ATTRIBUTE_NORMAL clears every other bit. The cases run from no attribute, through each
    // one alone, to all five that can be set.
    const DWORD cases[] = {
        FILE_ATTRIBUTE_NORMAL,
        FILE_ATTRIBUTE_ARCHIVE,
        FILE_ATTRIBUTE_READONLY,
        FILE_ATTRIBUTE_HIDDEN,
        FILE_ATTRIBUTE_SYSTEM,
        FILE_ATTRIBUTE_TEMPORARY,
        FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM,
        FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
            FILE_ATTRIBUTE_TEMPORARY,
    };
    for (const DWORD set : cases) {
        SCOPED_TRACE(set);
        ASSERT_TRUE(SetFileAttributesW(Wide(path).c_str(), set));
        const std::uint32_t reported = kx::ReadFileStamp(path).Attributes;
        // Compares kx bits with FILE_ATTRIBUTE_* bits directly. This holds only because the kx
        // flags share the Windows bit values.
        EXPECT_EQ(reported & kKept, set & kKept);
        // Archive and Temporary as the filesystem keeps them (Wine, for one,
        // marks every file Archive and keeps no Temporary): as the system
        // reports them, and nothing beyond the six.
        EXPECT_EQ(reported, GetFileAttributesW(Wide(path).c_str()) & kSix);
    }
    // Clears read-only first; otherwise opening the file with GENERIC_WRITE below would fail.
    SetFileAttributesW(Wide(path).c_str(), FILE_ATTRIBUTE_NORMAL);

    // Compression is set through the filesystem, where it has it.
    HANDLE h = CreateFileW(Wide(path).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    USHORT format = COMPRESSION_FORMAT_DEFAULT;
    DWORD returned = 0;
    // The call can fail where the filesystem has no compression. The result is kept for the
    // comparison rather than asserted.
    const bool compressed =
        DeviceIoControl(h, FSCTL_SET_COMPRESSION, &format, sizeof format, nullptr, 0, &returned, nullptr);
    CloseHandle(h);
    const DWORD actual = GetFileAttributesW(Wide(path).c_str());
    // The reported Compressed bit must be set exactly when the call succeeded and the system also
    // shows the bit.
    EXPECT_EQ((kx::ReadFileStamp(path).Attributes & kx::FileAttributeCompressed) != 0,
              compressed && (actual & FILE_ATTRIBUTE_COMPRESSED));
}

// Run with TZ=Europe/Berlin (tests/windows.cmake): one winter and one summer
// stamp show the offset in force on their own dates.
TEST(WindowsFileFacts, ThreeTimesInLocalTime) {
    TIME_ZONE_INFORMATION tz{};
    GetTimeZoneInformation(&tz);
    // Bias is minutes with UTC = local + Bias, so -60 is one hour ahead of UTC; DaylightBias adds
    // a second hour in summer. For example, 13:05:09 UTC in March is 14:05:09 local, and 10:00:00
    // UTC in July is 12:00:00 local.
    if (tz.Bias != -60 || tz.DaylightBias != -60) GTEST_SKIP() << "needs the Central European zone";
    TempDir d;
    const std::string path = d.write("times \xC3\xB8.txt", "t");
    // FILE_WRITE_ATTRIBUTES is the access SetFileTime needs on the handle.
    HANDLE h = CreateFileW(Wide(path).c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0,
                           nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    const FILETIME created = UtcFileTime(2007, 1, 1, 4, 3, 9);     // 05:03:09 local, winter
    const FILETIME accessed = UtcFileTime(2020, 7, 15, 10, 0, 0);  // 12:00:00 local, summer
    const FILETIME written = UtcFileTime(2006, 3, 7, 13, 5, 9);    // 14:05:09 local, winter
    // SetFileTime takes creation, last access and last write, in that order.
    ASSERT_TRUE(SetFileTime(h, &created, &accessed, &written));
    CloseHandle(h);
    const kx::FileStamp s = kx::ReadFileStamp(path);
    ASSERT_TRUE(s.Created && s.Modified && s.Accessed);
    // Formats a LocalFileTime as fixed-width "YYYY-MM-DD hh:mm:ss" text, so the whole stamp
    // compares as one string.
    auto text = [](const kx::LocalFileTime& t) {
        char b[32];
        std::snprintf(b, sizeof b, "%04d-%02d-%02d %02d:%02d:%02d", int(t.Year), int(t.Month), int(t.Day),
                      int(t.Hour), int(t.Minute), int(t.Second));
        return std::string(b);
    };
    EXPECT_EQ(text(*s.Modified), "2006-03-07 14:05:09");
    EXPECT_EQ(text(*s.Accessed), "2020-07-15 12:00:00");
    // Not every filesystem keeps a creation time that is set (Wine on Linux
    // does not); where it does, it is shown like the others.
    WIN32_FILE_ATTRIBUTE_DATA a{};
    ASSERT_TRUE(GetFileAttributesExW(Wide(path).c_str(), GetFileExInfoStandard, &a));
    // Checks against what the filesystem actually kept. A creation time that was not stored only
    // prints a note and does not fail.
    if (CompareFileTime(&a.ftCreationTime, &created) == 0)
        EXPECT_EQ(text(*s.Created), "2007-01-01 05:03:09");
    else
        std::printf("This filesystem did not keep the creation time that was set.\n");
}

// A missing path leaves all three optional times empty and the attribute word zero.
TEST(WindowsFileFacts, MissingFileHasNoTimesAndNoAttributes) {
    TempDir d;
    const kx::FileStamp s = kx::ReadFileStamp(d.file("none"));
    EXPECT_FALSE(s.Created || s.Modified || s.Accessed);
    EXPECT_EQ(s.Attributes, 0u);
}

// Runs the same checks on both rename functions through a table of function pointers. Each way
// gets its own fresh folder, so the first way's final rename cannot affect the second.
TEST(WindowsRename, NeverReplacesAndKeepsWideNames) {
    using Fn = kx::RenameResult (*)(const std::string&, const std::string&);
    const struct {
        const char* name;
        Fn fn;
    } ways[] = {{"MoveFileExW", &kx::RenameFileNoReplace}, {"hard link", &kx::RenameFileByLink}};
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        TempDir d;
        const std::string from = d.write("old \xC3\xA9.txt", "old");
        const std::string taken = d.write("taken.jpg", "taken");

        auto r = way.fn(from, taken);
        // The target exists, so the outcome is TargetExists and both files keep their contents:
        // nothing is replaced or removed.
        EXPECT_EQ(r.Outcome, kx::RenameOutcome::TargetExists);
        EXPECT_EQ(Read(from), "old");
        EXPECT_EQ(Read(taken), "taken");

        // '?' cannot appear in a Windows file name, and this is reported as InvalidName, distinct
        // from Failed.
        r = way.fn(from, d.file("bad?name.jpg"));
        EXPECT_EQ(r.Outcome, kx::RenameOutcome::InvalidName);

        r = way.fn(d.file("missing.txt"), d.file("x.jpg"));
        EXPECT_EQ(r.Outcome, kx::RenameOutcome::Failed);
        EXPECT_NE(r.Error.find("(error 2)"), std::string::npos) << r.Error;

        // The final rename to a non-ASCII name must succeed. Read(to) returning "old" and the old
        // name being gone show that the content moved.
        const std::string to = d.file("neu \xE6\x97\xA5.jpg");
        r = way.fn(from, to);
        EXPECT_EQ(r.Outcome, kx::RenameOutcome::Renamed);
        EXPECT_EQ(Read(to), "old");
        EXPECT_FALSE(kx::IsExistingFile(from));
    }
}

namespace {

// Makes `link` a junction to the folder `target` (a mount-point reparse point).
bool MakeJunction(const std::string& link, const std::string& target) {
    // A junction is a folder carrying a mount-point reparse point, so an empty folder is made
    // first.
    if (!CreateDirectoryW(Wide(link).c_str(), nullptr)) return false;
    // FILE_FLAG_BACKUP_SEMANTICS is needed to open a folder. FILE_FLAG_OPEN_REPARSE_POINT opens
    // the link itself rather than its target.
    HANDLE h = CreateFileW(Wide(link).c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                           FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    const std::wstring substitute = L"\\??\\" + Wide(target), print = Wide(target);
    // The buffer holds 8 header bytes (tag, data length, reserved), 8 bytes of four 16-bit offsets
    // and lengths, then both names in UTF-16 with their terminating nulls. For a 10-character
    // target: substitute 14, print 10, so 16 + (14 + 10 + 2) * 2 = 68 bytes.
    std::vector<BYTE> buf(8 + 8 + (substitute.size() + print.size() + 2) * 2);
    auto* p = buf.data();
    // Writes a 16-bit value low byte first, as the reparse buffer expects.
    auto put16 = [](BYTE* at, std::size_t v) { at[0] = BYTE(v); at[1] = BYTE(v >> 8); };
    *reinterpret_cast<DWORD*>(p) = IO_REPARSE_TAG_MOUNT_POINT;
    // The data length counts everything after the 8-byte header.
    put16(p + 4, buf.size() - 8);
    put16(p + 8, 0);
    // Name lengths exclude the terminating null. Offsets are counted from the start of the name
    // area at byte 16.
    put16(p + 10, substitute.size() * 2);
    // The print name starts right after the substitute name and its null.
    put16(p + 12, (substitute.size() + 1) * 2);
    put16(p + 14, print.size() * 2);
    std::memcpy(p + 16, substitute.c_str(), (substitute.size() + 1) * 2);
    std::memcpy(p + 16 + (substitute.size() + 1) * 2, print.c_str(), (print.size() + 1) * 2);
    DWORD returned = 0;
    const bool ok = DeviceIoControl(h, FSCTL_SET_REPARSE_POINT, buf.data(), DWORD(buf.size()), nullptr, 0,
                                    &returned, nullptr);
    CloseHandle(h);
    // On failure, removes the empty folder it made.
    if (!ok) RemoveDirectoryW(Wide(link).c_str());
    return ok;
}

bool MakeSymlink(const std::string& link, const std::string& target, bool folder) {
    // The unprivileged flag lets creation succeed without administrator rights where the system
    // permits it.
    DWORD flags = SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE | (folder ? SYMBOLIC_LINK_FLAG_DIRECTORY : 0);
    return CreateSymbolicLinkW(Wide(link).c_str(), Wide(target).c_str(), flags);
}

}  // namespace

// The non-ASCII name sorts after every ASCII path. "sub\c.txt" comes before "sub\deeper\d.txt"
// because 'c' < 'd'.
TEST(WindowsWalk, SortedBackslashPathsWithoutFollowingJunctionsOrLinks) {
    TempDir d;
    d.write("b.txt", "b");
    d.write("a.txt", "a");
    d.write("sub\\c.txt", "c");
    d.write("\xCE\xA9.txt", "omega");
    d.write("sub\\deeper\\d.txt", "d");
    const std::vector<std::string> plain = {d.file("a.txt"), d.file("b.txt"), d.file("sub\\c.txt"),
                                            d.file("sub\\deeper\\d.txt"), d.file("\xCE\xA9.txt")};
    auto walk = [](const std::string& arg) {
        std::vector<std::string> got;
        for (const auto& item : kx::cli::ExpandPaths({arg}, true)) {
            EXPECT_EQ(item.error, "") << item.path;
            got.push_back(item.path);
        }
        return got;
    };
    EXPECT_EQ(walk(d.path()), plain);
    // A trailing backslash must yield the same paths, with no doubled separator.
    EXPECT_EQ(walk(d.path() + "\\"), plain);
    EXPECT_EQ(kx::cli::ExpandPaths({d.path()}, false).size(), 1u);  // without -r a folder is one item

    // Links, where the system makes them (Wine's calls for that report
    // success and make nothing, so each is checked).
    auto isLink = [](const std::string& p) {
        const DWORD a = GetFileAttributesW(Wide(p).c_str());
        return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_REPARSE_POINT);
    };
    // Each link counts only if the call succeeded and the path now carries the reparse-point
    // attribute.
    const bool junction = MakeJunction(d.file("j"), d.file("sub")) && isLink(d.file("j"));
    const bool folderLink = MakeSymlink(d.file("s"), d.file("sub"), true) && isLink(d.file("s"));
    const bool fileLink = MakeSymlink(d.file("f.lnk"), d.file("a.txt"), false) && isLink(d.file("f.lnk"));
    if (!junction && !folderLink) GTEST_SKIP() << "this system made neither a junction nor a folder link";
    // Nothing under j or s appears, and neither do the names j and s themselves. The file link is
    // listed as an ordinary file; its name puts it after b.txt and before the sub paths.
    std::vector<std::string> expected = {d.file("a.txt"), d.file("b.txt")};
    if (fileLink) expected.push_back(d.file("f.lnk"));
    expected.insert(expected.end(), plain.begin() + 2, plain.end());
    EXPECT_EQ(walk(d.path()), expected);
    // A junction given as the argument itself is walked.
    if (junction) EXPECT_EQ(walk(d.file("j")).size(), 2u);
}

TEST(WindowsPlugin, LoadedFromBesideTheExecutableAndCalledWithThreeArguments) {
    using namespace kxtest::genoep;
    // The path the program builds for the plug-in must equal the test program's folder plus
    // GenOEP.dll. The test and plug-in sit in the same folder.
    const std::string plugin = kx::ExecutableFolder() + "\\" + kx::OepLibraryFileName();
    ASSERT_EQ(plugin, ProgramFolder() + "\\GenOEP.dll");
    ASSERT_TRUE(kx::IsExistingFile(plugin));

    const std::vector<std::uint8_t> upx = ShippedUpxStart();
    ASSERT_FALSE(upx.empty());
    TempDir d;
    auto save = [&](const std::string& name, const std::vector<std::uint8_t>& bytes) {
        return d.write(name, std::string(bytes.begin(), bytes.end()));
    };
    const std::string packedAnsi = save("gepackt \xC3\xBC.exe", Packed(upx).bytes);
    const std::string packedWide = save("\xE6\x89\x93\xE5\x8C\x85.exe", Packed(upx).bytes);
    const std::string plain = save("plain.exe", Unpacked().bytes);
    // The image base 0x400000 plus the RVA of the packed file's original entry point.
    const std::uint64_t packedOep = 0x400000 + kPackedOepRva;

    // Straight through the system, as any host would: LoadLibraryW, DoMyJob.
    HMODULE h = LoadLibraryW(Wide(plugin).c_str());
    ASSERT_NE(h, nullptr);
    using DoMyJobFn = std::uint32_t (*)(std::uint32_t*, const char*, std::uint32_t);
    auto doMyJob = reinterpret_cast<DoMyJobFn>(reinterpret_cast<void*>(GetProcAddress(h, "DoMyJob")));
    ASSERT_NE(doMyJob, nullptr);
    // The same packed bytes, saved under two different names.
    for (const std::string& path : {packedAnsi, packedWide}) {
        SCOPED_TRACE(path);
        // var starts at a value other than the expected result, so the check that follows shows
        // the call wrote through the pointer.
        std::uint32_t var = 0xDEADBEEF;
        const std::string arg = kx::OepLibraryPathArgument(path);
        // Both the return value and var carry the entry address. A different third argument makes
        // the call return 0.
        EXPECT_EQ(doMyJob(&var, arg.c_str(), 0x50456944), packedOep);
        EXPECT_EQ(var, packedOep);
        EXPECT_EQ(doMyJob(&var, arg.c_str(), 0x12345678), 0u);  // the wrong constant
    }
    FreeLibrary(h);

    // Through the loader the program uses.
    const struct {
        std::string path;
        std::uint64_t oep;
    } cases[] = {{packedAnsi, packedOep}, {packedWide, packedOep}, {plain, 0x401000}, {d.file("missing.exe"), 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const kx::OepLibraryCall call = kx::CallOepLibrary(plugin, c.path);
        ASSERT_TRUE(call.address) << call.error;
        EXPECT_EQ(*call.address, c.oep);
    }
    // A plug-in path that does not exist gives no address, and the message names the file.
    const kx::OepLibraryCall missing = kx::CallOepLibrary(d.file("GenOEP.dll"), plain);
    EXPECT_FALSE(missing.address);
    EXPECT_NE(missing.error.find("GenOEP.dll"), std::string::npos) << missing.error;
}

TEST(WindowsPlugin, PathArgumentIsTheCodePageWhereItSpellsThePath) {
    // ASCII is the same in every code page; a name the code page cannot
    // spell goes as UTF-8.
    EXPECT_EQ(kx::OepLibraryPathArgument("C:\\a\\b.exe"), "C:\\a\\b.exe");
    const std::string wide = "C:\\\xE6\x89\x93\xE5\x8C\x85.exe";
    EXPECT_EQ(kx::OepLibraryPathArgument(wide), wide);
    // Checked only on code page 1252. There, the two-byte UTF-8 sequence must become the single
    // code-page byte.
    if (GetACP() == 1252) EXPECT_EQ(kx::OepLibraryPathArgument("C:\\\xC3\xBC.exe"), "C:\\\xFC.exe");
}
