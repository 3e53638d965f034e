/*
 * Builds the plain-text report for one file by appending to a single string. FormatText either
 * shows an extension lookup alone, or, for an analysed file, the extension page, the content page
 * and, when PE data exists, the PE page and then the details block, always in that order. Texts
 * from databases and file bytes go through `str` or `line`, paths through `pathText`, so each one
 * is converted to UTF-8 and made terminal-safe before it reaches the layout helpers `field`,
 * `table` and `note`. FormatMismatch gives the one-line summary instead.
 */
#include "cli/text_output.h"

#include <algorithm>
#include <cstdio>
#include <initializer_list>
#include <string_view>
#include <vector>

#include "core/pe_format.h"
#include "core/win1252.h"

namespace kx::cli {

namespace {

// A database text or a byte string of the file, safe to print. Line breaks
// stay for `field`, which lays out the window's multi-line texts; `line`
// gives a one-line text.
std::string str(std::string_view win1252) { return TerminalSafe(Win1252ToUtf8(win1252), true); }
// Without `keepLineBreaks` a CR or LF is just another C0 control and becomes "?", so a caption or
// table cell made with `line` always stays on one line.
std::string line(std::string_view win1252) { return TerminalSafe(Win1252ToUtf8(win1252)); }
// A path or a name given on the command line.
std::string pathText(std::string_view path) { return TerminalSafe(PathToUtf8(path)); }

// Appends "indent caption value\n". A value of several lines (the database
// separates them with CR LF) continues under the start of the first.
void field(std::string& out, std::string_view indent, std::string_view caption, std::string_view value) {
    // The prefix gets a space after the caption only when there is a caption, so `field(out, "
    // ", "", v)` puts the value straight after the indent.
    std::string line = std::string(indent) + std::string(caption) + (caption.empty() ? "" : " ");
    out += line;
    // The pad is as long as the prefix, so continuation lines start under the first character of
    // the value.
    const std::string pad(line.size(), ' ');
    std::size_t start = 0;
    // For example indent "  ", caption "Size:" and value "a\r\nb" give "  Size: a\n" and then
    // eight blanks, "b" and "\n"; an empty value gives the prefix and "\n" only.
    for (;;) {
        std::size_t br = value.find_first_of("\r\n", start);
        out.append(value.substr(start, br == std::string_view::npos ? std::string_view::npos : br - start));
        out += '\n';
        if (br == std::string_view::npos) break;
        // CR LF counts as one break, and a lone CR or LF as one; "\n\r" is two breaks and so
        // leaves an empty continuation line.
        start = br + ((value.substr(br, 2) == "\r\n") ? 2 : 1);
        // A break at the very end of the value ends the field here, so it adds no padded line with
        // nothing after it.
        if (start >= value.size()) break;
        out += pad;
    }
}

// "indent(note)\n" for a part with issues; nothing without.
void note(std::string& out, std::string_view indent, const std::vector<Issue>& issues) {
    // With no issues nothing is written, not even the indent.
    if (!issues.empty()) out += std::string(indent) + IssueNote(issues) + "\n";
}

// `issues` without those that the report shows in their own way.
std::vector<Issue> except(const std::vector<Issue>& issues, std::initializer_list<Issue> shownElsewhere) {
    // The remaining issues keep their order.
    std::vector<Issue> out;
    for (const Issue& i : issues)
        if (std::find(shownElsewhere.begin(), shownElsewhere.end(), i) == shownElsewhere.end()) out.push_back(i);
    return out;
}

// A cell text with the part's issues after it.
std::string withNote(std::string text, const std::vector<Issue>& issues) {
    if (issues.empty()) return text;
    // An empty text gives the note alone, with no leading blank.
    return text.empty() ? IssueNote(issues) : text + " " + IssueNote(issues);
}

std::string box(bool checked, std::string_view caption) {
    // The window's check boxes as "[x] caption" or "[ ] caption".
    return std::string(checked ? "[x] " : "[ ] ") + std::string(caption);
}

// A text with its link target, as the window shows a link.
std::string linked(const std::string& value, const std::string& url) {
    // No URL leaves the value untouched, with no empty "<>".
    return url.empty() ? value : value + " <" + url + ">";
}

void extensionPage(std::string& out, const ExtensionLookup& look) {
    out += "Extension Info\n";
    // A read error prints its message and nothing else, not even the issues note at the end.
    if (look.Status == ExtensionStatus::ReadError) {
        out += "  " + std::string(kExtensionReadError) + "\n";
        return;
    }
    // Any status other than Found and NoInfo shows its caption and stops there.
    if (look.Status != ExtensionStatus::Found && look.Status != ExtensionStatus::NoInfo) {
        out += "  " + std::string(ExtensionStatusCaption(look.Status)) + "\n";
        return;
    }
    field(out, "  ", "Extension:", pathText(look.ShownExtension));
    // With no entries the NoInfo caption follows the extension line, and the issues note still
    // comes after it.
    if (look.Entries.empty()) {
        out += "  " + std::string(ExtensionStatusCaption(ExtensionStatus::NoInfo)) + "\n";
    }
    for (const ExtensionEntry& e : look.Entries) {
        // The caption is one line; the fields below use `str`, so the databases' multi-line texts
        // keep their breaks and `field` lines them up.
        out += "  " + line(e.Caption) + "\n";
        field(out, "     ", "Program and/or Extension Function:", linked(str(e.Fct), str(e.FctURL)));
        field(out, "     ", "File Classification:", str(e.Classif));
        field(out, "     ", "Company:", linked(str(e.Company), str(e.CompanyURL)));
        field(out, "     ", "MIME Type:", str(e.MIME));
        field(out, "     ", "Identifying Characters:", str(e.IDchrs));
        field(out, "     ", "Program ID:", str(e.PrgID));
        field(out, "     ", "General Notes:", str(e.GNotes));
    }
    note(out, "  ", Issues(look));
}

void contentPage(std::string& out, const FileAnalysis& a) {
    out += "Content info\n";
    const FileContentInfo& c = a.Content;
    field(out, "  ", "Size:", SizeText(a.Size));
    field(out, "  ", "Extension:", pathText(a.ShownExtension()));
    field(out, "  ", "Created:", FormatFileTime(c.Created));
    field(out, "  ", "Modified:", FormatFileTime(c.Modified));
    field(out, "  ", "Accessed:", FormatFileTime(c.Accessed));
    field(out, "  ", "File attributes:",
          box(c.Archive, "Archive") + "  " + box(c.Compressed, "Compressed") + "  " + box(c.Hidden, "Hidden") +
              "  " + box(c.ReadOnly, "Read - only") + "  " + box(c.System, "System") + "  " +
              box(c.Temporary, "Temporary"));
    // Exactly one of the two boxes is checked, as `IsBinary` picks it.
    field(out, "  ", "Content type:", box(!c.IsBinary, "Text / ASCII") + "  " + box(c.IsBinary, "Binary"));
    field(out, "  ", "First 16 bytes (HEX):", c.FirstBytesHex);
    field(out, "  ", "First 16 bytes (ASCII):", str(c.FirstBytesText));

    // Without a header analysis the page ends after the first bytes.
    if (!a.Header) return;
    const HeaderAnalysis& an = *a.Header;
    out += "  Analyze file header and content\n";
    out += "    " + box(an.SkipContent, "Skip file content") + "\n";
    if (an.Matches.empty()) {
        out += "    " + std::string(kNoMatchesFound) + "\n";
        return;
    }
    for (std::size_t m = 0; m < an.Matches.size(); ++m) {
        const HeaderMatchInfo& e = an.Matches[m];
        // `Best` is compared with the index, so an empty `Best` marks no row as most probable.
        out += "    " + std::to_string(e.Percent) + "%" + (an.Best == m ? "  (most probable)" : "") + "\n";
        field(out, "      ", "Extension:", str(e.Extensions));
        field(out, "      ", "File Type:", str(e.FileType));
        field(out, "      ", "Related URL:", str(e.WebAddress));
    }
}

// Characters of a UTF-8 text (for lining up columns).
std::size_t width(std::string_view s) {
    std::size_t n = 0;
    // Counts each byte that is not a UTF-8 continuation byte (10xxxxxx), one per code point: "é"
    // (C3 A9) counts 1.
    for (unsigned char c : s) n += (c & 0xC0) != 0x80;
    return n;
}

// A table with a header row; columns are as wide as their widest cell.
void table(std::string& out, std::string_view indent, const std::vector<std::string>& header,
           const std::vector<std::vector<std::string>>& rows) {
    std::vector<std::size_t> w(header.size());
    // Widths start from the header, so a column is never narrower than its caption.
    for (std::size_t c = 0; c < header.size(); ++c) w[c] = width(header[c]);
    for (const auto& r : rows)
        for (std::size_t c = 0; c < r.size() && c < w.size(); ++c) w[c] = std::max(w[c], width(r[c]));
    auto line = [&](const std::vector<std::string>& cells) {
        std::string l(indent);
        for (std::size_t c = 0; c < cells.size(); ++c) {
            l += cells[c];
            // Each cell but the last is padded to its column's width plus two blanks: with widths
            // {8, 4}, the header "RVA" gets 8 - 3 + 2 = 7 blanks before "Size".
            if (c + 1 < cells.size()) l.append(w[c] - width(cells[c]) + 2, ' ');
        }
        while (!l.empty() && l.back() == ' ') l.pop_back();
        out += l + "\n";
    };
    line(header);
    for (const auto& r : rows) line(r);
}

void pePage(std::string& out, const PeSummary& pe) {
    const PeImage& img = pe.Analysis.Image;
    const PeMainInfoText& t = pe.Text;
    out += std::string("PE Info (") + (img.Pe32Plus ? "PE32+" : "PE32") + ")\n";
    field(out, "  ", "Processed with:", str(pe.Analysis.Detection.Text));
    out += "  EntryPoint (Without ImageBase):\n";
    field(out, "    ", "RVA (Relative Virtual Address):", t.EntryPointRVA);
    field(out, "    ", "RAW (File Offset):", t.EntryPointRAW);
    // The captions point at the text fields without copying them and fix the order in which the
    // memos are printed.
    const std::pair<const char*, const std::string*> values[] = {
        {"ImageBase:", &t.ImageBaseMemo},         {"SizeOfImage:", &t.SizeOfImageMemo},
        {"SizeOfHeaders:", &t.SizeOfHeadersMemo}, {"FileAlignment:", &t.FileAlignmentMemo},
        {"CheckSum:", &t.CheckSumMemo},           {"SectionAlignment:", &t.SectionAlignmentMemo},
        {"NumberOfSections:", &t.NumberOfSectionsMemo}, {"MZHeader:", &t.MZHeaderMemo},
        {"PEHeader:", &t.PEHeaderMemo},           {"OptionalHeader:", &t.OptionalHeaderMemo},
        {"DirectoriesStart:", &t.DirectoriesStartMemo}, {"SectionsStart:", &t.SectionStartMemo},
    };
    for (const auto& [caption, value] : values) field(out, "  ", caption, *value);
    // Cut tables show "(truncated)" under their lists.
    note(out, "  ", ImageNotes(pe.Analysis));

    out += "  Directories:\n";
    std::vector<std::vector<std::string>> rows;
    for (const DirectoryRowText& d : t.Directories) rows.push_back({d.Directory, d.Rva, d.Size});
    table(out, "    ", {"Directory", "RVA", "Size"}, rows);

    out += "  Sections:\n";
    rows.clear();
    for (std::size_t i = 0; i < t.Sections.size(); ++i) {
        const SectionRowText& s = t.Sections[i];
        // A section's name is taken from the image when it has an entry at that index, and from
        // the text row otherwise; both pass through `line`.
        const std::string name = i < img.SectionList.size() ? line(img.SectionList[i].Name) : line(s.Name);
        rows.push_back({name, s.Rva, s.VirtualSize, s.RawOffset, s.RawSize, s.Characteristics});
    }
    table(out, "    ", {"Name", "RVA", "Virtual size", "RAW Offset", "RAW Size", "Characteristics"}, rows);
    if (t.SectionsTruncated) out += "    (truncated)\n";

    out += "  Imports:\n";
    for (const ImportedLibrary& lib : pe.Analysis.Imports.Libraries) {
        // ShownName already marks a missing or cut name, so those two issues are left out of the
        // note after it.
        out += "    " + withNote(line(ShownName(lib.LibraryName, lib.NameMissing, lib.NameCut)),
                                 except(Issues(lib), {issue::NameMissing, issue::NameCut})) +
               "\n";
        rows.clear();
        for (const ImportedFunction& f : lib.Functions) {
            // An import with no ordinal to show gets the no-offset text in that column.
            const std::optional<std::uint16_t> ordinal = ShownOrdinal(f);
            rows.push_back({Hex8(f.ThunkOffset), Hex8(f.ThunkValue),
                            ordinal ? Hex4(*ordinal) : std::string(kNoOffsetText),
                            line(ShownName(f.Name, f.NameMissing, f.NameCut))});
        }
        table(out, "      ", {"Thunk Offset", "Thunk Value", "Ordinal", "Name"}, rows);
    }
    if (pe.Analysis.Imports.Truncated) out += "    (truncated)\n";

    const ExportTable& ex = pe.Analysis.Exports;
    if (ex.NoExportTable) {
        out += "  Exports: This PE file has no export table.\n";
    } else {
        const ExportDirectoryInfo& d = ex.Directory;
        out += "  Exports:\n";
        for (const ExportDirectoryField& f : kExportDirectoryFields)
            field(out, "    ", f.Caption, f.Value ? Hex8(d.*f.Value) : line(ShownName(d.Name, d.NameMissing, d.NameCut)));
        rows.clear();
        for (const TsampleListItem& e : ex.ExportList) {
            // An unknown address or an offset no section gives shows "-".
            const std::optional<std::uint32_t> offset = ExportOffset(e, img.SectionList);
            rows.push_back({Hex4(e.Ordinal), e.RvaKnown ? Hex8(e.RVA) : std::string(kNoOffsetText),
                            offset ? Hex8(*offset) : std::string(kNoOffsetText),
                            line(ShownName(ExportShownName(e), e.NameMissing, e.NameCut)), e.Forwarded ? "X" : ""});
        }
        table(out, "    ", {"Ordinal", "RVA", "Offset", "Name", "Forwarded"}, rows);
        // Truncation gets its own "(truncated)" line below, and name issues show in the names
        // themselves, so those three stay out of the note.
        note(out, "    ", except(Issues(ex), {issue::ExportsTruncated, issue::NameMissing, issue::NameCut}));
        if (ex.Truncated) out += "    (truncated)\n";
    }

    if (pe.Hardcore) {
        out += "  Hardcore packer/cryptor/compressor detection:\n";
        // The empty caption puts the detection text straight after the indent.
        field(out, "    ", "", str(pe.Hardcore->Text()));
        note(out, "    ", Issues(*pe.Hardcore));
    }
}

std::string yesNo(bool v) { return v ? "yes" : "no"; }
// An unknown value shows "-" rather than "yes" or "no".
std::string yesNo(const std::optional<bool>& v) { return v ? yesNo(*v) : std::string("-"); }
std::string fixed3(double v) {
    char buf[32];
    // Three decimals: 7.98765 becomes "7.988".
    std::snprintf(buf, sizeof buf, "%.3f", v);
    return buf;
}

void peDetailsBlock(std::string& out, const PeSummary& pe) {
    // Requires `pe.Details` to be set; FormatText calls this only then.
    const PeDetails& d = *pe.Details;
    const PeImage& img = pe.Analysis.Image;
    out += "PE Details\n";
    field(out, "  ", "MD5:", d.Hashes ? d.Hashes->Md5 : "-");
    field(out, "  ", "SHA-1:", d.Hashes ? d.Hashes->Sha1 : "-");
    field(out, "  ", "SHA-256:", d.Hashes ? d.Hashes->Sha256 : "-");
    field(out, "  ", "Import hash:", d.ImportHash.value_or("-"));
    field(out, "  ", "Time stamp:", Hex8(img.TimeDateStamp) + "  " + UtcTimeText(img.TimeDateStamp));
    // The header checksum is printed beside the computed one, followed by "(equal)" or
    // "(different)".
    field(out, "  ", "Checksum:", "header " + Hex8(img.CheckSum) + ", computed " + Hex8(d.ComputedChecksum) +
                                      (img.CheckSum == d.ComputedChecksum ? " (equal)" : " (different)"));
    field(out, "  ", "Entropy:", fixed3(d.Entropy) + " bits per byte");
    std::vector<std::vector<std::string>> rows;
    // Rows go up to the shorter of the two lists, and an entropy that is not known shows "-".
    for (std::size_t i = 0; i < d.SectionEntropy.size() && i < img.SectionList.size(); ++i)
        rows.push_back({line(img.SectionList[i].Name), d.SectionEntropy[i] ? fixed3(*d.SectionEntropy[i]) : "-"});
    // The entropy table appears only when at least one section has a row.
    if (!rows.empty()) table(out, "    ", {"Section", "Entropy"}, rows);
    if (d.Overlay) {
        std::string o = "offset " + Hex8(d.Overlay->Offset) + ", size " + Hex8(d.Overlay->Size) + ", entropy " +
                        fixed3(d.Overlay->Entropy);
        // The overlay gets a "looks like" type only when the content databases matched it.
        if (pe.OverlayMatch) o += ", looks like: " + line(pe.OverlayMatch->FileType);
        field(out, "  ", "Overlay:", o);
    } else {
        field(out, "  ", "Overlay:", "none");
    }
    note(out, "  ", Issues(d));

    const PeResources& r = d.Resources;
    if (!r.Types.empty()) {
        std::string types;
        for (const ResourceTypeCount& t : r.Types) {
            if (!types.empty()) types += ", ";
            // A named resource type shows its name made terminal-safe; an unnamed one shows its
            // Name when that is set, otherwise its numeric id, each followed by its count.
            types += (t.Named ? TerminalSafe(t.Name) : (t.Name.empty() ? std::to_string(t.Id) : t.Name)) + " " +
                     std::to_string(t.Count);
        }
        field(out, "  ", "Resources:", types);
    }
    for (const VersionInfo& v : r.Versions) {
        // One block per version resource, headed by its language in hex, then the fixed versions
        // if present and each string table with its key and value pairs.
        out += "  Version information (language " + Hex4(v.Language) + "):\n";
        if (v.Fixed) {
            field(out, "    ", "File version:", VersionText(v.Fixed->File));
            field(out, "    ", "Product version:", VersionText(v.Fixed->Product));
        }
        for (const VersionStringTable& t : v.StringTables) {
            out += "    " + TerminalSafe(t.LangCodepage) + ":\n";
            for (const VersionString& vs : t.Strings) field(out, "      ", TerminalSafe(vs.Key) + ":", TerminalSafe(vs.Value));
        }
        note(out, "    ", Issues(v));
    }
    if (r.ExecutionLevel) field(out, "  ", "Requested execution level:", TerminalSafe(*r.ExecutionLevel));
    note(out, "  ", Issues(r));

    if (d.Rich) {
        field(out, "  ", "Rich header:", std::to_string(d.Rich->Entries.size()) + " entries, checksum " +
                                             (d.Rich->ChecksumValid ? "valid" : "invalid") + ", hash " +
                                             (d.Rich->Hash.empty() ? "-" : d.Rich->Hash));
        rows.clear();
        for (const RichEntry& e : d.Rich->Entries)
            rows.push_back({std::to_string(e.ProductId), std::to_string(e.Build), std::to_string(e.Count)});
        table(out, "    ", {"Product", "Build", "Count"}, rows);
        note(out, "    ", Issues(*d.Rich));
    }
    if (d.Clr) {
        const ClrHeader& c = *d.Clr;
        std::string flags;
        for (const std::string& f : ClrFlagNames(c.Flags)) flags += (flags.empty() ? "" : " ") + f;
        // The runtime line is left out when the header is unmapped, but its issues are still
        // noted.
        if (!c.Unmapped)
            field(out, "  ", ".NET runtime header:",
                  "runtime " + std::to_string(c.MajorRuntimeVersion) + "." + std::to_string(c.MinorRuntimeVersion) +
                      ", flags " + Hex8(c.Flags) + (flags.empty() ? "" : " (" + flags + ")") + ", metadata " +
                      (c.MetadataVersion ? TerminalSafe(*c.MetadataVersion) : std::string("-")));
        note(out, "  ", Issues(c));
    }
    if (d.Debug) {
        out += "  Debug directory:\n";
        for (const DebugEntry& e : d.Debug->Entries) {
            std::string t = DebugTypeName(e.Type);
            // A debug type with no known name shows its number.
            std::string l = (t.empty() ? std::to_string(e.Type) : t);
            if (e.CodeView)
                l += "  " + e.CodeView->Format + " " + e.CodeView->Guid + " age " + std::to_string(e.CodeView->Age) +
                     "  " + line(e.CodeView->PdbPath);
            out += "    " + l + "\n";
        }
        note(out, "    ", Issues(*d.Debug));
    }
    if (d.Tls) {
        std::string cb;
        // Callback addresses are joined with blanks; an empty list shows "none".
        for (std::uint64_t v : d.Tls->Callbacks) cb += (cb.empty() ? "" : " ") + Hex8(v);
        field(out, "  ", "TLS callbacks:", cb.empty() ? "none" : cb);
        note(out, "    ", Issues(*d.Tls));
    }
    const SecurityFlags& s = d.Security;
    // Flags that are not known print "-"; "no SEH" is added only when that flag is set.
    field(out, "  ", "Security:",
          "ASLR " + yesNo(s.Aslr) + ", high-entropy VA " + yesNo(s.HighEntropyVa) + ", DEP " + yesNo(s.Dep) + ", CFG " +
              yesNo(s.Cfg) + ", SafeSEH " + yesNo(s.SafeSeh) + ", stack cookie " + yesNo(s.StackCookie) +
              (s.NoSeh ? ", no SEH" : ""));
    note(out, "    ", Issues(s));
    if (d.Certificates) {
        const CertificateTable& c = *d.Certificates;
        field(out, "  ", "Certificate table:", "offset " + Hex8(c.Offset) + ", size " + Hex8(c.Size) + ", " +
                                                   std::to_string(c.Entries.size()) + " entries");
        // Signer details appear only for a signature that was read; otherwise only the table line
        // and its issues show.
        if (c.Signature && !c.Signature->Unreadable) {
            const AuthenticodeSignature& g = *c.Signature;
            field(out, "    ", "Signer:", TerminalSafe(g.SignerSubject));
            field(out, "    ", "Issuer:", TerminalSafe(g.SignerIssuer));
            field(out, "    ", "Digest algorithm:", g.DigestAlgorithm);
            field(out, "    ", "Signed digest:", g.SignedDigest);
            // The match suffix appears only when the comparison was made, and a file digest that
            // was not computed shows "-".
            field(out, "    ", "File digest:",
                  (g.ComputedDigest ? *g.ComputedDigest : std::string("-")) +
                      (g.DigestMatches ? (*g.DigestMatches ? " (matches)" : " (DOES NOT MATCH)") : ""));
            out += "    (no trust-chain verification)\n";
        }
        note(out, "    ", Issues(c));
    } else {
        field(out, "  ", "Certificate table:", "none");
    }
}

}  // namespace

std::string FormatMismatch(const FileReport& report) {
    std::string out = pathText(report.path) + ": ";
    // A file that could not be analysed gets the error in place of the extension and content.
    if (!report.file) return out + "error: " + pathText(report.error) + "\n";
    const FileAnalysis& a = *report.file;
    out += "extension " + pathText(a.Extension);
    // `Best` is checked against the list size before indexing, so a stale index prints no content
    // part.
    if (a.Header && a.Header->Best && *a.Header->Best < a.Header->Matches.size()) {
        const HeaderMatchInfo& best = a.Header->Matches[*a.Header->Best];
        out += ", content " + line(best.FileType) + " (" + line(best.Extensions) + ")";
    }
    if (a.Header && a.Header->RenameOffer) out += ", offered " + line(*a.Header->RenameOffer);
    return out + "\n";
}

std::string FormatText(const FileReport& report) {
    // An extension-only lookup has no file, so it prints just the extension page under its own
    // heading.
    if (report.extensionOnly) {
        std::string out = "Extension lookup: " + pathText(*report.extensionOnly) + "\n";
        extensionPage(out, report.lookup);
        out += "\n";
        return out;
    }
    std::string out = "File: " + pathText(report.path) + "\n";
    if (!report.file) {
        // The extra "\n" leaves the same blank line after the record as a full report has.
        out += "Error: " + pathText(report.error) + "\n\n";
        return out;
    }
    const FileAnalysis& a = *report.file;
    extensionPage(out, a.ExtensionInfo);
    contentPage(out, a);
    // The PE page and the details block follow only for a PE file, and the details only when they
    // were gathered.
    if (a.Pe) pePage(out, *a.Pe);
    if (a.Pe && a.Pe->Details) peDetailsBlock(out, *a.Pe);
    out += "\n";
    return out;
}

}  // namespace kx::cli
