// Small extension-database blocks for tests, written the way the shipped
// blocks are: header, count line, seven groups of numbered key lines, CR LF.
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

namespace kxtest {

struct ExtEntry {
    std::string Fct;
    std::string MIME = "(NoU)";
    std::string Classif = "(NoU)";
    std::string IDchrs = "(NoU)";
    std::string PrgID = "(NoU)";
    std::string GNotes = "(None)";
    std::string Company = "(NoU)";
};

// One well-formed section for `extension` (upper case, no dot).
inline std::string ExtSection(const std::string& extension, const std::vector<ExtEntry>& entries) {
    std::string s = "[" + extension + "]\r\nNr=" + std::to_string(entries.size()) + "\r\n";
    auto group = [&](const char* key, std::string ExtEntry::*field) {
        for (std::size_t k = 0; k < entries.size(); ++k)
            s += key + std::to_string(k + 1) + "=" + entries[k].*field + "\r\n";
    };
    group("Fct", &ExtEntry::Fct);
    group("MIME", &ExtEntry::MIME);
    group("Classif", &ExtEntry::Classif);
    group("IDchrs", &ExtEntry::IDchrs);
    group("PrgID", &ExtEntry::PrgID);
    group("GNotes", &ExtEntry::GNotes);
    group("Company", &ExtEntry::Company);
    return s;
}

// Raw lines joined with CR LF (for sections that break the grammar).
inline std::string ExtLines(std::initializer_list<std::string> lines) {
    std::string s;
    for (const auto& l : lines) s += l + "\r\n";
    return s;
}

// The two-entry CEG section: trailing blanks in Fct and Company values.
inline std::string CegSection() {
    return ExtSection("CEG", {{"Continuous Edge Graphic Bitmap    ", "(NoU)", "Graphic",
                               "Hex: 45 64 73 75 6E 20 43 45 47 <br> ASCII: Edsun CEG", "(NoU)", "(None)",
                               "Edsun    "},
                              {"Tempra Show Bitmap Graphic     "}});
}

// A NUMBERS entry with both links and a two-line MIME value.
inline std::string ThreeDsSection() {
    return ExtSection("3DS", {{"http://www.autodesk.example/3ds?x=1<|>3D Studio 3D Scene (Mesh File)",
                               "application/x-3ds <br> image/x-3ds", "3D Graphic", "(NoU)", "3dsFile",
                               "(NoU)\t", "https://www.autodesk.example/<|>Autodesk, Inc."}});
}

}  // namespace kxtest
