// kestrix-cli: the analyses of the window for people and for scripts.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <new>
#include <shared_mutex>
#include <string>
#include <thread>
#include <vector>

#include "cli/file_list.h"
#include "cli/memory_reserve.h"
#include "cli/options.h"
#include "cli/report.h"
#include "cli/runner.h"
#include "cli/text_output.h"
#include "platform/os/command_line.h"
#include "data/builtin_blocks.h"

#ifndef KESTRIX_VERSION
#define KESTRIX_VERSION "unknown"
#endif

namespace {

using namespace kx::cli;
using kx::AnalysisOptions;
using kx::BlockStore;
using kx::Databases;
using kx::LoadDatabases;
using kx::RegisterBuiltinBlocks;

// Progress on standard error, redrawn at most this often so that printing it
// never slows a run of many small files.
constexpr auto ProgressInterval = std::chrono::milliseconds(100);
// Longest path shown in the progress line; longer ones show their end.
constexpr std::size_t ProgressPathChars = 60;

class Progress {
public:
    // `total` 0: not known in advance (a list read as it comes).
    Progress(std::size_t total, bool enabled) : total_(total), enabled_(enabled) {}
    void clear() {
        if (shown_) {
            std::fputs("\r\033[K", stderr);
            shown_ = false;
        }
    }
    void show(std::size_t done, const std::string& path) {
        if (!enabled_) return;
        const auto now = std::chrono::steady_clock::now();
        if (shown_ && now - last_ < ProgressInterval) return;
        last_ = now;
        std::string p = TerminalSafe(PathToUtf8(path));
        if (p.size() > ProgressPathChars) {
            // Cut at the start of a character: a lone continuation byte such
            // as 0x9B is a control to a terminal that reads 8-bit text.
            std::size_t start = p.size() - ProgressPathChars;
            while (start < p.size() && (static_cast<unsigned char>(p[start]) & 0xC0) == 0x80) ++start;
            p = "..." + p.substr(start);
        }
        if (total_) std::fprintf(stderr, "\r\033[K[%zu/%zu] %s", done, total_, p.c_str());
        else std::fprintf(stderr, "\r\033[K[%zu] %s", done, p.c_str());
        std::fflush(stderr);
        shown_ = true;
    }

private:
    std::size_t total_;
    bool enabled_;
    bool shown_ = false;
    std::chrono::steady_clock::time_point last_{};
};

std::string render(const FileReport& r, bool json) { return json ? JsonLine(r) : FormatText(r); }

// What one file adds to the output, and whether it leaves the run clean.
// With --mismatches only the files whose content contradicts their
// extension, and those that could not be analysed, are written.
JobResult result(const FileReport& r, const Options& opt) {
    if (!opt.mismatches) return {render(r, opt.json), r.analysed()};
    if (r.analysed() && !r.mismatch()) return {std::string(), true};
    return {opt.json ? JsonLine(r) : FormatMismatch(r), false};
}

// A message on standard error: it may carry a name (a list's, an
// argument's), so it is shown terminal-safe like a path.
void complain(const std::string& message) {
    std::fprintf(stderr, "kestrix-cli: %s\n", TerminalSafe(PathToUtf8(message)).c_str());
}

}  // namespace

int main(int argc, char** argv) {
    kx::PrepareStandardStreams();
    const std::vector<std::string> args = kx::CommandLineArguments(argc, argv);
    auto parsed = ParseOptions(args);
    if (auto* err = std::get_if<UsageError>(&parsed)) {
        // The message may quote an argument: shown terminal-safe like a path.
        complain(err->message + "; " + UsageLine);
        return 2;
    }
    const Options& opt = std::get<Options>(parsed);
    if (opt.help) {
        std::fputs(HelpText, stdout);
        return 0;
    }
    if (opt.version) {
        std::puts("kestrix-cli " KESTRIX_VERSION);
        return 0;
    }

    BlockStore blocks;
    RegisterBuiltinBlocks(blocks);
    const Databases db = LoadDatabases(blocks, opt.analyze);
    if (!db.ok()) {
        complain(db.Error);
        return 1;
    }

    bool allOk = true;
    bool writeFailed = false;
    // Every record goes out whole and at once: a reader of the stream (a
    // pipe, a batch framework's mapper) sees each one as soon as it is done.
    auto write = [&](const std::string& text) {
        if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() || std::fflush(stdout) != 0)
            writeFailed = true;
    };

    if (!opt.extensions.empty()) {
        for (const std::string& ext : opt.extensions) {
            FileReport r = ReportExtension(ext, db);
            allOk = allOk && r.analysed();
            write(render(r, opt.json));
        }
    } else {
        // The items, read one at a time while the analyses run: the
        // arguments (folders walked as they come) or a list's entries.
        std::unique_ptr<ArgumentSource> arguments;
        std::unique_ptr<PathListSource> list;
        if (opt.filesFrom.empty()) {
            arguments = std::make_unique<ArgumentSource>(opt.paths, opt.recursive);
        } else {
            list = std::make_unique<PathListSource>(opt.filesFrom, opt.nulSeparated, opt.recursive);
            if (!list->error().empty()) {
                complain(list->error());
                return 1;
            }
        }
        // The number of items when it is known before the run: the arguments
        // of a run that walks no folder.
        const std::size_t known = list || opt.recursive ? 0 : opt.paths.size();
        int jobs = opt.jobs;
        if (jobs == 0) jobs = static_cast<int>(std::thread::hardware_concurrency());
        jobs = std::max(jobs, 1);
        // No more workers than items: each thread costs a stack and its own
        // heap arena, which is most of a one-file run when nothing shares it.
        if (known) jobs = static_cast<int>(std::min<std::size_t>(static_cast<std::size_t>(jobs), known));
        jobs = WorkersWithinAddressLimit(jobs);
        // Set aside now what the workers and this thread need to write an
        // error record once memory runs out.
        ReserveMemoryForThreads(jobs + 1);
        Progress progress(known, known != 1 && ::isatty(STDERR_FILENO));
        const bool stdoutIsTerminal = ::isatty(STDOUT_FILENO);
        const AnalysisOptions analysis = AnalysisOptionsOf(opt);

        // Items between being read and being written; item i is inFlight[i - firstInFlight].
        std::mutex itemsLock;
        std::deque<FileItem> inFlight;
        std::size_t firstInFlight = 0;

        auto next = [&](std::size_t) {
            FileItem item;
            if (!(list ? list->next(item) : arguments->next(item))) return false;
            std::lock_guard lock(itemsLock);
            inFlight.push_back(std::move(item));
            return true;
        };
        // The analyses running now share this; one that ran out of memory
        // runs once more holding it alone, when the others have given theirs back.
        std::shared_mutex memoryTurns;
        auto job = [&](std::size_t i) -> JobResult {
            const FileItem* item;
            {
                std::lock_guard lock(itemsLock);
                item = &inFlight[i - firstInFlight];  // stays put until emitted
            }
            // A record is built quietly (its parts are freed by destructors,
            // which must not fail).
            auto analyse = [&] {
                const FileReport r = item->error.empty() ? ReportFile(item->path, analysis, db)
                                                         : ErrorReport(item->path, item->error);
                QuietAllocations quiet;
                return result(r, opt);
            };
            try {
                try {
                    std::shared_lock turn(memoryTurns);
                    return analyse();
                } catch (const std::bad_alloc&) {
                }
                std::unique_lock alone(memoryTurns);
                return analyse();
            } catch (const std::bad_alloc&) {
                QuietAllocations quiet;
                return result(ErrorReport(item->path, OutOfMemoryMessage), opt);
            } catch (const std::exception& e) {
                QuietAllocations quiet;
                return result(ErrorReport(item->path, std::string("Analysis failed: ") + e.what()), opt);
            }
        };
        auto emit = [&](std::size_t i, JobResult& r) {
            allOk = allOk && r.ok;
            if (stdoutIsTerminal) progress.clear();
            write(r.text);
            std::lock_guard lock(itemsLock);
            progress.show(i + 1, inFlight.front().path);
            inFlight.pop_front();
            ++firstInFlight;
        };
        try {
            RunOrderedStream(jobs, next, job, emit);
        } catch (const std::bad_alloc&) {
            // Memory ran out outside any one file's analysis (reading the
            // list, walking a folder): the records so far stand.
            progress.clear();
            complain("not enough memory to go on; the run stopped");
            return 1;
        } catch (const std::exception& e) {
            progress.clear();
            complain(std::string("the run stopped: ") + e.what());
            return 1;
        }
        progress.clear();
        if (list && !list->error().empty()) {
            complain(list->error());
            allOk = false;
        }
    }

    if (std::fflush(stdout) != 0 || writeFailed || std::ferror(stdout)) {
        std::fprintf(stderr, "kestrix-cli: writing the output failed\n");
        return 1;
    }
    return allOk ? 0 : 1;
}
