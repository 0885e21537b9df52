#pragma once
// Sha256: the code base's one SHA-256 with lower-case hex output (OpenSSL EVP underneath). Manifest
// entries, cache names and the resource tool all compare digests in this form.
//
//   std::string digest = Assets::Sha256::OfBytes(content);     // 64 lower-case hex digits
//   Assets::Sha256 hasher;                                      // streaming: any number of Update
//   hasher.Update(chunk.data(), chunk.size());
//   std::string same = hasher.FinishHex();                      // then Reset before reuse
//
// One hasher belongs to one thread at a time; the static helpers are safe from any thread.

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include <openssl/evp.h>

namespace Assets {

class Sha256 final {
public:
    Sha256();
    Sha256(const Sha256&) = delete;
    Sha256& operator=(const Sha256&) = delete;

    // Starts over, forgetting everything hashed so far.
    void Reset();
    void Update(const void* data, size_t size);
    // Lower-case hex digest of everything since the last Reset; Reset before the next Update.
    std::string FinishHex();

    static std::string OfBytes(std::string_view bytes);
    // Hash of a file's contents, read in pieces (any size); throws std::runtime_error naming the
    // path when it cannot be read.
    static std::string OfFile(const std::string& path);

private:
    struct ContextFree {
        void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
    };
    std::unique_ptr<EVP_MD_CTX, ContextFree> context_;
};

}  // namespace Assets
