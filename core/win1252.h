// Windows-1252 to UTF-8. The databases and the byte strings of analysed files
// are 8-bit text; every consumer decodes them with this one table. The five
// unassigned bytes (0x81, 0x8D, 0x8F, 0x90, 0x9D) become the C1 code points of
// the same value.
#pragma once

#include <string>
#include <string_view>

namespace kx {

char32_t Win1252CodePoint(unsigned char byte);
std::string Win1252ToUtf8(std::string_view bytes);

}  // namespace kx
