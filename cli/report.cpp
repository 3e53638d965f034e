/*
 * Builds the per-file reports and turns each into an ordered JSON record. ReportFile maps a file
 * from disk, ReportBytes takes bytes already in memory, and ReportExtension looks up an extension
 * with no file. A failure becomes an ErrorReport that holds only the path and a message. ToRecord
 * then walks a FileReport. An extension-only report stops after extension_info, and an error
 * report stops after path and error. Otherwise the helpers in the anonymous namespace nest the
 * content, header analysis and PE parts beneath it. Text taken from the database or from the file
 * passes through text() for Windows-1252 conversion, while paths go through PathToUtf8.
 */
#include "cli/report.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "core/win1252.h"
#include "platform/os/crypto.h"
#include "platform/os/open_analysis.h"
#include "platform/streams/stream_peeker.h"

namespace kx::cli {

namespace {

// Database texts and byte strings of the file are Windows-1252.
std::string text(std::string_view bytes) { return Win1252ToUtf8(bytes); }

// Keeps only each issue's code, in list order. Starting from Record::array() makes an empty list
// come out as [] rather than null.
Record issues(const std::vector<Issue>& list) {
    Record j = Record::array();
    for (const Issue& i : list) j.push_back(i.Code);
    return j;
}

// The entries array is created before the loop, so a lookup with no entries still writes
// "entries": [] next to its status code and issues.
Record extensionInfo(const ExtensionLookup& look) {
    Record info;
    info["status"] = StatusCode(look.Status);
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
    info["issues"] = issues(Issues(look));
    return info;
}

// A time as the pages show it, or null where the system records none.
Record time(const std::optional<LocalFileTime>& t) { return t ? Record(FormatFileTime(*t)) : Record(nullptr); }

// The size arrives as a separate argument because FileContentInfo carries none; only its
// human-readable text is written here, while the raw number is the record's top-level "size".
Record contentInfo(std::uint64_t size, const FileContentInfo& c) {
    Record j;
    j["size_text"] = SizeText(size);
    j["created"] = time(c.Created);
    j["modified"] = time(c.Modified);
    j["accessed"] = time(c.Accessed);
    // Record is ordered_json, so the attribute keys keep this written order in the output.
    j["attributes"] = {{"archive", c.Archive},   {"read_only", c.ReadOnly},   {"system", c.System},
                       {"hidden", c.Hidden},     {"temporary", c.Temporary}, {"compressed", c.Compressed}};
    j["first_bytes_hex"] = c.FirstBytesHex;
    j["first_bytes_text"] = text(c.FirstBytesText);
    j["binary"] = c.IsBinary;
    return j;
}

// Matches are written in the order the analysis lists them. "best" and "rename_offer" become null
// when the analysis holds none; FileReport::mismatch() reads the same RenameOffer.
Record headerAnalysis(const HeaderAnalysis& a) {
    Record j;
    j["skip_content"] = a.SkipContent;
    j["matches"] = Record::array();
    for (const HeaderMatchInfo& m : a.Matches) {
        Record e;
        e["entry"] = m.Entry;
        e["percent"] = m.Percent;
        e["extensions"] = text(m.Extensions);
        e["file_type"] = text(m.FileType);
        e["url"] = text(m.WebAddress);
        e["signature_length"] = m.SignatureLength;
        e["structural"] = m.Structural;
        j["matches"].push_back(std::move(e));
    }
    j["best"] = a.Best ? Record(*a.Best) : Record(nullptr);
    j["rename_offer"] = a.RenameOffer ? Record(text(*a.RenameOffer)) : Record(nullptr);
    return j;
}


// A header address; null in the rare case that ImageBase plus the offset
// passes 2^64, which no JSON integer can hold exactly.
Record address(const HeaderAddress& a) { return a.carry ? Record(nullptr) : Record(a.low); }

// Writes an optional value as itself or as JSON null, so the key is present in every record
// whether or not the value was found.
template <typename T>
Record orNull(const std::optional<T>& v) {
    return v ? Record(*v) : Record(nullptr);
}

// Entropy in bits per byte, unrounded (a reader rounds once, to its own precision).
double entropy(double e) { return e; }

// Precondition: summary.Details must be set, since it is dereferenced without a check; peInfo
// calls this only in that case.
Record peDetails(const PeSummary& summary) {
    const PeDetails& d = *summary.Details;
    const PeImage& img = summary.Analysis.Image;
    Record j;
    if (d.Hashes) j["hashes"] = {{"md5", d.Hashes->Md5}, {"sha1", d.Hashes->Sha1}, {"sha256", d.Hashes->Sha256}};
    else j["hashes"] = nullptr;
    j["import_hash"] = orNull(d.ImportHash);
    j["entropy"] = entropy(d.Entropy);
    Record sections = Record::array();
    // Names and entropies are paired by index, and the loop stops at the shorter list. For
    // example, 5 sections with 4 entropy values give 4 rows, and the fifth section is left out.
    for (std::size_t i = 0; i < d.SectionEntropy.size() && i < img.SectionList.size(); ++i)
        sections.push_back({{"name", text(img.SectionList[i].Name)},
                            {"entropy", d.SectionEntropy[i] ? Record(entropy(*d.SectionEntropy[i])) : Record(nullptr)}});
    j["section_entropy"] = std::move(sections);
    Record profile = Record::array();
    // Each profile block is a three-element array [offset, size, entropy] rather than an object,
    // because the braced list holds no key/value pairs.
    for (const EntropyBlock& b : d.EntropyProfile) profile.push_back({b.Offset, b.Size, entropy(b.Entropy)});
    j["entropy_profile"] = std::move(profile);
    if (d.Overlay) {
        Record o;
        o["offset"] = d.Overlay->Offset;
        o["size"] = d.Overlay->Size;
        o["entropy"] = entropy(d.Overlay->Entropy);
        o["holds_certificates"] = d.Overlay->HoldsCertificates;
        // The overlay's best match is written only inside an overlay; with no match, best_match is
        // null, not absent.
        if (summary.OverlayMatch)
            o["best_match"] = {{"file_type", text(summary.OverlayMatch->FileType)},
                               {"extensions", text(summary.OverlayMatch->Extensions)},
                               {"percent", summary.OverlayMatch->Percent}};
        else
            o["best_match"] = nullptr;
        j["overlay"] = std::move(o);
    } else {
        j["overlay"] = nullptr;
    }
    // The raw header stamp is written next to its UTC text, so a reader can reformat it without
    // parsing the text.
    j["time_stamp"] = img.TimeDateStamp;
    j["time_stamp_utc"] = UtcTimeText(img.TimeDateStamp);
    // The "matches" key compares the header's stored checksum with the one computed from the
    // file's bytes.
    j["checksum"] = {{"header", img.CheckSum}, {"computed", d.ComputedChecksum},
                     {"matches", img.CheckSum == d.ComputedChecksum}};

    const PeResources& r = d.Resources;
    Record res;
    res["types"] = Record::array();
    for (const ResourceTypeCount& t : r.Types)
        res["types"].push_back({{"id", t.Named ? Record(nullptr) : Record(t.Id)}, {"name", t.Name}, {"count", t.Count}});
    res["versions"] = Record::array();
    for (const VersionInfo& v : r.Versions) {
        Record vj;
        vj["language"] = v.Language;
        if (v.Fixed)
            vj["fixed"] = {{"file_version", VersionText(v.Fixed->File)},
                           {"product_version", VersionText(v.Fixed->Product)},
                           {"file_flags", v.Fixed->FileFlags},
                           {"file_os", v.Fixed->FileOS},
                           {"file_type", v.Fixed->FileType}};
        else
            vj["fixed"] = nullptr;
        vj["string_tables"] = Record::array();
        for (const VersionStringTable& t : v.StringTables) {
            Record strings = Record::object();
            // Keys are assigned through operator[], so if a table repeats a key, the later value
            // replaces the earlier one.
            for (const VersionString& s : t.Strings) strings[s.Key] = s.Value;
            vj["string_tables"].push_back({{"lang_codepage", t.LangCodepage}, {"strings", std::move(strings)}});
        }
        vj["translations"] = v.Translations;
        vj["issues"] = issues(Issues(v));
        res["versions"].push_back(std::move(vj));
    }
    res["execution_level"] = orNull(r.ExecutionLevel);
    res["ui_access"] = orNull(r.UiAccess);
    res["issues"] = issues(Issues(r));
    j["resources"] = std::move(res);

    // The Rich block is null when the file has none; an empty hash string is written as null.
    if (d.Rich) {
        Record rj;
        rj["offset"] = d.Rich->Offset;
        rj["key"] = d.Rich->Key;
        rj["computed_checksum"] = d.Rich->ComputedChecksum;
        rj["checksum_valid"] = d.Rich->ChecksumValid;
        rj["hash"] = d.Rich->Hash.empty() ? Record(nullptr) : Record(d.Rich->Hash);
        rj["entries"] = Record::array();
        for (const RichEntry& e : d.Rich->Entries)
            rj["entries"].push_back({{"product_id", e.ProductId}, {"build", e.Build}, {"count", e.Count}});
        rj["issues"] = issues(Issues(*d.Rich));
        j["rich"] = std::move(rj);
    } else {
        j["rich"] = nullptr;
    }

    if (d.Clr) {
        const ClrHeader& c = *d.Clr;
        Record cj;
        // When the CLR header is unmapped, the runtime version and flags are null and flag_names
        // is an empty array. metadata_version and issues are still written.
        const bool read = !c.Unmapped;
        cj["runtime_version"] = read ? Record(std::to_string(c.MajorRuntimeVersion) + "." +
                                              std::to_string(c.MinorRuntimeVersion))
                                     : Record(nullptr);
        cj["flags"] = read ? Record(c.Flags) : Record(nullptr);
        cj["flag_names"] = read ? Record(ClrFlagNames(c.Flags)) : Record::array();
        cj["metadata_version"] = orNull(c.MetadataVersion);
        cj["issues"] = issues(Issues(c));
        j["clr"] = std::move(cj);
    } else {
        j["clr"] = nullptr;
    }

    // Each debug entry keeps its numeric type beside the name from DebugTypeName. CodeView data is
    // null for entries that carry none.
    if (d.Debug) {
        Record dj;
        dj["entries"] = Record::array();
        for (const DebugEntry& e : d.Debug->Entries) {
            Record ej;
            ej["type"] = e.Type;
            ej["type_name"] = DebugTypeName(e.Type);
            ej["time_stamp"] = e.TimeDateStamp;
            ej["size"] = e.SizeOfData;
            ej["rva"] = e.AddressOfRawData;
            ej["raw_offset"] = e.PointerToRawData;
            if (e.CodeView)
                ej["codeview"] = {{"format", e.CodeView->Format}, {"guid", e.CodeView->Guid},
                                  {"age", e.CodeView->Age}, {"pdb_path", text(e.CodeView->PdbPath)}};
            else
                ej["codeview"] = nullptr;
            dj["entries"].push_back(std::move(ej));
        }
        dj["issues"] = issues(Issues(*d.Debug));
        j["debug"] = std::move(dj);
    } else {
        j["debug"] = nullptr;
    }

    // The callbacks list is written whether or not the callbacks address is known; that address
    // alone may be null.
    if (d.Tls)
        j["tls"] = {{"address_of_callbacks", orNull(d.Tls->AddressOfCallBacks)},
                    {"callbacks", d.Tls->Callbacks},
                    {"issues", issues(Issues(*d.Tls))}};
    else
        j["tls"] = nullptr;

    const SecurityFlags& s = d.Security;
    // guard_flags is null when there is no load config. safe_seh and stack_cookie are null when
    // their optional holds no value.
    j["security"] = {{"dll_characteristics", s.DllCharacteristics},
                     {"aslr", s.Aslr},
                     {"high_entropy_va", s.HighEntropyVa},
                     {"dep", s.Dep},
                     {"cfg", s.Cfg},
                     {"no_seh", s.NoSeh},
                     {"force_integrity", s.ForceIntegrity},
                     {"load_config", s.LoadConfig},
                     {"safe_seh", orNull(s.SafeSeh)},
                     {"stack_cookie", orNull(s.StackCookie)},
                     {"guard_flags", s.LoadConfig ? Record(s.GuardFlags) : Record(nullptr)},
                     {"issues", issues(Issues(s))}};

    if (d.Certificates) {
        const CertificateTable& c = *d.Certificates;
        Record cj;
        cj["offset"] = c.Offset;
        cj["size"] = c.Size;
        cj["entries"] = Record::array();
        for (const CertificateEntry& e : c.Entries)
            cj["entries"].push_back({{"offset", e.Offset}, {"length", e.Length}, {"revision", e.Revision}, {"type", e.Type}});
        // A signature that is absent or unreadable gives null. trust_chain_verified is the
        // constant false, since nothing in this function verifies a chain.
        if (c.Signature && !c.Signature->Unreadable) {
            const AuthenticodeSignature& g = *c.Signature;
            cj["signature"] = {{"signer_subject", g.SignerSubject},
                               {"signer_issuer", g.SignerIssuer},
                               {"digest_algorithm", g.DigestAlgorithm},
                               {"signed_digest", g.SignedDigest},
                               {"computed_digest", orNull(g.ComputedDigest)},
                               {"digest_matches", orNull(g.DigestMatches)},
                               {"trust_chain_verified", false}};
        } else {
            cj["signature"] = nullptr;
        }
        cj["issues"] = issues(Issues(c));
        j["certificates"] = std::move(cj);
    } else {
        j["certificates"] = nullptr;
    }
    j["issues"] = issues(Issues(d));
    return j;
}

// Writes the headers, sections, imports, exports and hardcore hits, then nests peDetails when
// details were computed.
Record peInfo(const PeSummary& summary) {
    const PeAnalysis& pe = summary.Analysis;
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
    // Each header address goes through address(), which writes null when adding it to ImageBase
    // overflows 64 bits.
    j["mz_header"] = address(img.MZHeader);
    j["pe_header"] = address(img.PEHeader);
    j["optional_header"] = address(img.OptionalHeader);
    j["directories_start"] = address(img.DirectoriesStart);
    j["sections_start"] = address(img.SectionsStart);
    j["directories"] = Record::array();
    // Directory names are looked up by position, so DataDirectories must be no longer than
    // PeDirectoryNames.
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
                                      {"ordinal", ShownOrdinal(f) ? Record(*ShownOrdinal(f)) : Record(nullptr)},
                                      {"name", text(f.Name)},
                                      {"issues", issues(Issues(f))}});
        l["issues"] = issues(Issues(lib));
        j["imports"].push_back(std::move(l));
    }
    // A file with no export table writes "exports": null, not an empty object.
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
        for (const TsampleListItem& x : pe.Exports.ExportList) {
            // The file offset is derived from the export's RVA through the section list and is
            // null when the RVA falls in no section.
            const std::optional<std::uint32_t> offset = ExportOffset(x, img.SectionList);
            e["entries"].push_back({{"ordinal", x.Ordinal},
                                    {"name", text(ExportShownName(x))},
                                    {"rva", x.RvaKnown ? Record(x.RVA) : Record(nullptr)},
                                    {"offset", offset ? Record(*offset) : Record(nullptr)},
                                    {"forwarded", x.Forwarded},
                                    {"issues", issues(Issues(x, img.SectionList))}});
        }
        e["issues"] = issues(Issues(pe.Exports));
        j["exports"] = std::move(e);
    }
    // Hardcore issues are appended after the image's own issues, so the single pe "issues" array
    // holds both, with the image's first.
    std::vector<Issue> imageIssues = Issues(pe);
    if (summary.Hardcore) {
        j["hardcore"] = Record::array();
        for (const HardcoreHit& h : summary.Hardcore->Scan.Hits)
            j["hardcore"].push_back({{"name", text(h.Name)}, {"length", h.Length}});
        for (const Issue& i : Issues(*summary.Hardcore)) imageIssues.push_back(i);
    } else {
        j["hardcore"] = nullptr;
    }
    j["issues"] = issues(imageIssues);
    // Details are present only when the options asked for them; see AnalysisOptionsOf.
    j["details"] = summary.Details ? peDetails(summary) : Record(nullptr);
    return j;
}

}  // namespace

// The final return covers a value outside the listed enumerators and reports it as "error".
const char* StatusCode(ExtensionStatus s) {
    switch (s) {
        case ExtensionStatus::Found: return "found";
        case ExtensionStatus::NoInfo: return "no_info";
        case ExtensionStatus::NoExtension: return "no_extension";
        case ExtensionStatus::FileNotFound: return "not_found";
        case ExtensionStatus::ReadError: return "error";
    }
    return "error";
}

// True only when there is an analysis, an extension other than empty or ".", a header analysis,
// and a rename offer. A file with no extension or a bare trailing dot never counts as a mismatch.
bool FileReport::mismatch() const {
    return file && !file->Extension.empty() && file->Extension != "." && file->Header && file->Header->RenameOffer;
}

// An extension lookup counts as analysed unless it ended in ReadError, which includes a missing
// database. A file report counts only if it holds an analysis, so ErrorReport results never do.
bool FileReport::analysed() const {
    if (extensionOnly) return lookup.Status != ExtensionStatus::ReadError;
    return file.has_value();
}

// Streams and Crypto point to platform objects that this function does not own or copy.
AnalysisOptions AnalysisOptionsOf(const Options& options) {
    AnalysisOptions a;
    a.HeaderAnalysis = options.analyze;
    a.SkipContent = options.skipContent;
    a.Hardcore = options.hardcore;
    a.Streams = &PlatformStreamPeeker();
    a.Crypto = &SystemCrypto();
    // The mismatch lines of the text form show no details.
    a.PeDetails = options.peDetails && !(options.mismatches && !options.json);
    return a;
}

// An empty message is replaced, so every error record carries some text.
FileReport ErrorReport(const std::string& path, const std::string& error) {
    FileReport r;
    r.path = path;
    r.error = error.empty() ? std::string("Unknown error") : error;
    return r;
}

// With no database blocks loaded, the lookup is marked ReadError without trying, and analysed()
// reports false.
FileReport ReportExtension(const std::string& extension, const Databases& db) {
    FileReport r;
    r.extensionOnly = extension;
    if (db.Blocks) r.lookup = LookUpExtension(*db.Blocks, extension);
    else r.lookup.Status = ExtensionStatus::ReadError;
    return r;
}

// Errors that can be reported become error reports. Memory exhaustion is thrown instead, so the
// caller can retry.
FileReport ReportFile(const std::string& path, const AnalysisOptions& options, const Databases& db) {
    // Only regular files are read (opening a FIFO could block, opening a
    // device can have side effects); MappedFile checks the type on the entry
    // it opens, so no link swapped in meanwhile can change what is read.
    auto opened = MappedFile::open(path);
    // A folder gets its own message pointing at -r instead of the generic open error.
    if (opened.failure == MappedFile::Failure::Folder)
        return ErrorReport(path, "Is a folder (use -r to analyse the files inside)");
    // Like memory running out in the analysis: the caller may try again
    // when other work has given memory back.
    if (opened.failure == MappedFile::Failure::NoMemory) throw std::bad_alloc();
    // An empty file is a file like any other: size 0, no bytes to match.
    if (!opened.file && !opened.empty) return ErrorReport(path, opened.error);
    FileReport r;
    r.path = path;
    // The analysis reads the mapped bytes in `opened`, which must stay alive until
    // changedWhileRead is checked.
    r.file = AnalyzeOpenFile(opened, db, options);
    // A large file is read where it lies: if another program cut or rewrote
    // it meanwhile, the results may mix old and new bytes.
    if (opened.changedWhileRead()) return ErrorReport(path, FileChangedMessage);
    return r;
}

FileReport ReportBytes(const std::string& name, std::string_view bytes, const AnalysisOptions& options,
                       const Databases& db) {
    // The clamp is done in 64 bits before narrowing. A buffer larger than MaxMappedSize has only
    // its first MaxMappedSize bytes viewed, while the full bytes.size() is still passed as the
    // size.
    const std::size_t shown = static_cast<std::size_t>(std::min<std::uint64_t>(bytes.size(), MaxMappedSize));
    FileReport r;
    r.path = name;
    // An empty FileStamp gives the content no times and no attributes.
    r.file = AnalyzeFile(name, bytes.size(), ByteView(reinterpret_cast<const std::uint8_t*>(bytes.data()), shown),
                         FileStamp{}, db, options);
    return r;
}

// Builds the record key by key in a fixed order; the insertion order is the output order.
Record ToRecord(const FileReport& r) {
    Record rec;
    // The schema version is inserted first, so it leads every kind of record.
    rec["schema_version"] = kRecordSchemaVersion;
    if (r.extensionOnly) {
        rec["extension"] = PathToUtf8(*r.extensionOnly);
        rec["extension_info"] = extensionInfo(r.lookup);
        return rec;
    }
    rec["path"] = PathToUtf8(r.path);
    // The readable path above reads bytes that are not UTF-8 as
    // Windows-1252, so two names can show alike; the bytes themselves
    // reopen the very file.
    if (!IsUtf8(r.path)) rec["path_bytes"] = Base64(r.path);
    // An error record stops here, holding the schema version, path, optional path_bytes and error.
    if (!r.file) {
        rec["error"] = PathToUtf8(r.error);
        return rec;
    }
    const FileAnalysis& a = *r.file;
    rec["size"] = a.Size;
    rec["extension"] = PathToUtf8(a.Extension);
    rec["extension_info"] = extensionInfo(a.ExtensionInfo);
    rec["content"] = contentInfo(a.Size, a.Content);
    rec["analysis"] = a.Header ? headerAnalysis(*a.Header) : Record(nullptr);
    rec["pe"] = a.Pe ? peInfo(*a.Pe) : Record(nullptr);
    return rec;
}

// Serializes through the record overload in safe_text, which escapes terminal-altering code points
// and appends the newline.
std::string JsonLine(const FileReport& report) {
    return JsonLine(ToRecord(report));
}

}  // namespace kx::cli
