// One record per file: what kestrix-cli knows about it, as an ordered JSON
// object. The JSON writer prints it as it is; the text writer formats the
// same record the way the window's pages show it.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "cli/options.h"
#include "cli/safe_text.h"
#include "core/blocks.h"
#include "core/header_match.h"
#include "core/pe.h"
#include "core/pe_signatures.h"

namespace kx::cli {

using Record = nlohmann::ordered_json;

// The databases, loaded once per process and shared read-only by all workers.
class Databases {
public:
    // Loads the compiled-in blocks, and the header signature table with its
    // content-string index when `withHeaderSignatures` (only the analysis
    // needs them). On failure `error()` says why.
    explicit Databases(bool withHeaderSignatures);
    const std::string& error() const { return error_; }
    const BlockStore& blocks() const { return blocks_; }
    const HeaderSignatureTable& headerTable() const { return headerTable_; }
    const PeSignatureList& peSignatures() const { return peSignatures_; }
    // Null unless loaded with the header signatures.
    const ContentStringIndex* contentIndex() const { return contentIndex_.get(); }

private:
    BlockStore blocks_;
    HeaderSignatureTable headerTable_;
    std::unique_ptr<ContentStringIndex> contentIndex_;
    PeSignatureList peSignatures_;
    std::string error_;
};

struct FileReport {
    Record record;
    bool analysed = false;  // false: the record holds "error"
    // For the text form: the PE Info page's own texts, and which PE tables
    // were cut short (the JSON form keeps to its fixed shape).
    std::optional<PeMainInfoText> peText;
    bool importsTruncated = false;
    bool exportsTruncated = false;
};

// Analyses one file as the options ask. `withText` adds what the text form
// needs besides the record.

FileReport ReportFile(const std::string& path, const Options& options, const Databases& db, bool withText = false);

// The record of an extension lookup without a file (--ext).
FileReport ReportExtension(const std::string& extension, const Databases& db);

// A record that holds only the path and why it could not be analysed.
FileReport ErrorReport(const std::string& path, const std::string& error);

// The message for an empty file, as the window gives it.
inline constexpr const char* EmptyFileMessage = "This file is emtpy, please select a non-emtpy file.";
// The message for a file that another program changed while it was analysed.
inline constexpr const char* FileChangedMessage = "The file changed while it was read; analyse it again";
// The message for databases that cannot be read, as the window gives it.
inline constexpr const char* DatabaseErrorMessage =
    "Error while reading file resources, probably corrupted file, please reinstall!";

}  // namespace kx::cli
