// The text form of a record: the three pages of the window, one after the
// other, with the window's captions and number formats.
#pragma once

#include <string>
#include <string_view>

#include "cli/report.h"

namespace kx::cli {

std::string FormatText(const FileReport& report);

// A UTF-8 text made safe to print on a terminal: control characters (C0 but
// the tab, DEL and C1, which file names and file bytes can hold) become "?",
// so no name can move the cursor or send escape sequences. CR and LF are
// kept only when `keepLineBreaks`.
std::string TerminalSafe(std::string_view text, bool keepLineBreaks = false);

}  // namespace kx::cli
