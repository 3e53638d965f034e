// Source code, build files and markup carry no magic and often no "#!" line:
// what they are shows in the words their lines begin and end with. This
// weighs such evidence for a bounded list of languages and answers only when
// one of them clearly leads; otherwise it says nothing, so that a plain text
// or a language it does not know gets no answer rather than a wrong one.
//
// Besides the guesses, two shapes are told outright: a unified or context
// diff (its "---", "+++" and "@@" lines), and a table of comma- or
// tab-separated values (every line with the same number of fields).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace kx {

// Lines weighed at most, and bytes of them: the head of a source file says
// what it is, and the bound keeps the cost per file small.
inline constexpr std::size_t MaxGuessLines = 200;
inline constexpr std::size_t MaxGuessBytes = 16384;
// Longer lines (packed scripts, data) are not weighed.
inline constexpr std::size_t MaxGuessLineBytes = 2000;
// A language is named when its evidence reaches this weight, rests on at
// least two different signs and is at least twice that of the next one.
inline constexpr int MinGuessWeight = 6;

// The language of a text's lines (decoded, without line breaks), by keyword
// evidence: "c", "cpp", "c-header", "objc", "yacc", "java", "csharp", "python",
// "javascript", "typescript", "go", "rust", "shell", "perl", "pod", "ruby",
// "lua", "make", "cmake", "markdown", "rst", "css", "sql", "yaml",
// "fortran", "fortran-fixed", "pascal", "tcl", "m4", "autoconf", "elisp",
// "lisp", "batch", "tex", "texinfo", "awk", "po", "dtd"; empty when no
// language clearly leads. An Emacs mode line in the first two lines
// ("-*- C++ -*-") names the language outright (also "tablegen").
std::string GuessSourceLanguage(const std::vector<std::string_view>& lines);

// True when the lines hold a unified diff (a "--- " line, then "+++ ", then
// "@@ -") or a context diff ("*** ", "--- ", "***************").
bool LooksLikeDiff(const std::vector<std::string_view>& lines);

// "csv" or "tsv" when at least three lines (two, with three fields or
// more) hold the same number of separators outside quotes and nothing else
// breaks the shape; empty otherwise.
std::string GuessTable(const std::vector<std::string_view>& lines);

}  // namespace kx
