/*
 * Turns kernel, distribution, memory and uptime data into display lines. Parsing and formatting
 * work only on strings and numbers, so they behave the same on any platform. The Linux-only Read
 * functions feed them from uname, the os-release files, /proc/meminfo, sysinfo and the boot clock.
 * Each reader falls back to a second source or a plain default instead of failing.
 */
#include "platform/os/system_facts.h"

#include <charconv>
#include <fstream>
#include <limits>

#include "core/blocks.h"
#include "core/text_rules.h"

#if defined(__linux__)
#include <sys/sysinfo.h>
#include <sys/utsname.h>
#include <time.h>
#endif

namespace kx {

namespace {

// os-release and meminfo are a few kilobytes; anything past this is not one of them.
constexpr std::size_t kMaxFactsFileSize = 256 * 1024;

// Reads in 4 KiB chunks up to about 256 KiB; a missing or unreadable file gives an empty string,
// which callers treat like an absent file.
std::string ReadSmallFile(const char* path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return {};
    std::string text;
    char chunk[4096];
    // The size check comes before each read, so the last chunk can pass the limit by up to 4095
    // bytes, which the resize below cuts off; a short final read still appends its bytes.
    while (text.size() < kMaxFactsFileSize && in.read(chunk, sizeof chunk).gcount() > 0)
        text.append(chunk, static_cast<std::size_t>(in.gcount()));
    if (text.size() > kMaxFactsFileSize) text.resize(kMaxFactsFileSize);
    return text;
}

// Reads a decimal number at the start of `s`; advances past it.
std::optional<std::uint32_t> TakeNumber(std::string_view& s) {
    std::uint32_t v = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    // from_chars accepts no sign or leading space, and a value above 4294967295 is out of range,
    // so both give nothing and leave `s` untouched.
    if (ec != std::errc() || end == s.data()) return std::nullopt;
    s.remove_prefix(static_cast<std::size_t>(end - s.data()));
    return v;
}

bool TakeChar(std::string_view& s, char c) {
    if (s.empty() || s.front() != c) return false;
    s.remove_prefix(1);
    return true;
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

// A value of os-release: shell-style, either quoted (with backslash escapes
// inside double quotes) or bare.
std::string Unquote(std::string_view v) {
    v = Trim(v);
    // A bare value comes back trimmed; single quotes take everything literally up to the closing
    // quote, and without a closing quote the rest of the line is kept.
    if (v.empty() || (v.front() != '"' && v.front() != '\'')) return std::string(v);
    const char quote = v.front();
    std::string out;
    for (std::size_t i = 1; i < v.size(); ++i) {
        const char c = v[i];
        if (c == quote) break;
        // Inside double quotes a backslash keeps the next character, so "a\"b" gives a"b; a
        // backslash as the very last character stays as written.
        if (quote == '"' && c == '\\' && i + 1 < v.size()) {
            out += v[++i];
            continue;
        }
        out += c;
    }
    return out;
}

}  // namespace

KernelRelease ParseKernelRelease(std::string_view name, std::string_view release) {
    KernelRelease k;
    k.name = std::string(name);
    k.release = std::string(release);
    std::string_view s = release;
    const auto major = TakeNumber(s);
    // The version must open the release: "6-foo" has no dot after the major, so only name and
    // release are kept and numeric stays false.
    if (!major || !TakeChar(s, '.')) return k;
    const auto minor = TakeNumber(s);
    if (!minor) return k;
    k.numeric = true;
    k.major = *major;
    k.minor = *minor;
    std::string_view afterMinor = s;
    // "6.1.0-18-amd64" reads build 0 and leaves "-18-amd64"; in "6.1.x" no number follows the dot,
    // so the dot is put back and build stays 0.
    if (TakeChar(s, '.')) {
        if (const auto build = TakeNumber(s))
            k.build = *build;
        else
            s = afterMinor;
    }
    // One separator is dropped: "-18-amd64" becomes "18-amd64", and ".x" becomes "x".
    if (!s.empty() && std::string_view("-+._~").find(s.front()) != std::string_view::npos) s.remove_prefix(1);
    k.rest = std::string(s);
    return k;
}

std::string FormatKernelLine(const KernelRelease& k) {
    // Without numbers the line is the name alone when the release is empty, as after a failed
    // uname, else name and release.
    if (!k.numeric) return k.release.empty() ? k.name : k.name + " " + k.release;
    std::string line = k.name + " " + std::to_string(k.major) + "." + std::to_string(k.minor) + " (Build " +
                       std::to_string(k.build);
    if (!k.rest.empty()) line += ": " + k.rest;
    return line + ")";
}

OsProduct ParseOsRelease(std::string_view text) {
    std::string pretty, name, variant;
    for (std::string_view line : SplitLines(text)) {
        line = Trim(line);
        if (line.empty() || line.front() == '#') continue;
        const std::size_t eq = line.find('=');
        if (eq == std::string_view::npos) continue;
        // The text before the equals sign is not trimmed, so a key must match exactly; a repeated
        // key keeps its last value.
        const std::string_view key = line.substr(0, eq);
        const std::string value = Unquote(line.substr(eq + 1));
        if (key == "PRETTY_NAME") pretty = value;
        else if (key == "NAME") name = value;
        else if (key == "VARIANT") variant = value;
    }
    OsProduct p;
    p.name = !pretty.empty() ? pretty : !name.empty() ? name : "Linux";
    p.edition = variant;
    return p;
}

std::optional<MemoryFacts> ParseMemInfo(std::string_view text) {
    std::optional<std::uint64_t> total, available, free, buffers, cached;
    for (std::string_view line : SplitLines(text)) {
        const std::size_t colon = line.find(':');
        if (colon == std::string_view::npos) continue;
        const std::string_view key = line.substr(0, colon);
        std::string_view rest = Trim(line.substr(colon + 1));
        std::uint64_t kib = 0;
        // The number stops at the space before the "kB" unit, so "MemTotal: 2048 kB" gives 2048
        // and then 2097152 bytes; lines without a leading number are skipped.
        const auto [end, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), kib);
        if (ec != std::errc() || end == rest.data()) continue;
        // The figures are in kibibytes; a figure too big for bytes is held at the top.
        constexpr std::uint64_t kMaxKib = std::numeric_limits<std::uint64_t>::max() / 1024;
        const std::uint64_t bytes = kib > kMaxKib ? std::numeric_limits<std::uint64_t>::max() : kib * 1024;
        if (key == "MemTotal") total = bytes;
        else if (key == "MemAvailable") available = bytes;
        else if (key == "MemFree") free = bytes;
        else if (key == "Buffers") buffers = bytes;
        else if (key == "Cached") cached = bytes;
    }
    if (!total) return std::nullopt;
    MemoryFacts m;
    m.totalBytes = *total;
    if (available) {
        m.availableBytes = *available;
    } else {
        // Kernels before 3.14 have no MemAvailable: free memory plus the caches it can take back.
        const std::uint64_t parts[] = {free.value_or(0), buffers.value_or(0), cached.value_or(0)};
        // Missing parts count as zero, and the sum stops at the largest 64-bit value instead of
        // wrapping.
        for (std::uint64_t part : parts)
            m.availableBytes = part > std::numeric_limits<std::uint64_t>::max() - m.availableBytes
                                   ? std::numeric_limits<std::uint64_t>::max()
                                   : m.availableBytes + part;
    }
    return m;
}

std::string FormatKilobytes(std::uint64_t bytes, std::string_view separator) {
    // No digit at all for zero kilobytes.
    const std::uint64_t kilobytes = bytes / 1024;
    // Division truncates, so 1023 bytes give just " KB", while 2097152 bytes pass 2048 to
    // GroupDigits.
    return (kilobytes == 0 ? std::string() : GroupDigits(kilobytes, separator)) + " KB";
}

std::string FormatMemoryLine(std::string_view firstWords, const MemoryFacts& m, std::string_view separator) {
    return std::string(firstWords) + FormatKilobytes(m.totalBytes, separator) +
           "     Available: " + FormatKilobytes(m.availableBytes, separator);
}

std::string FormatUptimeLine(std::string_view systemName, std::uint64_t milliseconds) {
    // Parts of a second are dropped: 90061000 ms is 90061 s, shown as 1 day, 1 hour, 1 minute and
    // 1 second.
    const std::uint64_t s = milliseconds / 1000;
    return std::string(systemName) + " has been running for: " + std::to_string(s / 86400) + " days " +
           std::to_string(s % 86400 / 3600) + " hours " + std::to_string(s % 3600 / 60) + " minutes " +
           std::to_string(s % 60) + " seconds";
}

#if defined(__linux__)

KernelRelease ReadKernelRelease() {
    utsname u{};
    if (uname(&u) != 0) return ParseKernelRelease("Linux", "");
    return ParseKernelRelease(u.sysname, u.release);
}

OsProduct ReadOsProduct() {
    std::string text = ReadSmallFile("/etc/os-release");
    // An empty first file, whether missing, unreadable or blank, sends the read to the second
    // location; if both are empty ParseOsRelease names the system Linux.
    if (text.empty()) text = ReadSmallFile("/usr/lib/os-release");
    return ParseOsRelease(text);
}

MemoryFacts ReadMemoryFacts() {
    // When /proc/meminfo is unreadable or has no MemTotal, sysinfo is asked instead, and if that
    // fails too both figures are zero.
    if (const auto m = ParseMemInfo(ReadSmallFile("/proc/meminfo"))) return *m;
    struct sysinfo si {};
    if (sysinfo(&si) != 0) return {};
    // sysinfo counts in units of mem_unit bytes, taken as 1 when it reports 0; its available
    // figure is free plus buffer memory, without the page cache.
    const std::uint64_t unit = si.mem_unit ? si.mem_unit : 1;
    return {static_cast<std::uint64_t>(si.totalram) * unit,
            (static_cast<std::uint64_t>(si.freeram) + si.bufferram) * unit};
}

std::uint64_t ReadUptimeMilliseconds() {
    // The boot clock counts from start-up, suspended time included.
    timespec ts{};
    if (clock_gettime(CLOCK_BOOTTIME, &ts) != 0) return 0;
    // A failed clock reads as zero uptime; nanoseconds are truncated to whole milliseconds.
    return static_cast<std::uint64_t>(ts.tv_sec) * 1000 + static_cast<std::uint64_t>(ts.tv_nsec) / 1000000;
}

#endif

}  // namespace kx
