// libFuzzer harness for the content facts: the input is a file's bytes. The
// block-wise text-or-binary test must agree with the byte-by-byte one at
// every start and length near the block edges, and the first-bytes texts
// keep their fixed shape.
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/content_info.h"

namespace {

void Check(bool ok) {
    if (!ok) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Every start within the first block and a few lengths around the block
    // size, so both the block loop and the tail meet every alignment.
    for (std::size_t start = 0; start < 72 && start <= size; ++start) {
        const kx::ByteView rest(data + start, size - start);
        Check(kx::IsBinaryContent(rest) == kx::IsBinaryContentDirect(rest));
        for (std::size_t len : {std::size_t{1}, std::size_t{63}, std::size_t{64}, std::size_t{65}, std::size_t{129}}) {
            if (len > rest.size()) break;
            const kx::ByteView part(rest.data(), len);
            Check(kx::IsBinaryContent(part) == kx::IsBinaryContentDirect(part));
        }
    }
    const kx::ByteView view(data, size);
    std::uint64_t fileSize = size;
    for (std::size_t i = 0; i < 8 && i < size; ++i) fileSize = (fileSize << 8) | data[i];
    const kx::FileContentInfo info = kx::MakeFileContentInfo(view, kx::FileStamp{});
    const std::size_t shown = size < kx::FirstBytesCount ? size : kx::FirstBytesCount;
    Check(info.FirstBytesText.size() == shown);
    Check(info.FirstBytesHex.size() == (shown ? 3 * shown - 1 : 0));
    Check(info.IsBinary == kx::IsBinaryContentDirect(view));
    const std::string digits = std::to_string(fileSize);
    Check(kx::SizeText(fileSize).size() == digits.size() + (digits.size() - 1) / 3 + 6);
    Check(!info.Created && kx::FormatFileTime(info.Created) == kx::MissingTimeText);
    return 0;
}
