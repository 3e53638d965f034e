// The text form of a record: the three pages of the window, one after the
// other, with the window's captions and number formats.
#pragma once

#include <string>
#include <string_view>

#include "cli/report.h"
#include "cli/safe_text.h"

namespace kx::cli {

std::string FormatText(const FileReport& report);

}  // namespace kx::cli
