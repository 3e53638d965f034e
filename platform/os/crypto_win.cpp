// The hashes through the system's CNG (bcrypt.dll).
#ifdef _WIN32
#include <windows.h>
#include <bcrypt.h>

#include <array>

#include "platform/os/crypto.h"

namespace kx {

namespace {

// Wraps one CNG hash object made from a shared algorithm handle. hasher() discards any object
// whose creation failed, so update and finish only ever run with a valid handle.
class CngHasher final : public Hasher {
public:
    // With no object buffer passed, CNG allocates the hash object itself; when creation fails,
    // hash_ stays null and ok() reports false.
    CngHasher(BCRYPT_ALG_HANDLE alg, ULONG length) : length_(length) {
        if (BCryptCreateHash(alg, &hash_, nullptr, 0, nullptr, 0, 0) != 0) hash_ = nullptr;
    }
    ~CngHasher() override {
        if (hash_) BCryptDestroyHash(hash_);
    }
    bool ok() const { return hash_ != nullptr; }
    void update(const std::uint8_t* data, std::size_t size) override {
        // Input is fed in chunks of at most 0x40000000 bytes. For example, 0xA0000000 bytes become
        // three calls: 0x40000000, 0x40000000 and 0x20000000.
        while (size > 0) {  // BCryptHashData takes a 32-bit length
            const ULONG n = size > 0x40000000 ? 0x40000000 : static_cast<ULONG>(size);
            BCryptHashData(hash_, const_cast<PUCHAR>(data), n, 0);
            data += n;
            size -= n;
        }
    }
    // BCryptFinishHash needs the exact digest size, so length_ must be the one chosen in hasher():
    // 16, 20, 32, 48 or 64.
    std::vector<std::uint8_t> finish() override {
        std::vector<std::uint8_t> out(length_);
        BCryptFinishHash(hash_, out.data(), length_, 0);
        return out;
    }

private:
    BCRYPT_HASH_HANDLE hash_ = nullptr;
    ULONG length_;
};

class CngCrypto final : public CryptoProvider {
public:
    std::unique_ptr<Hasher> hasher(HashAlgorithm a) const override {
        LPCWSTR id = BCRYPT_SHA256_ALGORITHM;
        ULONG length = 32;
        switch (a) {
            case HashAlgorithm::Md5: id = BCRYPT_MD5_ALGORITHM; length = 16; break;
            case HashAlgorithm::Sha1: id = BCRYPT_SHA1_ALGORITHM; length = 20; break;
            case HashAlgorithm::Sha256: id = BCRYPT_SHA256_ALGORITHM; length = 32; break;
            case HashAlgorithm::Sha384: id = BCRYPT_SHA384_ALGORITHM; length = 48; break;
            case HashAlgorithm::Sha512: id = BCRYPT_SHA512_ALGORITHM; length = 64; break;
        }
        (void)id;
        // Algorithm handles are opened once for the run (opening one is the
        // costly step); a handle may be shared by threads.
        static const std::array<BCRYPT_ALG_HANDLE, 5> handles = [] {
            std::array<BCRYPT_ALG_HANDLE, 5> h{};
            const LPCWSTR ids[5] = {BCRYPT_MD5_ALGORITHM, BCRYPT_SHA1_ALGORITHM, BCRYPT_SHA256_ALGORITHM,
                                    BCRYPT_SHA384_ALGORITHM, BCRYPT_SHA512_ALGORITHM};
            // A provider that fails to open stays null, which disables that algorithm alone.
            for (int i = 0; i < 5; ++i)
                if (BCryptOpenAlgorithmProvider(&h[i], ids[i], nullptr, 0) != 0) h[i] = nullptr;
            return h;
        }();
        // Indexing by the enum's value requires Md5 through Sha512 to be 0 to 4, in the order of
        // the ids array above.
        const BCRYPT_ALG_HANDLE alg = handles[static_cast<int>(a)];
        if (!alg) return nullptr;
        auto h = std::make_unique<CngHasher>(alg, length);
        if (!h->ok()) return nullptr;
        return h;
    }
};

}  // namespace

// Built on first call. The algorithm handles it uses are opened once, inside hasher(), and kept
// for the run.
const CryptoProvider& SystemCrypto() {
    static const CngCrypto crypto;
    return crypto;
}

}  // namespace kx
#endif
