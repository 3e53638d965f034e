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
#include "core/text_structure.h"

namespace kx {

class BlockStore;
class ContentChecks;
class StreamPeeker;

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

// The same three lists read in place from a block's text, which must outlive
// the table (the built-in blocks do): nothing is copied, and each line is
// held as the offset at which it starts, 4 bytes a line, so that loading the
// shipped table at start-up touches little fresh memory.
class HeaderSignatureViews {
public:
    HeaderSignatureViews() = default;  // no entries
    explicit HeaderSignatureViews(std::string_view text);
    std::size_t size() const { return entries_; }
    // Line `list` of entry k (0: signature, 1: content strings, 2: type
    // line); empty beyond the last entry.
    std::string_view line(std::size_t k, std::size_t list) const;

private:
    std::string_view text_;
    std::vector<std::uint32_t> starts_;  // SplitLineStarts of the text
    std::size_t entries_ = 0;
};

// One of the three lists as the analysis reads it: element k as text,
// whether the lines are held as strings or read in place from a block.
class HeaderLines {
public:
    HeaderLines(std::span<const std::string> lines) : strings_(lines.data()), size_(lines.size()) {}  // NOLINT
    HeaderLines(const HeaderSignatureViews& table, std::size_t list)
        : table_(&table), list_(list), size_(table.size()) {}
    std::string_view operator[](std::size_t k) const {
        return strings_ ? std::string_view(strings_[k]) : table_->line(k, list_);
    }
    std::size_t size() const { return size_; }

private:
    const std::string* strings_ = nullptr;
    const HeaderSignatureViews* table_ = nullptr;
    std::size_t list_ = 0;
    std::size_t size_ = 0;
};

// A read-only look at the three lists (owned elsewhere, for instance by the
// main window). Entries are counted by the shortest of the three lists.
struct HeaderTableRef {
    HeaderLines HeaderHexList;
    HeaderLines HeaderContentList;
    HeaderLines HeaderTypeList;

    HeaderTableRef(const HeaderSignatureTable& t)  // NOLINT: a view of the owned form
        : HeaderHexList(t.HeaderHexList), HeaderContentList(t.HeaderContentList), HeaderTypeList(t.HeaderTypeList) {}
    HeaderTableRef(const HeaderSignatureViews& t)  // NOLINT: a view of the block's own text
        : HeaderHexList(t, 0), HeaderContentList(t, 1), HeaderTypeList(t, 2) {}
    HeaderTableRef(std::span<const std::string> hex, std::span<const std::string> content,
                   std::span<const std::string> type)
        : HeaderHexList(hex), HeaderContentList(content), HeaderTypeList(type) {}
    std::size_t size() const;
};

// Lines taken three at a time: line 3k is entry k's signature, 3k+1 its
// content line, 3k+2 its type line; one or two lines left over are dropped.
HeaderSignatureTable SplitHeaderSignatureTable(std::span<const std::string> lines);
HeaderSignatureTable SplitHeaderSignatureTable(std::span<const std::string_view> lines);
// The table from the block "HEADERSIGS" of `store`, split by the rule above
// straight from the block's text; absent when there is no such block.
std::optional<HeaderSignatureTable> LoadHeaderSignatureBlock(const BlockStore& store);
// The same read in place from the block's bytes, which must outlive the
// result: what the program uses for its built-in block, with nothing copied.
std::optional<HeaderSignatureViews> LoadHeaderSignatureViews(const BlockStore& store);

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

// The length an entry's signature line counts with when matches are ranked:
// its number of characters, or for a structural line ("@...", see
// core/text_structure.h) the weight of its test.
std::size_t SignatureRankLength(std::string_view signature);

// All content strings of a database, folded and split, with an automaton
// that finds any set of them in one pass over a text, and the entries
// grouped by the first byte their signature fixes, so that the header test
// runs on few of them. Building all that costs about as much as matching
// one small file against the whole table without it, so it is built on
// demand (see MatchHeaderSignatures): once, also when several threads ask at
// the same time, and shared read-only afterwards (also by worker threads).
// The index reads `table` when it builds, so the table must outlive it.
class ContentStringIndex {
public:
    explicit ContentStringIndex(HeaderTableRef table);
    ~ContentStringIndex();
    ContentStringIndex(const ContentStringIndex&) = delete;
    ContentStringIndex& operator=(const ContentStringIndex&) = delete;

    // Builds the index now (when it is not yet built), so that every later
    // search uses it: for a run over many files, and for checks of the
    // one-pass search.
    void prepare() const;
    // Whether the index is built.
    bool prepared() const;
    // Counts a search and says whether it is to use the index: from the
    // second search on (which builds it), or when it is already built.
    bool useForSearch() const;

    // The entries of the table (known without building).
    std::size_t entryCount() const;
    // The distinct strings entry k needs, as ids (in line order). Builds the index.
    std::span<const std::uint32_t> entryStrings(std::size_t k) const;
    std::size_t stringCount() const;                // builds the index
    const std::string& string(std::uint32_t id) const;  // builds the index

    // Which of the strings `wanted` occur in `text`, found in one pass over
    // it; the pass ends early once all of them have been seen. The result has
    // one flag per string id (only the wanted ones are meaningful). Builds
    // the index.
    std::vector<std::uint8_t> findStrings(std::string_view text, std::span<const std::uint32_t> wanted) const;

    // Bytes held by the automaton (reported by the benchmarks). Builds the index.
    std::size_t memoryBytes() const;

    // The entries, in table order, whose signature can match `headerHexText`:
    // an entry is left out when the first byte its signature fixes (the first
    // pair of fixed hex digits at a byte boundary) differs from the text's
    // byte there or lies beyond the text. Every match is among them, so the
    // header test runs on far fewer entries. Builds the index.
    std::vector<std::uint32_t> headerCandidates(std::string_view headerHexText) const;
    // The entries with a structural line, in table order. Builds the index.
    std::span<const std::uint32_t> structuralEntries() const;

private:
    struct Built;
    const Built& built() const;
    struct Impl;
    std::unique_ptr<Impl> d_;
};

// A first search builds the index after all when searching its content
// strings one by one would pass over more bytes than this (strings × text
// bytes): building the automaton costs about as much as a few such passes
// over a megabyte, and then finds all the strings in one.
inline constexpr std::uint64_t DirectContentSearchLimit = 1u << 20;

// Indices of the entries whose signature matches `headerHexText` and, unless
// `skipContent`, all of whose content strings occur in `contentText`, and
// whose checks hold for the file `checks` looks at (also when the content is
// skipped: they test the file's structure as the signature does; without
// `checks` no check holds, see core/content_checks.h), in table order, each
// at most once. Every matching entry is kept. The first
// search without a prepared index tests every entry directly (unless its
// content search would be big), later ones use the index. An entry with a
// structural line passes its header test when the line holds for
// `structure`; without a structure it never does.
std::vector<std::uint32_t> MatchHeaderSignatures(std::string_view headerHexText, std::string_view contentText,
                                                 bool skipContent, HeaderTableRef table,
                                                 const ContentStringIndex& index,
                                                 const TextStructure* structure = nullptr,
                                                 const ContentChecks* checks = nullptr);

// The same result, searched string by string as the rule reads: the
// reference that tests and benchmarks hold the one-pass search against.
std::vector<std::uint32_t> MatchHeaderSignaturesDirect(std::string_view headerHexText, std::string_view contentText,
                                                       bool skipContent, HeaderTableRef table,
                                                       const TextStructure* structure = nullptr,
                                                       const ContentChecks* checks = nullptr);

// Builds both texts and the text structure from the file's bytes and
// matches them, with the checks on the same bytes; `streams` (when given)
// lets them look into compressed streams.
std::vector<std::uint32_t> AnalyzeFileHeader(ByteView file, bool skipContent, HeaderTableRef table,
                                             const ContentStringIndex& index,
                                             const StreamPeeker* streams = nullptr);

// --- ranking ------------------------------------------------------------
struct HeaderRanking {
    std::vector<int> Percentages;     // one per match, in match order
    std::optional<std::size_t> Best;  // position in the match list; none without matches
};

// Percentage of match j: its signature length (SignatureRankLength) × 100 ÷
// the sum of all signature lengths, rounded to nearest (ties to even), 0 shown as 1 and 100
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
    std::string NewExtension; // what replaces the old extension: "." and the first shown one, lower case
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
