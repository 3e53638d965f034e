// A look into the start of a compressed stream: what a gzip, xz, bzip2,
// zstd, lzip or LZMA file holds once decompressed (a tar archive, a
// PostScript document...). The core knows the streams by their first bytes;
// the decoding itself is done by well-kept libraries that the platform layer
// hands in through StreamPeeker, so the core stays standard library only. A
// build without a library simply cannot look into that kind of stream.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "core/byte_view.h"

namespace kx {

enum class StreamKind { Gzip, Xz, Bzip2, Zstd, Lzip, Lzma };

// The most a look decompresses: enough for a tar header (512 bytes) or a
// document's first line many times over, little enough to take a few
// milliseconds at most.
inline constexpr std::size_t StreamPeekBytes = 65536;
// The most compressed input a look hands to the decoder: far more than the
// look's output can need at any sane ratio, and a bound on the work for
// input that never yields output.
inline constexpr std::size_t StreamPeekInputBytes = 1u << 20;

// The kind of compressed stream that `file` begins with, by its magic bytes;
// absent for anything else.
std::optional<StreamKind> CompressedStreamKind(ByteView file);

class StreamPeeker {
public:
    virtual ~StreamPeeker() = default;
    // Whether this build can decode streams of this kind.
    virtual bool canPeek(StreamKind kind) const = 0;
    // Up to `limit` bytes from the start of the decompressed stream held by
    // `input` (its compressed bytes from the start). Absent when this build
    // cannot decode the kind, or the stream is broken before any output;
    // a stream cut short gives what came out before the cut.
    virtual std::optional<std::string> peek(StreamKind kind, ByteView input, std::size_t limit) const = 0;
};

}  // namespace kx
