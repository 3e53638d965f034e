#include "core/header_match.h"

#include "core/text_rules.h"
#include "core/blocks.h"
#include "core/content_checks.h"
#include "core/file_name.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <mutex>
#include <unordered_map>

namespace kx {

namespace {

constexpr std::string_view Separator = "<|>";
constexpr std::string_view AddressMark = "<a>";

inline char FoldContentChar(char c) {
    if (c == '\'') return '\0';  // the data's notation for a zero byte
    return AsciiUpperChar(c);
}

}  // namespace

std::size_t HeaderTableRef::size() const {
    return std::min({HeaderHexList.size(), HeaderContentList.size(), HeaderTypeList.size()});
}

namespace {

template <typename Line>
HeaderSignatureTable SplitEntries(std::span<const Line> lines) {
    HeaderSignatureTable t;
    const std::size_t n = lines.size() / 3;
    t.HeaderHexList.reserve(n);
    t.HeaderContentList.reserve(n);
    t.HeaderTypeList.reserve(n);
    for (std::size_t a = 0; a < n; ++a) {
        t.HeaderHexList.emplace_back(lines[3 * a]);
        t.HeaderContentList.emplace_back(lines[3 * a + 1]);
        t.HeaderTypeList.emplace_back(lines[3 * a + 2]);
    }
    return t;
}

}  // namespace

HeaderSignatureTable SplitHeaderSignatureTable(std::span<const std::string> lines) { return SplitEntries(lines); }

HeaderSignatureTable SplitHeaderSignatureTable(std::span<const std::string_view> lines) {
    return SplitEntries(lines);
}

std::optional<HeaderSignatureTable> LoadHeaderSignatureBlock(const BlockStore& store) {
    const auto raw = store.find("HEADERSIGS");
    if (!raw) return std::nullopt;
    const std::vector<std::string_view> lines = SplitLineViews(BlockText(*raw));
    return SplitHeaderSignatureTable(std::span<const std::string_view>(lines));
}

HeaderSignatureViews::HeaderSignatureViews(std::string_view text) : text_(text), starts_(SplitLineStarts(text)) {
    entries_ = (starts_.size() - 1) / 3;  // one or two lines left over are dropped
}

std::string_view HeaderSignatureViews::line(std::size_t k, std::size_t list) const {
    if (k >= entries_ || list > 2) return {};
    const std::size_t i = 3 * k + list;  // i + 1 < starts_.size(), as k < entries_
    return text_.substr(starts_[i], LineEndBefore(text_, starts_[i], starts_[i + 1]) - starts_[i]);
}

std::optional<HeaderSignatureViews> LoadHeaderSignatureViews(const BlockStore& store) {
    const auto raw = store.find("HEADERSIGS");
    if (!raw) return std::nullopt;
    return HeaderSignatureViews(BlockText(*raw));
}

HeaderType SplitTypeLine(std::string_view line) {
    HeaderType t;
    const std::size_t sep = line.find(Separator);
    std::string_view rest = line;
    if (sep != std::string_view::npos) {
        t.Extensions = std::string(line.substr(0, sep));
        rest = line.substr(sep + Separator.size());
    }
    const std::size_t a = rest.find(AddressMark);
    if (a == std::string_view::npos) {
        t.FileType = std::string(rest);
    } else {
        t.FileType = std::string(rest.substr(0, a));
        t.WebAddress = std::string(rest.substr(a + AddressMark.size()));
    }
    return t;
}

std::string ExtensionDisplay(std::string_view extensions) {
    std::string out = ".";
    for (char c : extensions) {
        out.push_back(c);
        if (c == '/') out.push_back('.');
    }
    return out;
}

std::vector<std::string> SplitContentLine(std::string_view line) {
    std::vector<std::string> out;
    std::size_t pos = line.find(Separator);
    while (pos != std::string_view::npos) {
        const std::size_t start = pos + Separator.size();
        const std::size_t next = line.find(Separator, start);
        if (next == std::string_view::npos) break;  // text after the last separator is ignored
        std::string_view s = line.substr(start, next - start);
        if (!s.empty() && s.front() == '>') s.remove_prefix(1);
        std::string folded(s.size(), '\0');
        std::transform(s.begin(), s.end(), folded.begin(), FoldContentChar);
        out.push_back(std::move(folded));
        pos = next;
    }
    return out;
}

std::string MakeContentText(ByteView file) {
    const ByteView part = file.clamp(0, ContentWindowBytes);
    std::string out(reinterpret_cast<const char*>(part.data()), static_cast<std::size_t>(part.size()));
    for (char& c : out) c = AsciiUpperChar(c);
    return out;
}

std::string MakeHeaderHexText(ByteView file) {
    const ByteView part = file.clamp(0, HeaderWindowBytes);
    return HexText(part.data(), static_cast<std::size_t>(part.size()));
}

std::size_t SignatureRankLength(std::string_view signature) {
    return IsStructuralLine(signature) ? StructuralRankLength(signature) : signature.size();
}

bool HeaderSignatureMatches(std::string_view signature, std::string_view headerHexText) {
    if (signature.size() > headerHexText.size()) return false;
    for (std::size_t p = 0; p < signature.size(); ++p)
        if (signature[p] != '?' && signature[p] != headerHexText[p]) return false;
    return true;
}

// ---------------------------------------------------------------------------
// The content strings of all entries in one Aho-Corasick automaton. Bytes are
// mapped to the classes that occur in some string (class 0: in none, which
// always leads back to the root), and the automaton is stored as a complete
// transition table, so the search costs one table step per byte.
//
// Only the first AutomatonDepth bytes of a string go into the automaton; a
// longer string is compared in full wherever its prefix ends. That keeps the
// table small (the longest strings run to about a thousand bytes) at the cost
// of a comparison per occurrence of such a prefix, which is rare.

namespace {
constexpr std::size_t AutomatonDepth = 12;
}

struct ContentStringIndex::Built {
    explicit Built(HeaderTableRef table);

    std::vector<std::string> strings;          // distinct folded strings, by id
    std::vector<std::uint32_t> entryBegin;     // entry k: entryIds[entryBegin[k] .. entryBegin[k+1])
    std::vector<std::uint32_t> entryIds;
    std::vector<std::uint8_t> emptyString;     // per id: the empty string, found everywhere
    std::vector<std::uint8_t> isCheck;         // per id: a check, decided by ContentChecks, never searched

    std::array<std::uint16_t, 256> classOf{};  // 0: the byte is in no string
    std::uint32_t columns = 0;                 // classes other than 0
    std::vector<std::uint32_t> delta;          // node * columns + class - 1 -> node
    std::vector<std::int32_t> outId;           // the whole string that ends at the node, or -1
    std::vector<std::uint32_t> report;         // the node itself or the nearest suffix node with a string, or 0
    std::vector<std::uint32_t> chain;          // report of the node's failure node: the next string to report
    std::vector<std::uint32_t> longBegin;      // node: longIds[longBegin[node] .. longBegin[node+1]) start here
    std::vector<std::uint32_t> longIds;        // strings longer than the automaton, by the node of their prefix

    // Entries by their first fixed byte: the first pair of characters, at a
    // byte boundary, that are both fixed hex digits. bytePositions holds the
    // distinct positions; the entries whose first fixed byte is `value` at
    // bytePositions[i] are byFixedByte[bucketBegin[b] .. bucketBegin[b + 1])
    // with b = i * 256 + value, in table order. Entries without such a pair
    // are candidates for every file.
    std::vector<std::size_t> bytePositions;
    std::vector<std::uint32_t> bucketBegin;
    std::vector<std::uint32_t> byFixedByte;
    std::vector<std::uint32_t> anyFixedByte;
    // Entries with a structural line: never candidates of the header test.
    std::vector<std::uint32_t> structural;

    std::uint32_t addNode() {
        delta.resize(delta.size() + columns, 0);
        outId.push_back(-1);
        return static_cast<std::uint32_t>(outId.size() - 1);
    }
    std::uint32_t slot(std::uint32_t node, char c) const {
        return node * columns + classOf[static_cast<std::uint8_t>(c)] - 1;
    }
};

struct ContentStringIndex::Impl {
    explicit Impl(HeaderTableRef t) : table(t) {}
    HeaderTableRef table;
    std::atomic<unsigned> searches{0};
    std::once_flag once;
    std::atomic<bool> ready{false};  // `built` is set
    std::unique_ptr<const Built> built;
};

ContentStringIndex::ContentStringIndex(HeaderTableRef table) : d_(std::make_unique<Impl>(table)) {}

const ContentStringIndex::Built& ContentStringIndex::built() const {
    Impl& d = *d_;
    std::call_once(d.once, [&d] {
        d.built = std::make_unique<const Built>(d.table);
        d.ready.store(true, std::memory_order_release);
    });
    return *d.built;
}

void ContentStringIndex::prepare() const { built(); }

bool ContentStringIndex::prepared() const { return d_->ready.load(std::memory_order_acquire); }

bool ContentStringIndex::useForSearch() const {
    if (prepared()) return true;
    if (d_->searches.fetch_add(1, std::memory_order_relaxed) == 0) return false;
    prepare();
    return true;
}

ContentStringIndex::Built::Built(HeaderTableRef table) {
    Built& d = *this;
    const std::size_t n = table.size();
    std::unordered_map<std::string, std::uint32_t> ids;
    d.entryBegin.reserve(n + 1);
    for (std::size_t k = 0; k < n; ++k) {
        d.entryBegin.push_back(static_cast<std::uint32_t>(d.entryIds.size()));
        const std::string_view line = table.HeaderContentList[k];
        if (line == Separator) continue;  // most entries have no content strings
        for (std::string& s : SplitContentLine(line)) {
            auto [it, added] = ids.try_emplace(s, static_cast<std::uint32_t>(d.strings.size()));
            if (added) d.strings.push_back(std::move(s));
            d.entryIds.push_back(it->second);
        }
    }
    d.entryBegin.push_back(static_cast<std::uint32_t>(d.entryIds.size()));
    d.emptyString.assign(d.strings.size(), 0);
    d.isCheck.assign(d.strings.size(), 0);

    // (byte position, byte value) per entry with a fixed byte, then counted
    // into buckets: two passes over the table, no list per bucket.
    std::vector<std::pair<std::size_t, int>> fixedByte(n, {0, -1});
    std::vector<std::uint32_t> positionIndex;  // byte position -> 1 + its index in bytePositions, or 0
    for (std::size_t k = 0; k < n; ++k) {
        const std::string_view sig = table.HeaderHexList[k];
        if (IsStructuralLine(sig)) {
            d.structural.push_back(static_cast<std::uint32_t>(k));
            fixedByte[k] = {0, -2};
            continue;
        }
        for (std::size_t at = 0; at + 1 < sig.size(); at += 2) {
            const int hi = UpperHexDigitValue(sig[at]), lo = UpperHexDigitValue(sig[at + 1]);
            if (hi >= 0 && lo >= 0) {
                fixedByte[k] = {at / 2, hi * 16 + lo};
                if (positionIndex.size() <= at / 2) positionIndex.resize(at / 2 + 1, 0);
                positionIndex[at / 2] = 1;
                break;
            }
        }
        if (fixedByte[k].second == -1) d.anyFixedByte.push_back(static_cast<std::uint32_t>(k));
    }
    for (std::size_t pos = 0; pos < positionIndex.size(); ++pos)
        if (positionIndex[pos]) {
            d.bytePositions.push_back(pos);
            positionIndex[pos] = static_cast<std::uint32_t>(d.bytePositions.size());
        }
    const auto bucketOf = [&](std::size_t k) {
        return std::size_t(positionIndex[fixedByte[k].first] - 1) * 256 + static_cast<std::size_t>(fixedByte[k].second);
    };
    d.bucketBegin.assign(d.bytePositions.size() * 256 + 1, 0);
    for (std::size_t k = 0; k < n; ++k)
        if (fixedByte[k].second >= 0) ++d.bucketBegin[bucketOf(k) + 1];
    for (std::size_t b = 1; b < d.bucketBegin.size(); ++b) d.bucketBegin[b] += d.bucketBegin[b - 1];
    d.byFixedByte.resize(d.bucketBegin.back());
    std::vector<std::uint32_t> fill(d.bucketBegin.begin(), d.bucketBegin.end() - 1);
    for (std::size_t k = 0; k < n; ++k)
        if (fixedByte[k].second >= 0) d.byFixedByte[fill[bucketOf(k)]++] = static_cast<std::uint32_t>(k);

    // Byte classes.
    std::array<bool, 256> used{};
    for (const std::string& s : d.strings)
        for (std::size_t i = 0; i < s.size() && i < AutomatonDepth; ++i) used[static_cast<std::uint8_t>(s[i])] = true;
    for (int b = 0; b < 256; ++b)
        if (used[b]) d.classOf[b] = static_cast<std::uint16_t>(++d.columns);

    // The trie of the prefixes.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> longAt;  // (node, string id)
    d.addNode();  // the root
    for (std::uint32_t id = 0; id < d.strings.size(); ++id) {
        const std::string& s = d.strings[id];
        if (s.empty()) {
            d.emptyString[id] = 1;
            continue;
        }
        if (IsCheckString(s)) {
            d.isCheck[id] = 1;
            continue;
        }
        std::uint32_t node = 0;
        for (std::size_t i = 0; i < s.size() && i < AutomatonDepth; ++i) {
            if (d.delta[d.slot(node, s[i])] == 0) {
                const std::uint32_t child = d.addNode();
                d.delta[d.slot(node, s[i])] = child;
            }
            node = d.delta[d.slot(node, s[i])];
        }
        if (s.size() <= AutomatonDepth)
            d.outId[node] = static_cast<std::int32_t>(id);
        else
            longAt.emplace_back(node, id);
    }
    const std::size_t nodes = d.outId.size();
    std::sort(longAt.begin(), longAt.end());
    d.longBegin.assign(nodes + 1, 0);
    for (const auto& [node, id] : longAt) {
        ++d.longBegin[node + 1];
        d.longIds.push_back(id);
    }
    for (std::size_t i = 0; i < nodes; ++i) d.longBegin[i + 1] += d.longBegin[i];

    // Failure links, breadth first, turning the trie into a complete table.
    std::vector<std::uint32_t> fail(nodes, 0), queue;
    d.report.assign(nodes, 0);
    d.chain.assign(nodes, 0);
    queue.reserve(nodes);
    queue.push_back(0);
    for (std::size_t qi = 0; qi < queue.size(); ++qi) {
        const std::uint32_t u = queue[qi];
        for (std::uint32_t c = 0; c < d.columns; ++c) {
            std::uint32_t& slot = d.delta[std::size_t(u) * d.columns + c];
            if (slot != 0) {  // a trie child: not yet overwritten, since u's row is filled only now
                const std::uint32_t v = slot;
                fail[v] = u == 0 ? 0 : d.delta[std::size_t(fail[u]) * d.columns + c];
                d.chain[v] = d.report[fail[v]];
                d.report[v] = d.outId[v] >= 0 ? v : d.chain[v];
                queue.push_back(v);
            } else {
                slot = u == 0 ? 0 : d.delta[std::size_t(fail[u]) * d.columns + c];
            }
        }
    }
}

ContentStringIndex::~ContentStringIndex() = default;

std::size_t ContentStringIndex::entryCount() const { return d_->table.size(); }

std::span<const std::uint32_t> ContentStringIndex::entryStrings(std::size_t k) const {
    const Built& d = built();
    if (k + 1 >= d.entryBegin.size()) return {};
    return std::span<const std::uint32_t>(d.entryIds).subspan(d.entryBegin[k], d.entryBegin[k + 1] - d.entryBegin[k]);
}

std::size_t ContentStringIndex::stringCount() const { return built().strings.size(); }

const std::string& ContentStringIndex::string(std::uint32_t id) const { return built().strings.at(id); }

std::vector<std::uint32_t> ContentStringIndex::headerCandidates(std::string_view headerHexText) const {
    const Built& d = built();
    std::vector<std::uint32_t> out = d.anyFixedByte;
    for (std::size_t i = 0; i < d.bytePositions.size(); ++i) {
        // A text that ends before the fixed byte matches none of these entries:
        // their signatures are longer than it.
        const std::size_t at = d.bytePositions[i] * 2;
        if (at + 1 >= headerHexText.size()) break;
        const int hi = UpperHexDigitValue(headerHexText[at]), lo = UpperHexDigitValue(headerHexText[at + 1]);
        if (hi < 0 || lo < 0) continue;
        const std::size_t b = i * 256 + static_cast<std::size_t>(hi * 16 + lo);
        out.insert(out.end(), d.byFixedByte.begin() + d.bucketBegin[b], d.byFixedByte.begin() + d.bucketBegin[b + 1]);
    }
    std::sort(out.begin(), out.end());
    return out;
}

std::span<const std::uint32_t> ContentStringIndex::structuralEntries() const { return built().structural; }

std::size_t ContentStringIndex::memoryBytes() const {
    const Built& d = built();
    return (d.delta.size() + d.report.size() + d.chain.size() + d.longBegin.size() + d.longIds.size()) *
               sizeof(std::uint32_t) +
           d.outId.size() * sizeof(std::int32_t);
}

std::vector<std::uint8_t> ContentStringIndex::findStrings(std::string_view text,
                                                          std::span<const std::uint32_t> wanted) const {
    const Built& d = built();
    std::vector<std::uint8_t> found(d.strings.size(), 0), want(d.strings.size(), 0);
    std::size_t remaining = 0;
    for (std::uint32_t id : wanted) {
        if (id >= d.strings.size() || want[id] || d.isCheck[id]) continue;
        want[id] = 1;
        if (d.emptyString[id])
            found[id] = 1;
        else
            ++remaining;
    }
    if (remaining == 0) return found;

    // A node whose suffix chain has been reported once never needs it again.
    std::vector<std::uint8_t> reported(d.outId.size(), 0);
    const std::uint32_t* delta = d.delta.data();
    const std::uint32_t columns = d.columns;
    std::uint32_t state = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const std::uint16_t cls = d.classOf[static_cast<std::uint8_t>(text[i])];
        state = cls ? delta[std::size_t(state) * columns + cls - 1] : 0;
        // Bounded by the number of nodes over the whole pass: each is reported once.
        for (std::uint32_t u = d.report[state]; u != 0 && !reported[u]; u = d.chain[u]) {
            reported[u] = 1;
            const std::uint32_t id = static_cast<std::uint32_t>(d.outId[u]);
            if (want[id] && !found[id]) {
                found[id] = 1;
                if (--remaining == 0) return found;
            }
        }
        // Long strings whose prefix (the last AutomatonDepth bytes) ends here.
        for (std::uint32_t j = d.longBegin[state]; j < d.longBegin[state + 1]; ++j) {
            const std::uint32_t id = d.longIds[j];
            if (!want[id] || found[id]) continue;
            const std::string& s = d.strings[id];
            const std::size_t start = i + 1 - AutomatonDepth;
            if (text.size() - start >= s.size() && text.compare(start, s.size(), s) == 0) {
                found[id] = 1;
                if (--remaining == 0) return found;
            }
        }
    }
    return found;
}

namespace {

// The entries whose signature matches, testing every entry: a structural
// line passes when it holds for the structure.
std::vector<std::uint32_t> HeaderMatchesOfAll(std::string_view headerHexText, HeaderTableRef table,
                                              const TextStructure* structure) {
    std::vector<std::uint32_t> matches;
    const std::size_t n = table.size();
    for (std::size_t k = 0; k < n; ++k) {
        const std::string_view sig = table.HeaderHexList[k];
        if (IsStructuralLine(sig) ? structure && StructuralLineHolds(sig, *structure)
                                  : HeaderSignatureMatches(sig, headerHexText))
            matches.push_back(static_cast<std::uint32_t>(k));
    }
    return matches;
}

// Whether every string occurs in the text, searched one by one (a check
// holds instead): the first one that does not decides (later strings are
// not searched).
bool AllOccur(const std::vector<std::string>& strings, std::string_view contentText, const ContentChecks* checks) {
    return std::all_of(strings.begin(), strings.end(), [&](const std::string& s) {
        if (IsCheckString(s)) return checks != nullptr && checks->holds(s);
        return contentText.find(s) != std::string_view::npos;
    });
}

// Whether the checks among an entry's content strings hold. They test the
// file's structure near its start, as the signature does, so they stay in
// force when the content is skipped.
bool ChecksHold(std::string_view contentLine, const ContentChecks* checks) {
    if (contentLine.find('{') == std::string_view::npos) return true;
    for (const std::string& s : SplitContentLine(contentLine))
        if (IsCheckString(s) && !(checks != nullptr && checks->holds(s))) return false;
    return true;
}

// The header matches that are left when the content is skipped.
std::vector<std::uint32_t> WithoutContent(std::vector<std::uint32_t> headerMatches, HeaderTableRef table,
                                          const ContentChecks* checks) {
    std::erase_if(headerMatches, [&](std::uint32_t k) { return !ChecksHold(table.HeaderContentList[k], checks); });
    return headerMatches;
}

}  // namespace

std::vector<std::uint32_t> MatchHeaderSignatures(std::string_view headerHexText, std::string_view contentText,
                                                 bool skipContent, HeaderTableRef table,
                                                 const ContentStringIndex& index, const TextStructure* structure,
                                                 const ContentChecks* checks) {
    const std::size_t n = table.size();
    if (index.entryCount() != n)  // an index of another table: answer without it
        return MatchHeaderSignaturesDirect(headerHexText, contentText, skipContent, table, structure, checks);

    std::vector<std::uint32_t> headerMatches;
    if (index.useForSearch()) {
        for (std::uint32_t k : index.headerCandidates(headerHexText))
            if (HeaderSignatureMatches(table.HeaderHexList[k], headerHexText)) headerMatches.push_back(k);
        if (structure && structure->Encoding != TextEncoding::None) {
            const std::size_t plain = headerMatches.size();
            for (std::uint32_t k : index.structuralEntries())
                if (StructuralLineHolds(table.HeaderHexList[k], *structure)) headerMatches.push_back(k);
            if (headerMatches.size() != plain) std::sort(headerMatches.begin(), headerMatches.end());
        }
    } else {
        // The first search of a run that may have no second one (one file
        // from the command line, the window's first analysis): testing every
        // entry costs less than building the index. Its content strings are
        // searched one by one too, unless that would take many passes over a
        // big text; then the automaton is built for them after all.
        headerMatches = HeaderMatchesOfAll(headerHexText, table, structure);
        if (skipContent) return WithoutContent(std::move(headerMatches), table, checks);
        std::vector<std::vector<std::string>> strings;
        std::uint64_t count = 0;
        for (std::uint32_t k : headerMatches) {
            strings.push_back(SplitContentLine(table.HeaderContentList[k]));
            count += strings.back().size();
        }
        if (count * contentText.size() <= DirectContentSearchLimit) {
            std::vector<std::uint32_t> matches;
            for (std::size_t j = 0; j < headerMatches.size(); ++j)
                if (AllOccur(strings[j], contentText, checks)) matches.push_back(headerMatches[j]);
            return matches;
        }
        index.prepare();
    }
    if (skipContent) return WithoutContent(std::move(headerMatches), table, checks);

    // Every string that a header-matching entry needs, searched in one pass.
    std::vector<std::uint32_t> wanted;
    for (std::uint32_t k : headerMatches)
        for (std::uint32_t id : index.entryStrings(k)) wanted.push_back(id);
    std::vector<std::uint8_t> found = index.findStrings(contentText, wanted);
    for (std::uint32_t id : wanted)
        if (!found[id] && IsCheckString(index.string(id))) found[id] = checks != nullptr && checks->holds(index.string(id));

    std::vector<std::uint32_t> matches;
    for (std::uint32_t k : headerMatches) {
        const auto ids = index.entryStrings(k);
        if (std::all_of(ids.begin(), ids.end(), [&](std::uint32_t id) { return found[id] != 0; }))
            matches.push_back(k);
    }
    return matches;
}

std::vector<std::uint32_t> MatchHeaderSignaturesDirect(std::string_view headerHexText, std::string_view contentText,
                                                       bool skipContent, HeaderTableRef table,
                                                       const TextStructure* structure, const ContentChecks* checks) {
    std::vector<std::uint32_t> matches = HeaderMatchesOfAll(headerHexText, table, structure);
    if (skipContent) return WithoutContent(std::move(matches), table, checks);
    std::erase_if(matches, [&](std::uint32_t k) {
        return !AllOccur(SplitContentLine(table.HeaderContentList[k]), contentText, checks);
    });
    return matches;
}

std::vector<std::uint32_t> AnalyzeFileHeader(ByteView file, bool skipContent, HeaderTableRef table,
                                             const ContentStringIndex& index, const StreamPeeker* streams) {
    const std::string headerHexText = MakeHeaderHexText(file);
    const std::string contentText = skipContent ? std::string() : MakeContentText(file);
    const TextStructure structure = ReadTextStructure(file);
    const ContentChecks checks(file, streams);
    return MatchHeaderSignatures(headerHexText, contentText, skipContent, table, index, &structure, &checks);
}

HeaderRanking RankHeaderMatches(std::span<const std::uint32_t> matches, std::string_view analysisExtension,
                                HeaderTableRef table) {
    HeaderRanking r;
    const std::size_t n = table.size();
    std::vector<std::uint64_t> lengths;
    lengths.reserve(matches.size());
    std::uint64_t total = 0;
    for (std::uint32_t k : matches) {
        const std::uint64_t len = k < n ? SignatureRankLength(table.HeaderHexList[k]) : 0;
        lengths.push_back(len);
        total += len;
    }
    const double hundredth = static_cast<double>(total) / 100.0;
    std::optional<std::size_t> bestAll, bestExt;
    for (std::size_t j = 0; j < matches.size(); ++j) {
        // Shares are rounded to nearest, ties to even (the default rounding mode).
        long pct = total == 0 ? std::lrint(100.0 / static_cast<double>(matches.size()))
                              : std::lrint(static_cast<double>(lengths[j]) / hundredth);
        if (pct <= 0) pct = 1;
        if (pct >= 100) pct = 99;
        r.Percentages.push_back(static_cast<int>(pct));

        if (!bestAll || lengths[j] > lengths[*bestAll]) bestAll = j;
        const std::uint32_t k = matches[j];
        if (!analysisExtension.empty() && k < n &&
            ExtensionDisplay(SplitTypeLine(table.HeaderTypeList[k]).Extensions).find(analysisExtension) !=
                std::string::npos) {
            if (!bestExt || lengths[j] > lengths[*bestExt]) bestExt = j;
        }
    }
    r.Best = bestExt ? bestExt : bestAll;
    return r;
}

std::optional<ExtensionFix> CheckExtension(std::string_view path, std::string_view currentExtension,
                                           std::string_view bestExtensions, std::string_view fileType) {
    const std::string_view current = currentExtension.empty() ? currentExtension : currentExtension.substr(1);
    if (!current.empty() && bestExtensions.find(current) != std::string_view::npos) return std::nullopt;
    // A type with no usual extension (shown as ".") has none to offer: the
    // rename would only strip the file's extension and leave a trailing dot.
    if (bestExtensions == ".") return std::nullopt;

    ExtensionFix fix;
    std::size_t cut = 0;
    if (!current.empty()) {
        fix.Question = "It looks like current extension of your file (." + std::string(current) + ") might be invalid";
        // The dot and the old extension as the path spells them (upper-casing
        // may change the length of letters beyond ASCII).
        cut = ExtensionOfPath(path).size();
    } else {
        fix.Question = "It looks like your file doesn't have any extension";
    }
    fix.Question += ", the most probable extension of this file would be " + std::string(bestExtensions) + " (" +
                    std::string(fileType) +
                    ")\r\rKestrix can set this extension for you, do you want that? Kestrix will then reopen the file.";

    // The first of the shown extensions, with its dot, in lower case.
    std::string_view first = bestExtensions.substr(0, bestExtensions.find('/'));
    const std::string extension = AsciiLower(first);
    fix.NewExtension = extension;
    fix.NewPath = std::string(path.substr(0, path.size() - std::min(cut, path.size()))) + extension;
#ifdef _WIN32
    const std::size_t slash = fix.NewPath.find_last_of("\\/:");
#else
    const std::size_t slash = fix.NewPath.find_last_of('/');
#endif
    fix.NewFileName = slash == std::string::npos ? fix.NewPath : fix.NewPath.substr(slash + 1);
    return fix;
}

}  // namespace kx
