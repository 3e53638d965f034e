// The original-entry-point finder against the shipped signature database:
//  - loading the database (the plug-in does it once per process);
//  - an unpacked image (detection only);
//  - the worst tail-jump search: a packer stub followed by the whole search
//    limit of `popad` bytes and no jump, so every byte opens an inner search.
// Run: build/bench/bench_oep_finder --benchmark_min_time=0.5
#include <benchmark/benchmark.h>

#include "core/blocks.h"
#include "core/oep_finder.h"
#include "data/builtin_blocks.h"
#include "tests/common/pe_builder.h"

using namespace kx;

namespace {

std::vector<std::string> ShippedLines() {
    BlockStore store;
    RegisterBuiltinBlocks(store);
    return LoadBlockLines(store, "PESIGS").value_or(std::vector<std::string>{});
}

const PeSignatureList& Shipped() {
    static const PeSignatureList list = LoadPeSignatureList(ShippedLines());
    return list;
}

// A stub that starts with the first shipped packer pattern without wildcards.
std::vector<std::uint8_t> PackerStart() {
    for (const PeSignature& s : Shipped().Entries) {
        if (NamesCompiler(s.Name) || s.Pattern.find('?') != std::string::npos || s.Pattern.size() % 2) continue;
        std::vector<std::uint8_t> b;
        for (std::size_t i = 0; i < s.Pattern.size(); i += 2)
            b.push_back(static_cast<std::uint8_t>(std::stoul(s.Pattern.substr(i, 2), nullptr, 16)));
        return b;
    }
    return {};
}

void BM_LoadShippedSignatures(benchmark::State& state) {
    const std::vector<std::string> lines = ShippedLines();
    for (auto _ : state) benchmark::DoNotOptimize(LoadPeSignatureList(lines));
}
BENCHMARK(BM_LoadShippedSignatures)->Unit(benchmark::kMillisecond);

void BM_UnpackedImage(benchmark::State& state) {
    kxtest::PeBuilder b;
    b.entryCode = {0x31, 0xC0, 0xC3};
    const auto img = b.Build();
    for (auto _ : state) benchmark::DoNotOptimize(FindOriginalEntryPoint(img.view(), Shipped()));
}
BENCHMARK(BM_UnpackedImage)->Unit(benchmark::kMicrosecond);

void BM_WorstTailJumpSearch(benchmark::State& state) {
    const std::uint32_t limit = oep_limits::kMaxStubScan;
    kxtest::PeBuilder b;
    b.sections[0].rawSize = limit;
    b.sections[0].virtualSize = limit;
    b.entryCode = PackerStart();
    b.entryCode.resize(limit, 0x61);
    const auto img = b.Build();
    const OepFinding f = FindOriginalEntryPoint(img.view(), Shipped());
    if (f.Outcome != OepOutcome::NoTailJump) state.SkipWithError("the stub was not taken for a packer's");
    for (auto _ : state) benchmark::DoNotOptimize(FindOriginalEntryPoint(img.view(), Shipped()));
}
BENCHMARK(BM_WorstTailJumpSearch)->Unit(benchmark::kMicrosecond);

}  // namespace
