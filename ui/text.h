// Turning the program's 8-bit texts into Qt strings and back.
#pragma once

#include <QString>
#include <string>
#include <string_view>

#include "core/win1252.h"
#include "platform/native_path.h"  // paths

namespace kx {

// Database texts and byte strings from files: Windows-1252.
inline QString FromWin1252(std::string_view bytes) { return QString::fromStdString(Win1252ToUtf8(bytes)); }

}  // namespace kx
