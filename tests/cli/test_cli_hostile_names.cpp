// Names and bytes that try to act on a terminal, and entries swapped while
// they are opened: the JSON line escapes every control, bidirectional and
// separator character, the text report and the progress line show them as
// "?", and a link switched between a file and a FIFO never opens the FIFO.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/wait.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>

#include "cli/report.h"
#include "cli/text_output.h"
#include "cli_run.h"
#include "record_schema.h"
#include "core/win1252.h"
#include "data/builtin_blocks.h"

using namespace kx::cli;
using kxcli::RunCli;
using kxcli::TempDir;

namespace {

// True when `s` holds a C1 control, a bidirectional control or a line or
// paragraph separator as raw UTF-8.
bool HasRawFormatCharacter(const std::string& s) {
    for (std::size_t i = 0; i + 1 < s.size(); ++i) {
        const auto a = static_cast<unsigned char>(s[i]), b = static_cast<unsigned char>(s[i + 1]);
        if (a == 0xC2 && b >= 0x80 && b <= 0x9F) return true;
        if (a == 0xD8 && b == 0x9C) return true;  // U+061C
        if (a == 0xE2 && i + 2 < s.size()) {
            const auto c = static_cast<unsigned char>(s[i + 2]);
            if (b == 0x80 && (c == 0x8E || c == 0x8F || (c >= 0xA8 && c <= 0xAE))) return true;
            if (b == 0x81 && c >= 0xA6 && c <= 0xA9) return true;
        }
    }
    return false;
}

}  // namespace

TEST(CliHostileNames, JsonLineEscapesC1BidiAndSeparators) {
    struct Case {
        std::string text;  // UTF-8 as the record holds it
        std::string json;  // how the line writes it
    };
    const std::vector<Case> cases = {
        {PathToUtf8("a\xC2\x9B" "2J.txt"), R"("a\u009b2J.txt")"},                        // UTF-8 CSI in a name
        {PathToUtf8("\x81\x8D\x8F\x90\x9D.dat"), R"("\u0081\u008d\u008f\u0090\u009d.dat")"},  // non-UTF-8 name bytes
        {kx::Win1252ToUtf8("MZ\x90"), R"("MZ\u0090")"},                                    // first_bytes_text of a PE
        {"rtl\xE2\x80\xAEtxt.exe", R"("rtl\u202etxt.exe")"},
        {"a\xE2\x80\xA8" "b\xE2\x80\xA9", R"("a\u2028b\u2029")"},
        {"\xE2\x81\xA6x\xE2\x81\xA9\xE2\x80\x8F", R"("\u2066x\u2069\u200f")"},
        {"esc\x1B[2J\x7F", R"("esc\u001b[2J\u007f")"},
        {"caf\xC3\xA9 \xE2\x82\xAC \xE2\x80\x94", "\"caf\xC3\xA9 \xE2\x82\xAC \xE2\x80\x94\""},  // other text stays raw
    };
    for (const Case& c : cases) {
        nlohmann::ordered_json rec;
        rec["path"] = c.text;
        const std::string line = JsonLine(rec);
        EXPECT_EQ(line, "{\"path\":" + c.json + "}\n");
        EXPECT_EQ(nlohmann::ordered_json::parse(line)["path"], c.text);  // reads back the same
    }
}

TEST(CliHostileNames, TextAndProgressShowFormatCharactersAsQuestionMarks) {
    struct Case {
        std::string in;
        std::string out;
    };
    const std::vector<Case> cases = {
        {"rtl\xE2\x80\xAEtxt.exe", "rtl?txt.exe"},                      // would read "rtlexe.txt"
        {"\xE2\x80\xAA\xE2\x80\xAB\xE2\x80\xAC\xE2\x80\xAD.x", "????.x"},  // embeddings, pop, override
        {"\xE2\x81\xA6\xE2\x81\xA7\xE2\x81\xA8\xE2\x81\xA9", "????"},    // isolates
        {"line\xE2\x80\xA8para\xE2\x80\xA9", "line?para?"},
        {"a\xC2\x9B" "2J.txt", "a?2J.txt"},
        {PathToUtf8("\x81\x8D\x8F\x90\x9D.dat"), "?????.dat"},
        {"\xE2\x82\xAC\xE2\x80\x94\xE2\x80\xA6 ok", "\xE2\x82\xAC\xE2\x80\x94\xE2\x80\xA6 ok"},  // neighbours stay
    };
    for (const Case& c : cases) EXPECT_EQ(TerminalSafe(c.in), c.out) << c.in;
}

TEST(CliHostileNames, WholeRunsWriteNoRawFormatCharacter) {
    TempDir d;
    // A PE-like header ("MZ" 0x90) under names that carry a CSI, an override
    // and Windows-1252 bytes that decode to C1 controls.
    const std::string header("MZ\x90\x00\x03\x00\x00\x00", 8);
    const std::vector<std::string> names = {"a\xC2\x9B" "2J.txt", "rtl\xE2\x80\xAEtxt.exe", "\x81\x8D\x8F\x90\x9D.dat"};
    std::vector<std::string> paths;
    for (const std::string& n : names) paths.push_back(d.write(n, header));

    std::vector<std::string> args = {"--json"};
    args.insert(args.end(), names.begin(), names.end());
    const auto json = RunCli(args, d.path());
    EXPECT_EQ(json.exitCode, 0) << json.err;
    EXPECT_FALSE(HasRawFormatCharacter(json.out)) << json.out;
    const auto recs = json.records();
    ASSERT_EQ(recs.size(), 3u);
    EXPECT_EQ(recs[0]["path"], "a\xC2\x9B" "2J.txt");
    // 0x90 has no Windows-1252 character: a dot, like the other bytes shown as dots.
    EXPECT_EQ(recs[0]["content"]["first_bytes_text"], "MZ......");
    EXPECT_NE(json.out.find(R"("first_bytes_text":"MZ......")"), std::string::npos) << json.out;

    args.erase(args.begin());
    const auto text = RunCli(args, d.path());
    EXPECT_FALSE(HasRawFormatCharacter(text.out)) << text.out;
    EXPECT_NE(text.out.find("File: rtl?txt.exe\n"), std::string::npos) << text.out;
    EXPECT_NE(text.out.find("File: ?????.dat\n"), std::string::npos) << text.out;
}

TEST(CliHostileNames, LinkSwappedBetweenFileAndFifoNeverOpensTheFifo) {
    TempDir d;
    const std::string file = d.write("file.txt", "plain text\n");
    const std::string fifo = d.file("pipe");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string link = d.file("link");
    ASSERT_EQ(::symlink(file.c_str(), link.c_str()), 0);

    // A writer blocks until a reader opens the FIFO, however briefly.
    std::atomic<bool> readerCame{false};
    std::thread writer([&] {
        const int fd = ::open(fifo.c_str(), O_WRONLY);
        readerCame = true;
        if (fd >= 0) ::close(fd);
    });
    // The link switches between the file and the FIFO as fast as it can.
    std::atomic<bool> stop{false};
    std::thread swapper([&] {
        const std::string next = d.file("link.next");
        for (unsigned i = 0; !stop; ++i) {
            ::unlink(next.c_str());
            if (::symlink((i % 2 ? fifo : file).c_str(), next.c_str()) == 0) ::rename(next.c_str(), link.c_str());
        }
    });

    kx::BlockStore blocks;
    kx::RegisterBuiltinBlocks(blocks);
    const kx::Databases db = kx::LoadDatabases(blocks, false);
    const kx::AnalysisOptions options;
    int analysed = 0, refused = 0, other = 0;
    // A check-then-open race shows within a few thousand tries; the count and
    // the time are bounded so that the test ends on any machine.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    for (int i = 0; i < 20000 && !readerCame && std::chrono::steady_clock::now() < until; ++i) {
        const FileReport r = ReportFile(link, options, db);
        if (r.analysed()) {
            ++analysed;
            EXPECT_EQ(r.file->Size, 11u);
        } else if (r.error == "Not a regular file") {
            ++refused;
        } else {
            ++other;
            ADD_FAILURE() << ToRecord(r).dump();
        }
    }
    stop = true;
    swapper.join();
    EXPECT_FALSE(readerCame) << "the FIFO was opened for reading";
    // Release the writer (this open is ours, after the check).
    const int release = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    writer.join();
    if (release >= 0) ::close(release);
    EXPECT_GT(analysed + refused, 0);
    std::printf("swapped link: %d analysed, %d refused as not regular, %d other\n", analysed, refused, other);
}

// One rule for every control character in a name, the tab included: the text
// report, the progress line and every message on standard error that names
// something show it as "?".
TEST(CliHostileNames, ControlCharactersInNamesNeverReachTheTerminal) {
    TempDir d;
    const std::string tabbed = "tab\tname.txt";
    d.write(tabbed, "x");
    d.write("b.txt", "x");
    const auto text = RunCli({tabbed}, d.path());
    EXPECT_EQ(text.exitCode, 0);
    EXPECT_EQ(text.out.find('\t'), std::string::npos) << text.out;
    EXPECT_NE(text.out.find("File: tab?name.txt\n"), std::string::npos) << text.out;

    // The progress line on a terminal.
    int master = -1, slave = -1;
    ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        const int out = open("/dev/null", O_WRONLY);
        dup2(out, 1);
        dup2(slave, 2);
        close(master);
        if (chdir(d.path().c_str()) != 0) _exit(126);
        execl(KX_CLI_PATH, KX_CLI_PATH, "-j", "1", tabbed.c_str(), "b.txt", static_cast<char*>(nullptr));
        _exit(127);
    }
    close(slave);
    std::string tty;
    char buf[4096];
    for (ssize_t n; (n = read(master, buf, sizeof buf)) > 0;) tty.append(buf, static_cast<std::size_t>(n));
    close(master);
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_NE(tty.find("[1/2] tab?name.txt"), std::string::npos) << tty;
    EXPECT_EQ(tty.find('\t'), std::string::npos) << tty;

    // The name of a list that cannot be read, in the message that says so:
    // no ESC, BEL or OSC sequence reaches standard error.
    const std::string list = "list\x1B]0;owned\x07\x1B[31m\x9B" "2J";
    const auto missing = RunCli({"--json", "--files-from", list}, d.path());
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_NE(missing.err.find("list?]0;owned??[31m"), std::string::npos) << missing.err;
    for (const char c : {'\x1B', '\x07', '\t'}) EXPECT_EQ(missing.err.find(c), std::string::npos) << missing.err;
    EXPECT_FALSE(HasRawFormatCharacter(missing.err)) << missing.err;
}

// A path that is not UTF-8 keeps its readable form in "path" and gets its
// bytes, in base64, in "path_bytes": two names that read alike stay apart.
TEST(CliHostileNames, PathsThatAreNotUtf8KeepTheirBytes) {
    TempDir d;
    d.write("\x9B.txt", "raw byte");
    d.write("\xE2\x80\xBA.txt", "UTF-8 name");  // U+203A, what 0x9B reads as in Windows-1252
    const auto r = RunCli({"--json", "\x9B.txt", "\xE2\x80\xBA.txt", "\xFF" "missing"}, d.path());
    EXPECT_EQ(r.exitCode, 1);
    const auto recs = r.records();
    ASSERT_EQ(recs.size(), 3u);
    EXPECT_EQ(recs[0]["path"], "\xE2\x80\xBA.txt");
    EXPECT_EQ(recs[0]["path_bytes"], "my50eHQ=");
    EXPECT_EQ(recs[1]["path"], "\xE2\x80\xBA.txt");
    EXPECT_FALSE(recs[1].contains("path_bytes"));
    EXPECT_EQ(recs[0]["size"], 8);
    EXPECT_EQ(recs[1]["size"], 10);
    EXPECT_TRUE(kxcli::CheckFileRecord(recs[0]).empty()) << recs[0];
    EXPECT_EQ(recs[2]["path"], "\xC3\xBFmissing");
    EXPECT_EQ(recs[2]["path_bytes"], "/21pc3Npbmc=");
    EXPECT_TRUE(kxcli::CheckErrorRecord(recs[2]).empty()) << recs[2];

    const struct {
        std::string in, out;
    } base64[] = {{"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {std::string("\xFF\xFE\x00", 3), "//4A"}};
    for (const auto& c : base64) EXPECT_EQ(Base64(c.in), c.out) << c.in;
}
