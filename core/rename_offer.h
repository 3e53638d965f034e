// Whether to offer a new extension for a file, and which one.
//
// The best match of the header analysis is the first witness: its entry
// lists the extensions of the format it found. An offer is made only when
// the extension database, the second witness, does not vouch for the file's
// own extension either:
//   - the file's extension means the same format as the best match in the
//     extension database (a media type both name, other than a container or
//     catch-all type such as text/plain or application/zip, or the same name),
//     or a kind of it (the match found only a container, say ZIP, and the
//     file's extension names a format stored in one);
//   - the best match rests on printable words alone, the file reads as text
//     and its extension is one the database knows for a text format: a few
//     words at the start of a text prove too little to call its name wrong.
// The window's rename question and kestrix-cli's records both ask here.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/byte_view.h"
#include "core/header_match.h"

namespace kx {

class BlockStore;

// What the best match says, as the extension check weighs it.
struct MatchEvidence {
    std::string Extensions;  // its ExtensionDisplay: ".PNG/.APNG", "." for none
    std::string FileType;
    // The match rests on printable words alone (see RestsOnPrintableWords).
    // Matches found by the structure of a text (a JSON value, an XML root
    // element, an interpreter line) set this to false: they are not weak.
    // A language guessed from keywords, or a table shape, sets it to true.
    bool PrintableWordsOnly = false;
    // The match is a language guessed from keywords or a table shape: a
    // guess names what the text most likely is, but never calls its name
    // wrong ("Makefile.bor" is a makefile, and no .MK is due).
    bool KeywordGuess = false;
};

// True when a header entry proves no more than that a text holds some
// words: every byte its signature fixes is a printable text character
// (letters, digits, punctuation, blank, tab, line breaks) and so is every
// byte of its content strings. An entry that fixes a control byte, a byte
// above 127 or a zero byte ("'" in a content string) is stronger evidence.
bool RestsOnPrintableWords(std::string_view signature, std::string_view contentLine);

// The evidence of entry k of the header table (an entry beyond the table
// gives none: "." and no file type).
MatchEvidence EvidenceOfEntry(HeaderTableRef table, std::size_t k);

// True when the file reads as text: no control byte other than tab, line
// breaks, form feed and escape in the bytes the content strings are
// searched in (the first ContentWindowBytes). Bytes above 127 count as
// text, so UTF-8 and 8-bit texts read as text; UTF-16 does not.
bool ReadsAsText(ByteView file);

// True when the extension database gives `extension` (without its dot, any
// case) for the same format as a match listing `matchExtensions` (an
// ExtensionDisplay) with the file type `fileType`, or for a kind of it.
bool SameFormatInExtensionDatabase(const BlockStore& blocks, std::string_view extension,
                                   std::string_view matchExtensions, std::string_view fileType);

// True when one of the extension's meanings in the database is a text
// format: classified as text, source code, script, configuration, XML,
// markup or web page, or with a text media type (text/*, JSON, XML).
bool IsKnownTextExtension(const BlockStore& blocks, std::string_view extension);

// The rename question for the best match `best` of a file at `path` whose
// extension is shown as `shownExtension` ("." and upper case, or empty), or
// none when the extension stands: CheckExtension's rule first, then the
// extension database's word (when `blocks` is given). `fileReadsAsText` is
// ReadsAsText of the file's bytes.
std::optional<ExtensionFix> OfferRename(std::string_view path, std::string_view shownExtension,
                                        const MatchEvidence& best, bool fileReadsAsText, const BlockStore* blocks);

}  // namespace kx
