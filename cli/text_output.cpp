#include "cli/text_output.h"

#include <string_view>

namespace kx::cli {

namespace {

std::string str(const Record& r, const char* key) {
    auto it = r.find(key);
    return it != r.end() && it->is_string() ? it->get<std::string>() : std::string();
}

bool flag(const Record& r, const char* key) {
    auto it = r.find(key);
    return it != r.end() && it->is_boolean() && it->get<bool>();
}

// Appends "indent caption value\n". A value of several lines (the database
// separates them with CR LF) continues under the start of the first.
void field(std::string& out, std::string_view indent, std::string_view caption, std::string_view value) {
    std::string line = std::string(indent) + std::string(caption) + " ";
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
    std::string ext = str(rec, "extension");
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
        out += "  " + str(e, "caption") + "\n";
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

}  // namespace

std::string FormatText(const Record& rec) {
    std::string out = "File: " + str(rec, "path") + "\n";
    if (rec.contains("error")) {
        out += "Error: " + str(rec, "error") + "\n\n";
        return out;
    }
    extensionPage(out, rec);
    if (rec.contains("content")) contentPage(out, rec);
    out += "\n";
    return out;
}

}  // namespace kx::cli
