/*
 * Cuts a path's extension at its last dot, unless a separator follows that dot.
 */
#include "file_name.h"

namespace kx {

std::string ExtensionOfPath(std::string_view path) {
    auto dot = path.rfind('.');
    if (dot == std::string_view::npos) return {};
    if (path.find_first_of("\\/:", dot + 1) != std::string_view::npos) return {};
    return std::string(path.substr(dot));
}

}  // namespace kx
