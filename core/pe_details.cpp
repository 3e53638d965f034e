#include "core/pe_details.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <set>

#include "core/authenticode.h"
#include "core/pe_layout.h"
#include "core/pe_limits.h"
#include "core/utf16.h"

namespace kx {

namespace {

namespace lim = pe_limits;

// Data directory entries read here (beside export and import).
constexpr std::size_t kResourceDir = 2, kSecurityDir = 4, kDebugDir = 6, kTlsDir = 9, kLoadConfigDir = 10,
                      kClrDir = 14;

constexpr std::uint16_t kMachineI386 = 0x14C;

std::uint64_t AlignUp4(std::uint64_t v) { return (v + 3) & ~std::uint64_t(3); }

std::string Hex(std::uint64_t v, int digits) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%0*llX", digits, static_cast<unsigned long long>(v));
    return buf;
}

std::string AsciiLower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

// The file offset and view of a directory's data, when its RVA maps.
struct DirectoryBytes {
    bool Present = false;   // the directory entry is not zero
    bool Mapped = false;    // its RVA lies in a section's raw data
    std::uint64_t Offset = 0;
    ByteView Bytes;         // as much of it as the file holds
    bool Cut = false;       // the file ends within it
};

DirectoryBytes Directory(ByteView view, const PeImage& image, std::size_t index) {
    DirectoryBytes d;
    const DataDirectory& dir = image.DataDirectories[index];
    if (dir.VirtualAddress == 0) return d;
    d.Present = true;
    const auto off = RvaToFileOffset(image, dir.VirtualAddress);
    if (!off) return d;
    d.Mapped = true;
    d.Offset = *off;
    d.Bytes = view.clamp(*off, dir.Size);
    d.Cut = d.Bytes.size() < dir.Size;
    return d;
}

// --- one pass: hashes, histograms, checksum -----------------------------------------

// Counts bytes into four tables in turn (so consecutive equal bytes do not
// wait on one another) and adds them up at the end.
void CountBytes(const std::uint8_t* p, std::size_t n, std::array<std::uint64_t, 256>& out) {
    std::array<std::array<std::uint32_t, 256>, 4> t{};
    std::size_t i = 0;
    for (; i + 4 <= n; i += 4) {
        ++t[0][p[i]];
        ++t[1][p[i + 1]];
        ++t[2][p[i + 2]];
        ++t[3][p[i + 3]];
    }
    for (; i < n; ++i) ++t[0][p[i]];
    for (int b = 0; b < 256; ++b) out[b] += std::uint64_t(t[0][b]) + t[1][b] + t[2][b] + t[3][b];
}

// c * log2(c), from a table for the counts that blocks of the profile mostly
// hold.
double CountTimesLog2(std::uint64_t c) {
    static const std::array<double, 4096> table = [] {
        std::array<double, 4096> t{};
        for (std::size_t i = 1; i < t.size(); ++i) t[i] = static_cast<double>(i) * std::log2(static_cast<double>(i));
        return t;
    }();
    return c < table.size() ? table[c] : static_cast<double>(c) * std::log2(static_cast<double>(c));
}

// Bits per byte of one block of the profile (256 per file) as
// log2(n) - sum(c log2 c) / n: EntropyOf's value up to the last digits with
// a table in place of most logarithms. The smallest entropy a block of up to
// 2^40 bytes can have is far above 1e-9; what is below is rounding, and zero.
double ProfileEntropy(const std::array<std::uint64_t, 256>& histogram, std::uint64_t total) {
    if (total == 0) return 0;
    double s = 0;
    for (std::uint64_t c : histogram) s += CountTimesLog2(c);
    const double h = std::log2(static_cast<double>(total)) - s / static_cast<double>(total);
    return h < 1e-9 ? 0 : h;
}

// The little-endian dword at `p` of which only `n` (< 4) bytes exist: the
// rest counts as zeros.
std::uint32_t ShortDword(const std::uint8_t* p, std::size_t n) {
    std::uint32_t d = 0;
    for (std::size_t i = 0; i < n && i < 4; ++i) d |= std::uint32_t(p[i]) << (8 * i);
    return d;
}

// The plain sum of the little-endian dwords of `p` (a short last dword padded
// with zeros). Two dwords per 8-byte load where the machine is
// little-endian, two sums in turn to keep the additions independent.
std::uint64_t DwordSum(const std::uint8_t* p, std::size_t n) {
    std::uint64_t s0 = 0, s1 = 0;
    std::size_t i = 0;
    if constexpr (std::endian::native == std::endian::little) {
        for (; i + 16 <= n; i += 16) {
            std::uint64_t a, b;
            std::memcpy(&a, p + i, 8);
            std::memcpy(&b, p + i + 8, 8);
            s0 += (a & 0xFFFFFFFF) + (a >> 32);
            s1 += (b & 0xFFFFFFFF) + (b >> 32);
        }
    }
    for (; i + 4 <= n; i += 4) s0 += ShortDword(p + i, 4);
    if (i < n) s0 += ShortDword(p + i, n - i);
    return s0 + s1;
}

// The PE checksum over the file's little-endian dwords (a short last one
// padded with zeros), the dword that holds the checksum field left out, plus
// the file size. The format's sum with end-around carry, folded to 16 bits,
// is the plain sum modulo 0xFFFF, given as a value from 1 to 0xFFFF unless
// every dword is zero: each piece is summed exactly, only the pieces' sums
// are reduced.
class PeChecksum {
public:
    explicit PeChecksum(std::uint64_t checksumOffset) : field_(checksumOffset & ~std::uint64_t(3)) {}
    // The `n` bytes at `offset` (a multiple of four), in file order, in
    // pieces of less than 16 GiB.
    void add(const std::uint8_t* p, std::size_t n, std::uint64_t offset) {
        std::uint64_t s = DwordSum(p, n);
        if (field_ >= offset && field_ - offset < n) {
            const std::size_t at = static_cast<std::size_t>(field_ - offset);
            s -= ShortDword(p + at, n - at);
        }
        if (s != 0) nonZero_ = true;
        mod_ = (mod_ + s % 0xFFFF) % 0xFFFF;
    }
    std::uint32_t finish(std::uint64_t fileSize) const {
        const std::uint64_t folded = !nonZero_ ? 0 : mod_ == 0 ? 0xFFFF : mod_;
        return static_cast<std::uint32_t>(folded + fileSize);
    }

private:
    std::uint64_t field_;
    std::uint64_t mod_ = 0;
    bool nonZero_ = false;
};

struct ByteRange {
    std::uint64_t Begin = 0, End = 0;
};

// A running hash fed in the pass with the bytes of its ranges (in order,
// not overlapping): the whole view for the file's hashes, the view without
// a few fields for the Authenticode digest.
struct PassHash {
    Hasher* Hash = nullptr;
    std::vector<ByteRange> Ranges;
};

// The bytes of one step of the pass: small enough that every reader of a
// step finds it in the cache, large enough that the hashes run their block
// loops undisturbed.
constexpr std::uint64_t kPassStep = 64 * 1024;

// Reads every byte of `view` once: feeds the hashes and the checksum, and
// gives the histograms of the whole view, of each block of the profile and of
// each of `ranges` (which may overlap).
struct PassResult {
    std::array<std::uint64_t, 256> Whole{};
    std::vector<EntropyBlock> Blocks;
    std::vector<std::array<std::uint64_t, 256>> Ranges;
    std::uint32_t Checksum = 0;
};

PassResult OnePass(ByteView view, std::uint64_t fileSize, std::uint64_t checksumOffset,
                   const std::vector<ByteRange>& ranges, const std::vector<PassHash>& hashes) {
    PassResult r;
    const std::uint64_t size = view.size();
    const std::uint64_t blocks = std::min<std::uint64_t>(lim::kEntropyBlocks, size);
    auto blockStart = [&](std::uint64_t k) { return blocks ? (k * size) / blocks : 0; };

    // Break points: the blocks' bounds and the ranges' ends. The running
    // histogram is kept at each range end, so a range's histogram is the
    // difference of two snapshots.
    std::vector<std::uint64_t> points;
    for (std::uint64_t k = 0; k <= blocks; ++k) points.push_back(blockStart(k));
    std::vector<std::uint64_t> marks;
    for (const ByteRange& br : ranges) {
        marks.push_back(br.Begin);
        marks.push_back(br.End);
    }
    std::sort(marks.begin(), marks.end());
    marks.erase(std::unique(marks.begin(), marks.end()), marks.end());
    points.insert(points.end(), marks.begin(), marks.end());
    points.push_back(0);
    points.push_back(size);
    std::sort(points.begin(), points.end());
    points.erase(std::unique(points.begin(), points.end()), points.end());

    std::vector<std::array<std::uint64_t, 256>> snapshots(marks.size());
    std::array<std::uint64_t, 256> block{};  // the current block's counts, not yet in Whole
    std::uint64_t k = 0;                     // current block
    std::size_t nextMark = 0;
    // Everything that happens at offset `a`: blocks that end there close,
    // range ends there keep the running histogram.
    auto settle = [&](std::uint64_t a) {
        while (k < blocks && a >= blockStart(k + 1)) {
            const std::uint64_t b = blockStart(k), e = blockStart(k + 1);
            r.Blocks.push_back({b, e - b, ProfileEntropy(block, e - b)});
            for (int c = 0; c < 256; ++c) r.Whole[c] += block[c];
            block.fill(0);
            ++k;
        }
        while (nextMark < marks.size() && marks[nextMark] <= a) {
            auto& snap = snapshots[nextMark++];
            for (int c = 0; c < 256; ++c) snap[c] = r.Whole[c] + block[c];
        }
    };

    PeChecksum checksum(checksumOffset);
    std::size_t next = 0;  // the first break point after the counted bytes
    for (std::uint64_t step = 0; step < size; step += kPassStep) {
        const std::uint64_t stepEnd = std::min(size, step + kPassStep);
        for (const PassHash& h : hashes) {
            for (const ByteRange& br : h.Ranges) {
                const std::uint64_t a = std::max(br.Begin, step), b = std::min(br.End, stepEnd);
                if (a < b) h.Hash->update(view.data() + a, static_cast<std::size_t>(b - a));
            }
        }
        // Steps start at multiples of four: the file's dwords are its
        // steps' dwords.
        checksum.add(view.data() + step, static_cast<std::size_t>(stepEnd - step), step);
        for (std::uint64_t a = step; a < stepEnd;) {
            settle(a);
            while (next < points.size() && points[next] <= a) ++next;
            const std::uint64_t b = next < points.size() ? std::min(stepEnd, points[next]) : stepEnd;
            CountBytes(view.data() + a, static_cast<std::size_t>(b - a), block);
            a = b;
        }
    }
    settle(size);
    for (int c = 0; c < 256; ++c) r.Whole[c] += block[c];

    r.Checksum = checksum.finish(fileSize);

    for (const ByteRange& br : ranges) {
        const auto s = std::lower_bound(marks.begin(), marks.end(), br.Begin) - marks.begin();
        const auto e = std::lower_bound(marks.begin(), marks.end(), br.End) - marks.begin();
        std::array<std::uint64_t, 256> h{};
        for (int c = 0; c < 256; ++c) h[c] = snapshots[e][c] - snapshots[s][c];
        r.Ranges.push_back(h);
    }
    return r;
}

// --- version resource ----------------------------------------------------------

// One node of a version resource: length, value length, type, key, and
// where its value and its children lie (offsets within the resource data).
struct VersionNode {
    std::uint64_t Begin = 0, End = 0;
    std::uint16_t ValueLength = 0, Type = 0;
    std::string Key;
    std::uint64_t Value = 0, Children = 0;
};

std::optional<VersionNode> ReadVersionNode(ByteView data, std::uint64_t at, std::uint64_t parentEnd, bool& cut) {
    const auto length = data.u16le(at);
    const auto valueLength = data.u16le(at + 2);
    const auto type = data.u16le(at + 4);
    if (!length || !valueLength || !type || *length < 6) {
        cut = true;
        return std::nullopt;
    }
    VersionNode n;
    n.Begin = at;
    n.End = at + *length;
    if (n.End > parentEnd) {
        cut = true;
        n.End = parentEnd;
    }
    n.ValueLength = *valueLength;
    n.Type = *type;
    std::uint64_t p = at + 6;
    std::string key;
    for (; p + 2 <= n.End; p += 2) {
        const std::uint16_t u = *data.u16le(p);
        if (u == 0) break;
        if (key.size() >= 256) break;
        AppendUtf8(key, u);
    }
    n.Key = std::move(key);
    n.Value = AlignUp4(p + 2);
    const std::uint64_t valueBytes = n.Type == 1 ? std::uint64_t(n.ValueLength) * 2 : n.ValueLength;
    n.Children = AlignUp4(n.Value + valueBytes);
    return n;
}

VersionInfo ParseVersion(ByteView data, std::uint32_t language) {
    VersionInfo v;
    v.Language = language;
    bool cut = false;
    std::size_t nodes = 0;
    const auto root = ReadVersionNode(data, 0, data.size(), cut);
    if (!root) {
        v.Cut = true;
        return v;
    }
    if (root->ValueLength >= 52 && data.u32le(root->Value) == 0xFEEF04BDu) {
        FixedVersion f;
        const std::uint64_t o = root->Value;
        auto split = [&](std::uint64_t at, std::array<std::uint16_t, 4>& out, int first) {
            const std::uint32_t ms = data.u32z(at), ls = data.u32z(at + 4);
            out[first] = ms >> 16;
            out[first + 1] = ms & 0xFFFF;
            out[first + 2] = ls >> 16;
            out[first + 3] = ls & 0xFFFF;
        };
        split(o + 8, f.File, 0);
        split(o + 16, f.Product, 0);
        f.FileFlags = data.u32z(o + 28);
        f.FileOS = data.u32z(o + 32);
        f.FileType = data.u32z(o + 36);
        f.FileSubtype = data.u32z(o + 40);
        v.Fixed = f;
    }
    // Walks the children of `parent`, calling `each` per child node.
    auto children = [&](const VersionNode& parent, auto&& each) {
        std::uint64_t at = parent.Children;
        while (at + 6 <= parent.End) {
            if (++nodes > lim::kMaxVersionNodes) {
                cut = true;
                return;
            }
            const auto n = ReadVersionNode(data, at, parent.End, cut);
            if (!n) return;
            each(*n);
            const std::uint64_t next = AlignUp4(n->End);
            if (next <= at) return;
            at = next;
        }
    };
    children(*root, [&](const VersionNode& block) {
        if (block.Key == "StringFileInfo") {
            children(block, [&](const VersionNode& table) {
                VersionStringTable t;
                t.LangCodepage = table.Key;
                children(table, [&](const VersionNode& s) {
                    VersionString vs;
                    vs.Key = s.Key;
                    if (s.Value < s.End) vs.Value = Utf16ToUtf8(data.clamp(s.Value, s.End - s.Value), false, true);
                    t.Strings.push_back(std::move(vs));
                });
                v.StringTables.push_back(std::move(t));
            });
        } else if (block.Key == "VarFileInfo") {
            children(block, [&](const VersionNode& var) {
                if (var.Key != "Translation") return;
                for (std::uint64_t o = var.Value; o + 4 <= var.Value + var.ValueLength && o + 4 <= var.End; o += 4)
                    if (const auto t = data.u32le(o)) v.Translations.push_back(*t);
            });
        }
    });
    v.Cut = cut;
    return v;
}

// The value of attribute `name` inside the first element `element` of a manifest.
std::optional<std::string> ManifestAttribute(std::string_view text, std::string_view element, std::string_view name) {
    const std::size_t e = text.find(element);
    if (e == std::string_view::npos) return std::nullopt;
    const std::size_t close = text.find('>', e);
    const std::string_view tag = text.substr(e, close == std::string_view::npos ? std::string_view::npos : close - e);
    std::size_t at = 0;
    while ((at = tag.find(name, at)) != std::string_view::npos) {
        std::size_t p = at + name.size();
        at = p;
        while (p < tag.size() && (tag[p] == ' ' || tag[p] == '\t' || tag[p] == '\r' || tag[p] == '\n')) ++p;
        if (p >= tag.size() || tag[p] != '=') continue;
        ++p;
        while (p < tag.size() && (tag[p] == ' ' || tag[p] == '\t' || tag[p] == '\r' || tag[p] == '\n')) ++p;
        if (p >= tag.size() || (tag[p] != '"' && tag[p] != '\'')) continue;
        const char quote = tag[p];
        const std::size_t end = tag.find(quote, p + 1);
        if (end == std::string_view::npos) return std::nullopt;
        return std::string(tag.substr(p + 1, end - p - 1));
    }
    return std::nullopt;
}

// Days since 1970-01-01 to a civil date.
void CivilFromDays(std::int64_t z, int& y, unsigned& m, unsigned& d) {
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t yy = static_cast<std::int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    y = static_cast<int>(yy + (m <= 2));
}

}  // namespace

// --- small helpers --------------------------------------------------------------

double EntropyOf(const std::array<std::uint64_t, 256>& histogram, std::uint64_t total) {
    if (total == 0) return 0;
    double h = 0;
    const double n = static_cast<double>(total);
    for (std::uint64_t c : histogram) {
        if (!c) continue;
        const double p = static_cast<double>(c) / n;
        h -= p * std::log2(p);
    }
    return h;
}

std::uint32_t ComputePeChecksum(ByteView bytes, std::uint64_t checksumOffset) {
    PeChecksum sum(checksumOffset);
    for (std::uint64_t at = 0; at < bytes.size(); at += kPassStep) {
        const ByteView piece = bytes.clamp(at, kPassStep);
        sum.add(piece.data(), static_cast<std::size_t>(piece.size()), at);
    }
    return sum.finish(bytes.size());
}

std::string UtcTimeText(std::uint32_t stamp) {
    const std::int64_t days = stamp / 86400;
    const std::uint32_t secs = stamp % 86400;
    int y;
    unsigned m, d;
    CivilFromDays(days, y, m, d);
    char buf[40];
    std::snprintf(buf, sizeof buf, "%04d-%02u-%02u %02u:%02u:%02u UTC", y, m, d, secs / 3600, (secs / 60) % 60,
                  secs % 60);
    return buf;
}

std::string VersionText(const std::array<std::uint16_t, 4>& v) {
    return std::to_string(v[0]) + "." + std::to_string(v[1]) + "." + std::to_string(v[2]) + "." + std::to_string(v[3]);
}

const char* ResourceTypeName(std::uint32_t id) {
    switch (id) {
        case 1: return "RT_CURSOR";
        case 2: return "RT_BITMAP";
        case 3: return "RT_ICON";
        case 4: return "RT_MENU";
        case 5: return "RT_DIALOG";
        case 6: return "RT_STRING";
        case 7: return "RT_FONTDIR";
        case 8: return "RT_FONT";
        case 9: return "RT_ACCELERATOR";
        case 10: return "RT_RCDATA";
        case 11: return "RT_MESSAGETABLE";
        case 12: return "RT_GROUP_CURSOR";
        case 14: return "RT_GROUP_ICON";
        case 16: return "RT_VERSION";
        case 17: return "RT_DLGINCLUDE";
        case 19: return "RT_PLUGPLAY";
        case 20: return "RT_VXD";
        case 21: return "RT_ANICURSOR";
        case 22: return "RT_ANIICON";
        case 23: return "RT_HTML";
        case 24: return "RT_MANIFEST";
        default: return "";
    }
}

const char* DebugTypeName(std::uint32_t type) {
    switch (type) {
        case 0: return "UNKNOWN";
        case 1: return "COFF";
        case 2: return "CODEVIEW";
        case 3: return "FPO";
        case 4: return "MISC";
        case 5: return "EXCEPTION";
        case 6: return "FIXUP";
        case 7: return "OMAP_TO_SRC";
        case 8: return "OMAP_FROM_SRC";
        case 9: return "BORLAND";
        case 10: return "RESERVED10";
        case 11: return "CLSID";
        case 12: return "VC_FEATURE";
        case 13: return "POGO";
        case 14: return "ILTCG";
        case 15: return "MPX";
        case 16: return "REPRO";
        case 20: return "EX_DLLCHARACTERISTICS";
        default: return "";
    }
}

std::vector<std::string> ClrFlagNames(std::uint32_t flags) {
    static const std::pair<std::uint32_t, const char*> names[] = {
        {0x1, "ILONLY"},           {0x2, "32BITREQUIRED"},    {0x4, "IL_LIBRARY"},
        {0x8, "STRONGNAMESIGNED"}, {0x10, "NATIVE_ENTRYPOINT"}, {0x10000, "TRACKDEBUGDATA"},
        {0x20000, "32BITPREFERRED"},
    };
    std::vector<std::string> out;
    for (const auto& [bit, name] : names)
        if (flags & bit) out.push_back(name);
    return out;
}

// --- import hash -------------------------------------------------------------------

std::string ImportHashText(const ImportList& imports) {
    std::string text;
    for (const ImportedLibrary& lib : imports.Libraries) {
        std::string libName = AsciiLower(lib.LibraryName);
        const std::string dllLower = libName;
        const std::size_t dot = libName.rfind('.');
        if (dot != std::string::npos) {
            const std::string ext = libName.substr(dot + 1);
            if (ext == "dll" || ext == "ocx" || ext == "sys") libName.resize(dot);
        }
        for (const ImportedFunction& f : lib.Functions) {
            std::string fn;
            if (f.ByOrdinal) {
                fn = OrdinalImportName(dllLower, f.Ordinal);
                if (fn.empty()) fn = "ord" + std::to_string(f.Ordinal);
            } else {
                fn = f.Name;
            }
            if (fn.empty()) continue;
            if (!text.empty()) text += ',';
            text += libName + "." + AsciiLower(fn);
        }
    }
    return text;
}

// --- Rich header -------------------------------------------------------------------

std::optional<RichHeader> ReadRichHeader(ByteView view, const PeImage& image, const CryptoProvider* crypto) {
    constexpr std::uint32_t kRich = 0x68636952, kDans = 0x536E6144;
    // The linker writes it between the DOS stub (from 0x80) and the NT headers.
    const std::uint64_t limit = std::min<std::uint64_t>(
        {static_cast<std::uint64_t>(std::max<std::int32_t>(image.e_lfanew, 0)), view.size(), lim::kValidityWindow});
    std::optional<std::uint64_t> richAt;
    for (std::uint64_t o = 0x80; o + 8 <= limit; o += 4)
        if (view.u32le(o) == kRich) {
            richAt = o;
            break;
        }
    if (!richAt) return std::nullopt;
    RichHeader r;
    r.Key = *view.u32le(*richAt + 4);
    // "DanS" encoded with the key, looked for back from "Rich".
    std::optional<std::uint64_t> dans;
    for (std::uint64_t o = *richAt; o >= 4 + 0x40 && !dans;) {
        o -= 4;
        if ((*view.u32le(o) ^ r.Key) == kDans) dans = o;
    }
    if (!dans) return std::nullopt;
    r.Offset = static_cast<std::uint32_t>(*dans);
    std::uint64_t at = *dans + 16;  // "DanS" and three zero dwords
    if (at > *richAt || (*richAt - at) % 8 != 0) r.Cut = true;
    for (; at + 8 <= *richAt && r.Entries.size() < lim::kMaxRichEntries; at += 8) {
        const std::uint32_t id = *view.u32le(at) ^ r.Key, count = *view.u32le(at + 4) ^ r.Key;
        r.Entries.push_back({static_cast<std::uint16_t>(id >> 16), static_cast<std::uint16_t>(id & 0xFFFF), count});
    }
    if (at < *richAt && r.Entries.size() >= lim::kMaxRichEntries) r.Cut = true;
    // The checksum: the offset of "DanS", every byte before it rotated by its
    // position (e_lfanew's four bytes left out), and every entry rotated by
    // its count.
    auto rol = [](std::uint32_t v, unsigned n) { n &= 31; return n ? (v << n) | (v >> (32 - n)) : v; };
    std::uint32_t sum = r.Offset;
    for (std::uint32_t i = 0; i < r.Offset; ++i) {
        if (i >= pe_layout::dos::e_lfanew && i < pe_layout::dos::e_lfanew + 4) continue;
        sum += rol(view.u8z(i), i);
    }
    for (const RichEntry& e : r.Entries) sum += rol((std::uint32_t(e.ProductId) << 16) | e.Build, e.Count);
    r.ComputedChecksum = sum;
    r.ChecksumValid = sum == r.Key;
    // The Rich hash: MD5 of the decoded bytes from "DanS" up to "Rich".
    std::string clear;
    for (std::uint64_t o = *dans; o < *richAt; ++o)
        clear += static_cast<char>(view.u8z(o) ^ ((r.Key >> (8 * ((o - *dans) % 4))) & 0xFF));
    if (auto h = HashHex(crypto, HashAlgorithm::Md5, clear)) r.Hash = *h;
    return r;
}

// --- resources -------------------------------------------------------------------

PeResources ReadResources(ByteView view, const PeImage& image) {
    PeResources res;
    const DataDirectory& dir = image.DataDirectories[kResourceDir];
    if (dir.VirtualAddress == 0) return res;
    const auto rootOff = RvaToFileOffset(image, dir.VirtualAddress);
    if (!rootOff || *rootOff >= view.size()) {
        res.Cut = true;
        return res;
    }
    const std::uint64_t base = *rootOff;
    std::set<std::uint64_t> walked;
    std::size_t entries = 0;
    struct Leaf {
        std::uint32_t Type, Language, Rva, Size;
    };
    std::vector<Leaf> leaves;

    auto readName = [&](std::uint32_t field) {
        const std::uint64_t at = base + (field & 0x7FFFFFFF);
        const auto length = view.u16le(at);
        if (!length) {
            res.Cut = true;
            return std::string();
        }
        const ByteView chars = view.clamp(at + 2, std::uint64_t(std::min<std::uint16_t>(*length, 256)) * 2);
        return Utf16ToUtf8(chars, false, false);
    };
    // Walks the directory at `at`: level 0 types, 1 names, 2 languages.
    auto walk = [&](auto&& self, std::uint64_t at, int level, std::size_t type) -> void {
        if (!walked.insert(at).second) {
            res.Loop = true;
            return;
        }
        const auto named = view.u16le(at + 12), ids = view.u16le(at + 14);
        if (!named || !ids) {
            res.Cut = true;
            return;
        }
        const std::uint32_t count = std::uint32_t(*named) + *ids;
        for (std::uint32_t i = 0; i < count; ++i) {
            if (++entries > lim::kMaxResourceEntries) {
                res.Cut = true;
                return;
            }
            const std::uint64_t e = at + 16 + 8 * std::uint64_t(i);
            const auto nameField = view.u32le(e), dataField = view.u32le(e + 4);
            if (!nameField || !dataField) {
                res.Cut = true;
                return;
            }
            std::size_t t = type;
            if (level == 0) {
                ResourceTypeCount rt;
                if (*nameField & 0x80000000u) {
                    rt.Named = true;
                    rt.Name = readName(*nameField);
                } else {
                    rt.Id = *nameField & 0xFFFF;
                    rt.Name = ResourceTypeName(rt.Id);
                }
                res.Types.push_back(std::move(rt));
                t = res.Types.size() - 1;
            }
            if (*dataField & 0x80000000u) {
                if (level >= 2) {  // deeper than type, name and language
                    res.Cut = true;
                    continue;
                }
                self(self, base + (*dataField & 0x7FFFFFFF), level + 1, t);
                continue;
            }
            // A data entry: its data's RVA and size.
            const std::uint64_t d = base + *dataField;
            const auto rva = view.u32le(d), size = view.u32le(d + 4);
            if (!rva || !size) {
                res.Cut = true;
                continue;
            }
            ++res.Types[t].Count;
            const std::uint32_t language = level == 2 && !(*nameField & 0x80000000u) ? (*nameField & 0xFFFF) : 0;
            if (!res.Types[t].Named) leaves.push_back({res.Types[t].Id, language, *rva, *size});
        }
    };
    walk(walk, base, 0, 0);

    for (const Leaf& leaf : leaves) {
        const auto off = RvaToFileOffset(image, leaf.Rva);
        if (leaf.Type == 16 && res.Versions.size() >= lim::kMaxVersionResources) {
            res.Cut = true;
        } else if (leaf.Type == 16) {
            if (!off) {
                res.Cut = true;
                continue;
            }
            const ByteView data = view.clamp(*off, leaf.Size);
            VersionInfo v = ParseVersion(data, leaf.Language);
            if (data.size() < leaf.Size) v.Cut = true;
            res.Versions.push_back(std::move(v));
        } else if (leaf.Type == 24 && !res.ExecutionLevel && off) {
            const ByteView data = view.clamp(*off, std::min<std::uint64_t>(leaf.Size, lim::kMaxManifestBytes));
            std::string text;
            if (data.size() >= 2 && data.data()[0] == 0xFF && data.data()[1] == 0xFE)
                text = Utf16ToUtf8(data.tail(2), false, true);
            else
                text = std::string(data.chars());
            res.ExecutionLevel = ManifestAttribute(text, "requestedExecutionLevel", "level");
            if (const auto ui = ManifestAttribute(text, "requestedExecutionLevel", "uiAccess"))
                res.UiAccess = AsciiLower(*ui) == "true";
        }
    }
    return res;
}

// --- .NET ----------------------------------------------------------------------------

std::optional<ClrHeader> ReadClrHeader(ByteView view, const PeImage& image) {
    const DirectoryBytes d = Directory(view, image, kClrDir);
    if (!d.Present) return std::nullopt;
    ClrHeader c;
    if (!d.Mapped || !view.contains(d.Offset, 24)) {
        c.Unmapped = true;
        return c;
    }
    const ByteView h = view.clamp(d.Offset, 72);
    c.Cb = h.u32z(0);
    c.MajorRuntimeVersion = h.u16z(4);
    c.MinorRuntimeVersion = h.u16z(6);
    c.MetadataRva = h.u32z(8);
    c.MetadataSize = h.u32z(12);
    c.Flags = h.u32z(16);
    const auto meta = RvaToFileOffset(image, c.MetadataRva);
    if (!meta || view.u32le(*meta) != 0x424A5342u) {  // "BSJB"
        c.MetadataMissing = true;
        return c;
    }
    const auto length = view.u32le(*meta + 12);
    if (!length) {
        c.MetadataMissing = true;
        return c;
    }
    const ByteView s = view.clamp(*meta + 16, std::min<std::uint32_t>(*length, 256));
    std::string version(s.chars());
    version.resize(std::min(version.size(), version.find('\0')));
    c.MetadataVersion = version;
    return c;
}

// --- debug directory -----------------------------------------------------------------

std::optional<DebugDirectory> ReadDebugDirectory(ByteView view, const PeImage& image) {
    const DirectoryBytes d = Directory(view, image, kDebugDir);
    if (!d.Present) return std::nullopt;
    DebugDirectory dd;
    if (!d.Mapped) {
        dd.Cut = true;
        return dd;
    }
    constexpr std::uint64_t kEntry = 28;
    const std::uint64_t wanted = image.DataDirectories[kDebugDir].Size / kEntry;
    for (std::uint64_t i = 0; i < wanted; ++i) {
        if (i >= lim::kMaxDebugEntries || !d.Bytes.contains(i * kEntry, kEntry)) {
            dd.Cut = true;
            break;
        }
        const std::uint64_t o = i * kEntry;
        DebugEntry e;
        e.TimeDateStamp = d.Bytes.u32z(o + 4);
        e.Type = d.Bytes.u32z(o + 12);
        e.SizeOfData = d.Bytes.u32z(o + 16);
        e.AddressOfRawData = d.Bytes.u32z(o + 20);
        e.PointerToRawData = d.Bytes.u32z(o + 24);
        if (e.Type == 2) {
            const ByteView data = view.clamp(e.PointerToRawData, e.SizeOfData);
            const std::string_view sig = data.clamp(0, 4).chars();
            if (sig == "RSDS" && data.size() >= 24) {
                CodeViewInfo cv;
                cv.Format = "RSDS";
                std::string g = Hex(data.u32z(4), 8) + "-" + Hex(data.u16z(8), 4) + "-" + Hex(data.u16z(10), 4) + "-";
                for (int b = 0; b < 8; ++b) {
                    if (b == 2) g += "-";
                    g += Hex(data.u8z(12 + b), 2);
                }
                cv.Guid = g;
                cv.Age = data.u32z(20);
                if (auto path = data.tail(24).cstring(0, lim::kMaxPdbPath)) {
                    cv.PdbPath = path->text;
                    cv.PathCut = path->cut && data.tail(24).size() >= lim::kMaxPdbPath;
                }
                e.CodeView = cv;
            } else if (sig == "NB10" && data.size() >= 16) {
                CodeViewInfo cv;
                cv.Format = "NB10";
                cv.Guid = Hex(data.u32z(8), 8);
                cv.Age = data.u32z(12);
                if (auto path = data.tail(16).cstring(0, lim::kMaxPdbPath)) cv.PdbPath = path->text;
                e.CodeView = cv;
            }
        }
        dd.Entries.push_back(std::move(e));
    }
    if (d.Cut) dd.Cut = true;
    return dd;
}

// --- TLS ------------------------------------------------------------------------------

std::optional<TlsInfo> ReadTls(ByteView view, const PeImage& image) {
    const DirectoryBytes d = Directory(view, image, kTlsDir);
    if (!d.Present) return std::nullopt;
    TlsInfo t;
    const std::uint64_t width = image.Pe32Plus ? 8 : 4;
    if (!d.Mapped || !view.contains(d.Offset, 4 * width)) {
        t.Cut = true;
        return t;
    }
    const std::uint64_t array = image.Pe32Plus ? *view.u64le(d.Offset + 24) : *view.u32le(d.Offset + 12);
    t.AddressOfCallBacks = array;
    if (array == 0) return t;
    if (array < image.ImageBase || array - image.ImageBase > 0xFFFFFFFFu) {
        t.Cut = true;
        return t;
    }
    const auto rva = static_cast<std::uint32_t>(array - image.ImageBase);
    const auto off = RvaToFileOffset(image, rva);
    if (!off) {
        t.Cut = true;
        return t;
    }
    for (std::uint64_t i = 0;; ++i) {
        if (i >= lim::kMaxTlsCallbacks) {
            t.Cut = true;
            break;
        }
        const std::uint64_t at = *off + i * width;
        const auto v = image.Pe32Plus ? view.u64le(at) : std::optional<std::uint64_t>(view.u32le(at));
        if (!v) {
            t.Cut = true;
            break;
        }
        if (*v == 0) break;
        t.Callbacks.push_back(*v);
    }
    return t;
}

// --- security flags ------------------------------------------------------------------

SecurityFlags ReadSecurityFlags(ByteView view, const PeImage& image) {
    SecurityFlags s;
    // DllCharacteristics follows Subsystem in both layouts.
    const std::uint16_t dc = view.clamp(image.OptionalHeaderOffset, 4096).u16z(pe_layout::optional_header::Subsystem + 2);
    s.DllCharacteristics = dc;
    s.HighEntropyVa = dc & 0x0020;
    s.Aslr = dc & 0x0040;
    s.ForceIntegrity = dc & 0x0080;
    s.Dep = dc & 0x0100;
    s.NoSeh = dc & 0x0400;
    s.Cfg = dc & 0x4000;

    const DirectoryBytes d = Directory(view, image, kLoadConfigDir);
    if (!d.Present || !d.Mapped) {
        s.LoadConfigCut = d.Present;
        return s;
    }
    const auto size = view.u32le(d.Offset);
    if (!size) {
        s.LoadConfigCut = true;
        return s;
    }
    s.LoadConfig = true;
    const ByteView lc = view.clamp(d.Offset, *size);
    if (lc.size() < *size) s.LoadConfigCut = true;
    const bool wide = image.Pe32Plus;
    const std::uint64_t cookieAt = wide ? 0x58 : 0x3C, sehTableAt = wide ? 0x60 : 0x40,
                        sehCountAt = wide ? 0x68 : 0x44, guardFlagsAt = wide ? 0x90 : 0x58;
    const std::uint64_t w = wide ? 8 : 4;
    auto field = [&](std::uint64_t at, std::uint64_t width) -> std::optional<std::uint64_t> {
        if (!lc.contains(at, width)) return std::nullopt;
        return width == 8 ? *lc.u64le(at) : *lc.u32le(at);
    };
    if (const auto cookie = field(cookieAt, w)) {
        s.SecurityCookie = *cookie;
        s.StackCookie = *cookie != 0;
    } else {
        s.StackCookie = false;
    }
    if (image.Machine == kMachineI386) {
        const auto table = field(sehTableAt, w), count = field(sehCountAt, w);
        s.SafeSeh = table && count && *table != 0;
    }
    if (const auto gf = field(guardFlagsAt, 4)) s.GuardFlags = static_cast<std::uint32_t>(*gf);
    return s;
}

// --- certificate table and the Authenticode digest -----------------------------------

namespace {

// The signature's digest still to be computed: its hash and the bytes it
// covers, fed by the caller (the details' pass) before `Finish`.
struct PendingDigest {
    std::unique_ptr<Hasher> Hash;
    std::vector<ByteRange> Ranges;
    void Finish(AuthenticodeSignature& signature) {
        signature.ComputedDigest = HexDigest(Hash->finish());
        signature.DigestMatches = *signature.ComputedDigest == signature.SignedDigest;
    }
};

// The certificate table. With `later`, the signature's digest is left to the
// caller in `*later`; without, it is computed here.
std::optional<CertificateTable> ReadCertificates(ByteView view, std::uint64_t fileSize, const PeImage& image,
                                                 const CryptoProvider* crypto, std::optional<PendingDigest>* later) {
    const DataDirectory& dir = image.DataDirectories[kSecurityDir];
    if (dir.VirtualAddress == 0 || dir.Size == 0) return std::nullopt;
    CertificateTable t;
    std::optional<PendingDigest> pending;
    t.Offset = dir.VirtualAddress;  // a file offset, not an RVA
    t.Size = dir.Size;
    const std::uint64_t end = t.Offset + t.Size;
    if (end > fileSize) t.Outside = true;
    const ByteView table = view.clamp(t.Offset, t.Size);
    std::uint64_t at = 0;
    while (at + 8 <= table.size()) {
        if (t.Entries.size() >= lim::kMaxCertificates) {
            t.Cut = true;
            break;
        }
        CertificateEntry e;
        e.Offset = t.Offset + at;
        e.Length = *table.u32le(at);
        e.Revision = *table.u16le(at + 4);
        e.Type = *table.u16le(at + 6);
        if (e.Length < 8 || !table.contains(at, e.Length)) {
            t.Cut = true;
            break;
        }
        t.Entries.push_back(e);
        if (e.Type == 2 && !t.Signature) {
            AuthenticodeSignature sig;
            const auto facts = ReadAuthenticode(*table.sub(at + 8, e.Length - 8));
            if (!facts) {
                sig.Unreadable = true;
            } else {
                sig.SignerSubject = facts->SignerSubject;
                sig.SignerIssuer = facts->SignerIssuer;
                sig.SignedDigest = HexDigest(facts->Digest);
                const auto alg = DigestAlgorithmOf(facts->DigestOid);
                sig.DigestAlgorithm = alg ? HashAlgorithmName(*alg) : facts->DigestOid;
                // The image's digest: every byte but the checksum field, the
                // certificate table's directory entry and the table itself.
                std::unique_ptr<Hasher> h = (alg && crypto && view.size() == fileSize) ? crypto->hasher(*alg) : nullptr;
                const std::uint64_t cs = image.OptionalHeaderOffset + pe_layout::optional_header::CheckSum;
                const std::uint64_t cd = image.DirectoriesOffset + kSecurityDir * pe_layout::directory::EntrySize;
                const std::uint64_t cutAt = std::min<std::uint64_t>(t.Offset, view.size());
                if (h && cs + 4 <= cd && cd + 8 <= cutAt) {
                    PendingDigest digest{std::move(h), {}};
                    for (const ByteRange br : {ByteRange{0, cs}, ByteRange{cs + 4, cd}, ByteRange{cd + 8, cutAt},
                                               ByteRange{std::min<std::uint64_t>(end, view.size()), view.size()}})
                        if (br.End > br.Begin) digest.Ranges.push_back(br);
                    pending = std::move(digest);
                }
            }
            t.Signature = sig;
        }
        at += (std::uint64_t(e.Length) + 7) & ~std::uint64_t(7);
    }
    if (t.Outside && table.size() < t.Size) t.Cut = true;
    if (!pending) return t;
    if (later) {
        *later = std::move(pending);
        return t;
    }
    for (const ByteRange& br : pending->Ranges)
        pending->Hash->update(view.data() + br.Begin, static_cast<std::size_t>(br.End - br.Begin));
    pending->Finish(*t.Signature);
    return t;
}

}  // namespace

std::optional<CertificateTable> ReadCertificateTable(ByteView view, std::uint64_t fileSize, const PeImage& image,
                                                     const CryptoProvider* crypto) {
    return ReadCertificates(view, fileSize, image, crypto, nullptr);
}

// --- everything ------------------------------------------------------------------------

PeDetails ReadPeDetails(ByteView view, std::uint64_t fileSize, const PeImage& image, const ImportList& imports,
                        const CryptoProvider* crypto) {
    PeDetails d;
    d.HashesPartial = view.size() < fileSize;

    // Ranges whose entropy is wanted: each section's raw data, then the overlay.
    std::vector<ByteRange> ranges;
    std::vector<std::optional<std::size_t>> sectionRange;
    std::uint64_t lastEnd = image.SectionTableOffset + pe_layout::section::HeaderSize * image.SectionList.size();
    for (const SectionInfo& s : image.SectionList) {
        const std::uint64_t b = s.PointerToRawData, e = b + s.SizeOfRawData;
        if (s.SizeOfRawData == 0 || b >= view.size()) {
            if (s.SizeOfRawData != 0) d.SectionDataCut = true;
            sectionRange.push_back(std::nullopt);
            continue;
        }
        if (e > fileSize) d.SectionDataCut = true;
        else lastEnd = std::max(lastEnd, e);
        sectionRange.push_back(ranges.size());
        ranges.push_back({b, std::min(e, view.size())});
    }
    // The overlay: what follows the last section's raw data, apart from a
    // certificate table at its start or end.
    std::optional<ByteRange> overlay;
    bool overlayHoldsCertificates = false;
    if (!d.SectionDataCut && lastEnd < fileSize) {
        ByteRange o{lastEnd, fileSize};
        const DataDirectory& sec = image.DataDirectories[kSecurityDir];
        const std::uint64_t cb = sec.VirtualAddress, ce = cb + sec.Size;
        if (sec.VirtualAddress != 0 && sec.Size != 0 && cb >= o.Begin && ce <= o.End) {
            if (ce == o.End) o.End = cb;
            else if (cb == o.Begin) o.Begin = ce;
            else overlayHoldsCertificates = true;
        }
        if (o.End > o.Begin) overlay = o;
    }
    std::optional<std::size_t> overlayRange;
    if (overlay && overlay->Begin < view.size()) {
        overlayRange = ranges.size();
        ranges.push_back({overlay->Begin, std::min(overlay->End, view.size())});
    }

    // The file's hashes and a signature's digest are fed in the same pass.
    std::vector<std::unique_ptr<Hasher>> hashers;
    std::vector<PassHash> passHashes;
    const bool hashing = crypto && !d.HashesPartial;
    if (hashing) {
        for (HashAlgorithm a : {HashAlgorithm::Md5, HashAlgorithm::Sha1, HashAlgorithm::Sha256})
            if (auto h = crypto->hasher(a)) hashers.push_back(std::move(h));
        for (const auto& h : hashers) passHashes.push_back({h.get(), {ByteRange{0, view.size()}}});
    }
    std::optional<PendingDigest> signatureDigest;
    d.Certificates = ReadCertificates(view, fileSize, image, crypto, &signatureDigest);
    if (signatureDigest) passHashes.push_back({signatureDigest->Hash.get(), signatureDigest->Ranges});
    const PassResult pass = OnePass(view, fileSize, image.OptionalHeaderOffset + pe_layout::optional_header::CheckSum,
                                    ranges, passHashes);
    if (signatureDigest) signatureDigest->Finish(*d.Certificates->Signature);
    if (hashing && hashers.size() == 3) {
        PeHashes h;
        h.Md5 = HexDigest(hashers[0]->finish());
        h.Sha1 = HexDigest(hashers[1]->finish());
        h.Sha256 = HexDigest(hashers[2]->finish());
        d.Hashes = h;
    }
    d.Entropy = EntropyOf(pass.Whole, view.size());
    d.EntropyProfile = pass.Blocks;
    d.ComputedChecksum = pass.Checksum;
    for (const auto& r : sectionRange) {
        if (!r) {
            d.SectionEntropy.push_back(std::nullopt);
            continue;
        }
        d.SectionEntropy.push_back(EntropyOf(pass.Ranges[*r], ranges[*r].End - ranges[*r].Begin));
    }
    if (overlay) {
        PeOverlay o;
        o.Offset = overlay->Begin;
        o.Size = overlay->End - overlay->Begin;
        o.HoldsCertificates = overlayHoldsCertificates;
        if (overlayRange) o.Entropy = EntropyOf(pass.Ranges[*overlayRange], ranges[*overlayRange].End - ranges[*overlayRange].Begin);
        d.Overlay = o;
    }

    const std::string importText = ImportHashText(imports);
    if (!importText.empty()) d.ImportHash = HashHex(crypto, HashAlgorithm::Md5, importText);

    d.Resources = ReadResources(view, image);
    d.Rich = ReadRichHeader(view, image, crypto);
    d.Clr = ReadClrHeader(view, image);
    d.Debug = ReadDebugDirectory(view, image);
    d.Tls = ReadTls(view, image);
    d.Security = ReadSecurityFlags(view, image);
    return d;
}

// --- crypto helpers ------------------------------------------------------------------------

const char* HashAlgorithmName(HashAlgorithm algorithm) {
    switch (algorithm) {
        case HashAlgorithm::Md5: return "MD5";
        case HashAlgorithm::Sha1: return "SHA-1";
        case HashAlgorithm::Sha256: return "SHA-256";
        case HashAlgorithm::Sha384: return "SHA-384";
        case HashAlgorithm::Sha512: return "SHA-512";
    }
    return "";
}

std::string HexDigest(const std::vector<std::uint8_t>& digest) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    out.reserve(digest.size() * 2);
    for (std::uint8_t b : digest) {
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

std::optional<std::string> HashHex(const CryptoProvider* crypto, HashAlgorithm algorithm, std::string_view bytes) {
    if (!crypto) return std::nullopt;
    auto h = crypto->hasher(algorithm);
    if (!h) return std::nullopt;
    h->update(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    return HexDigest(h->finish());
}

}  // namespace kx
