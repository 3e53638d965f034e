// PE images: validation. (The header model and readers join this unit.)
#pragma once

#include "core/byte_view.h"

namespace kx {

// True when the view starts with a DOS header whose e_lfanew points, within
// the first 2,048 bytes, at a "PE\0\0" signature.
bool IsValidPE(ByteView view);

}  // namespace kx
