// The platform's decoders behind the look into compressed streams, on the
// compressed tar files of the everyday fixtures (made by gzip, xz, bzip2,
// zstd, lzip): the start of each stream comes out as the tar header it
// holds, never more than asked for, and broken or cut streams give nothing
// or what came out before the damage. A kind this build has no library for
// (on Windows all but gzip) is reported as such and not looked into.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "core/content_checks.h"
#include "platform/streams/stream_peeker.h"

using namespace kx;

namespace {

std::string Fixture(const std::string& name) {
    std::ifstream in(std::string(KX_SOURCE_DIR) + "/tests/fixtures/everyday/" + name, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

struct Stream {
    const char* file;
    StreamKind kind;
};
const Stream kStreams[] = {
    {"tar-gzip-1.tar.gz", StreamKind::Gzip}, {"tar-xz-1.tar.xz", StreamKind::Xz},
    {"tar-bzip2-1.tar.bz2", StreamKind::Bzip2}, {"tar-zstd-1.tar.zst", StreamKind::Zstd},
    {"tar-lzip-1.tar.lz", StreamKind::Lzip}, {"tar-lzma-1.tar.lzma", StreamKind::Lzma},
};

TEST(StreamPeeker, EachCompressorsTarFileShowsItsTarHeader) {
    const StreamPeeker& peeker = PlatformStreamPeeker();
    const std::string tar = Fixture("tar-gnu-1.tar");
    ASSERT_GE(tar.size(), 512u);
    for (const Stream& s : kStreams) {
        const std::string file = Fixture(s.file);
        ASSERT_FALSE(file.empty()) << s.file;
        EXPECT_EQ(CompressedStreamKind(ByteView(file)), s.kind) << s.file;
        if (!peeker.canPeek(s.kind)) {
            EXPECT_EQ(peeker.peek(s.kind, ByteView(file), 512), std::nullopt) << s.file;
            continue;
        }
        const auto start = peeker.peek(s.kind, ByteView(file), 600);
        ASSERT_TRUE(start) << s.file;
        EXPECT_EQ(*start, tar.substr(0, 600)) << s.file;  // the same archive, compressed
        EXPECT_TRUE(IsTarHeader(ByteView(*start))) << s.file;
        // Never more than asked for, nor more than the bound however much is asked.
        EXPECT_EQ(peeker.peek(s.kind, ByteView(file), 7)->size(), 7u) << s.file;
        EXPECT_LE(peeker.peek(s.kind, ByteView(file), 1u << 30).value_or("").size(), StreamPeekBytes) << s.file;
        EXPECT_TRUE(ContentChecks(ByteView(file), &peeker).holds("{stream:tar}")) << s.file;
    }
}

TEST(StreamPeeker, BrokenAndCutStreamsGiveNothingOrTheirStart) {
    const StreamPeeker& peeker = PlatformStreamPeeker();
    for (const Stream& s : kStreams) {
        if (!peeker.canPeek(s.kind)) continue;
        const std::string file = Fixture(s.file);
        // The magic and then noise: no output (or at most what the noise decodes to).
        std::string noise = file.substr(0, 16);
        for (int i = 0; i < 400; ++i) noise.push_back(static_cast<char>((i * 97 + 13) & 0xFF));
        const auto fromNoise = peeker.peek(s.kind, ByteView(noise), 512);
        EXPECT_FALSE(fromNoise && IsTarHeader(ByteView(*fromNoise))) << s.file;
        // The magic alone, and nothing at all.
        EXPECT_EQ(peeker.peek(s.kind, ByteView(file.substr(0, 6)), 512), std::nullopt) << s.file;
        EXPECT_EQ(peeker.peek(s.kind, ByteView(), 512), std::nullopt) << s.file;
        // A stream cut in its last part still shows its start.
        const auto cut = peeker.peek(s.kind, ByteView(file.substr(0, file.size() - 8)), 512);
        if (cut) EXPECT_EQ(*cut, Fixture("tar-gnu-1.tar").substr(0, cut->size())) << s.file;
    }
}

}  // namespace
