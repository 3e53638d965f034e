// kestrix-cli: the analyses of the window for people and for scripts.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <exception>
#include <string>
#include <thread>
#include <vector>

#include "cli/file_list.h"
#include "cli/options.h"
#include "cli/report.h"
#include "cli/runner.h"
#include "cli/text_output.h"

#ifndef KESTRIX_VERSION
#define KESTRIX_VERSION "unknown"
#endif

namespace {

using namespace kx::cli;

// Progress on standard error, redrawn at most this often so that printing it
// never slows a run of many small files.
constexpr auto ProgressInterval = std::chrono::milliseconds(100);
// Longest path shown in the progress line; longer ones show their end.
constexpr std::size_t ProgressPathChars = 60;

class Progress {
public:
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
        std::fprintf(stderr, "\r\033[K[%zu/%zu] %s", done, total_, p.c_str());
        std::fflush(stderr);
        shown_ = true;
    }

private:
    std::size_t total_;
    bool enabled_;
    bool shown_ = false;
    std::chrono::steady_clock::time_point last_{};
};

std::string render(const FileReport& r, bool json) {
    if (json) return JsonLine(r.record);
    return FormatText(r);
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    auto parsed = ParseOptions(args);
    if (auto* err = std::get_if<UsageError>(&parsed)) {
        // The message may quote an argument: shown terminal-safe like a path.
        std::fprintf(stderr, "kestrix-cli: %s; %s\n", TerminalSafe(PathToUtf8(err->message)).c_str(), UsageLine);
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

    const Databases db(opt.analyze);
    if (!db.error().empty()) {
        std::fprintf(stderr, "kestrix-cli: %s\n", db.error().c_str());
        return 1;
    }

    bool allOk = true;
    bool writeFailed = false;
    auto write = [&](const std::string& text) {
        if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size()) writeFailed = true;
    };

    if (!opt.extensions.empty()) {
        for (const std::string& ext : opt.extensions) {
            FileReport r = ReportExtension(ext, db);
            allOk = allOk && r.analysed;
            write(render(r, opt.json));
        }
    } else {
        const std::vector<FileItem> items = ExpandPaths(opt.paths, opt.recursive);
        int jobs = opt.jobs;
        if (jobs == 0) jobs = static_cast<int>(std::thread::hardware_concurrency());
        Progress progress(items.size(), items.size() > 1 && ::isatty(STDERR_FILENO));
        const bool stdoutIsTerminal = ::isatty(STDOUT_FILENO);

        auto job = [&](std::size_t i) -> JobResult {
            const FileItem& item = items[i];
            try {
                const FileReport r = item.error.empty() ? ReportFile(item.path, opt, db, !opt.json)
                                                        : ErrorReport(item.path, item.error);
                return {render(r, opt.json), r.analysed};
            } catch (const std::exception& e) {
                return {render(ErrorReport(item.path, std::string("Analysis failed: ") + e.what()), opt.json), false};
            }
        };
        auto emit = [&](std::size_t i, JobResult& r) {
            allOk = allOk && r.ok;
            if (stdoutIsTerminal) progress.clear();
            write(r.text);
            if (stdoutIsTerminal) std::fflush(stdout);
            progress.show(i + 1, items[i].path);
        };
        RunOrdered(items.size(), jobs, job, emit);
        progress.clear();
    }

    if (std::fflush(stdout) != 0 || writeFailed || std::ferror(stdout)) {
        std::fprintf(stderr, "kestrix-cli: writing the output failed\n");
        return 1;
    }
    return allOk ? 0 : 1;
}
