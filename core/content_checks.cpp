#include "core/content_checks.h"

#include "core/pe.h"
#include "core/text_rules.h"

#include <array>

namespace kx {

namespace {

// The bytes the checks read at the start of a file: a tar header, an EBML
// header and the first packets of a key all lie well within them.
constexpr std::uint64_t kTarBlock = 512;
// What the checks take from a compressed stream: a tar header or a
// document's first bytes, with room to spare (well under StreamPeekBytes).
constexpr std::size_t kStreamLook = 4096;
// Where "%PDF-" may begin in a PDF that something was put in front of (a
// byte-order mark, a mail header, a printer job line): readers accept it
// within the first kilobyte.
constexpr std::uint64_t kPdfHeaderReach = 1024;
// An EBML header lists a handful of elements; more, or a longer header,
// is not one.
constexpr int kMaxEbmlElements = 16;
constexpr std::uint64_t kMaxEbmlHeader = 256;
constexpr std::uint64_t kMaxDocType = 32;

// PE subsystems (optional header).
constexpr std::uint16_t kSubsystemNative = 1;
constexpr std::uint16_t kSubsystemEfiFirst = 10;  // EFI application
constexpr std::uint16_t kSubsystemEfiLast = 13;   // EFI ROM image
constexpr std::uint16_t kFileDll = 0x2000;
constexpr std::size_t kClrDirectory = 14;

enum PeKind { kNotPe = 0, kPeExe, kPeDll, kPeDriver, kPeEfi };

bool StartsWith(ByteView v, std::string_view s) {
    const auto part = v.sub(0, s.size());
    return part && std::string_view(reinterpret_cast<const char*>(part->data()), s.size()) == s;
}

// An octal number field of a tar header: blanks or zeros, digits, then a
// blank or zero byte (or the field's end). Absent without digits.
std::optional<std::uint32_t> OctalField(ByteView field) {
    std::uint64_t i = 0;
    while (i < field.size() && field.u8z(i) == ' ') ++i;
    std::uint32_t value = 0;
    int digits = 0;
    for (; i < field.size(); ++i) {
        const std::uint8_t c = field.u8z(i);
        if (c < '0' || c > '7') break;
        if (++digits > 11) return std::nullopt;
        value = value * 8 + (c - '0');
    }
    if (digits == 0) return std::nullopt;
    for (; i < field.size(); ++i)
        if (field.u8z(i) != ' ' && field.u8z(i) != 0) return std::nullopt;
    return value;
}

// The value of an EBML variable-length number at `at` and its length;
// `keepMarker` keeps the length bits (as element IDs are written).
std::optional<std::pair<std::uint64_t, std::uint64_t>> EbmlNumber(ByteView v, std::uint64_t at, bool keepMarker) {
    const auto first = v.u8(at);
    if (!first || *first == 0) return std::nullopt;
    std::uint64_t length = 1;
    while (!(*first & (0x80 >> (length - 1)))) ++length;
    if (length > 8 || !v.contains(at, length)) return std::nullopt;
    std::uint64_t value = keepMarker ? *first : (*first & (0xFF >> length));
    for (std::uint64_t i = 1; i < length; ++i) value = (value << 8) | v.u8z(at + i);
    return std::make_pair(value, length);
}

std::optional<std::string> EbmlDocType(ByteView v) {
    if (!StartsWith(v, "\x1A\x45\xDF\xA3")) return std::nullopt;
    const auto size = EbmlNumber(v, 4, false);
    if (!size || size->first > kMaxEbmlHeader) return std::nullopt;
    std::uint64_t at = 4 + size->second;
    const std::uint64_t end = at + size->first;
    for (int n = 0; n < kMaxEbmlElements && at < end; ++n) {
        const auto id = EbmlNumber(v, at, true);
        if (!id) return std::nullopt;
        const auto len = EbmlNumber(v, at + id->second, false);
        if (!len) return std::nullopt;
        const std::uint64_t data = at + id->second + len->second;
        if (len->first > end - std::min(end, data)) return std::nullopt;
        if (id->first == 0x4282) {
            if (len->first > kMaxDocType) return std::nullopt;
            const auto bytes = v.sub(data, len->first);
            if (!bytes) return std::nullopt;
            std::string type(reinterpret_cast<const char*>(bytes->data()), static_cast<std::size_t>(bytes->size()));
            while (!type.empty() && type.back() == '\0') type.pop_back();
            return type;
        }
        at = data + len->first;
    }
    return std::nullopt;
}

// The header of the OpenPGP packet at `at`: its tag and where its body
// begins and ends. Absent for anything that is not a packet of definite
// length lying wholly in the view.
struct Packet {
    int tag;
    std::uint64_t body, end;
};
std::optional<Packet> ReadPacket(ByteView v, std::uint64_t at) {
    const auto b0 = v.u8(at);
    if (!b0 || !(*b0 & 0x80)) return std::nullopt;
    Packet p{};
    std::uint64_t length = 0;
    if (*b0 & 0x40) {  // new format
        p.tag = *b0 & 0x3F;
        const auto b1 = v.u8(at + 1);
        if (!b1) return std::nullopt;
        if (*b1 < 192) {
            length = *b1;
            p.body = at + 2;
        } else if (*b1 < 224) {
            const auto b2 = v.u8(at + 2);
            if (!b2) return std::nullopt;
            length = ((*b1 - 192u) << 8) + *b2 + 192u;
            p.body = at + 3;
        } else if (*b1 == 255) {
            const auto b = v.sub(at + 2, 4);
            if (!b) return std::nullopt;
            length = (std::uint64_t(b->u8z(0)) << 24) | (b->u8z(1) << 16) | (b->u8z(2) << 8) | b->u8z(3);
            p.body = at + 6;
        } else {
            return std::nullopt;  // partial lengths: not how keys are written
        }
    } else {  // old format
        p.tag = (*b0 >> 2) & 0x0F;
        const int lengthBytes = (*b0 & 3) == 0 ? 1 : (*b0 & 3) == 1 ? 2 : (*b0 & 3) == 2 ? 4 : 0;
        if (lengthBytes == 0) return std::nullopt;
        const auto b = v.sub(at + 1, lengthBytes);
        if (!b) return std::nullopt;
        for (int i = 0; i < lengthBytes; ++i) length = (length << 8) | b->u8z(i);
        p.body = at + 1 + lengthBytes;
    }
    if (!v.contains(p.body, length)) return std::nullopt;
    p.end = p.body + length;
    return p;
}

bool KnownKeyAlgorithm(std::uint8_t a) {
    // RSA (1-3), Elgamal (16), DSA (17), ECDH (18), ECDSA (19), EdDSA (22),
    // X25519, X448, Ed25519, Ed448 (25-28).
    return (a >= 1 && a <= 3) || (a >= 16 && a <= 19) || a == 22 || (a >= 25 && a <= 28);
}

bool IsOpenPgpKey(ByteView v, int wantedTag) {
    const auto key = ReadPacket(v, 0);
    if (!key || key->tag != wantedTag) return false;
    const std::uint8_t version = v.u8z(key->body);
    std::uint64_t algorithmAt = 0;
    if (version == 4 || version == 5 || version == 6) algorithmAt = key->body + 5;  // version, 4-byte time
    else if (version == 3) algorithmAt = key->body + 7;  // ... and 2-byte validity
    else return false;
    if (algorithmAt >= key->end || !KnownKeyAlgorithm(v.u8z(algorithmAt))) return false;
    if (key->end == v.size()) return true;
    // What follows a key: a user ID, a signature, a subkey, trust, a user
    // attribute, or the next key of a keyring.
    const auto next = ReadPacket(v, key->end);
    if (!next) return false;
    constexpr std::array<int, 8> kFollowers{2, 5, 6, 7, 12, 13, 14, 17};
    for (int t : kFollowers)
        if (next->tag == t) return true;
    return false;
}

bool FindsPdfHeaderLate(ByteView v) {
    const ByteView head = v.clamp(0, kPdfHeaderReach + 4);
    const std::string_view text(reinterpret_cast<const char*>(head.data()), static_cast<std::size_t>(head.size()));
    const std::size_t at = text.find("%PDF-", 1);
    return at != std::string_view::npos && at < kPdfHeaderReach;
}

// TIFF: the byte order, then the first IFD's entries (tag, type, count,
// value), searched for one tag. An IFD lists a few dozen tags; more is not
// an IFD.
constexpr std::uint64_t kMaxIfdEntries = 1024;
constexpr std::uint16_t kDngVersionTag = 0xC612;

bool TiffHasTag(ByteView v, std::uint16_t wanted) {
    const bool little = StartsWith(v, std::string_view("II*\0", 4));
    if (!little && !StartsWith(v, std::string_view("MM\0*", 4))) return false;
    const auto u16 = [&](std::uint64_t at) -> std::optional<std::uint16_t> {
        const auto b = v.sub(at, 2);
        if (!b) return std::nullopt;
        return little ? static_cast<std::uint16_t>(b->u8z(0) | (b->u8z(1) << 8))
                      : static_cast<std::uint16_t>((b->u8z(0) << 8) | b->u8z(1));
    };
    const auto ifdLow = u16(4), ifdHigh = u16(6);
    if (!ifdLow || !ifdHigh) return false;
    const std::uint64_t ifd = little ? (std::uint64_t(*ifdHigh) << 16 | *ifdLow) : (std::uint64_t(*ifdLow) << 16 | *ifdHigh);
    const auto count = u16(ifd);
    if (!count || *count > kMaxIfdEntries) return false;
    for (std::uint64_t i = 0; i < *count; ++i) {
        const auto tag = u16(ifd + 2 + 12 * i);
        if (!tag) return false;
        if (*tag == wanted) return true;
    }
    return false;
}

// A COFF object file as compilers for Windows write it: a known machine, a
// sane number of sections, no optional header, and the section table, the
// sections' data and the symbol table all within the file.
constexpr std::uint16_t kMaxCoffSections = 96;
bool IsCoffObject(ByteView v) {
    const auto machine = v.u16le(0), sections = v.u16le(2), optional = v.u16le(16);
    const auto symbols = v.u32le(8), symbolCount = v.u32le(12);
    if (!machine || !sections || !optional || !symbols || !symbolCount) return false;
    if (*machine != 0x014C && *machine != 0x8664 && *machine != 0xAA64 && *machine != 0x01C4) return false;
    if (*sections == 0 || *sections > kMaxCoffSections || *optional != 0) return false;
    if (*symbolCount > 0 && !v.contains(*symbols, std::uint64_t(*symbolCount) * 18)) return false;
    for (std::uint64_t i = 0; i < *sections; ++i) {
        const auto header = v.sub(20 + 40 * i, 40);
        if (!header) return false;
        for (std::uint64_t c = 0; c < 8; ++c) {
            const std::uint8_t ch = header->u8z(c);
            if (ch != 0 && (ch < 0x21 || ch > 0x7E)) return false;
        }
        if (header->u8z(0) == 0) return false;
        const std::uint32_t rawSize = header->u32le(16).value_or(0), rawAt = header->u32le(20).value_or(0);
        if (rawSize > 0 && !v.contains(rawAt, rawSize)) return false;
    }
    return true;
}

int ReadPeKind(ByteView v, bool& dotNet) {
    const auto image = ReadPeImage(v);
    if (!image) return kNotPe;
    const DataDirectory& clr = image->DataDirectories[kClrDirectory];
    dotNet = image->NumberOfRvaAndSizes > kClrDirectory && clr.VirtualAddress != 0 && clr.Size != 0;
    if (image->Subsystem >= kSubsystemEfiFirst && image->Subsystem <= kSubsystemEfiLast) return kPeEfi;
    if (image->Subsystem == kSubsystemNative) return kPeDriver;
    return (image->FileCharacteristics & kFileDll) ? kPeDll : kPeExe;
}

}  // namespace

bool IsCheckString(std::string_view s) { return s.size() >= 3 && s.front() == '{' && s.back() == '}'; }

bool IsTarHeader(ByteView block) {
    const auto header = block.sub(0, kTarBlock);
    if (!header || header->u8z(0) == 0) return false;
    const auto stored = OctalField(*header->sub(148, 8));
    if (!stored) return false;
    std::uint32_t unsignedSum = 0;
    std::int32_t signedSum = 0;
    for (std::uint64_t i = 0; i < kTarBlock; ++i) {
        const std::uint8_t c = (i >= 148 && i < 156) ? ' ' : header->u8z(i);
        unsignedSum += c;
        signedSum += static_cast<std::int8_t>(c);
    }
    return *stored == unsignedSum || static_cast<std::int64_t>(*stored) == signedSum;
}

const std::string* ContentChecks::streamStart() const {
    if (!peeked_) {
        peeked_ = true;
        const auto kind = CompressedStreamKind(file_);
        if (kind && streams_ && streams_->canPeek(*kind))
            stream_ = streams_->peek(*kind, file_.clamp(0, StreamPeekInputBytes), kStreamLook);
    }
    return stream_ ? &*stream_ : nullptr;
}

bool ContentChecks::holds(std::string_view contentString) const {
    if (!IsCheckString(contentString)) return false;
    const std::string check = AsciiLower(contentString.substr(1, contentString.size() - 2));
    const std::size_t colon = check.find(':');
    const std::string_view name = std::string_view(check).substr(0, colon);
    const std::string_view arg = colon == std::string::npos ? std::string_view() : std::string_view(check).substr(colon + 1);

    if (name == "pe") {
        if (peKind_ < 0) peKind_ = ReadPeKind(file_, peDotNet_);
        if (arg == "dotnet") return peKind_ != kNotPe && peDotNet_;
        return (arg == "exe" && peKind_ == kPeExe) || (arg == "dll" && peKind_ == kPeDll) ||
               (arg == "driver" && peKind_ == kPeDriver) || (arg == "efi" && peKind_ == kPeEfi);
    }
    if (name == "ebml-doctype") {
        const auto type = EbmlDocType(file_);
        return type && !arg.empty() && EqualsNoCase(*type, arg);
    }
    if (name == "tar" && arg == "old") {
        const auto magic = file_.sub(257, 5);
        return IsTarHeader(file_) && !(magic && StartsWith(*magic, "ustar"));
    }
    if (name == "stream") {
        const std::string* s = streamStart();
        if (!s) return false;
        const ByteView inner(*s);
        if (arg == "tar") return IsTarHeader(inner);
        if (arg == "postscript") return StartsWith(inner, "%!");
        if (arg == "pdf") return StartsWith(inner, "%PDF-");
        return false;
    }
    if (name == "openpgp") {
        if (arg == "public-key") return IsOpenPgpKey(file_, 6);
        if (arg == "secret-key") return IsOpenPgpKey(file_, 5);
        return false;
    }
    if (name == "pdf" && arg == "late-header") return FindsPdfHeaderLate(file_);
    if (name == "tiff" && arg == "dng") return TiffHasTag(file_, kDngVersionTag);
    if (name == "coff" && arg == "object") return IsCoffObject(file_);
    return false;
}

std::optional<StreamKind> CompressedStreamKind(ByteView file) {
    if (StartsWith(file, "\x1F\x8B\x08")) return StreamKind::Gzip;
    if (StartsWith(file, std::string_view("\xFD" "7zXZ\0", 6))) return StreamKind::Xz;
    if (StartsWith(file, "BZh") && file.u8z(3) >= '1' && file.u8z(3) <= '9') return StreamKind::Bzip2;
    if (StartsWith(file, "\x28\xB5\x2F\xFD")) return StreamKind::Zstd;
    if (StartsWith(file, "LZIP") && file.u8z(4) == 1) return StreamKind::Lzip;
    // LZMA-alone: properties byte 0x5D and a dictionary size, then the
    // unpacked size (all ones when unknown).
    if (StartsWith(file, std::string_view("\x5D\0\0", 3)) && file.contains(0, 13)) return StreamKind::Lzma;
    return std::nullopt;
}

}  // namespace kx
