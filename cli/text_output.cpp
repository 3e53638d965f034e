#include "cli/text_output.h"

#include <algorithm>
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
std::string line(std::string_view win1252) { return TerminalSafe(Win1252ToUtf8(win1252)); }
// A path or a name given on the command line.
std::string pathText(std::string_view path) { return TerminalSafe(PathToUtf8(path)); }

// Appends "indent caption value\n". A value of several lines (the database
// separates them with CR LF) continues under the start of the first.
void field(std::string& out, std::string_view indent, std::string_view caption, std::string_view value) {
    std::string line = std::string(indent) + std::string(caption) + (caption.empty() ? "" : " ");
    out += line;
    const std::string pad(line.size(), ' ');
    std::size_t start = 0;
    for (;;) {
        std::size_t br = value.find_first_of("\r\n", start);
        out.append(value.substr(start, br == std::string_view::npos ? std::string_view::npos : br - start));
        out += '\n';
        if (br == std::string_view::npos) break;
        start = br + ((value.substr(br, 2) == "\r\n") ? 2 : 1);
        if (start >= value.size()) break;
        out += pad;
    }
}

// "indent(note)\n" for a part with issues; nothing without.
void note(std::string& out, std::string_view indent, const std::vector<Issue>& issues) {
    if (!issues.empty()) out += std::string(indent) + IssueNote(issues) + "\n";
}

// `issues` without those that the report shows in their own way.
std::vector<Issue> except(const std::vector<Issue>& issues, std::initializer_list<Issue> shownElsewhere) {
    std::vector<Issue> out;
    for (const Issue& i : issues)
        if (std::find(shownElsewhere.begin(), shownElsewhere.end(), i) == shownElsewhere.end()) out.push_back(i);
    return out;
}

// A cell text with the part's issues after it.
std::string withNote(std::string text, const std::vector<Issue>& issues) {
    if (issues.empty()) return text;
    return text.empty() ? IssueNote(issues) : text + " " + IssueNote(issues);
}

std::string box(bool checked, std::string_view caption) {
    return std::string(checked ? "[x] " : "[ ] ") + std::string(caption);
}

// A text with its link target, as the window shows a link.
std::string linked(const std::string& value, const std::string& url) {
    return url.empty() ? value : value + " <" + url + ">";
}

void extensionPage(std::string& out, const ExtensionLookup& look) {
    out += "Extension Info\n";
    if (look.Status == ExtensionStatus::ReadError) {
        out += "  " + std::string(kExtensionReadError) + "\n";
        return;
    }
    if (look.Status != ExtensionStatus::Found && look.Status != ExtensionStatus::NoInfo) {
        out += "  " + std::string(ExtensionStatusCaption(look.Status)) + "\n";
        return;
    }
    field(out, "  ", "Extension:", pathText(look.ShownExtension));
    if (look.Entries.empty()) {
        out += "  " + std::string(ExtensionStatusCaption(ExtensionStatus::NoInfo)) + "\n";
    }
    for (const ExtensionEntry& e : look.Entries) {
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
    field(out, "  ", "Content type:", box(!c.IsBinary, "Text / ASCII") + "  " + box(c.IsBinary, "Binary"));
    field(out, "  ", "First 16 bytes (HEX):", c.FirstBytesHex);
    field(out, "  ", "First 16 bytes (ASCII):", str(c.FirstBytesText));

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
        out += "    " + std::to_string(e.Percent) + "%" + (an.Best == m ? "  (most probable)" : "") + "\n";
        field(out, "      ", "Extension:", str(e.Extensions));
        field(out, "      ", "File Type:", str(e.FileType));
        field(out, "      ", "Related URL:", str(e.WebAddress));
    }
}

// Characters of a UTF-8 text (for lining up columns).
std::size_t width(std::string_view s) {
    std::size_t n = 0;
    for (unsigned char c : s) n += (c & 0xC0) != 0x80;
    return n;
}

// A table with a header row; columns are as wide as their widest cell.
void table(std::string& out, std::string_view indent, const std::vector<std::string>& header,
           const std::vector<std::vector<std::string>>& rows) {
    std::vector<std::size_t> w(header.size());
    for (std::size_t c = 0; c < header.size(); ++c) w[c] = width(header[c]);
    for (const auto& r : rows)
        for (std::size_t c = 0; c < r.size() && c < w.size(); ++c) w[c] = std::max(w[c], width(r[c]));
    auto line = [&](const std::vector<std::string>& cells) {
        std::string l(indent);
        for (std::size_t c = 0; c < cells.size(); ++c) {
            l += cells[c];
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
        const std::string name = i < img.SectionList.size() ? line(img.SectionList[i].Name) : line(s.Name);
        rows.push_back({name, s.Rva, s.VirtualSize, s.RawOffset, s.RawSize, s.Characteristics});
    }
    table(out, "    ", {"Name", "RVA", "Virtual size", "RAW Offset", "RAW Size", "Characteristics"}, rows);
    if (t.SectionsTruncated) out += "    (truncated)\n";

    out += "  Imports:\n";
    for (const ImportedLibrary& lib : pe.Analysis.Imports.Libraries) {
        out += "    " + withNote(line(ShownName(lib.LibraryName, lib.NameMissing, lib.NameCut)),
                                 except(Issues(lib), {issue::NameMissing, issue::NameCut})) +
               "\n";
        rows.clear();
        for (const ImportedFunction& f : lib.Functions) {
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
        note(out, "    ", except(Issues(ex), {issue::ExportsTruncated, issue::NameMissing, issue::NameCut}));
        if (ex.Truncated) out += "    (truncated)\n";
    }

    if (pe.Hardcore) {
        out += "  Hardcore packer/cryptor/compressor detection:\n";
        field(out, "    ", "", str(pe.Hardcore->Text()));
        note(out, "    ", Issues(*pe.Hardcore));
    }
}

}  // namespace

std::string FormatText(const FileReport& report) {
    if (report.extensionOnly) {
        std::string out = "Extension lookup: " + pathText(*report.extensionOnly) + "\n";
        extensionPage(out, report.lookup);
        out += "\n";
        return out;
    }
    std::string out = "File: " + pathText(report.path) + "\n";
    if (!report.file) {
        out += "Error: " + pathText(report.error) + "\n\n";
        return out;
    }
    const FileAnalysis& a = *report.file;
    extensionPage(out, a.ExtensionInfo);
    contentPage(out, a);
    if (a.Pe) pePage(out, *a.Pe);
    out += "\n";
    return out;
}

}  // namespace kx::cli
