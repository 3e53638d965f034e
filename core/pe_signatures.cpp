#include "core/pe_signatures.h"

#include <algorithm>

#include "core/blocks.h"

namespace kx {

PeSignatureList LoadPeSignatureList(const std::vector<std::string>& lines) {
    PeSignatureList list;
    const std::size_t pairs = lines.size() / 2;
    list.OddLineDropped = lines.size() % 2 != 0;
    list.Entries.reserve(pairs);
    for (std::size_t k = 0; k < pairs; ++k) {
        PeSignature sig;
        sig.Name = lines[2 * k];
        const std::string& pattern = lines[2 * k + 1];
        sig.Cut = pattern.size() > pe_limits::kPatternCut;
        sig.Pattern = pattern.substr(0, pe_limits::kPatternCut);
        sig.Compiled = HexPattern(sig.Pattern);
        if (sig.Cut) ++list.CutCount;
        list.Entries.push_back(std::move(sig));
    }
    return list;
}

PeSignatureList LoadPeSignatureListText(std::string_view text) { return LoadPeSignatureList(SplitLines(text)); }

EntryPointDetection DetectAtEntryPoint(ByteView window, const PeSignatureList& list) {
    EntryPointDetection d;
    const ByteView bytes = window.clamp(0, pe_limits::kEntryWindow);
    d.WindowShort = bytes.size() < pe_limits::kEntryWindow;
    const std::string hex = HexText(bytes.data(), static_cast<std::size_t>(bytes.size()));
    for (std::size_t k = 0; k < list.Entries.size(); ++k) {
        const HexPattern& p = list.Entries[k].Compiled;
        if (p.length() > d.Length && p.MatchesAt(hex)) {
            d.Length = p.length();
            d.Index = k;
            d.Text = list.Entries[k].Name;
        }
    }
    return d;
}

EntryPointDetection DetectEntryPoint(ByteView view, const PeImage& image, const PeSignatureList& list) {
    if (!image.EntryPoint.RawOffset) {
        EntryPointDetection d;
        d.NoRawOffset = true;
        return d;
    }
    EntryPointDetection d = DetectAtEntryPoint(view.tail(*image.EntryPoint.RawOffset), list);
    return d;
}

}  // namespace kx
