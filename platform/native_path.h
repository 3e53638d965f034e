// File names between Qt's strings and the system layer's 8-bit strings: the
// one place that knows their encoding. UTF-8 on Windows (the system layer
// turns it into wide names), the local 8-bit encoding of file names on Linux.
#pragma once

#include <QString>
#include <string>

namespace kx {

std::string ToNativePath(const QString& path);
QString FromNativePath(const std::string& path);

}  // namespace kx
