#include "blocks.h"

#include <algorithm>
#include <atomic>

namespace kx {

namespace {
constexpr std::size_t kMaxBlockText = 5000001;  // the most a block's text may hold
std::uint64_t nextSerial() {
    static std::atomic<std::uint64_t> serial{0};
    return ++serial;
}
char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }
}  // namespace

std::string AsciiUpper(std::string_view s) {
    std::string r(s);
    for (char& c : r) c = upper(c);
    return r;
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (upper(a[i]) != upper(b[i])) return false;
    return true;
}

void BlockStore::add(std::string_view name, std::string_view bytes) {
    for (auto& e : entries_)
        if (EqualsNoCase(e.name, name)) {
            e.bytes = bytes;
            e.serial = nextSerial();
            return;
        }
    entries_.push_back({std::string(name), bytes, nextSerial()});
}

std::optional<std::string_view> BlockStore::find(std::string_view name) const {
    for (const auto& e : entries_)
        if (EqualsNoCase(e.name, name)) return e.bytes;
    return std::nullopt;
}

std::optional<BlockStore::Ref> BlockStore::findRef(std::string_view name) const {
    for (const auto& e : entries_)
        if (EqualsNoCase(e.name, name)) return Ref{e.bytes, e.serial};
    return std::nullopt;
}

std::vector<std::string> BlockStore::names() const {
    std::vector<std::string> r;
    for (const auto& e : entries_) r.push_back(e.name);
    return r;
}

BlockStore& BuiltinBlocks() {
    static BlockStore store;
    return store;
}

std::string_view BlockText(std::string_view raw) {
    std::string_view t = raw.substr(0, std::min(raw.size(), kMaxBlockText));
    auto nul = t.find('\0');
    return nul == std::string_view::npos ? t : t.substr(0, nul);
}

std::vector<std::string_view> SplitLineViews(std::string_view text) {
    std::vector<std::string_view> lines;
    std::size_t start = 0, i = 0;
    const std::size_t n = text.size();
    while (i < n) {
        char c = text[i];
        if (c == '\r' || c == '\n') {
            lines.push_back(text.substr(start, i - start));
            i += (c == '\r' && i + 1 < n && text[i + 1] == '\n') ? 2 : 1;
            start = i;
        } else {
            ++i;
        }
    }
    if (start < n) lines.push_back(text.substr(start));
    return lines;
}

std::vector<std::string> SplitLines(std::string_view text) {
    std::vector<std::string> lines;
    for (std::string_view v : SplitLineViews(text)) lines.emplace_back(v);
    return lines;
}

std::optional<std::vector<std::string>> LoadBlockLines(const BlockStore& store, std::string_view name) {
    auto raw = store.find(name);
    if (!raw) return std::nullopt;
    return SplitLines(BlockText(*raw));
}

}  // namespace kx
