#include "platform/assets/Sha256.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <new>
#include <stdexcept>
#include <vector>

#include "platform/engine/FileDescriptor.h"
#include "platform/engine/Files.h"
#include "platform/text/Hex.h"

namespace Assets {
namespace {

// The provider's SHA-256, looked up once for the process: EVP_sha256() would make every Reset
// look it up again under the library's lock (a per-file cost for a downloader of small files).
// Kept to the end of the process.
const EVP_MD* Algorithm() {
    static const EVP_MD* const fetched = EVP_MD_fetch(nullptr, "SHA256", nullptr);
    return fetched ? fetched : EVP_sha256();
}

}  // namespace

Sha256::Sha256() : context_(EVP_MD_CTX_new()) {
    if (!context_) throw std::bad_alloc();
    Reset();
}

void Sha256::Reset() {
    if (EVP_DigestInit_ex(context_.get(), Algorithm(), nullptr) != 1) throw std::runtime_error("SHA-256 init failed");
}

void Sha256::Update(const void* data, size_t size) {
    if (size) EVP_DigestUpdate(context_.get(), data, size);
}

std::string Sha256::FinishHex() {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_DigestFinal_ex(context_.get(), digest, &length);
    return Text::HexEncode(digest, length);
}

std::string Sha256::OfBytes(std::string_view bytes) {
    Sha256 hasher;
    hasher.Update(bytes.data(), bytes.size());
    return hasher.FinishHex();
}

std::string Sha256::OfFile(const std::string& path) {
    const Engine::FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!file) throw std::runtime_error(path + ": cannot open: " + Engine::Files::ErrnoText(errno));
    Sha256 hasher;
    std::vector<unsigned char> buffer(1 << 18);
    for (;;) {
        const ssize_t n = ::read(file.get(), buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) throw std::runtime_error(path + ": cannot read: " + Engine::Files::ErrnoText(errno));
        if (n == 0) break;
        hasher.Update(buffer.data(), static_cast<size_t>(n));
    }
    return hasher.FinishHex();
}

}  // namespace Assets
