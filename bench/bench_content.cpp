// The content facts and the header and content analysis on large files,
// each against the straightforward form it replaces:
//  - the text-or-binary test over a 50 MiB text file (word-wise checks
//    against a byte-by-byte table walk);
//  - the analysis of a 50 MiB file whose header matches the most entries
//    with content strings (one pass over the content for all strings against
//    one search per string).
// Run: build/bench/bench_content --benchmark_min_time=0.5
#include <benchmark/benchmark.h>

#include <algorithm>
#include <map>
#include <random>
#include <string>

#include "core/blocks.h"
#include "core/content_info.h"
#include "core/header_match.h"
#include "data/builtin_blocks.h"

using namespace kx;

namespace {

constexpr std::size_t FileBytes = 50u << 20;  // the largest mapped file

// Printable lines of 20 to 100 characters, as in source code or logs.
const std::string& TextFile() {
    static const std::string text = [] {
        std::mt19937 rng(1);
        std::string s;
        s.reserve(FileBytes);
        while (s.size() < FileBytes) {
            const std::size_t line = 20 + rng() % 81;
            for (std::size_t i = 0; i < line && s.size() < FileBytes; ++i) s.push_back(static_cast<char>(32 + rng() % 95));
            if (s.size() < FileBytes) s.push_back('\n');
        }
        return s;
    }();
    return text;
}

void BM_IsBinaryContent(benchmark::State& state) {
    const ByteView v(TextFile());
    for (auto _ : state) benchmark::DoNotOptimize(IsBinaryContent(v));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(v.size()));
}
BENCHMARK(BM_IsBinaryContent)->Unit(benchmark::kMillisecond);

void BM_IsBinaryContentDirect(benchmark::State& state) {
    const ByteView v(TextFile());
    for (auto _ : state) benchmark::DoNotOptimize(IsBinaryContentDirect(v));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(v.size()));
}
BENCHMARK(BM_IsBinaryContentDirect)->Unit(benchmark::kMillisecond);

// A table shaped like a full database: 2,200 entries, 842 of them with 1 to
// 40 content strings (about 11,000 in all, a tenth with zero bytes), the
// ZIP signature shared by 300 of those.
HeaderSignatureTable FullSizeTable() {
    std::mt19937 rng(2);
    auto word = [&](std::size_t minLen, std::size_t maxLen) {
        std::string w;
        const std::size_t n = minLen + rng() % (maxLen - minLen + 1);
        for (std::size_t i = 0; i < n; ++i) w.push_back(static_cast<char>(rng() % 3 ? 'A' + rng() % 26 : '.' + rng() % 12));
        if (rng() % 10 == 0) w[rng() % n] = '\'';
        return w;
    };
    HeaderSignatureTable t;
    for (int k = 0; k < 2200; ++k) {
        const bool zip = k % 7 == 0 && k / 7 < 300;
        std::string sig = zip ? "504B0304" : "";
        if (!zip)
            for (int i = 0, n = 2 + rng() % 12; i < n; ++i) sig += "0123456789ABCDEF"[rng() % 16], sig += "0123456789ABCDEF"[rng() % 16];
        std::string content = "<|>";
        if (zip || k % 4 == 0)
            for (int i = 0, n = 1 + rng() % 26; i < n; ++i) content += word(3, 24) + "<|>";
        t.HeaderHexList.push_back(sig);
        t.HeaderContentList.push_back(content);
        t.HeaderTypeList.push_back("EXT<|>Type " + std::to_string(k));
    }
    return t;
}

HeaderSignatureTable BuiltinTable() {
    BlockStore store;
    RegisterBuiltinBlocks(store);
    return SplitHeaderSignatureTable(LoadBlockLines(store, "HEADERSIGS").value_or(std::vector<std::string>{}));
}

// A 50 MiB file that starts with the signature shared by the most entries
// with content strings, and holds the strings of every other such entry
// near the end of the 5 MiB content window: half of them match, and a
// string-by-string search has to read nearly the whole window for each.
// The rest is random bytes (like compressed archive members) or, harder for
// the automaton, random letters.
std::string FileFor(const HeaderSignatureTable& t, bool letters) {
    std::map<std::string, int> count;
    for (std::size_t k = 0; k < t.HeaderHexList.size(); ++k)
        if (t.HeaderContentList[k] != "<|>") ++count[t.HeaderHexList[k]];
    std::string sig = "00";
    int best = -1;
    for (const auto& [s, n] : count)
        if (n > best) sig = s, best = n;
    std::string file;
    for (std::size_t i = 0; i + 1 < sig.size(); i += 2) {
        const std::string byte = sig.substr(i, 2) == "??" ? "00" : sig.substr(i, 2);
        file.push_back(static_cast<char>(std::stoi(byte, nullptr, 16)));
    }
    std::mt19937 rng(3);
    file.reserve(FileBytes);
    while (file.size() < ContentWindowBytes - 200000)
        file.push_back(static_cast<char>(letters ? 'a' + rng() % 26 : rng() % 256));
    bool take = false;
    for (std::size_t k = 0; k < t.HeaderHexList.size(); ++k) {
        if (t.HeaderHexList[k] != sig || t.HeaderContentList[k] == "<|>") continue;
        if ((take = !take))
            for (const std::string& s : SplitContentLine(t.HeaderContentList[k])) file += s + " ";
    }
    file.resize(FileBytes, 'x');
    return file;
}

struct Workload {
    HeaderSignatureTable table;
    std::string file;
    std::unique_ptr<ContentStringIndex> index;
};

// Workload `which`: 0 and 1 the full-size table with a byte or a letter
// filler, 2 the built-in database.
const Workload& Load(int which) {
    static Workload loads[3];
    Workload& w = loads[which];
    if (w.file.empty()) {
        w.table = which == 2 ? BuiltinTable() : FullSizeTable();
        w.file = FileFor(w.table, which == 1);
        w.index = std::make_unique<ContentStringIndex>(w.table);
    }
    return w;
}

void BM_Analysis(benchmark::State& state) {
    const Workload& w = Load(static_cast<int>(state.range(0)));
    std::size_t matches = 0;
    for (auto _ : state) matches = AnalyzeFileHeader(ByteView(w.file), false, w.table, *w.index).size();
    state.counters["entries"] = static_cast<double>(w.table.HeaderHexList.size());
    state.counters["strings"] = static_cast<double>(w.index->stringCount());
    state.counters["matches"] = static_cast<double>(matches);
    state.counters["automaton_MiB"] = static_cast<double>(w.index->memoryBytes()) / (1 << 20);
}
BENCHMARK(BM_Analysis)->DenseRange(0, 2)->ArgNames({"workload"})->Unit(benchmark::kMillisecond);

void BM_AnalysisDirect(benchmark::State& state) {
    const Workload& w = Load(static_cast<int>(state.range(0)));
    std::size_t matches = 0;
    for (auto _ : state) {
        const ByteView v(w.file);
        matches = MatchHeaderSignaturesDirect(MakeHeaderHexText(v), MakeContentText(v), false, w.table).size();
    }
    state.counters["matches"] = static_cast<double>(matches);
}
BENCHMARK(BM_AnalysisDirect)->DenseRange(0, 2)->ArgNames({"workload"})->Unit(benchmark::kMillisecond);

void BM_IndexBuild(benchmark::State& state) {
    const Workload& w = Load(static_cast<int>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(ContentStringIndex(w.table).stringCount());
}
BENCHMARK(BM_IndexBuild)->Arg(0)->Arg(2)->ArgNames({"workload"})->Unit(benchmark::kMillisecond);

}  // namespace
