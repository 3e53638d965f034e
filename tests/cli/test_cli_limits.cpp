// kestrix-cli on files of the system whose stated size is not their length.
#include <gtest/gtest.h>

#include <fstream>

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
