// One report per file: the core's analysis of it, or why there is none.
// The JSON writer turns it into an ordered record; the text writer
// (cli/text_output.h) lays it out the way the window's pages show it.
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "cli/options.h"
#include "cli/safe_text.h"
#include "core/file_analysis.h"

namespace kx::cli {

using Record = nlohmann::ordered_json;

// The version of the records' shape, the first key of every record. It goes
// up by one whenever a key changes its meaning or its type (2: a time the
// system does not record is null, no longer "-").
inline constexpr int kRecordSchemaVersion = 2;

struct FileReport {
    std::string path;   // as given (local 8-bit text); empty for an extension lookup
    std::string error;  // why the file could not be analysed (the record then holds only path and error)
    std::optional<FileAnalysis> file;  // the analysis of the file
    // An extension lookup without a file (--ext): the extension as given.
    std::optional<std::string> extensionOnly;
    ExtensionLookup lookup;  // its result
    bool analysed() const;
    // The content contradicts the file's extension: the file has one, and
    // the analysis offers another (files without an extension have nothing
    // to contradict).
    bool mismatch() const;
};

// The analysis options a command line asks for.
AnalysisOptions AnalysisOptionsOf(const Options& options);

// Analyses one file. Throws std::bad_alloc when memory runs out, also when
// no room is left to map the file's bytes.
FileReport ReportFile(const std::string& path, const AnalysisOptions& options, const Databases& db);

// Analyses bytes already in memory as the content of a file named `name`
// (its extension is looked up; it has no times and no attributes). Only the
// first MaxMappedSize bytes are read, as of a file on disk.
FileReport ReportBytes(const std::string& name, std::string_view bytes, const AnalysisOptions& options,
                       const Databases& db);

// The report of an extension lookup without a file (--ext).
FileReport ReportExtension(const std::string& extension, const Databases& db);

// A report that holds only the path and why it could not be analysed.
FileReport ErrorReport(const std::string& path, const std::string& error);

// The JSON record of a report (the shape cli/kestrix-cli.1 documents).
Record ToRecord(const FileReport& report);
// The record as one line of JSON Lines, "\n" included.
std::string JsonLine(const FileReport& report);

// The code of an extension lookup's status in records ("found", "no_info",
// "no_extension", "not_found", "error").
const char* StatusCode(ExtensionStatus status);

// The message for a file that another program changed while it was analysed.
inline constexpr const char* FileChangedMessage = "The file changed while it was read; analyse it again";
// The message for a file whose analysis needed more memory than the system gave.
inline constexpr const char* OutOfMemoryMessage = "Not enough memory to analyse the file";

}  // namespace kx::cli
