/*
 * Creates, uses and checks Ed25519 signatures through OpenSSL, with keys passed in and out as PEM
 * text and signatures as hex. Signing and checking both wrap the PEM in a memory BIO, parse it to
 * a key, confirm its type and then run the one-shot EVP call over the whole message. Signing and
 * key generation throw on failure, while a failed check returns false with a reason.
 */
#include "platform/assets/ManifestSignature.h"

#include <openssl/evp.h>
#include <openssl/pem.h>

#include <memory>
#include <stdexcept>

#include "platform/text/Hex.h"

namespace Assets {
namespace {

struct KeyFree {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct BioFree {
    void operator()(BIO* bio) const { BIO_free(bio); }
};
struct MdCtxFree {
    void operator()(EVP_MD_CTX* ctx) const { EVP_MD_CTX_free(ctx); }
};
using KeyPtr = std::unique_ptr<EVP_PKEY, KeyFree>;

// The BIO reads the caller's bytes in place, so `text` must outlive it. The size limit also keeps
// the cast to int in range. A null result is passed on, and callers treat it as a key that did not
// parse.
std::unique_ptr<BIO, BioFree> MemoryBio(std::string_view text) {
    if (text.size() > (1u << 20)) return nullptr;  // no key is this large
    return std::unique_ptr<BIO, BioFree>(BIO_new_mem_buf(text.data(), static_cast<int>(text.size())));
}

std::string WritePem(EVP_PKEY* key, bool privateKey) {
    std::unique_ptr<BIO, BioFree> bio(BIO_new(BIO_s_mem()));
    int ok = privateKey ? PEM_write_bio_PrivateKey(bio.get(), key, nullptr, nullptr, 0, nullptr, nullptr)
                        : PEM_write_bio_PUBKEY(bio.get(), key);
    if (ok != 1) throw std::runtime_error("cannot write Ed25519 key");
    char* data = nullptr;
    long size = BIO_get_mem_data(bio.get(), &data);
    // `data` points into the BIO's own buffer, so the text is copied out before the BIO is freed
    // on return.
    return std::string(data, static_cast<size_t>(size));
}

}  // namespace

ManifestSignature::KeyPair ManifestSignature::GenerateKeyPair() {
    std::unique_ptr<EVP_PKEY_CTX, decltype(&EVP_PKEY_CTX_free)> ctx(EVP_PKEY_CTX_new_id(EVP_PKEY_ED25519, nullptr),
                                                                    EVP_PKEY_CTX_free);
    EVP_PKEY* raw = nullptr;
    if (!ctx || EVP_PKEY_keygen_init(ctx.get()) != 1 || EVP_PKEY_keygen(ctx.get(), &raw) != 1)
        throw std::runtime_error("cannot generate an Ed25519 key pair");
    KeyPtr key(raw);
    return {WritePem(key.get(), true), WritePem(key.get(), false)};
}

std::string ManifestSignature::Sign(std::string_view message, std::string_view privatePem) {
    auto bio = MemoryBio(privatePem);
    KeyPtr key(bio ? PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr) : nullptr);
    // The PEM reader accepts other key types such as RSA, so the type is checked separately.
    if (!key || EVP_PKEY_id(key.get()) != EVP_PKEY_ED25519) throw std::runtime_error("not an Ed25519 private key");
    std::unique_ptr<EVP_MD_CTX, MdCtxFree> ctx(EVP_MD_CTX_new());
    unsigned char signature[64];
    size_t length = sizeof signature;
    // The digest argument is null because Ed25519 hashes internally and takes the message in one
    // call. The 64 bytes become 128 hex digits plus a line break, 129 characters in all.
    if (!ctx || EVP_DigestSignInit(ctx.get(), nullptr, nullptr, nullptr, key.get()) != 1 ||
        EVP_DigestSign(ctx.get(), signature, &length, reinterpret_cast<const unsigned char*>(message.data()),
                       message.size()) != 1)
        throw std::runtime_error("Ed25519 signing failed");
    return Text::HexEncode(signature, length) + "\n";
}

bool ManifestSignature::Verify(std::string_view message, std::string_view signatureText, std::string_view publicPem,
                               std::string* reason) {
    auto fail = [&](const char* why) {
        if (reason) *reason = why;
        return false;
    };
    // Drops the line break that Sign appends, and also CR or spaces, before the exact length test.
    // White space at the front or in the middle still fails.
    while (!signatureText.empty() && (signatureText.back() == '\n' || signatureText.back() == '\r' ||
                                      signatureText.back() == ' '))
        signatureText.remove_suffix(1);
    const auto signature = signatureText.size() == 128 ? Text::HexDecode(signatureText) : std::nullopt;
    if (!signature) return fail("malformed signature file (expected 128 hex digits)");
    auto bio = MemoryBio(publicPem);
    KeyPtr key(bio ? PEM_read_bio_PUBKEY(bio.get(), nullptr, nullptr, nullptr) : nullptr);
    if (!key || EVP_PKEY_id(key.get()) != EVP_PKEY_ED25519) return fail("the public key is not an Ed25519 key");
    std::unique_ptr<EVP_MD_CTX, MdCtxFree> ctx(EVP_MD_CTX_new());
    if (!ctx || EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, key.get()) != 1)
        return fail("cannot set up signature verification");
    int ok = EVP_DigestVerify(ctx.get(), signature->data(), signature->size(),
                              reinterpret_cast<const unsigned char*>(message.data()), message.size());
    // OpenSSL returns 0 for a mismatch and can return a negative value for other errors, so only
    // exactly 1 counts as valid.
    if (ok != 1) return fail("signature does not match");
    return true;
}

}  // namespace Assets
