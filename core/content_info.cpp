#include "core/content_info.h"

#include <array>

#include "core/text_rules.h"

namespace kx {

namespace {

constexpr std::array<bool, 256> MakeTextBytes() {
    std::array<bool, 256> t{};
    t[9] = t[10] = t[13] = true;
    for (int b = 32; b <= 126; ++b) t[b] = true;
    t[169] = t[171] = t[174] = true;
    return t;
}
constexpr std::array<bool, 256> TextBytes = MakeTextBytes();

// The same set as arithmetic, so that a block of bytes can be checked
// without a branch or a table look-up per byte (compilers turn the block
// loop below into vector instructions).
inline std::uint8_t NotText(std::uint8_t b) {
    return !(static_cast<std::uint8_t>(b - 32) < 95 || b == 9 || b == 10 || b == 13 || b == 169 || b == 171 ||
             b == 174);
}

// Bytes per block: the block is decided as a whole, so a binary byte is
// found at most 63 bytes late, and a text file costs one test per block.
constexpr std::size_t BlockBytes = 64;

}  // namespace

bool IsTextByte(std::uint8_t b) { return TextBytes[b]; }

bool IsBinaryContentDirect(ByteView bytes) {
    const std::uint8_t* p = bytes.data();
    for (std::uint64_t i = 0; i < bytes.size(); ++i)
        if (!TextBytes[p[i]]) return true;
    return false;
}

bool IsBinaryContent(ByteView bytes) {
    const std::uint8_t* p = bytes.data();
    const std::uint64_t n = bytes.size();
    std::uint64_t i = 0;
    for (; i + BlockBytes <= n; i += BlockBytes) {
        std::uint8_t any = 0;
        for (std::size_t k = 0; k < BlockBytes; ++k) any |= NotText(p[i + k]);
        if (any) return true;
    }
    for (; i < n; ++i)
        if (NotText(p[i])) return true;
    return false;
}

std::string SizeText(std::uint64_t size) {
    return GroupDigits(size, ".") + " bytes";
}

std::string FirstBytesHex(ByteView bytes) {
    const ByteView first = bytes.clamp(0, FirstBytesCount);
    const std::string digits = HexText(first.data(), static_cast<std::size_t>(first.size()));
    std::string out;
    for (std::size_t i = 0; i < digits.size(); i += 2) {
        if (i > 0) out.push_back(' ');
        out.append(digits, i, 2);
    }
    return out;
}

bool ShownAsCharacter(std::uint8_t b) {
    // 32 to 180, less DEL and the five values Windows-1252 leaves without
    // a character: those would show as a missing-glyph box, not as a dot.
    if (b < 32 || b > 180) return false;
    switch (b) {
    case 0x7F: case 0x81: case 0x8D: case 0x8F: case 0x90: case 0x9D: return false;
    default: return true;
    }
}

std::string FirstBytesText(ByteView bytes) {
    const ByteView first = bytes.clamp(0, FirstBytesCount);
    std::string out;
    for (std::uint64_t i = 0; i < first.size(); ++i) {
        const std::uint8_t b = first.data()[i];
        out.push_back(ShownAsCharacter(b) ? static_cast<char>(b) : '.');
    }
    return out;
}

std::string FormatFileTime(const LocalFileTime& t) {
    auto two = [](int v) {
        std::string s = std::to_string(v);
        return v >= 0 && v <= 9 ? "0" + s : s;
    };
    return two(t.Day) + "/" + two(t.Month) + "/" + std::to_string(t.Year) + " " + two(t.Hour) + ":" +
           two(t.Minute) + ":" + two(t.Second);
}

std::string FormatFileTime(const std::optional<LocalFileTime>& t) {
    return t ? FormatFileTime(*t) : std::string(MissingTimeText);
}

FileContentInfo MakeFileContentInfo(ByteView view, const FileStamp& stamp) {
    FileContentInfo info;
    info.Created = stamp.Created;
    info.Modified = stamp.Modified;
    info.Accessed = stamp.Accessed;
    info.Archive = stamp.Attributes & FileAttributeArchive;
    info.Temporary = stamp.Attributes & FileAttributeTemporary;
    info.ReadOnly = stamp.Attributes & FileAttributeReadOnly;
    info.System = stamp.Attributes & FileAttributeSystem;
    info.Compressed = stamp.Attributes & FileAttributeCompressed;
    info.Hidden = stamp.Attributes & FileAttributeHidden;
    info.FirstBytesHex = FirstBytesHex(view);
    info.FirstBytesText = FirstBytesText(view);
    info.IsBinary = IsBinaryContent(view);
    return info;
}

}  // namespace kx
