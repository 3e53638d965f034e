// System facts of the about window: kernel release, os-release, meminfo and
// the memory and uptime lines.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "platform/os/system_facts.h"

namespace {

struct KernelCase {
    const char* release;
    const char* line;
};

class KernelLine : public testing::TestWithParam<KernelCase> {};

TEST_P(KernelLine, MapsReleaseOntoVersionBuildAndRest) {
    EXPECT_EQ(kx::FormatKernelLine(kx::ParseKernelRelease("Linux", GetParam().release)), GetParam().line);
}

INSTANTIATE_TEST_SUITE_P(
    Releases, KernelLine,
    testing::Values(KernelCase{"6.1.0-18-amd64", "Linux 6.1 (Build 0: 18-amd64)"},
                    KernelCase{"5.15.0", "Linux 5.15 (Build 0)"},
                    KernelCase{"6.8.12+deb12-amd64", "Linux 6.8 (Build 12: deb12-amd64)"},
                    KernelCase{"6.6.87.2-microsoft-standard-WSL2", "Linux 6.6 (Build 87: 2-microsoft-standard-WSL2)"},
                    KernelCase{"6.1-rc3", "Linux 6.1 (Build 0: rc3)"},
                    KernelCase{"6.1.rc3", "Linux 6.1 (Build 0: rc3)"},
                    KernelCase{"6.2", "Linux 6.2 (Build 0)"},
                    KernelCase{"4294967295.1.2", "Linux 4294967295.1 (Build 2)"},
                    KernelCase{"4294967296.1.2", "Linux 4294967296.1.2"},  // too big to be a version
                    KernelCase{"6", "Linux 6"},
                    KernelCase{"custom", "Linux custom"},
                    KernelCase{"", "Linux"}));

TEST(OsRelease, NameAndVariant) {
    struct Case {
        const char* text;
        const char* name;
        const char* edition;
    };
    const Case cases[] = {
        {"PRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\nNAME=\"Debian GNU/Linux\"\nVERSION_ID=\"12\"\n",
         "Debian GNU/Linux 12 (bookworm)", ""},
        {"NAME=Fedora\r\nVARIANT=\"Workstation Edition\"\r\nPRETTY_NAME='Fedora Linux 39 (Workstation Edition)'\r\n",
         "Fedora Linux 39 (Workstation Edition)", "Workstation Edition"},
        {"# a comment\n\nNAME=\"Quoted \\\"one\\\" \\\\ here\"\n", "Quoted \"one\" \\ here", ""},
        {"  NAME=Arch  \nPRETTY_NAME=\n", "Arch", ""},
        {"garbage without equals\n", "Linux", ""},
        {"", "Linux", ""},
    };
    for (const Case& c : cases) {
        const kx::OsProduct p = kx::ParseOsRelease(c.text);
        EXPECT_EQ(p.name, c.name) << c.text;
        EXPECT_EQ(p.edition, c.edition) << c.text;
    }
}

TEST(MemInfo, SixtyFourBitFigures) {
    // 64 GiB total, 40 GiB available: more than 32 bits can hold.
    const auto m = kx::ParseMemInfo(
        "MemTotal:       67108864 kB\nMemFree:         1000 kB\nMemAvailable:   41943040 kB\nBuffers: 5 kB\n");
    ASSERT_TRUE(m);
    EXPECT_EQ(m->totalBytes, 67108864ULL * 1024);
    EXPECT_EQ(m->availableBytes, 41943040ULL * 1024);
    EXPECT_EQ(kx::FormatKilobytes(m->totalBytes, ","), "67,108,864 KB");
}

TEST(MemInfo, OldKernelsAndBrokenTexts) {
    const auto old = kx::ParseMemInfo("MemTotal: 2048 kB\nMemFree: 100 kB\nBuffers: 20 kB\nCached: 300 kB\n");
    ASSERT_TRUE(old);
    EXPECT_EQ(old->availableBytes, 420ULL * 1024);
    EXPECT_FALSE(kx::ParseMemInfo("MemFree: 100 kB\n"));
    EXPECT_FALSE(kx::ParseMemInfo(""));
    EXPECT_FALSE(kx::ParseMemInfo("MemTotal: lots\n"));
    const auto huge = kx::ParseMemInfo("MemTotal: 99999999999999999999 kB\nMemTotal: 18446744073709551615 kB\n");
    ASSERT_TRUE(huge);
    EXPECT_EQ(huge->totalBytes, UINT64_MAX);
}

TEST(MemoryLine, GroupingAndZero) {
    struct Case {
        std::uint64_t bytes;
        const char* sep;
        const char* text;
    };
    const Case cases[] = {
        {1024ULL * 1024, ",", "1,024 KB"},
        {1024ULL * 1024, ".", "1.024 KB"},
        {1023, ",", " KB"},  // under one kibibyte: no digit at all
        {0, ",", " KB"},
        {999ULL * 1024, ",", "999 KB"},
        {1000ULL * 1024, "\xE2\x80\xAF", "1\xE2\x80\xAF" "000 KB"},
        {UINT64_MAX, ",", "18,014,398,509,481,983 KB"},
    };
    for (const Case& c : cases) EXPECT_EQ(kx::FormatKilobytes(c.bytes, c.sep), c.text) << c.bytes;
    EXPECT_EQ(kx::FormatMemoryLine("Total Physical Memory: ", {8ULL << 30, 1ULL << 20}, ","),
              "Total Physical Memory: 8,388,608 KB     Available: 1,024 KB");
}

TEST(UptimeLine, NoWrapNoSingularNoLeadingZeros) {
    struct Case {
        std::uint64_t ms;
        const char* text;
    };
    const Case cases[] = {
        {((1 * 24 + 3) * 3600 + 46 * 60 + 40) * 1000ULL + 999, "1 days 3 hours 46 minutes 40 seconds"},
        {(3 * 3600 + 7 * 60 + 45) * 1000ULL, "0 days 3 hours 7 minutes 45 seconds"},
        {0, "0 days 0 hours 0 minutes 0 seconds"},
        {4294967296ULL, "49 days 17 hours 2 minutes 47 seconds"},  // where a 32-bit count wraps
        {400ULL * 86400 * 1000, "400 days 0 hours 0 minutes 0 seconds"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(kx::FormatUptimeLine("Linux", c.ms), std::string("Linux has been running for: ") + c.text);
}

TEST(LiveMachine, AnswersPlausibly) {
    const kx::KernelRelease k = kx::ReadKernelRelease();
    EXPECT_FALSE(k.name.empty());
    EXPECT_EQ(kx::FormatKernelLine(k).rfind(k.name, 0), 0u);
    EXPECT_FALSE(kx::ReadOsProduct().name.empty());
    const kx::MemoryFacts m = kx::ReadMemoryFacts();
    EXPECT_GT(m.totalBytes, 0u);
    EXPECT_LE(m.availableBytes, m.totalBytes);
    EXPECT_GT(kx::ReadUptimeMilliseconds(), 0u);
}

}  // namespace
