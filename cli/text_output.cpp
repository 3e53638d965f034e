#include "cli/text_output.h"

#include <string_view>
#include <vector>

#include "core/hardcore.h"
#include "core/pe_format.h"

namespace kx::cli {

namespace {

// A text of the record, safe to print (records hold texts from file names,
// file bytes and the databases). Line breaks stay for `field`, which lays out
// the window's multi-line texts; `line` gives a one-line text.
std::string str(const Record& r, const char* key) {
    auto it = r.find(key);
    return it != r.end() && it->is_string() ? TerminalSafe(it->get<std::string>(), true) : std::string();
}
std::string line(const Record& r, const char* key) { return TerminalSafe(str(r, key)); }

bool flag(const Record& r, const char* key) {
    auto it = r.find(key);
    return it != r.end() && it->is_boolean() && it->get<bool>();
}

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

std::string box(bool checked, std::string_view caption) {
    return std::string(checked ? "[x] " : "[ ] ") + std::string(caption);
}

// A text with its link target, as the window shows a link.
std::string linked(const std::string& value, const std::string& url) {
    return url.empty() ? value : value + " <" + url + ">";
}

// The extension as the window's labels show it: "." and the extension in
// upper case (ASCII letters only), or empty when the file has none.
std::string shownExtension(const Record& rec) {
    if (str(rec["extension_info"], "status") == "no_extension") return {};
    std::string ext = line(rec, "extension");
    if (!ext.empty() && ext[0] == '.') ext.erase(0, 1);
    std::string shown = ".";
    for (char c : ext) shown += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
    return shown;
}

void extensionPage(std::string& out, const Record& rec) {
    out += "Extension Info\n";
    const Record& info = rec["extension_info"];
    const std::string status = str(info, "status");
    if (status == "error") {
        out += "  Error while reading file resources!\n";
        return;
    }
    if (status == "no_extension") {
        out += "  File has no extension\n";
        return;
    }
    if (status == "not_found") {
        out += "  File not found\n";
        return;
    }
    field(out, "  ", "Extension:", shownExtension(rec));
    if (info["entries"].empty()) {
        out += "  No Extension info found\n";
        return;
    }
    for (const Record& e : info["entries"]) {
        out += "  " + line(e, "caption") + "\n";
        field(out, "     ", "Program and/or Extension Function:", linked(str(e, "function"), str(e, "function_url")));
        field(out, "     ", "File Classification:", str(e, "classification"));
        field(out, "     ", "Company:", linked(str(e, "company"), str(e, "company_url")));
        field(out, "     ", "MIME Type:", str(e, "mime"));
        field(out, "     ", "Identifying Characters:", str(e, "identifying_chars"));
        field(out, "     ", "Program ID:", str(e, "program_id"));
        field(out, "     ", "General Notes:", str(e, "notes"));
    }
}

void contentPage(std::string& out, const Record& rec) {
    out += "Content info\n";
    const Record& c = rec["content"];
    field(out, "  ", "Size:", str(c, "size_text"));
    field(out, "  ", "Extension:", shownExtension(rec));
    field(out, "  ", "Created:", str(c, "created"));
    field(out, "  ", "Modified:", str(c, "modified"));
    field(out, "  ", "Accessed:", str(c, "accessed"));
    const Record& a = c["attributes"];
    field(out, "  ", "File attributes:",
          box(flag(a, "archive"), "Archive") + "  " + box(flag(a, "compressed"), "Compressed") + "  " +
              box(flag(a, "hidden"), "Hidden") + "  " + box(flag(a, "read_only"), "Read - only") + "  " +
              box(flag(a, "system"), "System") + "  " + box(flag(a, "temporary"), "Temporary"));
    const bool binary = flag(c, "binary");
    field(out, "  ", "Content type:", box(!binary, "Text / ASCII") + "  " + box(binary, "Binary"));
    field(out, "  ", "First 16 bytes (HEX):", str(c, "first_bytes_hex"));
    field(out, "  ", "First 16 bytes (ASCII):", str(c, "first_bytes_text"));

    const Record& an = rec["analysis"];
    if (an.is_null()) return;
    out += "  Analyze file header and content\n";
    out += "    " + box(flag(an, "skip_content"), "Skip file content") + "\n";
    const Record& matches = an["matches"];
    if (matches.empty()) {
        out += "    No matches found\n";
        return;
    }
    const Record& best = an["best"];
    for (std::size_t m = 0; m < matches.size(); ++m) {
        const Record& e = matches[m];
        const bool isBest = best.is_number() && best.get<std::size_t>() == m;
        out += "    " + std::to_string(e["percent"].get<int>()) + "%" + (isBest ? "  (most probable)" : "") + "\n";
        field(out, "      ", "Extension:", str(e, "extensions"));
        field(out, "      ", "File Type:", str(e, "file_type"));
        field(out, "      ", "Related URL:", str(e, "url"));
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

std::string hex8(const Record& v) { return v.is_number() ? Hex8(v.get<std::uint64_t>()) : std::string(); }
std::string hex4(const Record& v) { return v.is_number() ? Hex4(v.get<std::uint64_t>()) : std::string(); }

void pePage(std::string& out, const FileReport& report) {
    const Record& pe = report.record["pe"];
    const PeMainInfoText& t = *report.peText;
    out += "PE Info (" + line(pe, "format") + ")\n";
    field(out, "  ", "Processed with:", str(pe, "processed_with"));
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

    out += "  Directories:\n";
    std::vector<std::vector<std::string>> rows;
    for (const DirectoryRowText& d : t.Directories) rows.push_back({d.Directory, d.Rva, d.Size});
    table(out, "    ", {"Directory", "RVA", "Size"}, rows);

    out += "  Sections:\n";
    rows.clear();
    const Record& sections = pe["sections"];
    for (std::size_t i = 0; i < t.Sections.size(); ++i) {
        const SectionRowText& s = t.Sections[i];
        // The name as decoded in the record; the numbers as the page writes them.
        const std::string name = i < sections.size() ? line(sections[i], "name") : TerminalSafe(s.Name);
        rows.push_back({name, s.Rva, s.VirtualSize, s.RawOffset, s.RawSize, s.Characteristics});
    }
    table(out, "    ", {"Name", "RVA", "Virtual size", "RAW Offset", "RAW Size", "Characteristics"}, rows);
    if (t.SectionsTruncated) out += "    (truncated)\n";

    out += "  Imports:\n";
    for (const Record& lib : pe["imports"]) {
        out += "    " + line(lib, "library") + "\n";
        rows.clear();
        for (const Record& f : lib["functions"])
            rows.push_back({hex8(f["thunk_offset"]), hex8(f["thunk_value"]), hex4(f["ordinal"]), line(f, "name")});
        table(out, "      ", {"Thunk Offset", "Thunk Value", "Ordinal", "Name"}, rows);
    }
    if (report.importsTruncated) out += "    (truncated)\n";

    const Record& ex = pe["exports"];
    if (ex.is_null()) {
        out += "  Exports: This PE file has no export table.\n";
    } else {
        out += "  Exports:\n";
        field(out, "    ", "Number of functions", hex8(ex["number_of_functions"]));
        field(out, "    ", "Original name", line(ex, "name"));
        field(out, "    ", "Number of names", hex8(ex["number_of_names"]));
        field(out, "    ", "Address of name ordinals", hex8(ex["address_of_name_ordinals"]));
        field(out, "    ", "Charasteristics", hex8(ex["characteristics"]));
        field(out, "    ", "Base", hex8(ex["base"]));
        field(out, "    ", "Address of functions", hex8(ex["address_of_functions"]));
        field(out, "    ", "Address of names", hex8(ex["address_of_names"]));
        rows.clear();
        for (const Record& e : ex["entries"])
            rows.push_back({hex4(e["ordinal"]), hex8(e["rva"]), hex8(e["offset"]), line(e, "name"),
                            flag(e, "forwarded") ? "X" : ""});
        table(out, "    ", {"Ordinal", "RVA", "Offset", "Name", "Forwarded"}, rows);
        if (report.exportsTruncated) out += "    (truncated)\n";
    }

    const Record& hc = pe["hardcore"];
    if (!hc.is_null()) {
        out += "  Hardcore packer/cryptor/compressor detection:\n";
        HardcoreScan scan;
        for (const Record& h : hc) scan.Hits.push_back({h["length"].get<std::size_t>(), str(h, "name")});
        const std::string result = HardcoreResult(scan);
        field(out, "    ", "", result.empty() ? std::string("Nothing found") : result);
    }
}

}  // namespace

std::string FormatText(const FileReport& report) {
    const Record& rec = report.record;
    std::string out = rec.contains("path") ? "File: " + line(rec, "path") + "\n"
                                           : "Extension lookup: " + line(rec, "extension") + "\n";
    if (rec.contains("error")) {
        out += "Error: " + line(rec, "error") + "\n\n";
        return out;
    }
    extensionPage(out, rec);
    if (rec.contains("content")) contentPage(out, rec);
    if (report.peText && rec.contains("pe") && rec["pe"].is_object()) pePage(out, report);
    out += "\n";
    return out;
}

}  // namespace kx::cli
