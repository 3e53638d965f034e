// Extension lookup: a lookup in the largest block, with the block's index
// already built (every lookup after the first) and with the index built anew
// (what the first lookup in a block costs).
//
// Two blocks are measured: a generated one of about 480 KB (845 sections,
// 1,889 entries, more than any shipped block holds), and the largest of the
// shipped extension blocks.
#include <benchmark/benchmark.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/blocks.h"
#include "core/extension_db.h"
#include "data/builtin_blocks.h"
#include "tests/extension_fixture.h"

namespace {

struct Subject {
    std::string block;                // the block's name
    std::string_view bytes;           // its text
    std::string lastExtension;        // the extension of the block's last section
};

// 845 sections and 1,889 entries (one or two per section), values of typical lengths.
const std::string& GeneratedBlock() {
    static const std::string text = [] {
        std::string s;
        for (int i = 0; i < 845; ++i) {
            std::vector<kxtest::ExtEntry> entries;
            const int count = 1 + (i + 1) * 1044 / 845 - i * 1044 / 845;
            for (int k = 0; k < count; ++k)
                entries.push_back({"http://www.example.com/products/s" + std::to_string(i) + "<|>Sample Program File " +
                                       std::to_string(k),
                                   "application/x-s" + std::to_string(i), "Data", "Hex: 53 41 4D 50 4C 45", "Sample.Document." + std::to_string(k),
                                   "(None)", "http://www.example.com/<|>Example Software Corporation"});
            s += kxtest::ExtSection("S" + std::to_string(i), entries);
        }
        return s;
    }();
    return text;
}

// The largest shipped extension block, if any is compiled in.
std::optional<Subject> LargestShipped() {
    static kx::BlockStore store;
    static const bool registered = (kx::RegisterBuiltinBlocks(store), true);
    (void)registered;
    std::optional<Subject> best;
    for (const std::string& name : store.names()) {
        if (name.size() != 1 && !kx::EqualsNoCase(name, "NUMBERS") && !kx::EqualsNoCase(name, "SYMBOLS")) continue;
        const std::string_view bytes = *store.find(name);
        if (!best || bytes.size() > best->bytes.size()) best = Subject{name, bytes, {}};
    }
    if (!best) return best;
    // The last header of the block: the worst place for a scan, no matter for the index.
    for (std::string_view line : kx::SplitLineViews(best->bytes))
        if (line.size() > 2 && line.front() == '[' && line.back() == ']')
            best->lastExtension = std::string(line.substr(1, line.size() - 2));
    return best;
}

Subject Generated() { return {"S", GeneratedBlock(), "S844"}; }

void LookUpIndexed(benchmark::State& state, const Subject& s) {
    kx::BlockStore store;
    store.add(s.block, s.bytes);
    kx::LookUpExtension(store, s.lastExtension);  // builds the index
    for (auto _ : state) benchmark::DoNotOptimize(kx::LookUpExtension(store, s.lastExtension));
    state.SetLabel(s.block + " " + std::to_string(s.bytes.size()) + " bytes, ." + s.lastExtension);
}

void LookUpFirst(benchmark::State& state, const Subject& s) {
    kx::BlockStore store;
    for (auto _ : state) {
        store.add(s.block, s.bytes);  // a new registration: its index is built on this lookup
        benchmark::DoNotOptimize(kx::LookUpExtension(store, s.lastExtension));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(s.bytes.size()));
    state.SetLabel(s.block + " " + std::to_string(s.bytes.size()) + " bytes");
}

void LookUpMissing(benchmark::State& state, const Subject& s) {
    kx::BlockStore store;
    store.add(s.block, s.bytes);
    const std::string missing = s.block + "ZZZZZZZZ";
    kx::LookUpExtension(store, missing);
    for (auto _ : state) benchmark::DoNotOptimize(kx::LookUpExtension(store, missing));
}

void BM_GeneratedIndexed(benchmark::State& state) { LookUpIndexed(state, Generated()); }
void BM_GeneratedFirstLookup(benchmark::State& state) { LookUpFirst(state, Generated()); }
void BM_GeneratedMissing(benchmark::State& state) { LookUpMissing(state, Generated()); }
void BM_ShippedIndexed(benchmark::State& state) {
    if (auto s = LargestShipped()) return LookUpIndexed(state, *s);
    state.SkipWithError("no extension blocks are compiled in");
}
void BM_ShippedFirstLookup(benchmark::State& state) {
    if (auto s = LargestShipped()) return LookUpFirst(state, *s);
    state.SkipWithError("no extension blocks are compiled in");
}

BENCHMARK(BM_GeneratedIndexed);
BENCHMARK(BM_GeneratedFirstLookup)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GeneratedMissing);
BENCHMARK(BM_ShippedIndexed);
BENCHMARK(BM_ShippedFirstLookup)->Unit(benchmark::kMicrosecond);

}  // namespace
