/*
 * Copies a window of bytes from the entry point's file offset, then tests each database pattern,
 * in database order, against the window's hexadecimal text. Hits are keyed by their "length-name"
 * text, stably sorted by the weighted order and kept once per equal key. The result and message
 * functions turn the sorted hits into CR LF lines and the box text.
 */
#include "core/hardcore.h"

#include <algorithm>

#include "core/text_rules.h"

namespace kx {

namespace {

// Weight of a character in the hit order: punctuation and other signs first,
// then digits, then letters (case folded); bytes above 127 after the letters.
int Weight(unsigned char c) {
    // Folding first gives 'a' and 'A' the same weight; digits land at 0x130 to 0x139, below every
    // letter.
    c = static_cast<unsigned char>(AsciiUpperChar(static_cast<char>(c)));
    if (c >= '0' && c <= '9') return 0x100 + c;
    if (c >= 'A' && c <= 'Z') return 0x200 + c;
    if (c >= 0x80) return 0x300 + c;
    return c;
}

int CompareWeighted(std::string_view a, std::string_view b, bool skipHyphens) {
    std::size_t i = 0, j = 0;
    for (;;) {
        // Hyphens are skipped on both sides, so "12-AB" and "12AB" tie here and the second pass
        // decides.
        if (skipHyphens) {
            while (i < a.size() && a[i] == '-') ++i;
            while (j < b.size() && b[j] == '-') ++j;
        }
        // An ended text sorts first: "5-A" against "5-AB" gives 0 - 1 = -1, and both ended gives
        // 0.
        if (i == a.size() || j == b.size()) return (i == a.size() ? 0 : 1) - (j == b.size() ? 0 : 1);
        const int d = Weight(static_cast<unsigned char>(a[i])) - Weight(static_cast<unsigned char>(b[j]));
        if (d != 0) return d;
        ++i;
        ++j;
    }
}

}  // namespace

std::string HardcoreHit::Key() const { return std::to_string(Length) + "-" + Name; }

int CompareHitText(std::string_view a, std::string_view b) {
    const int d = CompareWeighted(a, b, true);
    return d != 0 ? d : CompareWeighted(a, b, false);
}

HardcoreWindow GetHardcoreWindow(ByteView view, const PeImage& image) {
    HardcoreWindow w;
    const auto index = FindSection(image.SectionList, image.EntryPoint.Rva);
    if (!index) return w;
    w.SectionFound = true;
    const SectionInfo& s = image.SectionList[*index];
    // Raw start plus the distance into the section, e.g. 0x400 + (0x1234 - 0x1000) = 0x634, summed
    // in 64 bits.
    const std::uint64_t start = std::uint64_t{s.PointerToRawData} + (image.EntryPoint.Rva - s.VirtualAddress);
    const std::uint64_t length = std::min<std::uint64_t>(s.SizeOfRawData, pe_limits::kHardcoreWindow);
    const ByteView bytes = view.clamp(start, length);
    w.CutAtEnd = bytes.size() < length;
    w.Bytes.assign(bytes.data(), bytes.data() + bytes.size());
    return w;
}

HardcoreScan ScanHardcore(ByteView window, const PeSignatureList& list, const std::atomic<bool>* cancel) {
    HardcoreScan scan;
    const ByteView bytes = window.clamp(0, pe_limits::kHardcoreWindow);
    // Patterns are matched against two hex digits per byte, not against the raw bytes.
    const std::string hex = HexText(bytes.data(), static_cast<std::size_t>(bytes.size()));
    struct Found {
        HardcoreHit hit;
        std::string key;
    };
    std::vector<Found> found;
    const std::span<const HexPattern> compiled = list.Compiled();
    for (std::size_t k = 0; k < list.Entries.size(); ++k) {
        const PeSignature& sig = list.Entries[k];
        if (cancel && cancel->load(std::memory_order_relaxed)) {
            scan.Cancelled = true;
            break;
        }
        // compiled[k] belongs to Entries[k]; one that is not valid ends the scan instead of being
        // skipped.
        if (!compiled[k].valid()) {
            scan.Failed = true;
            break;
        }
        ++scan.PatternsTested;
        if (hex.empty() || !compiled[k].OccursIn(hex)) continue;
        // A 16-character pattern gives Length 8.
        HardcoreHit hit{sig.Pattern.size() / 2, sig.Name};
        std::string key = hit.Key();
        found.push_back({std::move(hit), std::move(key)});
    }
    // Keep the first of hits that compare equal (database order), then sort.
    std::stable_sort(found.begin(), found.end(),
                     [](const Found& a, const Found& b) { return CompareHitText(a.key, b.key) < 0; });
    for (std::size_t i = 0; i < found.size(); ++i) {
        // Equal keys are adjacent after the sort, so comparing with the previous element drops
        // repeats; a non-empty Hits implies i is at least 1.
        if (!scan.Hits.empty() && CompareHitText(found[i - 1].key, found[i].key) == 0) continue;
        scan.Hits.push_back(std::move(found[i].hit));
    }
    return scan;
}

std::string HardcoreResult(const HardcoreScan& scan) {
    std::string out;
    for (const HardcoreHit& h : scan.Hits)
        out += h.Name + " --> Signature length: " + std::to_string(h.Length) + " characters.\r\n";
    return out;
}

std::string HardcoreMessage(std::string_view hardcoreResult) {
    if (hardcoreResult.empty()) return kNothingFound;
    // "\r\r" leaves an empty line between the result and the note.
    return std::string(hardcoreResult) + "\r\r" +
           "NOTE: Longer signatures indicate a higher probability that that is the " + "\r" +
           "packer/cryptor/compressor that processed the file.";
}

}  // namespace kx
