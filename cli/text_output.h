// The text form of a record: the three pages of the window, one after the
// other, with the window's captions and number formats.
#pragma once

#include <string>

#include "cli/report.h"

namespace kx::cli {

std::string FormatText(const FileReport& report);

}  // namespace kx::cli
