// The hashes the analyses need, as a small interface: the core computes
// nothing cryptographic itself. The platform layer hands in an implementation
// (a well-kept library on each system); without one, every hash is absent.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kx {

enum class HashAlgorithm { Md5, Sha1, Sha256, Sha384, Sha512 };

// "MD5", "SHA-1", "SHA-256", "SHA-384", "SHA-512".
const char* HashAlgorithmName(HashAlgorithm algorithm);

// One running hash: feed bytes in order, then take the digest once.
class Hasher {
public:
    virtual ~Hasher() = default;
    virtual void update(const std::uint8_t* data, std::size_t size) = 0;
    virtual std::vector<std::uint8_t> finish() = 0;
};

class CryptoProvider {
public:
    virtual ~CryptoProvider() = default;
    // A new running hash, or null when this system offers none for `algorithm`.
    virtual std::unique_ptr<Hasher> hasher(HashAlgorithm algorithm) const = 0;
};

// Lower-case hexadecimal of a digest.
std::string HexDigest(const std::vector<std::uint8_t>& digest);

// The digest of one run of bytes in lower-case hexadecimal; absent without a
// provider or when it has no such hash.
std::optional<std::string> HashHex(const CryptoProvider* crypto, HashAlgorithm algorithm, std::string_view bytes);

}  // namespace kx
