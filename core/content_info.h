// The plain facts of a file shown on the "Content info" page: size, times,
// attributes, the first bytes, text or binary.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/byte_view.h"

namespace kx {

// How many leading bytes the page shows in hex and as characters.
inline constexpr std::size_t FirstBytesCount = 16;

// Attribute bits of the file's attribute word (the values Windows uses, so
// that both platforms fill the same word).
inline constexpr std::uint32_t FileAttributeReadOnly = 0x1;
inline constexpr std::uint32_t FileAttributeHidden = 0x2;
inline constexpr std::uint32_t FileAttributeSystem = 0x4;
inline constexpr std::uint32_t FileAttributeArchive = 0x20;
inline constexpr std::uint32_t FileAttributeTemporary = 0x100;
inline constexpr std::uint32_t FileAttributeCompressed = 0x800;

// A moment as calendar fields of local time.
struct LocalFileTime {
    int Year = 0;
    int Month = 0;  // 1 to 12
    int Day = 0;    // 1 to 31
    int Hour = 0;   // 0 to 23
    int Minute = 0;
    int Second = 0;
};

// What the system tells about a file besides its bytes. A time the system
// does not record (or a query that failed) is absent.
struct FileStamp {
    std::optional<LocalFileTime> Created;
    std::optional<LocalFileTime> Modified;
    std::optional<LocalFileTime> Accessed;
    std::uint32_t Attributes = 0;
};

// Shown for a time the system does not record.
inline constexpr std::string_view MissingTimeText = "-";

// The plain facts as values; the faces turn them into text (SizeText,
// FormatFileTime). A time the system does not record is absent.
struct FileContentInfo {
    std::optional<LocalFileTime> Created;
    std::optional<LocalFileTime> Modified;
    std::optional<LocalFileTime> Accessed;
    bool Archive = false;
    bool Temporary = false;
    bool ReadOnly = false;
    bool System = false;
    bool Compressed = false;
    bool Hidden = false;
    std::string FirstBytesHex;
    std::string FirstBytesText;  // 8-bit characters (Windows-1252 in the windows)
    bool IsBinary = false;
};

// True for the byte values that count as text: 9, 10, 13, 32 to 126, 169,
// 171 and 174.
bool IsTextByte(std::uint8_t b);

// True when any byte of `bytes` is not a text byte.
bool IsBinaryContent(ByteView bytes);
// The same answer byte by byte (the reference for tests and benchmarks).
bool IsBinaryContentDirect(ByteView bytes);

// "1.234.567 bytes": "." between groups of three digits, whatever the locale.
std::string SizeText(std::uint64_t size);

// The first min(size, 16) bytes as two upper-case hex digits each, one blank
// between bytes.
std::string FirstBytesHex(ByteView bytes);
// Whether a byte stands for itself among the first bytes: 32 to 180, except
// 0x7F and the bytes without a Windows-1252 character (0x81, 0x8D, 0x8F,
// 0x90, 0x9D).
bool ShownAsCharacter(std::uint8_t b);
// The same bytes as characters: a byte ShownAsCharacter stands for itself,
// any other is ".".
std::string FirstBytesText(ByteView bytes);

// "DD/MM/YYYY hh:mm:ss" with two-digit day, month, hour, minute and second.
std::string FormatFileTime(const LocalFileTime& t);
// The formatted time, or MissingTimeText when absent.
std::string FormatFileTime(const std::optional<LocalFileTime>& t);

// All facts of one opened file: `view` is its mapped bytes.
FileContentInfo MakeFileContentInfo(ByteView view, const FileStamp& stamp);

}  // namespace kx
