// The parts of an Authenticode signature (PKCS#7 signed data in DER) that
// the PE details show: the signer's subject and issuer, the digest algorithm
// and the digest of the file that was signed. A small bounded DER walk: it
// checks no signature and no certificate chain.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/byte_view.h"
#include "core/crypto.h"

namespace kx {

struct AuthenticodeFacts {
    std::string SignerSubject, SignerIssuer;  // "CN=..., O=..., C=..." (most specific first)
    std::string DigestOid;                    // dotted
    std::vector<std::uint8_t> Digest;         // the signed digest of the image
};

// Absent when `der` is not PKCS#7 signed data carrying Authenticode's
// indirect data (or breaks DER). The subject is empty when the signer's
// certificate is not among those carried.
std::optional<AuthenticodeFacts> ReadAuthenticode(ByteView der);

// The hash a digest OID names, or absent.
std::optional<HashAlgorithm> DigestAlgorithmOf(const std::string& oid);

}  // namespace kx
