/*
 * Decodes the first bytes of a gzip, xz, lzip, LZMA-alone, bzip2 or zstd stream with whichever of
 * zlib, liblzma, libbz2 and libzstd this build includes. peek turns away a zero limit, empty input
 * or a kind canPeek refuses, then caps the limit at StreamPeekBytes, narrows the input with clamp
 * and hands both to one helper per library. Each helper fills a string preallocated to the limit,
 * using at most kMaxRounds library calls, and stops at the library's end, error or stall. It then
 * releases its decoder state and passes the count of bytes made to Result.
 */
#include "platform/streams/stream_peeker.h"

#include <algorithm>
#include <climits>

#ifdef KX_HAVE_ZLIB
#include <zlib.h>
#endif
#ifdef KX_HAVE_LZMA
#include <lzma.h>
#endif
#ifdef KX_HAVE_BZIP2
#include <bzlib.h>
#endif
#ifdef KX_HAVE_ZSTD
#include <zstd.h>
#endif

namespace kx {

namespace {

// Every decoder is called in a loop that must make progress each round; a
// look that needs more rounds than this is given up with what came out.
constexpr int kMaxRounds = 64;
// Memory a decoder may take for its dictionary or window: xz -9 and zstd
// -19 stay below it; a stream that asks for more is not looked into.
constexpr std::uint64_t kMaxDecoderMemory = 128ull << 20;
// This is 2^27 bytes, the same 128 MiB as kMaxDecoderMemory; a zstd frame that needs a larger
// window fails to decode instead of allocating it.
constexpr int kZstdMaxWindowLog = 27;  // 128 MiB

// Input lengths handed to a C interface whose counts are `unsigned int`.
unsigned int UIntLength(std::uint64_t n) { return static_cast<unsigned int>(std::min<std::uint64_t>(n, UINT_MAX)); }

// Shrinks the preallocated buffer to the bytes actually decoded, and turns nothing decoded into no
// value, so empty output and failure look alike: limit 4096 with 100 bytes made gives a 100-byte
// string.
std::optional<std::string> Result(std::string out, std::size_t made) {
    if (made == 0) return std::nullopt;
    out.resize(made);
    return out;
}

#ifdef KX_HAVE_ZLIB
std::optional<std::string> PeekGzip(ByteView input, std::size_t limit) {
    z_stream z{};
    // Adding 16 to the window bits makes zlib expect a gzip header and trailer rather than a bare
    // zlib stream.
    if (inflateInit2(&z, 16 + MAX_WBITS) != Z_OK) return std::nullopt;
    std::string out(limit, '\0');
    z.next_in = const_cast<Bytef*>(input.data());
    z.avail_in = UIntLength(input.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = UIntLength(limit);
    for (int round = 0; round < kMaxRounds && z.avail_out > 0; ++round) {
        const int rc = inflate(&z, Z_NO_FLUSH);
        if (rc != Z_OK) break;  // the end, an error, or no progress possible
    }
    const std::size_t made = limit - z.avail_out;
    inflateEnd(&z);
    return Result(std::move(out), made);
}
#endif

#ifdef KX_HAVE_LZMA
std::optional<std::string> PeekLzma(StreamKind kind, ByteView input, std::size_t limit) {
    lzma_stream s = LZMA_STREAM_INIT;
    lzma_ret rc = LZMA_PROG_ERROR;
    // The kind picks the liblzma front end; any other kind leaves rc at LZMA_PROG_ERROR and yields
    // no value. A stream that needs more than kMaxDecoderMemory makes lzma_code fail, which ends
    // the loop.
    switch (kind) {
    case StreamKind::Xz: rc = lzma_stream_decoder(&s, kMaxDecoderMemory, 0); break;
    case StreamKind::Lzip: rc = lzma_lzip_decoder(&s, kMaxDecoderMemory, 0); break;
    case StreamKind::Lzma: rc = lzma_alone_decoder(&s, kMaxDecoderMemory); break;
    default: break;
    }
    if (rc != LZMA_OK) {
        lzma_end(&s);
        return std::nullopt;
    }
    std::string out(limit, '\0');
    s.next_in = input.data();
    s.avail_in = static_cast<std::size_t>(input.size());
    s.next_out = reinterpret_cast<std::uint8_t*>(out.data());
    s.avail_out = limit;
    for (int round = 0; round < kMaxRounds && s.avail_out > 0; ++round) {
        // All the input is there from the start: once it is used up, only
        // what the decoder holds back is still to come.
        if (lzma_code(&s, s.avail_in == 0 ? LZMA_FINISH : LZMA_RUN) != LZMA_OK) break;
    }
    const std::size_t made = limit - s.avail_out;
    lzma_end(&s);
    return Result(std::move(out), made);
}
#endif

#ifdef KX_HAVE_BZIP2
std::optional<std::string> PeekBzip2(ByteView input, std::size_t limit) {
    bz_stream b{};
    if (BZ2_bzDecompressInit(&b, 0, 0) != BZ_OK) return std::nullopt;
    std::string out(limit, '\0');
    b.next_in = const_cast<char*>(reinterpret_cast<const char*>(input.data()));
    b.avail_in = UIntLength(input.size());
    b.next_out = out.data();
    b.avail_out = UIntLength(limit);
    for (int round = 0; round < kMaxRounds && b.avail_out > 0; ++round) {
        // BZ2_bzDecompress can answer BZ_OK without writing anything once its input runs out, so
        // an unchanged avail_out ends the loop instead of spending the remaining rounds.
        const unsigned int before = b.avail_out;
        if (BZ2_bzDecompress(&b) != BZ_OK || b.avail_out == before) break;
    }
    const std::size_t made = limit - b.avail_out;
    BZ2_bzDecompressEnd(&b);
    return Result(std::move(out), made);
}
#endif

#ifdef KX_HAVE_ZSTD
std::optional<std::string> PeekZstd(ByteView input, std::size_t limit) {
    ZSTD_DCtx* d = ZSTD_createDCtx();
    if (!d) return std::nullopt;
    ZSTD_DCtx_setParameter(d, ZSTD_d_windowLogMax, kZstdMaxWindowLog);
    std::string out(limit, '\0');
    ZSTD_inBuffer in{input.data(), static_cast<std::size_t>(input.size()), 0};
    ZSTD_outBuffer o{out.data(), limit, 0};
    for (int round = 0; round < kMaxRounds && o.pos < o.size; ++round) {
        const std::size_t rc = ZSTD_decompressStream(d, &o, &in);
        // Stops at an error, when rc is 0 (a frame fully decoded and flushed), or once all input
        // has been consumed.
        if (ZSTD_isError(rc) || rc == 0 || in.pos == in.size) break;
    }
    const std::size_t made = o.pos;
    ZSTD_freeDCtx(d);
    return Result(std::move(out), made);
}
#endif

}  // namespace

// These preprocessor guards match those in peek, so a kind is reported as peekable only when its
// decoder is compiled in.
bool LibraryStreamPeeker::canPeek(StreamKind kind) const {
    switch (kind) {
#ifdef KX_HAVE_ZLIB
    case StreamKind::Gzip: return true;
#endif
#ifdef KX_HAVE_LZMA
    case StreamKind::Xz:
    case StreamKind::Lzip:
    case StreamKind::Lzma: return true;
#endif
#ifdef KX_HAVE_BZIP2
    case StreamKind::Bzip2: return true;
#endif
#ifdef KX_HAVE_ZSTD
    case StreamKind::Zstd: return true;
#endif
    default: return false;
    }
}

std::optional<std::string> LibraryStreamPeeker::peek(StreamKind kind, ByteView input, std::size_t limit) const {
    // These inputs are rejected before any decoder state or output buffer is allocated.
    if (limit == 0 || input.empty() || !canPeek(kind)) return std::nullopt;
    limit = std::min(limit, StreamPeekBytes);
    input = input.clamp(0, StreamPeekInputBytes);
    switch (kind) {
#ifdef KX_HAVE_ZLIB
    case StreamKind::Gzip: return PeekGzip(input, limit);
#endif
#ifdef KX_HAVE_LZMA
    case StreamKind::Xz:
    case StreamKind::Lzip:
    case StreamKind::Lzma: return PeekLzma(kind, input, limit);
#endif
#ifdef KX_HAVE_BZIP2
    case StreamKind::Bzip2: return PeekBzip2(input, limit);
#endif
#ifdef KX_HAVE_ZSTD
    case StreamKind::Zstd: return PeekZstd(input, limit);
#endif
    default: return std::nullopt;
    }
}

// A function-local static, built on the first call (thread-safe initialisation since C++11) and
// shared for the life of the program.
const StreamPeeker& PlatformStreamPeeker() {
    static const LibraryStreamPeeker peeker;
    return peeker;
}

}  // namespace kx
