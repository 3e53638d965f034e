#include "core/pe_analysis.h"

namespace kx {

std::optional<PeAnalysis> AnalyzePe(ByteView view, const PeSignatureList& signatures) {
    auto image = ReadPeImage(view);
    if (!image) return std::nullopt;
    PeAnalysis a;
    a.Image = std::move(*image);
    a.Imports = BuildImportList(view, a.Image);
    a.Exports = BuildExportList(view, a.Image);
    a.Detection = DetectEntryPoint(view, a.Image, signatures);
    return a;
}

}  // namespace kx
