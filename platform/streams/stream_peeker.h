// The decoders behind the core's look into compressed streams: zlib, liblzma
// (xz, lzip and LZMA-alone), libbz2 and libzstd, each where this build has
// the library (the build defines KX_HAVE_ZLIB, KX_HAVE_LZMA, KX_HAVE_BZIP2
// and KX_HAVE_ZSTD for the ones it found).
#pragma once

#include "core/stream_peek.h"

namespace kx {

class LibraryStreamPeeker final : public StreamPeeker {
public:
    bool canPeek(StreamKind kind) const override;
    std::optional<std::string> peek(StreamKind kind, ByteView input, std::size_t limit) const override;
};

// The decoders of this build, for every face to hand to the analysis.
const StreamPeeker& PlatformStreamPeeker();

}  // namespace kx
