// A file that another program cuts or swaps while Kestrix holds it: every
// analysis keeps working on the bytes as they were at open, a file that ends
// early while it is read gives a clear message, and only regular files are
// ever opened for reading.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "core/blocks.h"
#include "core/content_info.h"
#include "core/extension_db.h"
#include "core/file_name.h"
#include "core/hardcore.h"
#include "core/header_match.h"
#include "core/oep_finder.h"
#include "core/pe.h"
#include "core/pe_analysis.h"
#include "data/builtin_blocks.h"
#include "platform/os/file_facts.h"
#include "platform/os/mapped_file.h"
#include "tests/common/pe_builder.h"

using namespace kx;

namespace {

struct TempFolder {
    std::filesystem::path path;
    TempFolder() {
        char name[] = "/tmp/kx_changed_XXXXXX";
        path = ::mkdtemp(name);
    }
    ~TempFolder() { std::filesystem::remove_all(path); }
    std::string write(const std::string& name, const std::string& bytes) const {
        const std::string p = (path / name).string();
        std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
        return p;
    }
};

// The shipped databases, loaded once.
struct Shipped {
    BlockStore blocks;
    HeaderSignatureTable headers;
    std::unique_ptr<ContentStringIndex> index;
    PeSignatureList pe;
    Shipped() {
        RegisterBuiltinBlocks(blocks);
        headers = SplitHeaderSignatureTable(*LoadBlockLines(blocks, "HEADERSIGS"));
        index = std::make_unique<ContentStringIndex>(HeaderTableRef(headers));
        pe = LoadPeSignatureList(*LoadBlockLines(blocks, "PESIGS"));
    }
};
const Shipped& Databases() {
    static const Shipped s;
    return s;
}

// Every analysis of a file, in the window's order, written out as one text:
// extension, content facts (without the times, which a cut changes), header
// analysis with its ranking, PE summary, imports, exports, detection, the
// hardcore scan and the OEP finder.
std::string EveryStep(const std::string& path, std::uint64_t fileSize, ByteView bytes) {
    const Shipped& db = Databases();
    std::string out;
    const ExtensionLookup look = LookUpExtension(db.blocks, ExtensionOfPath(path));
    out += "extension " + std::to_string(static_cast<int>(look.Status)) + " " + std::to_string(look.Entries.size()) + "\n";
    const FileContentInfo c = MakeFileContentInfo(bytes, FileStamp{});
    out += "content " + SizeText(fileSize) + " | " + c.FirstBytesHex + " | " + c.FirstBytesText + " | " +
           (c.IsBinary ? "binary" : "text") + "\n";
    const HeaderTableRef table(db.headers);
    const auto matches = AnalyzeFileHeader(bytes, false, table, *db.index);
    const HeaderRanking rank = RankHeaderMatches(matches, AsciiUpper(ExtensionOfPath(path)), table);
    out += "header";
    for (std::size_t m = 0; m < matches.size(); ++m)
        out += " " + std::to_string(matches[m]) + ":" + std::to_string(rank.Percentages[m]);
    out += rank.Best ? " best " + std::to_string(*rank.Best) + "\n" : " no best\n";
    out += std::string("pe ") + (IsValidPE(bytes) ? "valid" : "invalid") + "\n";
    const auto pe = AnalyzePe(bytes, db.pe);
    if (pe) {
        const PeMainInfoText t = FormatPeMainInfo(pe->Image);
        out += "summary " + t.EntryPointRVA + " " + t.EntryPointRAW + " " + t.ImageBaseMemo + " " +
               t.NumberOfSectionsMemo + " " + std::to_string(t.Sections.size()) + "\n";
        for (const ImportedLibrary& lib : pe->Imports.Libraries) {
            out += "import " + lib.LibraryName + ":";
            for (const ImportedFunction& f : lib.Functions) out += " " + f.Name;
            out += "\n";
        }
        out += "exports " + pe->Exports.Directory.Name + ":";
        for (const TsampleListItem& e : pe->Exports.ExportList) out += " " + e.Name;
        out += "\ndetection " + pe->Detection.Text + "\n";
        const HardcoreWindow w = GetHardcoreWindow(bytes, pe->Image);
        out += "hardcore " + HardcoreResult(ScanHardcore(ByteView(w.Bytes.data(), w.Bytes.size()), db.pe)) + "\n";
    }
    const OepFinding oep = FindOriginalEntryPoint(bytes, db.pe);
    out += "oep " + std::to_string(static_cast<int>(oep.Outcome)) + " " + std::to_string(oep.Address) + "\n";
    return out;
}

// A PE image of `size` bytes (at least 40 KiB) whose import and export
// tables lie past the first 32 KiB, and whose entry point starts like a
// common compiler's code.
std::string PeFile(std::size_t size) {
    kxtest::PeBuilder b;
    b.sections = {kxtest::PeSection{".text", 0x1000, 0x8000, 0x8000, 0x60000020, {}, {}}};
    b.entryCode = {0x55, 0x8B, 0xEC, 0x6A, 0xFF, 0x68, 0x00, 0x00, 0x40, 0x00};
    b.imports.push_back({"KERNEL32.DLL", {{"ExitProcess", 0x01A2}, {"GetModuleHandleA", 0x0100}}});
    kxtest::PeExports e;
    e.dllName = "cut.dll";
    e.functions = {{0x1000}, {0x1010}};
    e.names = {{"First", 0}, {"Second", 1}};
    b.exports = e;
    const auto img = b.Build();
    std::string s(img.bytes.begin(), img.bytes.end());
    s.resize(std::max<std::size_t>(s.size(), size), '\0');
    return s;
}

// A PDF-like text of `size` bytes.
std::string TextFile(std::size_t size) {
    std::string s = "%PDF-1.4\n";
    while (s.size() < size) s += "a line of text as a document holds it, " + std::to_string(s.size()) + "\n";
    s.resize(size);
    return s;
}

}  // namespace

TEST(ChangedFile, EveryAnalysisOfAFileCutAfterOpenEndsNormally) {
    TempFolder dir;
    struct Case {
        const char* name;
        std::string bytes;
        bool copied;  // small enough for a private copy
    };
    const Case files[] = {{"program.exe", PeFile(40 * 1024), true},
                          {"paper.pdf", TextFile(40 * 1024), true},
                          {"large.exe", PeFile(CopyLimit + 4096), false},
                          {"large.pdf", TextFile(3 * CopyLimit), false}};
    for (const Case& f : files) {
        const std::string path = (dir.path / f.name).string();
        const std::string expected = EveryStep(path, f.bytes.size(), ByteView(f.bytes));
        ASSERT_NE(expected.find(f.name[std::strlen(f.name) - 1] == 'e' ? "import KERNEL32.DLL" : "pe invalid"),
                  std::string::npos)
            << expected;
        for (const off_t cut : {0, 1024, 4096}) {
            SCOPED_TRACE(std::string(f.name) + " cut to " + std::to_string(cut));
            dir.write(f.name, f.bytes);
            const MappedFile::OpenResult opened = MappedFile::open(path);
            ASSERT_TRUE(opened.file) << opened.error;
            const MappedFile& file = *opened.file;
            EXPECT_FALSE(file.changedWhileRead());
            ASSERT_EQ(::truncate(path.c_str(), cut), 0);
            EXPECT_EQ(file.fileSize(), f.bytes.size());  // the size as at open
            const std::string seen = EveryStep(path, file.fileSize(), file.view());
            if (f.copied) {
                // A private copy: the bytes as they were at open.
                EXPECT_EQ(seen, expected);
                EXPECT_FALSE(file.changedWhileRead());
            } else {
                // Read where it lies: the lost pages read as zeros, and the
                // file says it changed so that callers give a message.
                EXPECT_TRUE(file.changedWhileRead());
                EXPECT_NE(seen.find("oep "), std::string::npos);
            }
            // The times and attributes are read from the file as it is now.
            EXPECT_TRUE(ReadFileStamp(path).Modified.has_value());
            // Opening again sees the cut file.
            const MappedFile::OpenResult again = MappedFile::open(path);
            if (cut == 0) {
                EXPECT_TRUE(again.empty);
            } else {
                ASSERT_TRUE(again.file);
                EXPECT_EQ(again.file->fileSize(), static_cast<std::uint64_t>(cut));
            }
        }
    }
}

TEST(ChangedFile, ALargeFileRewrittenInPlaceSaysItChanged) {
    TempFolder dir;
    const std::string bytes = TextFile(2 * CopyLimit);
    const std::string path = dir.write("log.txt", bytes);
    const MappedFile::OpenResult opened = MappedFile::open(path);
    ASSERT_TRUE(opened.file);
    EXPECT_EQ(opened.file->view().size(), bytes.size());
    EXPECT_FALSE(opened.file->changedWhileRead());
    {
        std::fstream out(path, std::ios::binary | std::ios::in | std::ios::out);
        out.seekp(100);
        out << "rewritten";
    }
    // The same size, new bytes: the modification time says so.
    struct timespec later[2] = {{0, UTIME_OMIT}, {std::time(nullptr) + 10, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), later, 0), 0);
    EXPECT_TRUE(opened.file->changedWhileRead());
}

TEST(ChangedFile, AnAttributeFileThatStatesAPageIsReadAsWhatItHolds) {
    // Kernel attribute files say 4,096 bytes and hold a few. The file still
    // states what it stated at open, so nothing cut it: what was read is all
    // of it (a file cut meanwhile states a new size and time, see above).
    const std::string path = "/sys/devices/system/cpu/online";
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || st.st_size != 4096) GTEST_SKIP() << "no sysfs attribute file here";
    const MappedFile::OpenResult r = MappedFile::open(path);
    ASSERT_TRUE(r.file) << r.error;
    EXPECT_GT(r.file->fileSize(), 0u);
    EXPECT_LT(r.file->fileSize(), 4096u);
    EXPECT_EQ(r.file->view().size(), r.file->fileSize());
    EXPECT_EQ(r.file->view().u8z(r.file->view().size() - 1), '\n');
    EXPECT_FALSE(r.file->changedWhileRead());
}

TEST(ChangedFile, OnlyRegularFilesAreOpenedForReading) {
    TempFolder dir;
    const std::string fifo = (dir.path / "pipe").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // A writer waits until some reader opens the FIFO: if anything below
    // opened it for reading, the writer gets through.
    std::atomic<bool> readerCame{false};
    std::thread writer([&] {
        const int fd = ::open(fifo.c_str(), O_WRONLY);
        readerCame = true;
        if (fd >= 0) ::close(fd);
    });
    const std::string link = (dir.path / "link").string();
    ASSERT_EQ(::symlink(fifo.c_str(), link.c_str()), 0);
    struct Case {
        std::string path;
        MappedFile::Failure failure;
    };
    const Case cases[] = {{fifo, MappedFile::Failure::NotRegular},
                          {link, MappedFile::Failure::NotRegular},
                          {"/dev/null", MappedFile::Failure::NotRegular},
                          {dir.path.string(), MappedFile::Failure::Folder},
                          {(dir.path / "missing").string(), MappedFile::Failure::System}};
    for (const Case& c : cases) {
        const MappedFile::OpenResult r = MappedFile::open(c.path);
        EXPECT_FALSE(r.file) << c.path;
        EXPECT_EQ(r.failure, c.failure) << c.path << ": " << r.error;
        EXPECT_FALSE(r.error.empty()) << c.path;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(readerCame);
    // Let the writer go.
    const int release = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    writer.join();
    if (release >= 0) ::close(release);
}

TEST(ChangedFile, AFileWithoutReadPermissionSaysSo) {
    if (::geteuid() == 0) GTEST_SKIP() << "root reads every file";
    TempFolder dir;
    const std::string p = dir.write("secret.txt", "x");
    ASSERT_EQ(::chmod(p.c_str(), 0), 0);
    const MappedFile::OpenResult r = MappedFile::open(p);
    EXPECT_FALSE(r.file);
    EXPECT_EQ(r.failure, MappedFile::Failure::System);
    EXPECT_EQ(r.error, std::strerror(EACCES));
}
