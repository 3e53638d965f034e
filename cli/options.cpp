/*
 * ParseOptions reads the arguments from left to right into an Options, then checks how the chosen
 * options combine and returns either the Options or the first UsageError met. Options that take a
 * value go through the local lambda `value`, which accepts the separate, "=" and (for -j) attached
 * forms. An unknown or malformed option stops parsing at once. UsageLine and HelpText are the
 * fixed texts that main prints, after a usage error and for --help.
 */
#include "cli/options.h"

#include <charconv>

namespace kx::cli {

// main prints this after the error message and "; ", on standard error, terminal-safe.
const char* const UsageLine =
    "usage: kestrix-cli [--json] [--analyze] [--skip-content] [--hardcore] [--no-pe-details] [--mismatches] [-r] [-j N] [--ext EXT] "
    "[--files-from LIST [-0]] FILE|DIR... (--help for more)";

const char* const HelpText =
    "Usage: kestrix-cli [options] FILE|DIR...\n"
    "       kestrix-cli [options] --files-from LIST [-0]\n"
    "       kestrix-cli [--json] --ext EXT\n"
    "Tells what each file is: what its extension means, the facts of its content and,\n"
    "for Windows executables (PE images), their headers, imports and exports.\n"
    "\n"
    "Options:\n"
    "  --json            one JSON object per file (JSON Lines) instead of text\n"
    "  --analyze         run the header and content signature analysis\n"
    "  --skip-content    the analysis tests file headers only (implies --analyze)\n"
    "  --hardcore        search every PE signature near the entry point\n"
    "  --no-pe-details   leave out the PE details (hashes, entropy, resources,\n"
    "                    signature ...), which read every byte of a PE image\n"
    "  --mismatches      list only the files whose content contradicts their\n"
    "                    extension, with the extension the analysis offers\n"
    "                    (implies --analyze; with --json their whole records)\n"
    "  -r, --recursive   analyse the files inside each DIR and its subfolders\n"
    "                    (symbolic links inside DIR are not followed into folders)\n"
    "  --ext EXT         look EXT up in the extension database; no file needed\n"
    "  -j, --jobs N      analyse N files at a time (default: the number of cores);\n"
    "                    the output keeps the order of the arguments\n"
    "  --files-from LIST analyse the paths listed in LIST, one per line (\"-\": read\n"
    "                    them from standard input); each record is written and\n"
    "                    flushed as soon as it and those before it are done\n"
    "  -0, --null        the entries of LIST end with a zero byte, not a line break\n"
    "  -h, --help        show this help and exit\n"
    "  -V, --version     show the version and exit\n"
    "\n"
    "Exit status: 0 when every file was analysed (an empty file too), 1 when some\n"
    "could not be (each still gets its record, with \"error\") or the list could\n"
    "not be read, 2 on a usage error. With --mismatches, 1 also when some file's\n"
    "content contradicts its extension, and 0 only when none does and every file\n"
    "was analysed.\n";

namespace {

// Leaves `out` untouched on failure. from_chars must consume the whole text, so "4x" fails because
// p != e. "-3" parses but fails v < 1, and "257" fails v > MaxJobs. A leading '+' or a space is
// not accepted at all.
bool parseJobs(const std::string& text, int& out) {
    int v = 0;
    const char* b = text.data();
    const char* e = b + text.size();
    auto [p, ec] = std::from_chars(b, e, v);
    if (ec != std::errc() || p != e || v < 1 || v > MaxJobs) return false;
    out = v;
    return true;
}

}  // namespace

std::variant<Options, UsageError> ParseOptions(const std::vector<std::string>& args) {
    Options o;
    bool onlyPaths = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // An empty argument and a lone "-" are kept as paths rather than options. After "--",
        // every argument is a path, even one starting with '-'.
        if (onlyPaths || a.empty() || a[0] != '-' || a == "-") {
            o.paths.push_back(a);
            continue;
        }
        // Options that take a value: "--opt VALUE", "--opt=VALUE" and, for -j, "-jN".
        auto value = [&](const std::string& longName, const char* shortName,
                         std::string& out) -> std::variant<bool, UsageError> {
            // The lambda returns true when `a` is this option and `out` holds its value, false
            // when `a` is some other option, and a UsageError when the value is missing. The
            // separate form takes the next argument whatever it is, so "-j --json" gives "--json",
            // which parseJobs then rejects.
            if (a == longName || (shortName && a == shortName)) {
                if (i + 1 >= args.size()) return UsageError{"option " + a + " needs a value"};
                out = args[++i];
                return true;
            }
            // "--jobs=4" gives "4". "--jobs=" gives an empty value, which each caller rejects:
            // parseJobs for -j, and the checks below for --files-from and --ext.
            if (a.rfind(longName + "=", 0) == 0) {
                out = a.substr(longName.size() + 1);
                return true;
            }
            // Only options with a short name take the attached form: "-j8" gives "8". The size
            // check leaves a bare "-j" to the first branch.
            if (shortName && a.size() > 2 && a.rfind(shortName, 0) == 0 && a[1] != '-') {
                out = a.substr(2);
                return true;
            }
            return false;
        };
        std::string v;
        if (a == "--") {
            onlyPaths = true;
        } else if (a == "--json") {
            o.json = true;
        } else if (a == "--analyze") {
            o.analyze = true;
        } else if (a == "--skip-content") {
            o.skipContent = true;
            o.analyze = true;
        } else if (a == "--hardcore") {
            o.hardcore = true;
        } else if (a == "--no-pe-details") {
            o.peDetails = false;
        } else if (a == "--mismatches") {
            o.mismatches = true;
            o.analyze = true;
        } else if (a == "-r" || a == "--recursive") {
            o.recursive = true;
        } else if (a == "-0" || a == "--null") {
            o.nulSeparated = true;
        } else if (a == "-h" || a == "--help") {
            o.help = true;
        } else if (a == "-V" || a == "--version") {
            o.version = true;
        } else {
            // Value options are tried in this order: -j, then --files-from, then --ext. Anything
            // matching none of them is reported as unknown.
            auto jobs = value("--jobs", "-j", v);
            if (auto* err = std::get_if<UsageError>(&jobs)) return *err;
            if (std::get<bool>(jobs)) {
                // A later -j overrides an earlier one, since o.jobs is simply overwritten.
                if (!parseJobs(v, o.jobs))
                    return UsageError{"-j needs a whole number from 1 to " + std::to_string(MaxJobs) + ", not '" + v + "'"};
                continue;
            }
            auto list = value("--files-from", nullptr, v);
            if (auto* err = std::get_if<UsageError>(&list)) return *err;
            if (std::get<bool>(list)) {
                if (v.empty()) return UsageError{"--files-from needs a file name (\"-\" for standard input)"};
                // A second --files-from is an error, while --ext may repeat and each extension is
                // looked up.
                if (!o.filesFrom.empty()) return UsageError{"--files-from can be given once"};
                o.filesFrom = v;
                continue;
            }
            auto ext = value("--ext", nullptr, v);
            if (auto* err = std::get_if<UsageError>(&ext)) return *err;
            if (std::get<bool>(ext)) {
                // "." is refused along with the empty string.
                if (v.empty() || v == ".") return UsageError{"--ext needs a non-empty extension"};
                o.extensions.push_back(v);
                continue;
            }
            return UsageError{"unknown option '" + a + "'"};
        }
    }
    // With --help or --version, the combination rules below are skipped, so "--help --ext x FILE"
    // still shows the help. Errors raised inside the loop, such as an unknown option, have already
    // been returned.
    if (o.help || o.version) return o;
    // The three modes exclude each other: --ext, FILE/DIR arguments, and --files-from.
    if (!o.extensions.empty() && (!o.paths.empty() || !o.filesFrom.empty()))
        return UsageError{"--ext takes no FILE, DIR or --files-from"};
    if (o.mismatches && !o.extensions.empty()) return UsageError{"--mismatches checks files; --ext takes none"};
    if (!o.filesFrom.empty() && !o.paths.empty()) return UsageError{"--files-from takes no FILE or DIR"};
    if (o.nulSeparated && o.filesFrom.empty()) return UsageError{"-0 needs --files-from"};
    // Reached only without --ext, paths or a list, e.g. "kestrix-cli --json".
    if (o.extensions.empty() && o.paths.empty() && o.filesFrom.empty()) return UsageError{"no FILE or DIR given"};
    return o;
}

}  // namespace kx::cli
