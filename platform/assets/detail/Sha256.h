#pragma once
// Streaming SHA-256 (OpenSSL EVP) and hex helpers. Internal to platform/assets.

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include <openssl/evp.h>

namespace Assets::detail {

class Sha256 final {
public:
    Sha256();
    ~Sha256();
    Sha256(const Sha256&) = delete;
    Sha256& operator=(const Sha256&) = delete;

    void Reset();
    void Update(const void* data, size_t size);
    // Lower-case hex digest; the hasher must be Reset before reuse.
    std::string FinishHex();

    static std::string OfBytes(std::string_view bytes);
    // Hash of a file's contents; throws std::runtime_error naming the path when unreadable.
    static std::string OfFile(const std::string& path);

private:
    EVP_MD_CTX* ctx_;
};

bool IsLowerHex(std::string_view text, size_t length);
std::string ToHex(const unsigned char* data, size_t size);

}  // namespace Assets::detail
