// kestrix-cli at the limits of the system: files whose stated size is not
// their length, and a limit on memory.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "cli_run.h"

// Files of the system that state no size, or one that is not their length,
// are read to their end: their record holds what they hold.
TEST(CliLimits, SystemFilesAreReadToTheirEnd) {
    const auto maps = kxcli::RunCli({"--json", "/proc/self/maps"});
    ASSERT_EQ(maps.exitCode, 0) << maps.out;
    const auto rec = maps.records().at(0);
    EXPECT_GT(rec["size"].get<long long>(), 0);
    EXPECT_FALSE(rec["content"]["binary"].get<bool>());
    EXPECT_NE(rec["content"]["first_bytes_hex"], "");

    // A file of /sys states a page (4096 bytes) and holds a short line.
    const std::string sysFile = "/sys/devices/system/cpu/online";
    std::ifstream in(sysFile, std::ios::binary);
    if (!in) GTEST_SKIP() << sysFile << " is not there to read";
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto sys = kxcli::RunCli({"--json", sysFile});
    ASSERT_EQ(sys.exitCode, 0) << sys.out;
    const auto srec = sys.records().at(0);
    EXPECT_FALSE(srec.contains("error")) << srec;
    EXPECT_EQ(srec["size"], text.size());
}

// Under a limit on memory (ulimit -v) every file gets its record, in order:
// the analysis, or an error record saying memory ran out; the run ends with
// status 0 or 1, never by a signal. The limits go from one that cannot even
// map the large file to one that holds everything; -j asks for more workers
// than the smaller limits have room for.
TEST(CliLimits, MemoryLimitLeavesEveryFileItsRecord) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer reserves more address space than any of these limits";
#else
    const std::string pe = KX_SOURCE_DIR "/tests/fixtures/";
    // In the order a walk meets them: each folder's names sorted.
    const std::vector<std::string> fixtures = {"everyday/dotnet-library-1.dll", "everyday/pe-executable-1.exe",
                                               "everyday/pe-library-1.dll",     "pe/rich-cli-32.exe",
                                               "pe/signed.exe",                 "pe/tls-overlay.exe"};
    kxcli::TempDir tree;
    std::vector<std::string> expected;
    for (int folder = 10; folder < 35; ++folder) {
        for (std::size_t f = 0; f < fixtures.size(); ++f) {
            std::ifstream in(pe + fixtures[f], std::ios::binary);
            ASSERT_TRUE(in) << fixtures[f];
            const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            const std::string name = std::to_string(folder) + "/" + std::to_string(f) + fixtures[f].substr(fixtures[f].find('/') + 1);
            expected.push_back(tree.write(name, bytes));
        }
    }
    // 32 MiB (of zeros, taking no disk): more than the smallest limit can map.
    const std::string big = tree.file("zz-big.bin");
    std::filesystem::resize_file(tree.write("zz-big.bin", ""), 32u << 20);
    expected.push_back(big);

    const std::string oom = "Not enough memory to analyse the file";
    enum class Big { Fits, Lacks, Either };  // whether the large file can be analysed under the limit
    struct Case {
        unsigned limitKiB;
        int jobs;
        Big big;
    };
    // At 64 MiB one worker has room for the large file; four workers' stacks
    // may leave too little.
    for (const Case c : {Case{24576, 1, Big::Lacks}, Case{24576, 8, Big::Lacks}, Case{65536, 1, Big::Fits},
                         Case{65536, 4, Big::Either}, Case{102400, 2, Big::Fits}, Case{204800, 8, Big::Fits}}) {
        SCOPED_TRACE(std::to_string(c.limitKiB) + " KiB, -j " + std::to_string(c.jobs));
        const auto run = kxcli::RunCli({"--json", "--analyze", "--hardcore", "-j", std::to_string(c.jobs), "-r",
                                        tree.path()},
                                       {}, std::nullopt, c.limitKiB);
        EXPECT_TRUE(run.exitCode == 0 || run.exitCode == 1) << run.exitCode << " " << run.err;
        const auto records = run.records();
        ASSERT_EQ(records.size(), expected.size()) << run.err;
        for (std::size_t i = 0; i < records.size(); ++i) {
            EXPECT_EQ(records[i]["path"], expected[i]);
            // A small file fits under every limit; only the large one may lack the memory.
            if (i + 1 < records.size()) {
                EXPECT_FALSE(records[i].contains("error")) << records[i]["error"];
            }
        }
        if (c.big == Big::Fits) {
            EXPECT_FALSE(records.back().contains("error")) << records.back()["error"];
            EXPECT_EQ(run.exitCode, 0);
        } else if (c.big == Big::Lacks || records.back().contains("error")) {
            EXPECT_EQ(records.back().value("error", ""), oom);
            EXPECT_EQ(run.exitCode, 1);
        }
    }
#endif
}
