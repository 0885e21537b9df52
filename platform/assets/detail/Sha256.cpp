/*
 * Computes SHA-256 digests through an OpenSSL context and writes them as lower-case hex. A new
 * hasher is ready at once, takes its data in any number of Update calls, and ends with FinishHex.
 * OfBytes and OfFile run that whole sequence on a hasher of their own, so they share no state with
 * other callers.
 */
#include "platform/assets/detail/Sha256.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <vector>

namespace Assets::detail {

Sha256::Sha256() : ctx_(EVP_MD_CTX_new()) {
    if (!ctx_) throw std::bad_alloc();
    Reset();
}

Sha256::~Sha256() { EVP_MD_CTX_free(ctx_); }

void Sha256::Reset() {
    if (EVP_DigestInit_ex(ctx_, EVP_sha256(), nullptr) != 1) throw std::runtime_error("SHA-256 init failed");
}

void Sha256::Update(const void* data, size_t size) {
    // An empty piece leaves the digest unchanged, so `data` is not looked at when `size` is 0.
    if (size) EVP_DigestUpdate(ctx_, data, size);
}

std::string Sha256::FinishHex() {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_DigestFinal_ex(ctx_, digest, &length);
    return ToHex(digest, length);
}

std::string Sha256::OfBytes(std::string_view bytes) {
    Sha256 hasher;
    hasher.Update(bytes.data(), bytes.size());
    return hasher.FinishHex();
}

std::string Sha256::OfFile(const std::string& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) throw std::runtime_error(path + ": cannot open: " + std::strerror(errno));
    Sha256 hasher;
    // The file is hashed in pieces of up to 262144 bytes, so memory use does not grow with its
    // size.
    std::vector<unsigned char> buffer(1 << 18);
    for (;;) {
        ssize_t n = ::read(fd, buffer.data(), buffer.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            // Kept before close, which may overwrite errno.
            int err = errno;
            ::close(fd);
            throw std::runtime_error(path + ": cannot read: " + std::strerror(err));
        }
        if (n == 0) break;
        hasher.Update(buffer.data(), static_cast<size_t>(n));
    }
    ::close(fd);
    return hasher.FinishHex();
}

bool IsLowerHex(std::string_view text, size_t length) {
    if (text.size() != length) return false;
    for (char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

std::string ToHex(const unsigned char* data, size_t size) {
    static const char digits[] = "0123456789abcdef";
    std::string out(size * 2, '0');
    for (size_t i = 0; i < size; ++i) {
        // High half first: the byte 0x3a becomes "3" and then "a".
        out[2 * i] = digits[data[i] >> 4];
        out[2 * i + 1] = digits[data[i] & 15];
    }
    return out;
}

}  // namespace Assets::detail
