#include "core/oep_finder.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "core/blocks.h"

namespace kx {

namespace {

constexpr std::uint8_t kPopad = 0x61;
constexpr std::uint8_t kJmpRel32 = 0xE9;
constexpr std::uint8_t kPushImm32 = 0x68;
constexpr std::uint8_t kRet = 0xC3;
constexpr std::uint32_t kJmpRel32Size = 5;
constexpr std::uint32_t kPushRetSize = 6;

// Heuristic: the signature database names compilers, linkers and runtimes as
// well as packers, and an entry point that matches a compiler's start-up code
// is the program's own. A name counts as a compiler's when its leading part
// (before the first "(", "[" or "->", which add versions, authors or, for
// packers, the compiler of the packed program) holds one of these words,
// compared without regard to case. Kept short on purpose: every other match
// is treated as a packer.
constexpr std::array<std::string_view, 15> kCompilerWords = {
    "Visual C", "Visual Basic", "Microsoft C", "Delphi", "Borland", "Pascal", "Watcom", "MinGW",
    "MingWin",  "GCC",          "LCC",         "MASM",   "FORTRAN", "Linker", ".NET",
};

bool ContainsNoCase(std::string_view text, std::string_view word) {
    if (word.size() > text.size()) return false;
    for (std::size_t i = 0; i + word.size() <= text.size(); ++i)
        if (EqualsNoCase(text.substr(i, word.size()), word)) return true;
    return false;
}

// The stub's own bytes run from the entry point to the end of its tail jump.
bool AcceptableTarget(const PeImage& image, std::int64_t target, std::uint64_t stubEndRva) {
    if (target < 0 || target >= static_cast<std::int64_t>(image.SizeOfImage)) return false;
    const auto t = static_cast<std::uint64_t>(target);
    return t < image.EntryPoint.Rva || t >= stubEndRva;
}

// ImageBase + rva, or absent when a PE32+ image base so close to 2^64 makes
// the sum wrap.
std::optional<std::uint64_t> VirtualAddress(const PeImage& image, std::uint32_t rva) {
    if (image.ImageBase > UINT64_MAX - rva) return std::nullopt;
    return image.ImageBase + rva;
}

OepFinding Answer(const PeImage& image, OepFinding f, std::uint32_t rva) {
    if (const auto va = VirtualAddress(image, rva)) {
        f.Address = *va;
    } else {
        f.Outcome = OepOutcome::AddressWraps;
    }
    return f;
}

}  // namespace

bool NamesCompiler(std::string_view name) {
    if (!name.empty() && name.front() == '[') name.remove_prefix(1);
    std::size_t cut = name.size();
    for (std::string_view sep : {"(", "[", "->"}) {
        const std::size_t at = name.find(sep);
        if (at != std::string_view::npos && at < cut) cut = at;
    }
    const std::string_view head = name.substr(0, cut);
    for (std::string_view w : kCompilerWords)
        if (ContainsNoCase(head, w)) return true;
    return false;
}

std::optional<TailJump> FindTailJump(ByteView view, const PeImage& image) {
    const std::uint32_t ep = image.EntryPoint.Rva;
    // The section whose raw data holds the entry point, by the same rule as
    // RvaToFileOffset (first in table order).
    const auto index = FindRawSection(image.SectionList, ep);
    if (!index) return std::nullopt;
    const SectionInfo* section = &image.SectionList[*index];
    const std::uint64_t start = std::uint64_t{section->PointerToRawData} + (ep - section->VirtualAddress);
    const std::uint64_t sectionEnd = std::uint64_t{section->PointerToRawData} + section->SizeOfRawData;
    if (start >= sectionEnd) return std::nullopt;
    const std::uint64_t length = std::min<std::uint64_t>(sectionEnd - start, oep_limits::kMaxStubScan);
    const ByteView stub = view.clamp(start, length);  // cut at the end of the file

    for (std::uint64_t k = 0; k < stub.size(); ++k) {
        const std::uint8_t op = *stub.u8(k);
        if (op == kPopad) {
            for (std::uint64_t j = k + 1; j <= k + oep_limits::kPopadReach; ++j) {
                if (stub.u8(j) != kJmpRel32) continue;
                const auto rel = stub.u32le(j + 1);
                if (!rel) break;  // the jump's operand leaves the section
                const std::uint64_t endRva = ep + j + kJmpRel32Size;
                const std::int64_t target = static_cast<std::int64_t>(endRva) + static_cast<std::int32_t>(*rel);
                if (AcceptableTarget(image, target, endRva))
                    return TailJump{TailJumpKind::PopadJmp, static_cast<std::uint32_t>(target)};
            }
        } else if (op == kPushImm32 && stub.u8(k + 5) == kRet) {
            const std::uint32_t imm = *stub.u32le(k + 1);
            // In 64-bit code the pushed value is the immediate sign-extended.
            const std::uint64_t va = image.Pe32Plus
                                         ? static_cast<std::uint64_t>(static_cast<std::int64_t>(static_cast<std::int32_t>(imm)))
                                         : imm;
            if (va < image.ImageBase || va - image.ImageBase >= image.SizeOfImage) continue;
            const std::uint64_t endRva = ep + k + kPushRetSize;
            if (AcceptableTarget(image, static_cast<std::int64_t>(va - image.ImageBase), endRva))
                return TailJump{TailJumpKind::PushRet, static_cast<std::uint32_t>(va - image.ImageBase)};
        }
    }
    return std::nullopt;
}

OepFinding FindOriginalEntryPoint(ByteView view, const PeSignatureList& signatures) {
    OepFinding f;
    const std::optional<PeImage> image = ReadPeImage(view);
    if (!image) return f;
    if (!image->EntryPoint.RawOffset || *image->EntryPoint.RawOffset >= view.size()) {
        f.Outcome = OepOutcome::NoEntrySection;
        return f;
    }
    const EntryPointDetection d = DetectEntryPoint(view, *image, signatures);
    if (d.Index) f.MatchedName = d.Text;
    if (!d.Index || NamesCompiler(d.Text)) {
        f.Outcome = OepOutcome::NoPacker;
        return Answer(*image, f, image->EntryPoint.Rva);
    }
    const std::optional<TailJump> jump = FindTailJump(view, *image);
    if (!jump) {
        f.Outcome = OepOutcome::NoTailJump;
        return f;
    }
    f.Outcome = OepOutcome::TailJump;
    f.Jump = jump->Kind;
    return Answer(*image, f, jump->TargetRva);
}

}  // namespace kx
