#include "pe.h"

namespace kx {

bool IsValidPE(ByteView view) {
    if (view.u16le(0).value_or(0) != 0x5A4D) return false;
    auto lfanew = view.u32le(60);
    if (!lfanew) return false;
    const auto off = static_cast<std::int32_t>(*lfanew);
    if (off < 0 || off > 2048 - 4) return false;
    return view.u32le(static_cast<std::uint64_t>(off)).value_or(0) == 0x00004550;
}

}  // namespace kx
