// The original-entry-point finder: a static guess at where a packed image
// hands control to the program it carries, read from the file alone (the
// image is never loaded or run).
//
// An entry point that matches no packer pattern is taken as the original
// one. When a packer pattern matches, the finder looks in the entry point's
// section for the stub's tail jump: a `popad` (61) followed within a few bytes
// by a `jmp rel32` (E9), or a `push imm32` / `ret` pair (68 xx xx xx xx C3).
// Its target is the answer. Anything else has no answer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/byte_view.h"
#include "core/pe.h"
#include "core/pe_signatures.h"

namespace kx {

namespace oep_limits {
// Bytes searched for the tail jump, from the entry point on. Packer stubs
// that end in a readable tail jump are a few hundred bytes to a few KiB
// long; 64 KiB covers them with room while keeping the search cheap on a
// section full of compressed data.
inline constexpr std::uint32_t kMaxStubScan = 64 * 1024;
// How far after a `popad` its `jmp rel32` may start. Stubs clear the stack
// or test a flag between the two (UPX-style stubs use 13 bytes).
inline constexpr std::uint32_t kPopadReach = 16;
}  // namespace oep_limits

enum class OepOutcome {
    NotPe,           // not a PE image (or no file)
    NoEntrySection,  // the entry point lies in no section's raw data, or past the end of the file
    NoPacker,        // no packer pattern matches: the entry point is the original one
    TailJump,        // a packer matched and its tail jump was found
    NoTailJump,      // a packer matched but no tail jump was found
    AddressWraps,    // image base + RVA passes 2^64 (a broken PE32+ image base)
};

enum class TailJumpKind { PopadJmp, PushRet };

struct OepFinding {
    OepOutcome Outcome = OepOutcome::NotPe;
    // The original entry point as a virtual address (image base added) when
    // the outcome is NoPacker or TailJump; 0 otherwise.
    std::uint64_t Address = 0;
    std::optional<TailJumpKind> Jump;
    // The name line of the matched pattern (a compiler's name when the
    // outcome is NoPacker and the entry point matched a compiler pattern).
    std::string MatchedName;
};

// True when a signature name names a compiler, linker or runtime rather than
// a packer. A heuristic over the name's leading part (see the .cpp).
bool NamesCompiler(std::string_view name);

// The tail jump of the stub that starts at the entry point: searched in the
// entry point's section raw data from the entry point on, at most
// kMaxStubScan bytes, first match in file order. A target counts only when it
// lies inside the image (below SizeOfImage) and outside the stub's own bytes
// (from the entry point to the end of the jump). Returns the target's RVA.
struct TailJump {
    TailJumpKind Kind;
    std::uint32_t TargetRva = 0;
};
std::optional<TailJump> FindTailJump(ByteView view, const PeImage& image);

// The whole finder over one file's bytes.
OepFinding FindOriginalEntryPoint(ByteView view, const PeSignatureList& signatures);

}  // namespace kx
