// One file, analysed once: everything the pages of the window and the
// records of kestrix-cli show, as plain values. The window, the JSON writer
// and the text report render this result; none of them repeats a rule.
//
// Damage the readers noticed (cut tables, missing names, addresses that lead
// nowhere) stays in the result as flags, and `Issues` turns them into short
// codes and texts, so every face can show them the same way.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/blocks.h"
#include "core/byte_view.h"
#include "core/content_info.h"
#include "core/extension_db.h"
#include "core/hardcore.h"
#include "core/header_match.h"
#include "core/pe.h"
#include "core/pe_analysis.h"
#include "core/pe_details.h"
#include "core/pe_signatures.h"
#include "core/rename_offer.h"

namespace kx {

// --- the databases ----------------------------------------------------------

// The message shown when a database block cannot be read.
inline constexpr const char* kDatabaseError =
    "Error while reading file resources, probably corrupted file, please reinstall!";

// The signature databases, loaded once and read-only afterwards; shared by
// pointer so a worker can keep them alive while it runs.
struct Databases {
    const BlockStore* Blocks = nullptr;  // the extension blocks (not owned)
    std::shared_ptr<const PeSignatureDatabase> PeSignatures;
    // Null unless loaded with the header signatures. The table is read in
    // place from its block; the index is built from it on demand, so each of
    // the two pointers keeps both alive.
    std::shared_ptr<const HeaderSignatureViews> HeaderTable;
    std::shared_ptr<const ContentStringIndex> HeaderIndex;
    // Empty when loading worked; otherwise kDatabaseError and the rest unset.
    std::string Error;
    bool ok() const { return Error.empty(); }
};

// Loads "PESIGS" and, when `withHeaderSignatures`, "HEADERSIGS" with its
// content-string index from `blocks` (which must outlive the result).
Databases LoadDatabases(const BlockStore& blocks, bool withHeaderSignatures);

// --- damage -------------------------------------------------------------------

// One thing a reader could not read as the format says. `Code` is stable
// (the command line writes it into its records), `Text` is for people.
struct Issue {
    const char* Code;
    const char* Text;
    friend bool operator==(const Issue& a, const Issue& b) { return std::string_view(a.Code) == b.Code; }
};

// The codes, one per flag of the readers.
namespace issue {
inline constexpr Issue ExtensionTruncated{"extension_truncated", "extension entries cut short"};
inline constexpr Issue HeadersShort{"headers_short", "headers reach past the end of the file"};
inline constexpr Issue SectionsTruncated{"sections_truncated", "section table cut short"};
inline constexpr Issue EntryPointUnmapped{"entry_point_unmapped", "entry point lies in no section"};
inline constexpr Issue EntryWindowShort{"entry_window_short", "fewer than 341 bytes follow the entry point"};
inline constexpr Issue ImportsTruncated{"imports_truncated", "import table cut short"};
inline constexpr Issue NameMissing{"name_missing", "name lies outside the file"};
inline constexpr Issue NameCut{"name_cut", "name cut short"};
inline constexpr Issue FunctionsTruncated{"functions_truncated", "function list cut short"};
inline constexpr Issue ExportDirectoryShort{"directory_short", "export directory cut short"};
inline constexpr Issue ExportsTruncated{"exports_truncated", "export list cut short"};
inline constexpr Issue RvaUnknown{"rva_unknown", "address unknown"};
inline constexpr Issue OffsetUnmapped{"offset_unmapped", "address lies in no section"};
inline constexpr Issue HardcoreNoSection{"hardcore_no_section", "no section holds the entry point: nothing scanned"};
inline constexpr Issue HardcoreWindowCut{"hardcore_window_cut", "the file ends within the scanned bytes"};
inline constexpr Issue HardcoreFailed{"hardcore_failed", "the scan stopped at an invalid pattern"};
inline constexpr Issue HashesPartial{"hashes_partial", "only the first 50 MiB were read: no hashes, entropy of those bytes"};
inline constexpr Issue SectionDataCut{"section_data_cut", "a section's raw data reaches past the end of the file"};
inline constexpr Issue ResourcesCut{"resources_cut", "resource tree cut short"};
inline constexpr Issue ResourceLoop{"resource_loop", "resource tree refers back to itself"};
inline constexpr Issue VersionCut{"version_cut", "version resource cut short"};
inline constexpr Issue RichCut{"rich_cut", "Rich header entries cut short"};
inline constexpr Issue ClrUnmapped{"clr_unmapped", "CLR header lies outside the image"};
inline constexpr Issue ClrMetadataMissing{"clr_metadata_missing", "CLR metadata root not found"};
inline constexpr Issue DebugCut{"debug_cut", "debug directory cut short"};
inline constexpr Issue TlsCut{"tls_cut", "TLS directory or callbacks cut short"};
inline constexpr Issue LoadConfigCut{"load_config_cut", "load configuration cut short"};
inline constexpr Issue CertificatesOutside{"certificates_outside", "certificate table reaches past the end of the file"};
inline constexpr Issue CertificatesCut{"certificates_cut", "certificate table cut short"};
inline constexpr Issue SignatureUnreadable{"signature_unreadable", "signature is not readable Authenticode signed data"};
}  // namespace issue

// --- the result ---------------------------------------------------------------

// The caption of the analysis's single tab when no entry matches.
inline constexpr const char* kNoMatchesFound = "No matches found";

struct AnalysisOptions {
    bool HeaderAnalysis = false;  // the header and content analysis (needs the header signatures)
    bool SkipContent = false;     // ... on the headers only
    bool Hardcore = false;        // every PE pattern in the window at the entry point
    // Decoders that let the header analysis look into compressed streams
    // (the platform's; not owned). Without them a compressed file is named
    // by its compressor only.
    const StreamPeeker* Streams = nullptr;
    bool PeDetails = true;        // hashes, entropy, overlay, resources, signature ... (core/pe_details.h)
    const CryptoProvider* Crypto = nullptr;  // the system's hashes; none: hashes absent
};

// One match of the header analysis, with its type line split up.
struct HeaderMatchInfo {
    std::uint32_t Entry = 0;            // index in the header table
    int Percent = 0;
    std::string Extensions;             // ExtensionDisplay of the type line
    std::string FileType;
    std::string WebAddress;
    std::size_t SignatureLength = 0;    // what the ranking counted: hex digits of the signature line,
                                        // or the weight of a structural test
    // The entry tells the format by its text's structure (a JSON value, an
    // XML root and namespace, an interpreter line, ...), not by fixed bytes
    // or printable words at the start.
    bool Structural = false;
    // The entry proves only that the text holds some words (RestsOnPrintableWords).
    bool PrintableWordsOnly = false;
    bool KeywordGuess = false;  // a language guessed from keywords or a table shape (see MatchEvidence)
};

struct HeaderAnalysis {
    bool SkipContent = false;
    std::vector<HeaderMatchInfo> Matches;
    std::optional<std::size_t> Best;    // position in Matches
    // The extension the window's rename question would give the file ("."
    // and lower case), or none when the extension stands (OfferRename).
    std::optional<std::string> RenameOffer;
};

struct HardcoreOutcome {
    bool SectionFound = false;  // no window at all without it
    bool CutAtEnd = false;
    HardcoreScan Scan;
    bool Found() const { return !Scan.Hits.empty(); }
    // The result text: a line per hit, or kNothingFound.
    std::string Text() const;
    // The text of the window's result box: the same with the note on longer
    // signatures after the hits.
    std::string Message() const;
};

// Everything the PE Info page and its viewers show for one image.
struct PeSummary {
    PeAnalysis Analysis;
    PeMainInfoText Text;
    std::optional<HardcoreOutcome> Hardcore;  // only when asked for
    std::optional<PeDetails> Details;         // unless switched off
    // The header analysis's best match for the overlay's first bytes (its
    // header signatures only); needs the header signatures loaded.
    std::optional<HeaderMatchInfo> OverlayMatch;
};

struct FileAnalysis {
    std::uint64_t Size = 0;
    std::string Extension;       // from the path, dot included (ExtensionOfPath)
    ExtensionLookup ExtensionInfo;
    FileContentInfo Content;
    std::optional<HeaderAnalysis> Header;  // only when asked for
    std::optional<PeSummary> Pe;           // only for valid PE images

    // The extension as the pages show it: "." and the extension in upper
    // case, or empty when the file has none.
    const std::string& ShownExtension() const { return ExtensionInfo.ShownExtension; }
};

// Analyses the opened file at `path`: `fileSize` is its real size, `view`
// its mapped bytes, `stamp` its times and attributes. The header analysis
// needs `db` loaded with the header signatures and is skipped otherwise.
FileAnalysis AnalyzeFile(std::string_view path, std::uint64_t fileSize, ByteView view, const FileStamp& stamp,
                         const Databases& db, const AnalysisOptions& options);

// The parts on their own, as the window runs them one page at a time.
HeaderAnalysis AnalyzeHeader(ByteView view, bool skipContent, std::string_view shownExtension,
                             HeaderTableRef table, const ContentStringIndex& index,
                             const StreamPeeker* streams = nullptr);
HeaderAnalysis RankedHeaderAnalysis(const std::vector<std::uint32_t>& matches, bool skipContent,
                                    std::string_view shownExtension, HeaderTableRef table);
PeSummary SummarizePe(PeAnalysis analysis);
// The rename that the best match of `header` calls for, with its question
// (none without a match, or when the file's extension stands);
// `fileTypeText`, when given, turns the match's file type into the text the
// question shows.
std::optional<ExtensionFix> RenameFixOf(const HeaderAnalysis& header, std::string_view path,
                                        std::string_view shownExtension, ByteView view, const BlockStore* blocks,
                                        const std::function<std::string(std::string_view)>& fileTypeText = {});
// The extension that rename gives ("." and lower case), or none.
std::optional<std::string> RenameOfferOf(const HeaderAnalysis& header, std::string_view path,
                                         std::string_view shownExtension, ByteView view, const BlockStore* blocks);
// `cancel`, when given, ends the scan early (the hits so far stay).
HardcoreOutcome RunHardcore(ByteView view, const PeImage& image, const PeSignatureList& signatures,
                            const std::atomic<bool>* cancel = nullptr);
// The details of an image, and the best header match of its overlay when
// the header signatures are given.
void AddPeDetails(PeSummary& summary, ByteView view, std::uint64_t fileSize, const CryptoProvider* crypto,
                  const HeaderSignatureViews* table, const ContentStringIndex* index);

// --- what the faces show ------------------------------------------------------

// An export's name as the viewer shows it: without the "{F}" that marks a
// forwarded export (a real name that starts with "{" stays whole).
std::string_view ExportShownName(const TsampleListItem& item);
// The file offset of an export, or absent when its address is unknown or
// lies in no section.
std::optional<std::uint32_t> ExportOffset(const TsampleListItem& item, const std::vector<SectionInfo>& sections);

// An imported function's ordinal, or absent when its name could not be read
// and it was not imported by ordinal (there is no hint to show then).
std::optional<std::uint16_t> ShownOrdinal(const ImportedFunction& function);

// The issues of the image shown under its header values: the cut section
// and import tables have notes of their own, under their lists.
std::vector<Issue> ImageNotes(const PeAnalysis& pe);

// The eight values of the export directory, in the order the faces list
// them, with their captions.
struct ExportDirectoryField {
    const char* Caption;
    std::uint32_t ExportDirectoryInfo::*Value;  // null for the name
};
extern const ExportDirectoryField kExportDirectoryFields[8];

// What each part could not read.
std::vector<Issue> Issues(const ExtensionLookup& lookup);
std::vector<Issue> Issues(const PeAnalysis& pe);           // the image as a whole
std::vector<Issue> Issues(const ImportedLibrary& library);
std::vector<Issue> Issues(const ImportedFunction& function);
std::vector<Issue> Issues(const ExportTable& exports);     // the directory and the list
std::vector<Issue> Issues(const TsampleListItem& item, const std::vector<SectionInfo>& sections);
std::vector<Issue> Issues(const HardcoreOutcome& hardcore);
// Per part of the details, and all of them together.
std::vector<Issue> Issues(const PeResources& resources);
std::vector<Issue> Issues(const VersionInfo& version);
std::vector<Issue> Issues(const RichHeader& rich);
std::vector<Issue> Issues(const ClrHeader& clr);
std::vector<Issue> Issues(const DebugDirectory& debug);
std::vector<Issue> Issues(const TlsInfo& tls);
std::vector<Issue> Issues(const SecurityFlags& security);
std::vector<Issue> Issues(const CertificateTable& certificates);
std::vector<Issue> Issues(const PeDetails& details);  // the whole-file parts: hashes, sections' data

// The short notes of the windows: under a list that was cut short, and after
// a name cut short; a name that could not be read at all shows kNoOffsetText.
inline constexpr const char* kTruncatedNote = "(truncated)";
std::string ShownName(std::string_view name, bool missing, bool cut);

// The issues' texts, "; " between them, in brackets: "(name cut short)".
// Empty without issues.
std::string IssueNote(const std::vector<Issue>& issues);

}  // namespace kx
