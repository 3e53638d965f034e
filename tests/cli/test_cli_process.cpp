// kestrix-cli as a whole process: command line, exit codes, error records,
// the recursive walk and the output order.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <poll.h>
#include <random>
#include <set>

#include "cli_run.h"
#include "record_schema.h"

using kxcli::RunCli;
using kxcli::TempDir;

namespace {

std::set<std::string> keysOf(const nlohmann::ordered_json& o) {
    std::set<std::string> k;
    for (auto it = o.begin(); it != o.end(); ++it) k.insert(it.key());
    return k;
}

}  // namespace

TEST(CliProcess, UsageErrorsExitTwoWithOneLine) {
    const std::vector<std::vector<std::string>> cases = {
        {},                             // nothing to do
        {"--bogus", "x"},               // unknown option
        {"-j", "0", "x"},               // out of range
        {"-j", "many", "x"},            // not a number
        {"-j4x", "x"},                  // trailing junk
        {"x", "-j"},                    // value missing
        {"--jobs=257", "x"},            // above the limit
        {"--ext", "txt", "file.txt"},   // lookup mode takes no files
        {"--ext="},                     // empty extension
        {"--json"},                     // options but no file
    };
    for (const auto& args : cases) {
        SCOPED_TRACE(::testing::PrintToString(args));
        const auto r = RunCli(args);
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_EQ(r.out, "");
        ASSERT_FALSE(r.err.empty());
        EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
        EXPECT_EQ(r.err.rfind("kestrix-cli: ", 0), 0u) << r.err;
    }
}

TEST(CliProcess, HelpAndVersion) {
    const auto help = RunCli({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_EQ(help.out.rfind("Usage: kestrix-cli", 0), 0u);
    for (const char* opt : {"--json", "--analyze", "--skip-content", "--hardcore", "--recursive", "--ext", "--jobs"})
        EXPECT_NE(help.out.find(opt), std::string::npos) << opt;
    const auto version = RunCli({"--version"});
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(version.out.rfind("kestrix-cli ", 0), 0u);
    EXPECT_EQ(version.err, "");
}

// Files that cannot be analysed still get a record, with only path and error,
// and make the run exit with 1. (The tests run as root, for whom mode 000
// does not stop reading; a FIFO and a dangling link are the unreadable cases.)
TEST(CliProcess, UnanalysableFilesGetErrorRecords) {
    TempDir d;
    const std::string fifo = d.file("pipe");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    ASSERT_EQ(symlink("nowhere", d.file("dangling").c_str()), 0);
    d.write("folder/inner.txt", "x");
    struct Case {
        std::string path;
        std::string errorPart;
    };
    const std::vector<Case> cases = {
        {d.file("missing.bin"), "No such file"},
        {fifo, "Not a regular file"},
        {d.file("dangling"), "No such file"},
        {d.file("folder"), "-r"},
        {"/dev/null", "Not a regular file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        for (bool json : {true, false}) {
            std::vector<std::string> args{c.path};
            if (json) args.insert(args.begin(), "--json");
            const auto r = RunCli(args);
            EXPECT_EQ(r.exitCode, 1);
            if (json) {
                const auto recs = r.records();
                ASSERT_EQ(recs.size(), 1u);
                EXPECT_EQ(keysOf(recs[0]), (std::set<std::string>{"schema_version", "path", "error"}));
                EXPECT_EQ(recs[0]["path"], c.path);
                EXPECT_NE(recs[0]["error"].get<std::string>().find(c.errorPart), std::string::npos) << recs[0];
            } else {
                EXPECT_EQ(r.out.rfind("File: " + c.path + "\n", 0), 0u) << r.out;
                EXPECT_NE(r.out.find("Error: "), std::string::npos) << r.out;
            }
        }
    }
}

TEST(CliProcess, RecursiveWalkIsSortedAndSurvivesLoopsAndOddEntries) {
    TempDir d;
    d.write("tree/b.txt", "b");
    d.write("tree/a/z.txt", "z");
    d.write("tree/a/deep/y.txt", "y");
    d.write("tree/c.txt", "c");
    ASSERT_EQ(symlink("..", d.file("tree/a/up").c_str()), 0);            // a loop if followed
    ASSERT_EQ(symlink("../c.txt", d.file("tree/a/to_c").c_str()), 0);    // a link to a file
    ASSERT_EQ(mkfifo(d.file("tree/fifo").c_str(), 0600), 0);
    const auto r = RunCli({"--json", "-r", "tree"}, d.path());
    EXPECT_EQ(r.exitCode, 1);  // the FIFO could not be analysed
    std::vector<std::string> paths;
    for (const auto& rec : r.records()) {
        paths.push_back(rec["path"]);
        const auto problems = rec.contains("error") ? kxcli::CheckErrorRecord(rec) : kxcli::CheckFileRecord(rec);
        EXPECT_TRUE(problems.empty()) << ::testing::PrintToString(problems);
    }
    const std::vector<std::string> expected = {"tree/a/deep/y.txt", "tree/a/to_c", "tree/a/z.txt",
                                               "tree/b.txt", "tree/c.txt", "tree/fifo"};
    EXPECT_EQ(paths, expected);
    // The same tree without the FIFO is analysed completely.
    ASSERT_EQ(unlink(d.file("tree/fifo").c_str()), 0);
    EXPECT_EQ(RunCli({"--json", "--recursive", "tree"}, d.path()).exitCode, 0);
}

TEST(CliProcess, OutputKeepsArgumentOrderWithParallelWorkers) {
    TempDir d;
    std::vector<std::string> names;
    std::mt19937 rng(7);
    for (int i = 0; i < 120; ++i) {
        // Sizes vary so the workers finish out of order.
        const std::string name = "f" + std::to_string(i) + ".bin";
        d.write(name, std::string(static_cast<std::size_t>(1 + (i * 7919) % 200000), static_cast<char>('a' + i % 26)));
        names.push_back(name);
    }
    names.push_back("missing-in-the-middle");
    std::shuffle(names.begin(), names.end(), rng);
    for (const char* jobs : {"1", "3", "8"}) {
        SCOPED_TRACE(jobs);
        std::vector<std::string> args{"--json", "-j", jobs};
        args.insert(args.end(), names.begin(), names.end());
        const auto r = RunCli(args, d.path());
        EXPECT_EQ(r.exitCode, 1);
        std::vector<std::string> got;
        for (const auto& rec : r.records()) got.push_back(rec["path"]);
        EXPECT_EQ(got, names);
    }
}

TEST(CliProcess, JsonOutputHoldsOnlyRecords) {
    TempDir d;
    d.write("one.txt", "hello\n");
    d.write("two.dat", std::string("\x00\x01\x02\xff", 4));
    const auto r = RunCli({"--json", "one.txt", "two.dat", "absent"}, d.path());
    ASSERT_FALSE(r.out.empty());
    EXPECT_EQ(r.out.back(), '\n');
    const auto lines = r.lines();
    ASSERT_EQ(lines.size(), 3u);
    for (const auto& l : lines) {
        const auto j = nlohmann::json::parse(l);  // throws on anything that is not JSON
        EXPECT_TRUE(j.is_object());
        EXPECT_TRUE(j.contains("path"));
    }
    EXPECT_EQ(r.err, "");  // no progress: standard error is not a terminal here
}

// With standard error on a terminal, a multi-file run shows its progress
// there, and standard output still holds nothing but the records.
TEST(CliProcess, ProgressGoesToATerminalOnStandardErrorOnly) {
    TempDir d;
    const std::vector<std::string> names = {"a.txt", "b.txt", "c.txt"};
    for (const auto& n : names) d.write(n, "x");
    int master = -1, slave = -1;
    ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
    const std::string outPath = d.file("stdout.jsonl");
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(out, 1);
        dup2(slave, 2);
        close(master);
        if (chdir(d.path().c_str()) != 0) _exit(126);
        execl(KX_CLI_PATH, KX_CLI_PATH, "--json", "-j", "2", "a.txt", "b.txt", "c.txt", static_cast<char*>(nullptr));
        _exit(127);
    }
    close(slave);
    std::string tty;
    char buf[4096];
    for (;;) {  // until the child closes the terminal (read then fails with EIO)
        const ssize_t n = read(master, buf, sizeof buf);
        if (n <= 0) break;
        tty.append(buf, static_cast<std::size_t>(n));
    }
    close(master);
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_NE(tty.find("[1/3] a.txt"), std::string::npos) << tty;
    std::ifstream in(outPath);
    std::vector<std::string> paths;
    for (std::string line; std::getline(in, line);) paths.push_back(nlohmann::json::parse(line)["path"]);
    EXPECT_EQ(paths, names);
}

// A tree with empty files in it is analysed completely: an empty file is a
// file, with its own record and no error.
TEST(CliProcess, EmptyFilesAreOrdinaryRecords) {
    TempDir d;
    d.write("tree/a.txt", "x");
    d.write("tree/empty.txt", "");
    d.write("tree/sub/empty", "");
    const auto r = RunCli({"--json", "--analyze", "-r", "tree"}, d.path());
    EXPECT_EQ(r.exitCode, 0) << r.out;
    const auto recs = r.records();
    ASSERT_EQ(recs.size(), 3u);
    EXPECT_EQ(recs[1]["path"], "tree/empty.txt");
    EXPECT_EQ(recs[1]["size"], 0);
    EXPECT_EQ(recs[1]["extension_info"]["status"], "found");
    EXPECT_EQ(recs[1]["content"]["size_text"], "0 bytes");
    EXPECT_EQ(recs[1]["content"]["binary"], false);
    EXPECT_EQ(recs[1]["analysis"]["matches"], nlohmann::ordered_json::array());
    EXPECT_TRUE(recs[1]["pe"].is_null());
    EXPECT_EQ(recs[2]["path"], "tree/sub/empty");
    EXPECT_EQ(recs[2]["extension_info"]["status"], "no_extension");
    for (const auto& rec : recs) EXPECT_TRUE(kxcli::CheckFileRecord(rec).empty()) << rec;
}

// --files-from reads the paths from a list, newline- or NUL-separated, from
// a file or standard input; records keep the list's order with any -j.
TEST(CliProcess, FilesFromKeepsTheListsOrder) {
    TempDir d;
    std::vector<std::string> names;
    for (int i = 0; i < 60; ++i) {
        const std::string name = "f" + std::to_string(i) + (i % 5 == 0 ? " with blank.bin" : ".bin");
        d.write(name, std::string(static_cast<std::size_t>((i * 7919) % 150000), 'a'));  // f0 is empty
        names.push_back(name);
    }
    names.insert(names.begin() + 30, "missing");
    std::string lines, nuls;
    for (const auto& n : names) {
        lines += n + "\n";
        nuls += n + '\0';
    }
    const std::string listFile = d.write("list.txt", "\n" + lines + "\n");  // empty entries are skipped
    d.write("list.nul", nuls.substr(0, nuls.size() - 1));                    // last entry without terminator
    struct Case {
        std::vector<std::string> args;
        std::optional<std::string> input;
    };
    const std::vector<Case> cases = {
        {{"--files-from", "list.txt"}, std::nullopt},
        {{"--files-from=list.nul", "-0"}, std::nullopt},
        {{"--files-from", "-"}, lines},
        {{"--null", "--files-from", "-"}, nuls},
    };
    for (const Case& c : cases) {
        for (const char* jobs : {"1", "4"}) {
            SCOPED_TRACE(::testing::PrintToString(c.args) + " -j " + jobs);
            std::vector<std::string> args{"--json", "-j", jobs};
            args.insert(args.end(), c.args.begin(), c.args.end());
            const auto r = RunCli(args, d.path(), c.input);
            EXPECT_EQ(r.exitCode, 1);  // "missing" cannot be analysed
            std::vector<std::string> got;
            for (const auto& rec : r.records()) got.push_back(rec["path"]);
            EXPECT_EQ(got, names);
            ASSERT_EQ(r.records().size(), names.size());
            EXPECT_EQ(r.records()[0]["size"], 0);
            EXPECT_EQ(r.records()[30]["error"], "No such file or directory");
        }
    }
    // Without the missing entry the run succeeds; text output works the same way.
    const auto ok = RunCli({"--files-from", "-"}, d.path(), std::string("f1.bin\nf2.bin\n"));
    EXPECT_EQ(ok.exitCode, 0);
    EXPECT_EQ(ok.lines().at(0), "File: f1.bin");
    // A list that cannot be read stops the run before any record.
    const auto gone = RunCli({"--json", "--files-from", "no-such-list"}, d.path());
    EXPECT_EQ(gone.exitCode, 1);
    EXPECT_EQ(gone.out, "");
    EXPECT_NE(gone.err.find("no-such-list"), std::string::npos) << gone.err;
    // With -r a listed folder is walked like an argument.
    d.write("dir/x.txt", "x");
    const auto walked = RunCli({"--json", "-r", "--files-from", "-"}, d.path(), std::string("dir\nf1.bin\n"));
    ASSERT_EQ(walked.records().size(), 2u);
    EXPECT_EQ(walked.records()[0]["path"], "dir/x.txt");
}

TEST(CliProcess, FilesFromUsageErrors) {
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"-0", "a"}, {"--files-from"}, {"--files-from", "l", "a"}, {"--files-from=", "x"},
             {"--files-from", "l", "--files-from", "m"}, {"--ext", "txt", "--files-from", "l"}}) {
        const auto r = RunCli(args);
        EXPECT_EQ(r.exitCode, 2) << ::testing::PrintToString(args);
        EXPECT_EQ(r.out, "");
    }
}

// Each record is written and flushed as soon as its file is done, while the
// list is still being read: a mapper in a pipeline sees it at once.
TEST(CliProcess, FilesFromStreamsEachRecordAsItsFileIsDone) {
    TempDir d;
    d.write("one.txt", "1");
    d.write("two.txt", "2");
    for (const char* jobs : {"1", "3"}) {
        SCOPED_TRACE(jobs);
        int in[2], out[2];
        ASSERT_EQ(pipe(in), 0);
        ASSERT_EQ(pipe(out), 0);
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            dup2(in[0], 0);
            dup2(out[1], 1);
            close(in[1]);
            close(out[0]);
            if (chdir(d.path().c_str()) != 0) _exit(126);
            execl(KX_CLI_PATH, KX_CLI_PATH, "--json", "-j", jobs, "--files-from", "-", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(in[0]);
        close(out[1]);
        // Reads one line, waiting at most 20 s: a record held back until the
        // list ends would never come while the list stays open.
        std::string pending;
        auto readLine = [&]() -> std::string {
            for (;;) {
                const auto nl = pending.find('\n');
                if (nl != std::string::npos) {
                    std::string line = pending.substr(0, nl);
                    pending.erase(0, nl + 1);
                    return line;
                }
                pollfd p{out[0], POLLIN, 0};
                if (poll(&p, 1, 20000) <= 0) return "(nothing within 20 s)";
                char buf[65536];
                const ssize_t n = read(out[0], buf, sizeof buf);
                if (n <= 0) return "(end of output)";
                pending.append(buf, static_cast<std::size_t>(n));
            }
        };
        ASSERT_EQ(write(in[1], "one.txt\n", 8), 8);
        const std::string first = readLine();
        ASSERT_EQ(first.front(), '{') << first;
        EXPECT_EQ(nlohmann::json::parse(first)["path"], "one.txt");
        ASSERT_EQ(write(in[1], "two.txt\n", 8), 8);
        const std::string second = readLine();
        ASSERT_EQ(second.front(), '{') << second;
        EXPECT_EQ(nlohmann::json::parse(second)["path"], "two.txt");
        close(in[1]);
        EXPECT_EQ(readLine(), "(end of output)");
        close(out[0]);
        int status = 0;
        waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
}
