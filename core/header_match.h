// The header signature database and the header and content analysis: which
// known file types a file's first bytes and content fit, how probable each
// one is, and whether the file's extension fits the most probable one.
//
// The database is three parallel lists of lines (signature, content strings,
// type line), entry k being element k of each. Every function here works on
// bytes and texts only and is shared by the window, the command line and
// the tests, so all of them show the same matches and percentages.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/byte_view.h"

namespace kx {

// Content strings are searched in the first 5 MiB of a file: enough for the
// markers of container formats, small enough to copy per analysis.
inline constexpr std::size_t ContentWindowBytes = 5242880;
// Signatures are compared with the first 1,300 bytes (2,600 hex digits):
// the longest signature of the data is 512 bytes, with room to spare.
inline constexpr std::size_t HeaderWindowBytes = 1300;

// The three lists of the database, owned.
struct HeaderSignatureTable {
    std::vector<std::string> HeaderHexList;
    std::vector<std::string> HeaderContentList;
    std::vector<std::string> HeaderTypeList;
};

// A read-only look at the three lists (owned elsewhere, for instance by the
// main window). Entries are counted by the shortest of the three lists.
struct HeaderTableRef {
    std::span<const std::string> HeaderHexList;
    std::span<const std::string> HeaderContentList;
    std::span<const std::string> HeaderTypeList;

    HeaderTableRef(const HeaderSignatureTable& t)  // NOLINT: a view of the owned form
        : HeaderHexList(t.HeaderHexList), HeaderContentList(t.HeaderContentList), HeaderTypeList(t.HeaderTypeList) {}
    HeaderTableRef(std::span<const std::string> hex, std::span<const std::string> content,
                   std::span<const std::string> type)
        : HeaderHexList(hex), HeaderContentList(content), HeaderTypeList(type) {}
    std::size_t size() const;
};

// Lines taken three at a time: line 3k is entry k's signature, 3k+1 its
// content line, 3k+2 its type line; one or two lines left over are dropped.
HeaderSignatureTable SplitHeaderSignatureTable(std::span<const std::string> lines);

// --- type lines ---------------------------------------------------------
struct HeaderType {
    std::string Extensions;  // "3MM/3TH/CHK", or empty
    std::string FileType;
    std::string WebAddress;  // empty when the line has none
};
// Extensions before the first "<|>"; file type up to the first "<a>" after
// it (or to the end); web address after that "<a>". A line without "<|>" is
// all file type.
HeaderType SplitTypeLine(std::string_view line);

// "." followed by the extensions with every "/" shown as "/.":
// "3MM/3TH/CHK" shows as ".3MM/.3TH/.CHK", an empty part as ".".
std::string ExtensionDisplay(std::string_view extensions);

// --- content lines ------------------------------------------------------
// The strings of a content line as bytes to look for: a to z upper-cased,
// "'" turned into a zero byte, the texts between consecutive "<|>" from the
// first to the last, a leading ">" dropped. "<|>" alone gives none.
std::vector<std::string> SplitContentLine(std::string_view line);

// --- the texts the analysis compares with -------------------------------
// The first min(size, ContentWindowBytes) bytes with a to z upper-cased.
std::string MakeContentText(ByteView file);
// The first min(size, HeaderWindowBytes) bytes as upper-case hex digits.
std::string MakeHeaderHexText(ByteView file);

// True when every character of `signature` is "?" or equals the character
// at the same place of `headerHexText`. A signature longer than the text
// (a file shorter than the signature) does not match.
bool HeaderSignatureMatches(std::string_view signature, std::string_view headerHexText);

// All content strings of a database, folded and split once, with an
// automaton that finds any set of them in one pass over a text. Built once
// when the database is loaded and shared read-only (also by worker threads).
class ContentStringIndex {
public:
    explicit ContentStringIndex(HeaderTableRef table);
    ~ContentStringIndex();
    ContentStringIndex(const ContentStringIndex&) = delete;
    ContentStringIndex& operator=(const ContentStringIndex&) = delete;

    std::size_t entryCount() const;
    // The distinct strings entry k needs, as ids (in line order).
    std::span<const std::uint32_t> entryStrings(std::size_t k) const;
    std::size_t stringCount() const;
    const std::string& string(std::uint32_t id) const;

    // Which of the strings `wanted` occur in `text`, found in one pass over
    // it; the pass ends early once all of them have been seen. The result has
    // one flag per string id (only the wanted ones are meaningful).
    std::vector<std::uint8_t> findStrings(std::string_view text, std::span<const std::uint32_t> wanted) const;

    // Bytes held by the automaton (reported by the benchmarks).
    std::size_t memoryBytes() const;

    // The entries, in table order, whose signature can match `headerHexText`:
    // an entry is left out when the first byte its signature fixes (the first
    // pair of fixed hex digits at a byte boundary) differs from the text's
    // byte there or lies beyond the text. Every match is among them, so the
    // header test runs on far fewer entries.
    std::vector<std::uint32_t> headerCandidates(std::string_view headerHexText) const;

private:
    struct Impl;
    std::unique_ptr<Impl> d_;
};

// Indices of the entries whose signature matches `headerHexText` and, unless
// `skipContent`, all of whose content strings occur in `contentText`, in
// table order, each at most once. Every matching entry is kept.
std::vector<std::uint32_t> MatchHeaderSignatures(std::string_view headerHexText, std::string_view contentText,
                                                 bool skipContent, HeaderTableRef table,
                                                 const ContentStringIndex& index);

// The same result, searched string by string as the rule reads: the
// reference that tests and benchmarks hold the one-pass search against.
std::vector<std::uint32_t> MatchHeaderSignaturesDirect(std::string_view headerHexText, std::string_view contentText,
                                                       bool skipContent, HeaderTableRef table);

// Builds both texts from the file's bytes and matches them.
std::vector<std::uint32_t> AnalyzeFileHeader(ByteView file, bool skipContent, HeaderTableRef table,
                                             const ContentStringIndex& index);

// --- ranking ------------------------------------------------------------
struct HeaderRanking {
    std::vector<int> Percentages;     // one per match, in match order
    std::optional<std::size_t> Best;  // position in the match list; none without matches
};

// Percentage of match j: its signature length × 100 ÷ the sum of all
// signature lengths, rounded to nearest (ties to even), 0 shown as 1 and 100
// as 99. Best match: among the matches whose ExtensionDisplay contains
// `analysisExtension` (case-sensitive; an empty one is in none) the longest
// signature, else the longest of all; the earliest on a tie.
HeaderRanking RankHeaderMatches(std::span<const std::uint32_t> matches, std::string_view analysisExtension,
                                HeaderTableRef table);

// --- the extension check and rename -------------------------------------
// What to ask when the file's extension does not fit the best match.
struct ExtensionFix {
    std::string Question;     // the whole text of the Confirm box
    std::string NewPath;      // the path the file gets on Yes
    std::string NewFileName;  // the last part of NewPath
};

// `currentExtension` is the current extension as shown ("." and the
// extension in upper case, or empty); `bestExtensions` the best match's
// ExtensionDisplay; `fileType` its file type. None when the extension is
// accepted (it occurs in `bestExtensions`, case-sensitive) and when the best
// match has no usual extension (`bestExtensions` is "."). Otherwise the
// question and the new name: the path without its dot and old extension,
// followed by the first of the shown extensions in lower case.
std::optional<ExtensionFix> CheckExtension(std::string_view path, std::string_view currentExtension,
                                           std::string_view bestExtensions, std::string_view fileType);

}  // namespace kx
