#include "genoep.h"

#include <limits>
#include <string>

#include "core/blocks.h"
#include "core/file_analysis.h"
#include "core/oep_finder.h"
#include "data/builtin_blocks.h"
#include "platform/os/mapped_file.h"

namespace {

constexpr std::uint32_t kMagic = 0x50456944;

// The compiled-in PE signature database, read once. Without it the finder
// still works from the entry point's own code, with no packer rules.
const kx::PeSignatureList& Signatures() {
    static const kx::Databases db = [] {
        static kx::BlockStore store;
        kx::RegisterBuiltinBlocks(store);
        return kx::LoadDatabases(store, false);
    }();
    static const kx::PeSignatureList none;
    return db.PeSignatures ? db.PeSignatures->list() : none;
}

std::uint64_t Find(const char* path, std::uint32_t magic) {
    if (!path || magic != kMagic) return 0;
    try {
        // A private copy: a guarded mapping would install a SIGBUS handler
        // in the host program, which must stay the host's own.
        const kx::MappedFile::OpenResult opened = kx::MappedFile::openCopy(path);
        if (!opened.file) return 0;
        const std::uint64_t va = kx::FindOriginalEntryPoint(opened.bytes(), Signatures()).Address;
        return opened.changedWhileRead() ? 0 : va;  // found in bytes another program changed meanwhile
    } catch (...) {
        return 0;  // nothing may unwind into the caller's C frame (out of memory)
    }
}

}  // namespace

std::uint64_t DoMyJob64(std::uint64_t* result, const char* path, std::uint32_t magic) {
    const std::uint64_t va = Find(path, magic);
    if (result) *result = va;
    return va;
}

std::uint32_t DoMyJob(std::uint32_t* result, const char* path, std::uint32_t magic) {
    const std::uint64_t va = Find(path, magic);
    const std::uint32_t narrow = va <= std::numeric_limits<std::uint32_t>::max() ? static_cast<std::uint32_t>(va) : 0;
    if (result) *result = narrow;
    return narrow;
}
