// The command line of kestrix-cli.
#pragma once

#include <string>
#include <variant>
#include <vector>

namespace kx::cli {

// Upper bound for -j: more workers than this only add memory and contention.
inline constexpr int MaxJobs = 256;

struct Options {
    bool json = false;
    bool analyze = false;      // header and content analysis
    bool skipContent = false;  // the analysis tests headers only
    bool hardcore = false;     // every PE pattern in the window at the entry point
    bool peDetails = true;     // hashes, entropy, resources, signature ... of PE images
    bool mismatches = false;   // list only files whose content contradicts their extension (implies analyze)
    bool recursive = false;
    int jobs = 0;              // 0: the number of cores
    bool help = false;
    bool version = false;
    std::vector<std::string> extensions;  // --ext: extension lookups without a file
    std::vector<std::string> paths;       // FILE|DIR arguments, in the order given
    std::string filesFrom;                // --files-from: a list of paths ("-": standard input)
    bool nulSeparated = false;            // -0: the list's entries end with a zero byte
};

struct UsageError {
    std::string message;  // one line, without the usage hint
};

// Parses the arguments after the program name.
std::variant<Options, UsageError> ParseOptions(const std::vector<std::string>& args);

// The one-line usage hint printed after a usage error.
extern const char* const UsageLine;
// The text of --help.
extern const char* const HelpText;

}  // namespace kx::cli
