#include "cli/text_output.h"

namespace kx::cli {

namespace {

std::string str(const Record& r, const char* key) {
    auto it = r.find(key);
    return it != r.end() && it->is_string() ? it->get<std::string>() : std::string();
}

}  // namespace

std::string FormatText(const Record& rec) {
    std::string out = "File: " + str(rec, "path") + "\n";
    if (rec.contains("error")) {
        out += "Error: " + str(rec, "error") + "\n\n";
        return out;
    }
    out += "\n";
    return out;
}

}  // namespace kx::cli
