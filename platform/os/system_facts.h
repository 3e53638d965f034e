// Facts about the running system for the about window: the kernel and its
// release, the distribution's product name, physical memory and uptime.
// Parsing works on texts, so tests can hand in any machine's files; the
// Read* functions ask the live machine.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kx {

// The kernel as a name with version, build and extra release text:
// "6.1.0-18-amd64" gives 6.1, build 0 and "18-amd64".
struct KernelRelease {
    std::string name;     // "Linux"
    std::string release;  // as the kernel reports it
    bool numeric = false; // major and minor could be read
    std::uint32_t major = 0, minor = 0, build = 0;
    std::string rest;     // what follows the version numbers
};

KernelRelease ParseKernelRelease(std::string_view name, std::string_view release);
// "Linux 6.1 (Build 0: 18-amd64)", "Linux 6.1 (Build 5)", or name and the
// release as given when it does not start with numbers.
std::string FormatKernelLine(const KernelRelease& k);

// The distribution as /etc/os-release describes it.
struct OsProduct {
    std::string name;     // PRETTY_NAME, else NAME, else "Linux"
    std::string edition;  // VARIANT, or empty
};
OsProduct ParseOsRelease(std::string_view text);

struct MemoryFacts {
    std::uint64_t totalBytes = 0;
    std::uint64_t availableBytes = 0;
};
// From the text of /proc/meminfo; nothing when MemTotal is missing.
std::optional<MemoryFacts> ParseMemInfo(std::string_view text);

// Kibibytes of `bytes`, grouped by three with `separator` (no digit at all
// for 0), followed by " KB".
std::string FormatKilobytes(std::uint64_t bytes, std::string_view separator);
// `firstWords`, total, "     Available: ", available.
std::string FormatMemoryLine(std::string_view firstWords, const MemoryFacts& m, std::string_view separator);
// "<system> has been running for: D days H hours M minutes S seconds".
std::string FormatUptimeLine(std::string_view systemName, std::uint64_t milliseconds);

// The live machine.
KernelRelease ReadKernelRelease();
OsProduct ReadOsProduct();
MemoryFacts ReadMemoryFacts();
std::uint64_t ReadUptimeMilliseconds();

}  // namespace kx
