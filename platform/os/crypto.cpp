// libcrypto's one-shot digest contexts for MD5 and the SHA family: the plain
// digest functions link statically without the library's loader parts.
#ifndef _WIN32
#define OPENSSL_SUPPRESS_DEPRECATED
#include "platform/os/crypto.h"

#include <openssl/md5.h>
#include <openssl/sha.h>

namespace kx {

namespace {

// Wraps one libcrypto context whose Init, Update and Final functions and digest size are template
// arguments. Each hasher owns its own context, so separate hashers never share state.
template <typename Ctx, int (*Init)(Ctx*), int (*Update)(Ctx*, const void*, size_t),
          int (*Final)(unsigned char*, Ctx*), std::size_t Length>
class LibHasher final : public Hasher {
public:
    LibHasher() { Init(&ctx_); }
    void update(const std::uint8_t* data, std::size_t size) override { Update(&ctx_, data, size); }
    // Final writes exactly Length bytes into the buffer sized beforehand, for example 32 for
    // SHA-256.
    std::vector<std::uint8_t> finish() override {
        std::vector<std::uint8_t> out(Length);
        Final(out.data(), &ctx_);
        return out;
    }

private:
    Ctx ctx_;
};

class OpenSslCrypto final : public CryptoProvider {
public:
    std::unique_ptr<Hasher> hasher(HashAlgorithm a) const override {
        switch (a) {
            case HashAlgorithm::Md5:
                return std::make_unique<LibHasher<MD5_CTX, MD5_Init, MD5_Update, MD5_Final, MD5_DIGEST_LENGTH>>();
            case HashAlgorithm::Sha1:
                return std::make_unique<LibHasher<SHA_CTX, SHA1_Init, SHA1_Update, SHA1_Final, SHA_DIGEST_LENGTH>>();
            case HashAlgorithm::Sha256:
                return std::make_unique<
                    LibHasher<SHA256_CTX, SHA256_Init, SHA256_Update, SHA256_Final, SHA256_DIGEST_LENGTH>>();
            case HashAlgorithm::Sha384:
                // SHA-384 runs on SHA-512's context type, because the two share one state layout
                // and differ only in their starting values and output length.
                return std::make_unique<
                    LibHasher<SHA512_CTX, SHA384_Init, SHA384_Update, SHA384_Final, SHA384_DIGEST_LENGTH>>();
            case HashAlgorithm::Sha512:
                return std::make_unique<
                    LibHasher<SHA512_CTX, SHA512_Init, SHA512_Update, SHA512_Final, SHA512_DIGEST_LENGTH>>();
        }
        // Reached only for a value outside the five cases above; the caller then gets no hasher.
        return nullptr;
    }
};

}  // namespace

// Built on first call and kept for the run. The provider holds no state, so one instance serves
// every caller.
const CryptoProvider& SystemCrypto() {
    static const OpenSslCrypto crypto;
    return crypto;
}

}  // namespace kx
#endif
