// libFuzzer harness over the whole PE path: validation, the header model and
// its page texts, imports, exports, the entry-point detection against the
// shipped signature database, the hardcore window and scan, and the PE
// details (resources, Rich header, CLR, debug, TLS, certificate table). It also checks
// that the prepared signature patterns give the same answers as the plain
// mask rule (a disagreement stops the run).
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>

#include "core/authenticode.h"
#include "core/hardcore.h"
#include "core/oep_finder.h"
#include "core/pe.h"
#include "core/pe_analysis.h"
#include "core/pe_details.h"
#include "core/pe_pattern.h"
#include "core/pe_signatures.h"

namespace {

const kx::PeSignatureList& Signatures() {
    static const kx::PeSignatureList list = [] {
        std::ifstream in(KX_SOURCE_DIR "/data/blocks/PESIGS.txt", std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        // A few patterns of every shape beside the shipped ones.
        text << "\r\n[Any]\r\n??\r\n[Star]\r\nE8*C3\r\n[Set]\r\n[0-7]?E8*\r\n[Half]\r\n6A00E8??0?0000\r\n";
        return kx::LoadPeSignatureListText(text.str());
    }();
    return list;
}

void CheckPatternAgreement(const std::uint8_t* data, std::size_t size) {
    // First byte: pattern length; then the pattern text; the rest is the text's bytes.
    if (size < 2) return;
    const std::size_t n = std::min<std::size_t>(data[0] % 48, size - 1);
    const std::string pattern(reinterpret_cast<const char*>(data + 1), n);
    const std::size_t restSize = std::min<std::size_t>(size - 1 - n, 64);
    const std::string hex = kx::HexText(data + 1 + n, restSize);
    const kx::HexPattern p(pattern);
    const bool occurs = kx::MatchesMask(hex, "*" + pattern + "*") == kx::MaskResult::Match;
    const bool anchored = hex.size() >= pattern.size() &&
                          kx::MatchesMask(hex.substr(0, pattern.size()), pattern) == kx::MaskResult::Match;
    if (p.OccursIn(hex) != occurs || p.MatchesAt(hex) != anchored) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const kx::ByteView view(data, size);
    CheckPatternAgreement(data, size);
    // The signature reader on the raw bytes (a DER walk of its own).
    if (const auto facts = kx::ReadAuthenticode(view); facts && facts->Digest.size() > size) __builtin_trap();
    if (!kx::IsValidPE(view)) return 0;
    const auto analysis = kx::AnalyzePe(view, Signatures());
    if (!analysis) __builtin_trap();  // IsValidPE and the reader must agree
    const kx::PeMainInfoText text = kx::FormatPeMainInfo(analysis->Image);
    std::size_t total = text.EntryPointRAW.size() + text.Sections.size() + text.Directories.size();
    for (const auto& lib : analysis->Imports.Libraries)
        for (const auto& f : lib.Functions) total += f.Name.size() + lib.LibraryName.size();
    for (const auto& e : analysis->Exports.ExportList) total += e.Name.size();
    const kx::HardcoreWindow window = kx::GetHardcoreWindow(view, analysis->Image);
    const kx::HardcoreScan scan =
        kx::ScanHardcore(kx::ByteView(window.Bytes.data(), window.Bytes.size()), Signatures());
    total += kx::HardcoreMessage(kx::HardcoreResult(scan)).size();
    // The OEP finder, and its tail-jump search whether or not a packer matched.
    const kx::OepFinding oep = kx::FindOriginalEntryPoint(view, Signatures());
    if (const auto jump = kx::FindTailJump(view, analysis->Image); jump && jump->TargetRva >= analysis->Image.SizeOfImage)
        __builtin_trap();
    total += oep.MatchedName.size();
    // The details: hashes need a provider and stay absent here; every reader runs.
    const kx::PeDetails details = kx::ReadPeDetails(view, size, analysis->Image, analysis->Imports, nullptr);
    if (details.EntropyProfile.size() > kx::pe_limits::kEntropyBlocks || details.Entropy > 8.0 + 1e-9) __builtin_trap();
    for (const auto& v : details.Resources.Versions) total += v.StringTables.size();
    total += details.Resources.Types.size() + details.SectionEntropy.size();
    if (window.Bytes.size() > kx::pe_limits::kHardcoreWindow || total == 0) __builtin_trap();
    return 0;
}
