/*
 * Runs the analysis of one file and renders what its readers flagged. LoadDatabases builds the
 * shared, read-only databases once, and AnalyzeFile uses them on each file in a fixed order:
 * extension lookup, content info, the optional header analysis with its rename offer, then the PE
 * analysis with its optional hardcore scan and details. The window can also call the parts one
 * page at a time: AnalyzeHeader ranks through RankedHeaderAnalysis, and RenameOfferOf wraps
 * RenameFixOf. The Issues overloads turn each part's damage flags into Issue values, and IssueNote
 * and ShownName turn those into text.
 */
#include "core/file_analysis.h"

#include <functional>

#include "core/file_name.h"
#include "core/text_structure.h"

namespace kx {

namespace {

// The header table and its index in one piece: the index reads the table
// whenever it builds itself, so neither may outlive the other.
struct HeaderDatabase {
    // The order of the members matters. `table` is declared before `index`, so it is built first
    // and the index gets a reference to a finished table; swapping the declarations would hand the
    // index an unconstructed table.
    explicit HeaderDatabase(HeaderSignatureViews t) : table(std::move(t)), index(HeaderTableRef(table)) {}
    const HeaderSignatureViews table;
    const ContentStringIndex index;
};

}  // namespace

// Every failure returns with only Error set, before Blocks is assigned. A failed result therefore
// has Blocks null, and AnalyzeFile reports ReadError for the extension. PESIGS is checked before
// the header signatures are loaded.
Databases LoadDatabases(const BlockStore& blocks, bool withHeaderSignatures) {
    Databases db;
    const auto pe = blocks.find("PESIGS");  // read into its list on first use
    if (!pe) {
        db.Error = kDatabaseError;
        return db;
    }
    if (withHeaderSignatures) {
        auto loaded = LoadHeaderSignatureViews(blocks);
        if (!loaded) {
            db.Error = kDatabaseError;
            return db;
        }
        // Both shared_ptrs below use the aliasing constructor over one HeaderDatabase. Whoever
        // holds either pointer keeps the table and the index alive together.
        const auto header = std::make_shared<const HeaderDatabase>(std::move(*loaded));
        db.HeaderTable = std::shared_ptr<const HeaderSignatureViews>(header, &header->table);
        db.HeaderIndex = std::shared_ptr<const ContentStringIndex>(header, &header->index);
    }
    // Blocks is set only after every load has succeeded, so ok() and a non-null Blocks go
    // together.
    db.Blocks = &blocks;
    db.PeSignatures = std::make_shared<const PeSignatureDatabase>(BlockText(*pe));
    return db;
}

// Without hits, Text and Message both return kNothingFound; Message adds HardcoreMessage's note
// only when something was found.
std::string HardcoreOutcome::Text() const { return Found() ? HardcoreResult(Scan) : std::string(kNothingFound); }

std::string HardcoreOutcome::Message() const { return Found() ? HardcoreMessage(HardcoreResult(Scan)) : Text(); }

// Percentages line up with `matches` by position, and a position the ranking left out gets 0. Best
// is also a position in `matches`, so it indexes the Matches built here in the same order.
HeaderAnalysis RankedHeaderAnalysis(const std::vector<std::uint32_t>& matches, bool skipContent,
                                    std::string_view shownExtension, HeaderTableRef table) {
    const HeaderRanking rank = RankHeaderMatches(matches, shownExtension, table);
    HeaderAnalysis a;
    a.SkipContent = skipContent;
    a.Best = rank.Best;
    a.Matches.reserve(matches.size());
    // Each k indexes the header table's parallel lists (type line, hex line, content line) for the
    // same entry.
    for (std::size_t m = 0; m < matches.size(); ++m) {
        const std::uint32_t k = matches[m];
        HeaderType type = SplitTypeLine(table.HeaderTypeList[k]);
        HeaderMatchInfo info;
        info.Entry = k;
        info.Percent = m < rank.Percentages.size() ? rank.Percentages[m] : 0;
        info.Extensions = ExtensionDisplay(type.Extensions);
        info.FileType = std::move(type.FileType);
        info.WebAddress = std::move(type.WebAddress);
        info.SignatureLength = SignatureRankLength(table.HeaderHexList[k]);
        info.Structural = IsStructuralLine(table.HeaderHexList[k]);
        info.PrintableWordsOnly = RestsOnPrintableWords(table.HeaderHexList[k], table.HeaderContentList[k]);
        info.KeywordGuess = IsKeywordGuessLine(table.HeaderHexList[k]);
        a.Matches.push_back(std::move(info));
    }
    return a;
}

HeaderAnalysis AnalyzeHeader(ByteView view, bool skipContent, std::string_view shownExtension,
                             HeaderTableRef table, const ContentStringIndex& index, const StreamPeeker* streams) {
    const std::vector<std::uint32_t> matches = AnalyzeFileHeader(view, skipContent, table, index, streams);
    return RankedHeaderAnalysis(matches, skipContent, shownExtension, table);
}

std::optional<ExtensionFix> RenameFixOf(const HeaderAnalysis& header, std::string_view path,
                                        std::string_view shownExtension, ByteView view, const BlockStore* blocks,
                                        const std::function<std::string(std::string_view)>& fileTypeText) {
    // There is no fix when there is no best match, or when Best points past Matches (a
    // HeaderAnalysis built elsewhere).
    if (!header.Best || *header.Best >= header.Matches.size()) return std::nullopt;
    const HeaderMatchInfo& best = header.Matches[*header.Best];
    MatchEvidence evidence{best.Extensions, best.FileType, best.PrintableWordsOnly, best.KeywordGuess};
    // Only the evidence text changes; the match's own FileType stays as the table gives it.
    if (fileTypeText) evidence.FileType = fileTypeText(best.FileType);
    // The text test reads the whole content window: only a weak match asks for it.
    const bool text = best.PrintableWordsOnly && ReadsAsText(view);
    return OfferRename(path, shownExtension, evidence, text, blocks);
}

std::optional<std::string> RenameOfferOf(const HeaderAnalysis& header, std::string_view path,
                                         std::string_view shownExtension, ByteView view, const BlockStore* blocks) {
    // This passes no fileTypeText and keeps only the new extension, dropping the question.
    const auto fix = RenameFixOf(header, path, shownExtension, view, blocks);
    if (!fix) return std::nullopt;
    return fix->NewExtension;
}

HardcoreOutcome RunHardcore(ByteView view, const PeImage& image, const PeSignatureList& signatures,
                            const std::atomic<bool>* cancel) {
    // The scan runs only when a section holds the entry point. Otherwise Scan stays default:
    // Found() is false and Text() gives kNothingFound.
    const HardcoreWindow window = GetHardcoreWindow(view, image);
    HardcoreOutcome h;
    h.SectionFound = window.SectionFound;
    h.CutAtEnd = window.CutAtEnd;
    if (window.SectionFound)
        h.Scan = ScanHardcore(ByteView(window.Bytes.data(), window.Bytes.size()), signatures, cancel);
    return h;
}

void AddPeDetails(PeSummary& summary, ByteView view, std::uint64_t fileSize, const CryptoProvider* crypto,
                  const HeaderSignatureViews* table, const ContentStringIndex* index) {
    // The overlay is matched only when it exists, both table and index are given, and it starts
    // inside the view. Clamp keeps the window within the view. The overlay is matched on headers
    // only (skipContent true) with no extension for the ranking and no stream decoders.
    summary.Details = ReadPeDetails(view, fileSize, summary.Analysis.Image, summary.Analysis.Imports, crypto);
    const auto& overlay = summary.Details->Overlay;
    if (overlay && table && index && overlay->Offset < view.size()) {
        const HeaderAnalysis h = AnalyzeHeader(view.clamp(overlay->Offset, overlay->Size), true, "", *table, *index);
        if (h.Best && *h.Best < h.Matches.size()) summary.OverlayMatch = h.Matches[*h.Best];
    }
}

// The text is formatted before `analysis` is moved into the summary, because the moved-from value
// must not be read.
PeSummary SummarizePe(PeAnalysis analysis) {
    PeSummary s;
    s.Text = FormatPeMainInfo(analysis.Image);
    s.Analysis = std::move(analysis);
    return s;
}

// The extension lookup must run before the header analysis, since ShownExtension() reads its
// result. Without Blocks the status is ReadError and ShownExtension stays empty.
FileAnalysis AnalyzeFile(std::string_view path, std::uint64_t fileSize, ByteView view, const FileStamp& stamp,
                         const Databases& db, const AnalysisOptions& options) {
    FileAnalysis a;
    a.Size = fileSize;
    a.Extension = ExtensionOfPath(path);
    if (db.Blocks) a.ExtensionInfo = LookUpExtension(*db.Blocks, a.Extension);
    else a.ExtensionInfo.Status = ExtensionStatus::ReadError;
    a.Content = MakeFileContentInfo(view, stamp);
    // The header analysis needs the option and both header pointers. LoadDatabases sets the two
    // together, so a Databases without header signatures simply skips this step.
    if (options.HeaderAnalysis && db.HeaderTable && db.HeaderIndex) {
        a.Header = AnalyzeHeader(view, options.SkipContent, a.ShownExtension(), *db.HeaderTable, *db.HeaderIndex,
                                 options.Streams);
        a.Header->RenameOffer = RenameOfferOf(*a.Header, path, a.ShownExtension(), view, db.Blocks);
    }
    if (db.PeSignatures) {
        // AnalyzePe returning nothing, for a file that is not a valid image, leaves Pe empty, and
        // then no hardcore scan or details run either.
        if (auto pe = AnalyzePe(view, *db.PeSignatures)) {
            a.Pe = SummarizePe(std::move(*pe));
            if (options.Hardcore) a.Pe->Hardcore = RunHardcore(view, a.Pe->Analysis.Image, db.PeSignatures->list());
            if (options.PeDetails)
                AddPeDetails(*a.Pe, view, fileSize, options.Crypto, db.HeaderTable.get(), db.HeaderIndex.get());
        }
    }
    return a;
}

// The mark is stripped only from a forwarded export that starts with it. A non-forwarded name that
// starts with the same text keeps it.
std::string_view ExportShownName(const TsampleListItem& item) {
    std::string_view name = item.Name;
    const std::string_view mark = kForwardedPrefix;
    if (item.Forwarded && name.substr(0, mark.size()) == mark) name.remove_prefix(mark.size());
    return name;
}

// Item.Offset is returned as stored. The check only decides whether it may be shown: the RVA must
// be known and must fall in some section.
std::optional<std::uint32_t> ExportOffset(const TsampleListItem& item, const std::vector<SectionInfo>& sections) {
    if (!item.RvaKnown || !FindSection(sections, item.RVA)) return std::nullopt;
    return item.Offset;
}

// The ordinal is hidden only when the name is missing and the function was not imported by
// ordinal. A cut name still shows it.
std::optional<std::uint16_t> ShownOrdinal(const ImportedFunction& function) {
    if (function.NameMissing && !function.ByOrdinal) return std::nullopt;
    return function.Ordinal;
}

// Faces list these captions in this order. The name entry has a null member pointer, so a face
// must check for null before reading a value through it.
const ExportDirectoryField kExportDirectoryFields[8] = {
    {"Number of functions", &ExportDirectoryInfo::NumberOfFunctions},
    {"Original name", nullptr},
    {"Number of names", &ExportDirectoryInfo::NumberOfNames},
    {"Address of name ordinals", &ExportDirectoryInfo::AddressOfNameOrdinals},
    {"Charasteristics", &ExportDirectoryInfo::Characteristics},
    {"Base", &ExportDirectoryInfo::Base},
    {"Address of functions", &ExportDirectoryInfo::AddressOfFunctions},
    {"Address of names", &ExportDirectoryInfo::AddressOfNames},
};

namespace {
// Issues are appended in call order, which fixes the order of the texts that IssueNote joins.
void addIf(std::vector<Issue>& out, bool flag, const Issue& issue) {
    if (flag) out.push_back(issue);
}
}  // namespace

std::vector<Issue> Issues(const ExtensionLookup& lookup) {
    std::vector<Issue> out;
    addIf(out, lookup.Truncated, issue::ExtensionTruncated);
    return out;
}

std::vector<Issue> Issues(const PeAnalysis& pe) {
    std::vector<Issue> out;
    addIf(out, pe.Image.HeadersShort, issue::HeadersShort);
    addIf(out, pe.Image.SectionsTruncated, issue::SectionsTruncated);
    addIf(out, pe.Detection.NoRawOffset, issue::EntryPointUnmapped);
    // EntryWindowShort is reported only for a mapped entry point, so it never appears together
    // with EntryPointUnmapped.
    addIf(out, !pe.Detection.NoRawOffset && pe.Detection.WindowShort, issue::EntryWindowShort);
    addIf(out, pe.Imports.Truncated, issue::ImportsTruncated);
    return out;  // the export table has issues of its own
}

// The comparison uses operator==, which matches Code strings only, so Text plays no part in the
// filter.
std::vector<Issue> ImageNotes(const PeAnalysis& pe) {
    std::vector<Issue> out;
    for (const Issue& i : Issues(pe))
        if (!(i == issue::SectionsTruncated) && !(i == issue::ImportsTruncated)) out.push_back(i);
    return out;
}

std::vector<Issue> Issues(const ImportedLibrary& library) {
    std::vector<Issue> out;
    addIf(out, library.NameMissing, issue::NameMissing);
    addIf(out, library.NameCut, issue::NameCut);
    addIf(out, library.FunctionsTruncated, issue::FunctionsTruncated);
    return out;
}

std::vector<Issue> Issues(const ImportedFunction& function) {
    std::vector<Issue> out;
    addIf(out, function.NameMissing, issue::NameMissing);
    addIf(out, function.NameCut, issue::NameCut);
    return out;
}

std::vector<Issue> Issues(const ExportTable& exports) {
    std::vector<Issue> out;
    // Without an export table, no flag is reported even if one is set.
    if (exports.NoExportTable) return out;
    addIf(out, exports.DirectoryShort, issue::ExportDirectoryShort);
    addIf(out, exports.Directory.NameMissing, issue::NameMissing);
    addIf(out, exports.Directory.NameCut, issue::NameCut);
    addIf(out, exports.Truncated, issue::ExportsTruncated);
    return out;
}

std::vector<Issue> Issues(const TsampleListItem& item, const std::vector<SectionInfo>& sections) {
    std::vector<Issue> out;
    // RvaUnknown and OffsetUnmapped exclude each other: the section test runs only for a known
    // RVA.
    addIf(out, !item.RvaKnown, issue::RvaUnknown);
    addIf(out, item.RvaKnown && !FindSection(sections, item.RVA), issue::OffsetUnmapped);
    addIf(out, item.NameMissing, issue::NameMissing);
    addIf(out, item.NameCut, issue::NameCut);
    return out;
}

std::vector<Issue> Issues(const HardcoreOutcome& hardcore) {
    std::vector<Issue> out;
    addIf(out, !hardcore.SectionFound, issue::HardcoreNoSection);
    // A cut window only counts when a window existed. Failed comes from the scan itself and is
    // added independently.
    addIf(out, hardcore.SectionFound && hardcore.CutAtEnd, issue::HardcoreWindowCut);
    addIf(out, hardcore.Scan.Failed, issue::HardcoreFailed);
    return out;
}

std::vector<Issue> Issues(const PeResources& r) {
    std::vector<Issue> out;
    addIf(out, r.Cut, issue::ResourcesCut);
    addIf(out, r.Loop, issue::ResourceLoop);
    return out;
}

std::vector<Issue> Issues(const VersionInfo& v) {
    std::vector<Issue> out;
    addIf(out, v.Cut, issue::VersionCut);
    return out;
}

std::vector<Issue> Issues(const RichHeader& r) {
    std::vector<Issue> out;
    addIf(out, r.Cut, issue::RichCut);
    return out;
}

std::vector<Issue> Issues(const ClrHeader& c) {
    std::vector<Issue> out;
    addIf(out, c.Unmapped, issue::ClrUnmapped);
    // Missing metadata is reported only for a mapped CLR header, since an unmapped one could not
    // be searched.
    addIf(out, !c.Unmapped && c.MetadataMissing, issue::ClrMetadataMissing);
    return out;
}

std::vector<Issue> Issues(const DebugDirectory& d) {
    std::vector<Issue> out;
    addIf(out, d.Cut, issue::DebugCut);
    return out;
}

std::vector<Issue> Issues(const TlsInfo& t) {
    std::vector<Issue> out;
    addIf(out, t.Cut, issue::TlsCut);
    return out;
}

std::vector<Issue> Issues(const SecurityFlags& s) {
    std::vector<Issue> out;
    addIf(out, s.LoadConfigCut, issue::LoadConfigCut);
    return out;
}

std::vector<Issue> Issues(const CertificateTable& c) {
    std::vector<Issue> out;
    addIf(out, c.Outside, issue::CertificatesOutside);
    addIf(out, c.Cut, issue::CertificatesCut);
    addIf(out, c.Signature && c.Signature->Unreadable, issue::SignatureUnreadable);
    return out;
}

std::vector<Issue> Issues(const PeDetails& d) {
    std::vector<Issue> out;
    addIf(out, d.HashesPartial, issue::HashesPartial);
    addIf(out, d.SectionDataCut, issue::SectionDataCut);
    return out;
}

// Missing wins over cut: the name is then replaced whole by kNoOffsetText. For example, "abc" with
// cut set gives "abc (truncated)".
std::string ShownName(std::string_view name, bool missing, bool cut) {
    if (missing) return kNoOffsetText;
    std::string shown(name);
    if (cut) shown.append(" ").append(kTruncatedNote);
    return shown;
}

// For example, NameCut then RvaUnknown gives "(name cut short; address unknown)", and a single
// issue gives just its text in brackets.
std::string IssueNote(const std::vector<Issue>& issues) {
    if (issues.empty()) return {};
    std::string note = "(";
    for (std::size_t i = 0; i < issues.size(); ++i) {
        if (i) note += "; ";
        note += issues[i].Text;
    }
    note += ")";
    return note;
}

}  // namespace kx
