// The extension database: what a file-name extension means.
//
// The database is 28 blocks ("A" to "Z", "NUMBERS", "SYMBOLS") of
// Windows-1252 text. A block is a sequence of sections:
//
//   [EXT]            header: the extension in upper case, without its dot
//   Nr=N             count of entries (0 to 36)
//   Fct1..FctN       seven groups of N lines each, always in this order:
//   MIME1..MIMEN     Fct, MIME, Classif, IDchrs, PrgID, GNotes, Company;
//   ...              each line is key, entry number, "=", value
//   Company1..N
//
// Lines are taken by position alone (keys are never checked), so a section
// that is short of lines shows the lines that follow it, exactly as the data
// reads. Every read stays inside the block: a line beyond its end reads as
// empty, and the number of entries never exceeds the lines that are there.
//
// Texts stay bytes (Windows-1252); the windows and the CLI decode them.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace kx {

class BlockStore;

// The most entries one extension has (".DAT" has exactly this many), and the
// capacity of the page's entry record: a larger declared count is cut here.
inline constexpr std::size_t MaxExtensionEntries = 36;

// What a lookup came to.
enum class ExtensionStatus {
    Found,         // one or more entries
    NoInfo,        // no section for the extension, or a section with count 0
    NoExtension,   // the file has no extension (also a name ending in a dot)
    FileNotFound,  // the file is gone (set by callers that check the file)
    ReadError,     // the block could not be read
};

// One meaning of an extension, as the page shows it.
struct ExtensionEntry {
    // Tab caption: "k. " and the Fct text after the link split, before the
    // display transform, trailing blanks kept.
    std::string Caption;
    // Display texts (after ReplaceBRwithNewLine). Fct and Company are the
    // part after the link separator "<|>".
    std::string Fct, MIME, Classif, IDchrs, PrgID, GNotes, Company;
    // Link targets split off Fct and Company: raw text, no transform; empty
    // when the value has no separator.
    std::string FctURL, CompanyURL;
};

struct ExtensionLookup {
    ExtensionStatus Status = ExtensionStatus::NoInfo;
    bool BlockRead = false;      // the block was found and read
    bool Matched = false;        // a section header matched
    std::string BlockName;       // "A".."Z", "Numbers" or "Symbols"
    std::string ShownExtension;  // "." and the upper-cased extension, e.g. ".CEG"
    std::vector<ExtensionEntry> Entries;  // entries 1..N (N = Entries.size())
    // The section's count line was not a number, declared more than
    // MaxExtensionEntries, or declared more lines than the block holds: the
    // entries shown were cut to what could be read.
    bool Truncated = false;
};

// Looks `extension` up in the blocks of `store`. A leading "." is dropped.
// An empty extension (or "." alone) gives NoExtension; a block that cannot be
// found gives ReadError with nothing else. Safe to call from several threads.
ExtensionLookup LookUpExtension(const BlockStore& store, std::string_view extension);

// The display transform, each step over the whole text and without regard to
// case: " <br> " -> CR LF, then "<br>" -> CR LF, then "(NoU)" -> "(None or Unknown)".
std::string ReplaceBRwithNewLine(std::string_view text);

// The block an extension (without its dot) is looked up in: "Numbers" for a
// digit, the upper-case letter for an ASCII letter, "Symbols" for anything
// else (bytes above 127 included). Empty for an empty extension.
std::string ExtensionBlockName(std::string_view extension);

// The caption of the single tab shown instead of entries ("No Extension info
// found", "File has no extension", "File not found"); empty for Found and
// ReadError.
std::string_view ExtensionStatusCaption(ExtensionStatus status);

// The message texts of the page.
inline constexpr std::string_view kExtensionReadError = "Error while reading file resources!";
// "The file"<path>" was not found!" (no blank before the first quote).
std::string ExtensionFileNotFoundMessage(std::string_view path);

}  // namespace kx
