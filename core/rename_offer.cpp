#include "core/rename_offer.h"
#include "core/text_structure.h"

#include <algorithm>
#include <array>
#include <vector>

#include "core/extension_db.h"
#include "core/text_rules.h"

namespace kx {

namespace {

// Printable text as a header entry fixes it: tab, line feed, carriage
// return and the printable ASCII characters.
bool PrintableTextByte(unsigned char b) { return b == 0x09 || b == 0x0A || b == 0x0D || (b >= 0x20 && b <= 0x7E); }

// Media types that many unrelated formats give as an alias: the catch-alls
// and the containers that other formats are stored in. Two meanings that
// both name one of them may still be different formats.
constexpr std::array<std::string_view, 11> kContainerMediaTypes = {
    "text/plain",          "application/octet-stream", "application/xml",           "text/xml",
    "application/zip",     "application/x-zip",        "application/x-zip-compressed", "application/json",
    "application/x-ole-storage", "application/x-cfb",  "application/vnd.ms-office",
};

bool IsContainerMediaType(std::string_view type) {
    return std::find(kContainerMediaTypes.begin(), kContainerMediaTypes.end(), type) != kContainerMediaTypes.end();
}

// Words that tell no format from another ("file", "data", "image"): a name
// made only of them, or two names sharing only them, prove nothing.
constexpr std::array<std::string_view, 38> kPlainWords = {
    "a",        "an",       "and",     "archive", "based",     "beginning", "binary",  "by",
    "code",     "compressed", "data",  "document", "file",     "files",     "for",     "format",
    "generic",  "image",    "in",      "info",    "information", "of",      "old",     "or",
    "plain",    "program",  "script",  "settings", "source",   "statement", "text",    "the",
    "to",       "type",     "unknown", "version", "with",     "none",
};

bool IsPlainWord(std::string_view w) {
    return std::find(kPlainWords.begin(), kPlainWords.end(), w) != kPlainWords.end();
}

// A name as lower-case words of letters and digits.
std::vector<std::string> Words(std::string_view name) {
    std::vector<std::string> words;
    std::string w;
    for (char c : name) {
        const bool alnum = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (alnum) {
            w += AsciiLowerChar(c);
        } else if (!w.empty()) {
            words.push_back(std::move(w));
            w.clear();
        }
    }
    if (!w.empty()) words.push_back(std::move(w));
    return words;
}

// The words that tell a format apart, in order.
std::vector<std::string> TellingWords(std::string_view name) {
    std::vector<std::string> out;
    for (std::string& w : Words(name))
        if (!IsPlainWord(w)) out.push_back(std::move(w));
    return out;
}

bool ShareWord(const std::vector<std::string>& a, const std::vector<std::string>& b) {
    for (const std::string& w : a)
        if (std::find(b.begin(), b.end(), w) != b.end()) return true;
    return false;
}

// Two names of the same format: the same telling words in the same order
// ("Perl script" and "Perl source code"), at least one of them.
bool SameName(std::string_view a, std::string_view b) {
    const std::vector<std::string> ta = TellingWords(a);
    return !ta.empty() && ta == TellingWords(b);
}

// The media types of a meaning, lower case ("(None or Unknown)" gives none).
std::vector<std::string> MediaTypes(std::string_view mime) {
    std::vector<std::string> out;
    std::size_t i = 0;
    while (i < mime.size()) {
        while (i < mime.size() && (mime[i] == ' ' || mime[i] == '\t' || mime[i] == '\r' || mime[i] == '\n' ||
                                   mime[i] == ',' || mime[i] == ';'))
            ++i;
        std::size_t j = i;
        while (j < mime.size() && !(mime[j] == ' ' || mime[j] == '\t' || mime[j] == '\r' || mime[j] == '\n' ||
                                    mime[j] == ',' || mime[j] == ';'))
            ++j;
        const std::string_view token = mime.substr(i, j - i);
        const std::size_t slash = token.find('/');
        if (slash != std::string_view::npos && slash > 0 && slash + 1 < token.size()) out.push_back(AsciiLower(token));
        i = j;
    }
    return out;
}

bool IsTextMediaType(std::string_view t) {
    auto ends = [&](std::string_view s) { return t.size() >= s.size() && t.substr(t.size() - s.size()) == s; };
    return t.starts_with("text/") || ends("/json") || ends("+json") || ends("/xml") || ends("+xml") ||
           ends("/javascript") || ends("/x-javascript") || ends("/x-shellscript") || ends("/x-sh") ||
           ends("/yaml") || ends("/x-yaml") || ends("/toml");
}

constexpr std::array<std::string_view, 7> kTextClassifications = {
    "Text", "Source code", "Script", "Configuration", "XML", "Markup", "Web page",
};

// The extensions of an ExtensionDisplay (".A/.B" gives "A", "B"; "." none).
std::vector<std::string_view> ShownExtensions(std::string_view display) {
    std::vector<std::string_view> out;
    std::size_t start = 0;
    while (start <= display.size()) {
        std::size_t slash = display.find('/', start);
        if (slash == std::string_view::npos) slash = display.size();
        std::string_view part = display.substr(start, slash - start);
        if (!part.empty() && part.front() == '.') part.remove_prefix(1);
        if (!part.empty()) out.push_back(part);
        start = slash + 1;
    }
    return out;
}

}  // namespace

bool RestsOnPrintableWords(std::string_view signature, std::string_view contentLine) {
    // A structural test (a JSON value, an XML root, an interpreter line) is
    // evidence of the format, not words that any text may hold; a language
    // guessed from keywords and a table shape are still words.
    if (IsStructuralLine(signature)) return IsKeywordGuessLine(signature);
    // Pairs of digits at byte boundaries; a pair with "?" fixes no whole byte.
    for (std::size_t i = 0; i + 1 < signature.size(); i += 2) {
        const int hi = UpperHexDigitValue(signature[i]);
        const int lo = UpperHexDigitValue(signature[i + 1]);
        if (signature[i] == '?' || signature[i + 1] == '?') continue;
        if (hi < 0 || lo < 0) return false;  // not a signature this rule knows
        if (!PrintableTextByte(static_cast<unsigned char>(hi * 16 + lo))) return false;
    }
    for (const std::string& s : SplitContentLine(contentLine))
        for (char c : s)
            if (!PrintableTextByte(static_cast<unsigned char>(c))) return false;
    return true;
}

MatchEvidence EvidenceOfEntry(HeaderTableRef table, std::size_t k) {
    MatchEvidence e;
    if (k >= table.size()) {
        e.Extensions = ".";
        return e;
    }
    HeaderType type = SplitTypeLine(table.HeaderTypeList[k]);
    e.Extensions = ExtensionDisplay(type.Extensions);
    e.FileType = std::move(type.FileType);
    e.PrintableWordsOnly = RestsOnPrintableWords(table.HeaderHexList[k], table.HeaderContentList[k]);
    e.KeywordGuess = IsKeywordGuessLine(table.HeaderHexList[k]);
    return e;
}

bool ReadsAsText(ByteView file) {
    const ByteView part = file.clamp(0, ContentWindowBytes);
    const std::uint8_t* p = part.data();
    for (std::uint64_t i = 0; i < part.size(); ++i) {
        const std::uint8_t b = p[i];
        if ((b < 0x20 && b != 0x09 && b != 0x0A && b != 0x0C && b != 0x0D && b != 0x1B) || b == 0x7F) return false;
    }
    return true;
}

namespace {

// The file's own extension looked up once for both rules.
ExtensionLookup OwnMeanings(const BlockStore& blocks, std::string_view extension) {
    if (extension.empty() || extension == ".") return {};
    return LookUpExtension(blocks, extension);
}

bool SameFormat(const BlockStore& blocks, const ExtensionLookup& own, std::string_view matchExtensions,
                std::string_view fileType) {
    if (own.Entries.empty()) return false;

    // The same name as the match's file type.
    for (const ExtensionEntry& e : own.Entries)
        if (SameName(e.Fct, fileType)) return true;

    // The meanings of the match's extensions that are its format: those whose
    // name shares a telling word with the match's file type. An extension
    // with many meanings (".DAT") must not lend the file a format the match
    // never named.
    const std::vector<std::string> typeWords = TellingWords(fileType);
    std::vector<std::string> specific, containers;
    std::vector<std::string> names;
    for (std::string_view x : ShownExtensions(matchExtensions)) {
        const ExtensionLookup theirs = LookUpExtension(blocks, x);
        for (const ExtensionEntry& e : theirs.Entries) {
            if (!ShareWord(TellingWords(e.Fct), typeWords)) continue;
            names.push_back(e.Fct);
            for (std::string& t : MediaTypes(e.MIME)) (IsContainerMediaType(t) ? containers : specific).push_back(std::move(t));
        }
    }
    for (const ExtensionEntry& e : own.Entries) {
        for (const std::string& name : names)
            if (SameName(e.Fct, name)) return true;
        for (const std::string& t : MediaTypes(e.MIME)) {
            // A media type both name, unless it is one many formats share.
            if (!IsContainerMediaType(t) && std::find(specific.begin(), specific.end(), t) != specific.end())
                return true;
            // The match found a container and nothing more specific, and the
            // file's extension names a format stored in that container.
            if (specific.empty() && std::find(containers.begin(), containers.end(), t) != containers.end())
                return true;
        }
    }
    return false;
}

bool KnownText(const ExtensionLookup& own) {
    for (const ExtensionEntry& e : own.Entries) {
        if (std::find(kTextClassifications.begin(), kTextClassifications.end(), e.Classif) !=
            kTextClassifications.end())
            return true;
        for (const std::string& t : MediaTypes(e.MIME))
            if (IsTextMediaType(t)) return true;
    }
    return false;
}

}  // namespace

bool SameFormatInExtensionDatabase(const BlockStore& blocks, std::string_view extension,
                                   std::string_view matchExtensions, std::string_view fileType) {
    return SameFormat(blocks, OwnMeanings(blocks, extension), matchExtensions, fileType);
}

bool IsKnownTextExtension(const BlockStore& blocks, std::string_view extension) {
    return KnownText(OwnMeanings(blocks, extension));
}

std::optional<ExtensionFix> OfferRename(std::string_view path, std::string_view shownExtension,
                                        const MatchEvidence& best, bool fileReadsAsText, const BlockStore* blocks) {
    std::optional<ExtensionFix> fix = CheckExtension(path, shownExtension, best.Extensions, best.FileType);
    if (fix && best.KeywordGuess && shownExtension.size() >= 2) return std::nullopt;
    if (!fix || !blocks || shownExtension.size() < 2) return fix;  // no extension: nothing to vouch for
    const ExtensionLookup own = OwnMeanings(*blocks, shownExtension.substr(1));
    if (best.PrintableWordsOnly && fileReadsAsText && KnownText(own)) return std::nullopt;
    if (SameFormat(*blocks, own, best.Extensions, best.FileType)) return std::nullopt;
    return fix;
}

}  // namespace kx
