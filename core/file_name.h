// The extension rule of the current file's path.
#pragma once

#include <string>
#include <string_view>

namespace kx {

// The text from the last "." to the end, dot included, provided no "\", "/"
// or ":" follows that dot; otherwise empty. "archive.tar.gz" gives ".gz",
// "C:\dir.d\README" and "/home/a.b/README" give "", "name." gives ".".
std::string ExtensionOfPath(std::string_view path);

}  // namespace kx
