// The text form of a record: the three pages of the window, one after the
// other, with the window's captions and number formats.
#pragma once

#include <string>
#include <string_view>

#include "cli/report.h"
#include "cli/safe_text.h"

namespace kx::cli {

std::string FormatText(const FileReport& report);

// One line for --mismatches: "PATH: extension .jpg, content PNG image
// (.PNG), offered .png", or "PATH: error: WHY" for a file that could not be
// analysed.
std::string FormatMismatch(const FileReport& report);

}  // namespace kx::cli
