// The system's hashes for the core (core/crypto.h): OpenSSL's libcrypto on
// Linux, the system's CNG (bcrypt) on Windows.
#pragma once

#include "core/crypto.h"

namespace kx {

// The provider of this system; lives for the whole run.
const CryptoProvider& SystemCrypto();

}  // namespace kx
