// Turning the program's 8-bit texts into Qt strings and back.
#pragma once

#include <QString>
#include <string>
#include <string_view>

#include "core/win1252.h"

namespace kx {

// Database texts and byte strings from files: Windows-1252.
inline QString FromWin1252(std::string_view bytes) { return QString::fromStdString(Win1252ToUtf8(bytes)); }

// Paths: the local 8-bit encoding of file names (UTF-8 here).
inline QString FromLocalPath(const std::string& path) { return QString::fromLocal8Bit(path.c_str()); }
inline std::string ToLocalPath(const QString& path) { return path.toLocal8Bit().toStdString(); }

}  // namespace kx
