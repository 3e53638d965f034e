// libFuzzer harness for the header and content analysis with the shipped
// header table: the input is a file's bytes. The one-pass matcher must give
// exactly the entries of the direct, string-by-string rule (with and without
// the content strings); the ranking and the rename decision must hold their
// shape for the file's own best extension, another one and none.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/blocks.h"
#include "core/content_checks.h"
#include "core/header_match.h"
#include "fuzz/shipped_blocks.h"

namespace {

struct Table {
    kx::HeaderSignatureTable owned;
    std::unique_ptr<kx::ContentStringIndex> index;
};

const Table& Shipped() {
    static const Table t = [] {
        Table x;
        const auto lines = kx::LoadBlockLines(kxfuzz::ShippedBlocks(), "HEADERSIGS");
        x.owned = kx::SplitHeaderSignatureTable(*lines);
        x.index = std::make_unique<kx::ContentStringIndex>(kx::HeaderTableRef(x.owned));
        x.index->prepare();  // every search below goes through the one-pass automaton
        return x;
    }();
    return t;
}

void Check(bool ok) {
    if (!ok) __builtin_trap();
}

void CheckRanking(const std::vector<std::uint32_t>& matches, const std::string& shown, kx::HeaderTableRef table) {
    const kx::HeaderRanking rank = kx::RankHeaderMatches(matches, shown, table);
    Check(rank.Percentages.size() == matches.size());
    Check(rank.Best.has_value() == !matches.empty());
    if (matches.empty()) return;
    Check(*rank.Best < matches.size());
    int sum = 0;
    for (int p : rank.Percentages) {
        Check(p >= 1 && p <= 99);
        sum += p;
    }
    const int n = static_cast<int>(matches.size());
    Check(sum >= 100 - n && sum <= 100 + n);  // rounding and the 1/99 bounds
    // No match has a longer signature than the best, unless the best was
    // chosen for carrying the file's extension.
    const kx::HeaderType best = kx::SplitTypeLine(table.HeaderTypeList[matches[*rank.Best]]);
    const std::string display = kx::ExtensionDisplay(best.Extensions);
    const bool preferred = !shown.empty() && display.find(shown) != std::string::npos;
    if (!preferred)
        for (std::uint32_t k : matches)
            Check(kx::SignatureRankLength(table.HeaderHexList[k]) <=
                  kx::SignatureRankLength(table.HeaderHexList[matches[*rank.Best]]));

    // The rename decision for a file in a folder with that extension.
    const std::string path = "/tmp/dir.d/file" + shown;
    const auto fix = kx::CheckExtension(path, shown, display, best.FileType);
    const bool accepted = shown.size() > 1 && display.find(shown.substr(1)) != std::string::npos;
    // A best match without a usual extension (shown as ".") offers nothing.
    Check(fix.has_value() == (!accepted && display != "."));
    if (!fix) return;
    Check(fix->NewPath.rfind("/tmp/dir.d/file", 0) == 0);  // same folder, same stem
    Check(fix->NewPath.size() >= fix->NewFileName.size() &&
          fix->NewPath.compare(fix->NewPath.size() - fix->NewFileName.size(), std::string::npos, fix->NewFileName) == 0);
    Check(fix->NewFileName.find('/') == std::string::npos || fix->NewFileName.empty());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const Table& t = Shipped();
    const kx::HeaderTableRef table(t.owned);
    const kx::ByteView file(data, size);
    const std::string hex = kx::MakeHeaderHexText(file);
    const std::string content = kx::MakeContentText(file);
    Check(hex.size() == 2 * std::min<std::size_t>(size, kx::HeaderWindowBytes));
    const kx::TextStructure structure = kx::ReadTextStructure(file);
    const kx::ContentChecks checks(file);  // no stream decoders here: those checks never hold
    for (const bool skip : {false, true}) {
        const auto fast = kx::MatchHeaderSignatures(hex, content, skip, table, *t.index, &structure, &checks);
        Check(fast == kx::MatchHeaderSignaturesDirect(hex, content, skip, table, &structure, &checks));
        Check(fast == kx::AnalyzeFileHeader(file, skip, table, *t.index));
        if (skip) continue;
        // The file's own best extension, an unrelated one, and none.
        std::string own;
        if (!fast.empty()) {
            const kx::HeaderType type = kx::SplitTypeLine(table.HeaderTypeList[fast.back()]);
            own = "." + kx::AsciiUpper(type.Extensions.substr(0, type.Extensions.find('/')));
        }
        for (const std::string& shown : {own, std::string(".TXT"), std::string()}) CheckRanking(fast, shown, table);
    }
    return 0;
}
