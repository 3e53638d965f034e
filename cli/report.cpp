#include "cli/report.h"

#include "core/content_info.h"
#include "core/extension_db.h"
#include "core/file_name.h"
#include "core/hardcore.h"
#include "core/pe.h"
#include "core/pe_analysis.h"
#include "core/win1252.h"
#include "data/builtin_blocks.h"
#include "platform/os/file_facts.h"
#include "platform/os/mapped_file.h"

namespace kx::cli {

Databases::Databases(bool withHeaderSignatures) {
    RegisterBuiltinBlocks(blocks_);
    auto peLines = LoadBlockLines(blocks_, "PESIGS");
    if (!peLines) {
        error_ = DatabaseErrorMessage;
        return;
    }
    peSignatures_ = LoadPeSignatureList(*peLines);
    if (!withHeaderSignatures) return;
    auto lines = LoadBlockLines(blocks_, "HEADERSIGS");
    if (!lines) {
        error_ = DatabaseErrorMessage;
        return;
    }
    headerTable_ = SplitHeaderSignatureTable(*lines);
    contentIndex_ = std::make_unique<ContentStringIndex>(HeaderTableRef(headerTable_));
}

namespace {

// Database texts and byte strings of the file are Windows-1252.
std::string text(std::string_view bytes) { return Win1252ToUtf8(bytes); }

const char* statusName(ExtensionStatus s) {
    switch (s) {
        case ExtensionStatus::Found: return "found";
        case ExtensionStatus::NoInfo: return "no_info";
        case ExtensionStatus::NoExtension: return "no_extension";
        case ExtensionStatus::FileNotFound: return "not_found";
        case ExtensionStatus::ReadError: return "error";
    }
    return "error";
}

Record extensionInfo(const ExtensionLookup& look) {
    Record info;
    info["status"] = statusName(look.Status);
    info["entries"] = Record::array();
    for (const ExtensionEntry& e : look.Entries) {
        Record j;
        j["caption"] = text(e.Caption);
        j["function"] = text(e.Fct);
        j["function_url"] = text(e.FctURL);
        j["mime"] = text(e.MIME);
        j["classification"] = text(e.Classif);
        j["identifying_chars"] = text(e.IDchrs);
        j["program_id"] = text(e.PrgID);
        j["notes"] = text(e.GNotes);
        j["company"] = text(e.Company);
        j["company_url"] = text(e.CompanyURL);
        info["entries"].push_back(std::move(j));
    }
    return info;
}

Record contentInfo(const FileContentInfo& c) {
    Record j;
    j["size_text"] = c.SizeText;
    j["created"] = c.CreatedText;
    j["modified"] = c.ModifiedText;
    j["accessed"] = c.AccessedText;
    j["attributes"] = {{"archive", c.Archive},   {"read_only", c.ReadOnly},   {"system", c.System},
                       {"hidden", c.Hidden},     {"temporary", c.Temporary}, {"compressed", c.Compressed}};
    j["first_bytes_hex"] = c.FirstBytesHex;
    j["first_bytes_text"] = text(c.FirstBytesText);
    j["binary"] = c.IsBinary;
    return j;
}

// The header and content analysis; `shownExtension` is what the window's
// extension label shows ("." and the upper-case extension, or empty).
Record headerAnalysis(ByteView bytes, bool skipContent, const std::string& shownExtension, const Databases& db) {
    const HeaderTableRef table(db.headerTable());
    const std::vector<std::uint32_t> matches = AnalyzeFileHeader(bytes, skipContent, table, *db.contentIndex());
    const HeaderRanking rank = RankHeaderMatches(matches, shownExtension, table);
    Record j;
    j["skip_content"] = skipContent;
    j["matches"] = Record::array();
    for (std::size_t m = 0; m < matches.size(); ++m) {
        const std::uint32_t k = matches[m];
        const HeaderType type = SplitTypeLine(table.HeaderTypeList[k]);
        Record e;
        e["entry"] = k;
        e["percent"] = rank.Percentages[m];
        e["extensions"] = text(ExtensionDisplay(type.Extensions));
        e["file_type"] = text(type.FileType);
        e["url"] = text(type.WebAddress);
        e["signature_length"] = table.HeaderHexList[k].size();
        j["matches"].push_back(std::move(e));
    }
    j["best"] = rank.Best ? Record(*rank.Best) : Record(nullptr);
    return j;
}


// A header address; null in the rare case that ImageBase plus the offset
// passes 2^64, which no JSON integer can hold exactly.
Record address(const HeaderAddress& a) { return a.carry ? Record(nullptr) : Record(a.low); }

Record peInfo(ByteView bytes, const PeAnalysis& pe, bool hardcore, const Databases& db) {
    const PeImage& img = pe.Image;
    Record j;
    j["format"] = img.Pe32Plus ? "PE32+" : "PE32";
    j["entry_point"] = {{"rva", img.EntryPoint.Rva},
                        {"raw_offset", img.EntryPoint.RawOffset ? Record(*img.EntryPoint.RawOffset) : Record(nullptr)}};
    j["image_base"] = img.ImageBase;
    j["size_of_image"] = img.SizeOfImage;
    j["size_of_headers"] = img.SizeOfHeaders;
    j["file_alignment"] = img.FileAlignment;
    j["checksum"] = img.CheckSum;
    j["section_alignment"] = img.SectionAlignment;
    j["number_of_sections"] = img.NumberOfSections;
    j["mz_header"] = address(img.MZHeader);
    j["pe_header"] = address(img.PEHeader);
    j["optional_header"] = address(img.OptionalHeader);
    j["directories_start"] = address(img.DirectoriesStart);
    j["sections_start"] = address(img.SectionsStart);
    j["directories"] = Record::array();
    for (std::size_t i = 0; i < img.DataDirectories.size(); ++i)
        j["directories"].push_back({{"name", PeDirectoryNames[i]},
                                    {"rva", img.DataDirectories[i].VirtualAddress},
                                    {"size", img.DataDirectories[i].Size}});
    j["sections"] = Record::array();
    for (const SectionInfo& s : img.SectionList)
        j["sections"].push_back({{"name", text(s.Name)},
                                 {"rva", s.VirtualAddress},
                                 {"virtual_size", s.VirtualSize},
                                 {"raw_offset", s.PointerToRawData},
                                 {"raw_size", s.SizeOfRawData},
                                 {"characteristics", s.Characteristics}});
    j["processed_with"] = text(pe.Detection.Text);
    j["imports"] = Record::array();
    for (const ImportedLibrary& lib : pe.Imports.Libraries) {
        Record l;
        l["library"] = text(lib.LibraryName);
        l["functions"] = Record::array();
        for (const ImportedFunction& f : lib.Functions)
            l["functions"].push_back({{"thunk_offset", f.ThunkOffset},
                                      {"thunk_value", f.ThunkValue},
                                      {"ordinal", f.Ordinal},
                                      {"name", text(f.Name)}});
        j["imports"].push_back(std::move(l));
    }
    if (pe.Exports.NoExportTable) {
        j["exports"] = nullptr;
    } else {
        const ExportDirectoryInfo& d = pe.Exports.Directory;
        Record e;
        e["characteristics"] = d.Characteristics;
        e["name"] = text(d.Name);
        e["base"] = d.Base;
        e["number_of_functions"] = d.NumberOfFunctions;
        e["number_of_names"] = d.NumberOfNames;
        e["address_of_functions"] = d.AddressOfFunctions;
        e["address_of_names"] = d.AddressOfNames;
        e["address_of_name_ordinals"] = d.AddressOfNameOrdinals;
        e["entries"] = Record::array();
        const std::string_view mark = kForwardedPrefix;
        for (const TsampleListItem& x : pe.Exports.ExportList) {
            std::string_view name = x.Name;
            if (x.Forwarded && name.substr(0, mark.size()) == mark) name.remove_prefix(mark.size());
            e["entries"].push_back({{"ordinal", x.Ordinal},
                                    {"name", text(name)},
                                    {"rva", x.RVA},
                                    {"offset", x.Offset},
                                    {"forwarded", x.Forwarded}});
        }
        j["exports"] = std::move(e);
    }
    if (hardcore) {
        const HardcoreWindow window = GetHardcoreWindow(bytes, img);
        const HardcoreScan scan =
            ScanHardcore(ByteView(window.Bytes.data(), window.Bytes.size()), db.peSignatures());
        j["hardcore"] = Record::array();
        for (const HardcoreHit& h : scan.Hits) j["hardcore"].push_back({{"name", text(h.Name)}, {"length", h.Length}});
    } else {
        j["hardcore"] = nullptr;
    }
    return j;
}

}  // namespace

FileReport ErrorReport(const std::string& path, const std::string& error) {
    FileReport r;
    r.record["path"] = PathToUtf8(path);
    r.record["error"] = PathToUtf8(error);
    return r;
}

FileReport ReportExtension(const std::string& extension, const Databases& db) {
    FileReport r;
    r.record["extension"] = PathToUtf8(extension);
    const ExtensionLookup look = LookUpExtension(db.blocks(), extension);
    r.record["extension_info"] = extensionInfo(look);
    r.analysed = look.Status != ExtensionStatus::ReadError;
    return r;
}

FileReport ReportFile(const std::string& path, const Options& options, const Databases& db, bool withText) {
    // Only regular files are read (opening a FIFO could block, opening a
    // device can have side effects); MappedFile checks the type on the entry
    // it opens, so no link swapped in meanwhile can change what is read.
    auto opened = MappedFile::open(path);
    if (opened.empty) return ErrorReport(path, EmptyFileMessage);
    if (opened.failure == MappedFile::Failure::Folder)
        return ErrorReport(path, "Is a folder (use -r to analyse the files inside)");
    if (!opened.file) return ErrorReport(path, opened.error);
    const MappedFile& file = *opened.file;

    FileReport r;
    Record& rec = r.record;
    rec["path"] = PathToUtf8(path);
    rec["size"] = file.fileSize();
    const std::string extension = ExtensionOfPath(path);
    rec["extension"] = PathToUtf8(extension);
    const ExtensionLookup look = LookUpExtension(db.blocks(), extension);
    rec["extension_info"] = extensionInfo(look);
    rec["content"] = contentInfo(MakeFileContentInfo(file.fileSize(), file.view(), ReadFileStamp(path)));
    // The analysis compares with the extension as the window's label shows it.
    const std::string shown = look.Status == ExtensionStatus::NoExtension ? std::string() : AsciiUpper(extension);
    rec["analysis"] = options.analyze ? headerAnalysis(file.view(), options.skipContent, shown, db) : Record(nullptr);
    const std::optional<PeAnalysis> pe = AnalyzePe(file.view(), db.peSignatures());
    rec["pe"] = pe ? peInfo(file.view(), *pe, options.hardcore, db) : Record(nullptr);
    if (pe && withText) {
        r.peText = FormatPeMainInfo(pe->Image);
        r.importsTruncated = pe->Imports.Truncated;
        r.exportsTruncated = pe->Exports.Truncated;
    }
    // A large file is read where it lies: if another program cut or rewrote
    // it meanwhile, the results may mix old and new bytes.
    if (file.changedWhileRead()) return ErrorReport(path, FileChangedMessage);
    r.analysed = true;
    return r;
}

}  // namespace kx::cli
