// PE analysis speed: the entry-point detection and the hardcore scan against
// the shipped signature block and against a synthetic set of 1,600 patterns
// shaped like a full database (lengths 6 to 1,024 characters, wildcards
// throughout), plus loading the list and analysing a whole image.
#include <benchmark/benchmark.h>

#include <random>

#include "core/blocks.h"
#include "core/hardcore.h"
#include "core/pe_analysis.h"
#include "core/pe_signatures.h"
#include "data/builtin_blocks.h"
#include "tests/common/pe_builder.h"

namespace {

// Copies the PESIGS block's text into a function-local static string, so the view returned here
// stays valid after the store built inside this lambda is destroyed.
std::string_view ShippedText() {
    static const std::string_view text = [] {
        kx::BlockStore store;
        kx::RegisterBuiltinBlocks(store);
        static std::string copy(kx::BlockText(store.find("PESIGS").value_or("")));
        return std::string_view(copy);
    }();
    return text;
}

// Parsed once, on the first call; every benchmark against the shipped list then shares this one
// list, and loading stays outside the timed loops.
const kx::PeSignatureList& Shipped() {
    static const kx::PeSignatureList list = kx::LoadPeSignatureListText(ShippedText());
    return list;
}

// 1,600 pairs: lengths spread like a real database (many short, a tail of
// very long ones), about a fifth of the characters wildcards, some patterns
// starting with a run of "?", a few with a single "?" beside a digit.
std::vector<std::string> SyntheticLines(double wildcardShare, std::uint32_t start) {
    // A fixed seed gives the same patterns on every run, so Synthetic() and BM_LoadSynthetic1600
    // (both 0.2 with seed 7) work on the same 1,600 patterns.
    std::mt19937 rng(start);
    std::vector<std::string> lines;
    const char* digits = "0123456789ABCDEF";
    for (int k = 0; k < 1600; ++k) {
        std::size_t len;
        // Length buckets in characters: 10 % get 6 to 20, 70 % get 20 to 119, 15 % get 120 to 339,
        // and 5 % get 341 to 1,024.
        const auto r = rng() % 100;
        if (r < 10) len = 6 + rng() % 15;
        else if (r < 80) len = 20 + rng() % 100;
        else if (r < 95) len = 120 + rng() % 220;
        else len = 341 + rng() % 684;
        std::string p;
        // One pattern in 50 starts with 1 to 20 wildcard bytes (2 to 40 "?"). The resize below can
        // cut this run when it is longer than the pattern's length.
        if (rng() % 50 == 0) p.append(2 * (1 + rng() % 20), '?');
        while (p.size() < len) {
            if (std::uniform_real_distribution<>(0, 1)(rng) < wildcardShare) p += "??";
            else p += {digits[rng() % 16], digits[rng() % 16]};
        }
        // Pairs can overshoot an odd length. For example, len 7 is filled to 8 characters and then
        // cut to 7, which leaves one half-pair at the end, such as a lone "?" after digits.
        p.resize(len);
        // Each pattern follows its own bracketed name line, so the list holds 3,200 lines.
        lines.push_back("[Synthetic " + std::to_string(k) + "]");
        lines.push_back(p);
    }
    return lines;
}

const kx::PeSignatureList& Synthetic() {
    static const kx::PeSignatureList list = kx::LoadPeSignatureList(SyntheticLines(0.2, 7));
    return list;
}

const kx::PeSignatureList& WildcardHeavy() {
    static const kx::PeSignatureList list = kx::LoadPeSignatureList(SyntheticLines(0.9, 11));
    return list;
}

std::vector<std::uint8_t> RandomBytes(std::size_t n, std::uint32_t start) {
    std::mt19937 rng(start);
    std::vector<std::uint8_t> b(n);
    for (auto& x : b) x = static_cast<std::uint8_t>(rng());
    return b;
}

void Detect(benchmark::State& state, const kx::PeSignatureList& list) {
    // These 341 bytes come from a fixed seed, so each run detects against the same entry-point
    // bytes.
    const auto ep = RandomBytes(341, 1);
    for (auto _ : state) benchmark::DoNotOptimize(kx::DetectAtEntryPoint(kx::ByteView(ep.data(), ep.size()), list));
    state.counters["patterns"] = static_cast<double>(list.size());
}

void Hardcore(benchmark::State& state, const kx::PeSignatureList& list, std::uint8_t fill) {
    auto window = RandomBytes(1000, 2);
    // 0xFF stands for keeping the random bytes. Any other value overwrites the whole 1,000-byte
    // window, so 0xFF itself cannot be tested as a uniform fill.
    if (fill != 0xFF) std::fill(window.begin(), window.end(), fill);
    std::size_t hits = 0;
    for (auto _ : state) {
        const auto scan = kx::ScanHardcore(kx::ByteView(window.data(), window.size()), list);
        // Only the last iteration's count reaches the "hits" counter. The scan is the same each
        // time, so the count is too.
        hits = scan.Hits.size();
        benchmark::DoNotOptimize(hits);
    }
    state.counters["patterns"] = static_cast<double>(list.size());
    state.counters["hits"] = static_cast<double>(hits);
}

void BM_DetectShipped(benchmark::State& s) { Detect(s, Shipped()); }
void BM_DetectSynthetic1600(benchmark::State& s) { Detect(s, Synthetic()); }
void BM_HardcoreShipped(benchmark::State& s) { Hardcore(s, Shipped(), 0xFF); }
void BM_HardcoreSynthetic1600(benchmark::State& s) { Hardcore(s, Synthetic(), 0xFF); }
// 90 % wildcards: short fixed runs, so the quick test rarely rejects.
void BM_HardcoreWildcardHeavy1600(benchmark::State& s) { Hardcore(s, WildcardHeavy(), 0xFF); }
// A window of zero bytes: fixed "0" runs occur everywhere.
void BM_HardcoreWildcardHeavyZeros(benchmark::State& s) { Hardcore(s, WildcardHeavy(), 0x00); }

void BM_LoadShipped(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(kx::LoadPeSignatureListText(ShippedText()));
}

void BM_LoadSynthetic1600(benchmark::State& state) {
    const auto lines = SyntheticLines(0.2, 7);
    for (auto _ : state) benchmark::DoNotOptimize(kx::LoadPeSignatureList(lines));
}

// Builds an image with 20 libraries of 50 imports each (1,000 imports), 500 exports placed 4 bytes
// apart from 0x1000, and 64 random bytes of entry code.
void BM_AnalyzeImage(benchmark::State& state) {
    kxtest::PeBuilder b;
    b.entryCode = RandomBytes(64, 3);
    for (int l = 0; l < 20; ++l) {
        kxtest::PeImportLibrary lib{"LIB" + std::to_string(l) + ".DLL", {}};
        for (int f = 0; f < 50; ++f) lib.functions.push_back({"Function" + std::to_string(f), static_cast<std::uint16_t>(f)});
        b.imports.push_back(lib);
    }
    b.exports = kxtest::PeExports{"bench.dll", 1, {}, {}};
    for (int e = 0; e < 500; ++e) {
        b.exports->functions.push_back({0x1000u + 4u * static_cast<std::uint32_t>(e)});
        b.exports->names.push_back({"Export" + std::to_string(e), static_cast<std::uint16_t>(e)});
    }
    const auto img = b.Build();
    for (auto _ : state) benchmark::DoNotOptimize(kx::AnalyzePe(img.view(), Synthetic()));
}

void BM_AnalyzeHostileImage(benchmark::State& state) {
    // Asks for the import-library limit and one export name past the export limit. The counters
    // then show how many entries the analysis kept.
    const auto img = kxtest::HostileTablesImage(kx::pe_limits::kMaxImportLibraries, kx::pe_limits::kMaxExportNames + 1);
    std::size_t imports = 0, exports = 0;
    for (auto _ : state) {
        const auto a = kx::AnalyzePe(img.view(), Synthetic());
        // Reset on each iteration, so the counter shows the imports of one analysis, not a running
        // sum.
        imports = 0;
        for (const auto& lib : a->Imports.Libraries) imports += lib.Functions.size();
        exports = a->Exports.ExportList.size();
        benchmark::DoNotOptimize(imports);
    }
    state.counters["imports"] = static_cast<double>(imports);
    state.counters["exports"] = static_cast<double>(exports);
    state.counters["fileKB"] = static_cast<double>(img.bytes.size()) / 1024.0;
}

}  // namespace

// The registrations sit outside the anonymous namespace; the chosen units suit each case's scale,
// from microseconds for detection to milliseconds for scans and loading.
BENCHMARK(BM_DetectShipped)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DetectSynthetic1600)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HardcoreShipped)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HardcoreSynthetic1600)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HardcoreWildcardHeavy1600)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HardcoreWildcardHeavyZeros)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadShipped)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadSynthetic1600)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AnalyzeImage)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AnalyzeHostileImage)->Unit(benchmark::kMillisecond);
