// The hardcore scan: every PE signature searched at every half-byte position
// of a window of up to 1,000 bytes from the entry point.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/byte_view.h"
#include "core/pe.h"
#include "core/pe_signatures.h"

namespace kx {

// Texts of the scan's messages (a line break is a single CR).
inline constexpr const char* kHardcoreHelp =
    "Kestrix searches for the signatures of hundreds of packers/compressors/cryptors at the Entrypoint.\r\r"
    "The \"Hardcore Detection\" does a complete scan of the section at the EntryPoint for the known signatures. "
    "You should use this mode as a last option as the small signatures often tend to occur a lot in many files "
    "and so erroneous outputs may result.\r\r"
    "In result, it will display a list of packers/cryptors/compressors whose signatures have been found in the PE "
    "and the length of each packer/cryptor/compressor.\r"
    "Longer signatures indicate a higher probability that that is the packer/cryptor/compressor that processed the "
    "file.";
inline constexpr const char* kHardcoreBusyCaption = "Searching ...";
inline constexpr const char* kHardcoreCaption = "Hardcore packer/cryptor/compressor detection";
inline constexpr const char* kHardcoreError = "An unknown error has occured.";

// The scanned bytes: a private copy, so a scan never depends on the mapping.
struct HardcoreWindow {
    std::vector<std::uint8_t> Bytes;
    // False when no section holds the entry point (FindSection): no window.
    bool SectionFound = false;
    // The window stopped at the end of the file before min(SizeOfRawData, 1000) bytes.
    bool CutAtEnd = false;
};

// The window: from PointerToRawData + (EntryPoint.Rva - VirtualAddress) of the
// section FindSection gives for the entry point, min(SizeOfRawData, 1000)
// bytes long, cut at the end of the view.
HardcoreWindow GetHardcoreWindow(ByteView view, const PeImage& image);

// One hit: the pattern's length in whole bytes (characters / 2) and the name line.
struct HardcoreHit {
    std::size_t Length = 0;
    std::string Name;
    // "N-name", the text by which hits are ordered.
    std::string Key() const;
};

// The order of hits, on their "N-name" texts: letter case ignored,
// punctuation before digits before letters, a hyphen weighing nothing unless
// all else is equal. Returns <0, 0 or >0; 0 means the same hit.
int CompareHitText(std::string_view a, std::string_view b);

struct HardcoreScan {
    std::vector<HardcoreHit> Hits;  // sorted by CompareHitText, equal ones kept once
    bool Failed = false;            // an invalid mask ended the scan; the hits so far stay
    bool Cancelled = false;         // the cancel flag ended the scan; the hits so far stay
    std::size_t PatternsTested = 0;
};

// Searches `window` for every pattern of `list` ("*" + pattern + "*" as the
// mask over the window's hexadecimal text). `cancel`, when given, is read
// between patterns.
HardcoreScan ScanHardcore(ByteView window, const PeSignatureList& list, const std::atomic<bool>* cancel = nullptr);

// The scan's result text: per hit, in order, name + " --> Signature length: "
// + N + " characters." and CR LF. Empty when there is no hit.
std::string HardcoreResult(const HardcoreScan& scan);

// The text of the box that shows the result: "Nothing found" for an empty
// result, else the result followed by the note on longer signatures.
std::string HardcoreMessage(std::string_view hardcoreResult);

}  // namespace kx
