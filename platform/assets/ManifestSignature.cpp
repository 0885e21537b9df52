#include "platform/assets/ManifestSignature.h"

#include <openssl/evp.h>
#include <openssl/pem.h>

#include <memory>
#include <stdexcept>

#include "platform/assets/Sha256.h"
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
    return std::string(data, static_cast<size_t>(size));
}

// Keys are never protected by a passphrase; without this OpenSSL would ask for one on the
// terminal when handed an encrypted key.
int NoPassphrase(char*, int, int, void*) { return 0; }

// The Ed25519 key the PEM text holds, or null for anything else (another kind of key, the other
// half of a pair, a damaged file, not PEM at all).
KeyPtr ReadEd25519(std::string_view pem, bool privateKey) {
    auto bio = MemoryBio(pem);
    if (!bio) return nullptr;
    KeyPtr key(privateKey ? PEM_read_bio_PrivateKey(bio.get(), nullptr, NoPassphrase, nullptr)
                          : PEM_read_bio_PUBKEY(bio.get(), nullptr, NoPassphrase, nullptr));
    if (!key || EVP_PKEY_id(key.get()) != EVP_PKEY_ED25519) return nullptr;
    return key;
}

KeyPtr ReadPrivateKey(std::string_view privatePem) {
    KeyPtr key = ReadEd25519(privatePem, true);
    if (!key) throw std::runtime_error("not an Ed25519 private key");
    return key;
}

KeyPtr ReadPublicKey(std::string_view publicPem) { return ReadEd25519(publicPem, false); }

KeyPtr RawPublicKey(std::string_view publicKeyHex) {
    if (publicKeyHex.size() != ManifestSignature::PublicKeyHexDigits) return nullptr;
    auto bytes = Text::HexDecode(publicKeyHex);
    if (!bytes) return nullptr;
    return KeyPtr(EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, bytes->data(), bytes->size()));
}

std::string RawHex(EVP_PKEY* key) {
    unsigned char raw[32];
    size_t length = sizeof raw;
    if (EVP_PKEY_get_raw_public_key(key, raw, &length) != 1 || length != sizeof raw)
        throw std::runtime_error("cannot read the Ed25519 public key");
    return Text::HexEncode(raw, length);
}

// Signature text (128 hex digits, trailing white space allowed) checked under `key`.
bool VerifyUnder(EVP_PKEY* key, std::string_view message, std::string_view signatureText, std::string* reason) {
    auto fail = [&](const char* why) {
        if (reason) *reason = why;
        return false;
    };
    while (!signatureText.empty() && (signatureText.back() == '\n' || signatureText.back() == '\r' ||
                                      signatureText.back() == ' '))
        signatureText.remove_suffix(1);
    const auto signature = signatureText.size() == 128 ? Text::HexDecode(signatureText) : std::nullopt;
    if (!signature) return fail("malformed signature (expected 128 hex digits)");
    if (!key) return fail("the public key is not an Ed25519 key");
    std::unique_ptr<EVP_MD_CTX, MdCtxFree> ctx(EVP_MD_CTX_new());
    if (!ctx || EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, key) != 1)
        return fail("cannot set up signature verification");
    int ok = EVP_DigestVerify(ctx.get(), signature->data(), signature->size(),
                              reinterpret_cast<const unsigned char*>(message.data()), message.size());
    if (ok != 1) return fail("signature does not match");
    return true;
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
    KeyPtr key = ReadPrivateKey(privatePem);
    std::unique_ptr<EVP_MD_CTX, MdCtxFree> ctx(EVP_MD_CTX_new());
    unsigned char signature[64];
    size_t length = sizeof signature;
    if (!ctx || EVP_DigestSignInit(ctx.get(), nullptr, nullptr, nullptr, key.get()) != 1 ||
        EVP_DigestSign(ctx.get(), signature, &length, reinterpret_cast<const unsigned char*>(message.data()),
                       message.size()) != 1)
        throw std::runtime_error("Ed25519 signing failed");
    return Text::HexEncode(signature, length) + "\n";
}

bool ManifestSignature::IsPrivateKey(std::string_view pem) { return ReadEd25519(pem, true) != nullptr; }

bool ManifestSignature::IsPublicKey(std::string_view pem) { return ReadEd25519(pem, false) != nullptr; }

bool ManifestSignature::Verify(std::string_view message, std::string_view signatureText, std::string_view publicPem,
                               std::string* reason) {
    KeyPtr key = ReadPublicKey(publicPem);
    return VerifyUnder(key.get(), message, signatureText, reason);
}

bool ManifestSignature::VerifyRaw(std::string_view message, std::string_view signatureText,
                                  std::string_view publicKeyHex, std::string* reason) {
    KeyPtr key = RawPublicKey(publicKeyHex);
    return VerifyUnder(key.get(), message, signatureText, reason);
}

std::string ManifestSignature::PublicKeyFromPem(std::string_view publicPem) {
    KeyPtr key = ReadPublicKey(publicPem);
    if (!key) throw std::runtime_error("not an Ed25519 public key (PEM)");
    return RawHex(key.get());
}

std::string ManifestSignature::PublicKeyOfPrivate(std::string_view privatePem) {
    KeyPtr key = ReadPrivateKey(privatePem);
    return RawHex(key.get());
}

std::string ManifestSignature::KeyId(std::string_view publicKeyHex) {
    auto bytes = publicKeyHex.size() == PublicKeyHexDigits ? Text::HexDecode(publicKeyHex) : std::nullopt;
    if (!bytes) throw std::runtime_error("a public key is 64 hex digits");
    return Sha256::OfBytes(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
}

}  // namespace Assets
