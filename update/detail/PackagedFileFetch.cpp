#include "update/detail/PackagedFileFetch.h"

#include <filesystem>

#include "platform/engine/Files.h"
#include "platform/engine/Log.h"
#include "platform/engine/WebRequest.h"

namespace Game::AOT::detail {

namespace {

// A file path as the path of a file:// address: every byte but unreserved ones and "/" is
// percent-encoded, so spaces, "#", "?" and "%" in folder names reach the file as they are.
std::string EncodePath(const std::string& path) {
    static constexpr char Hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(path.size());
    for (unsigned char c : path) {
        bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                     c == '.' || c == '_' || c == '~' || c == '/';
        if (plain) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += Hex[c >> 4];
            out += Hex[c & 15];
        }
    }
    return out;
}

}  // namespace

std::string PackagedFileAddress(const std::string& folder, const std::string& relativePath) {
    std::filesystem::path joined = std::filesystem::path(folder) / relativePath;
    std::string address = joined.string();
    if (address.find("://") != std::string::npos) return address;
    // A plain folder: the address needs an absolute path (the default folder is relative to the
    // working folder), written as an address.
    std::error_code error;
    auto absolute = std::filesystem::absolute(joined, error);
    return "file://" + EncodePath(error ? address : absolute.string());
}

std::optional<std::string> PackagedFilePath(const std::string& folder, const std::string& relativePath) {
    std::string path = (std::filesystem::path(folder) / relativePath).string();
    if (path.find("://") != std::string::npos) return std::nullopt;
    return path;
}

std::optional<PackagedFileReader::Bytes> ReadLocalFile(const std::string& path, std::uint64_t maxBytes) {
    try {
        auto text = Engine::Files::ReadIfExists(path, maxBytes);
        if (!text) return std::nullopt;
        return PackagedFileReader::Bytes(text->begin(), text->end());
    } catch (const Engine::FileError&) {
        // Missing, a folder, unreadable: no answer, and the caller logs. Too large is a fault to
        // see (a settings file that grew into hundreds of megabytes), so it is said.
        std::error_code error;
        const auto size = std::filesystem::file_size(path, error);
        if (!error && size > maxBytes)
            Engine::Log::Warning("[HotfixLauncher] 包内文件过大，不予读取：" + path + " -> " + std::to_string(size) +
                                 " bytes, larger than the limit of " + std::to_string(maxBytes) + " bytes.");
        return std::nullopt;
    }
}

Engine::Routine FetchAddressRoutine(std::string address, PackagedFileReader::BytesCallback onResult,
                                    std::uint64_t maxBytes) {
    // The routine's frame owns the request, so a routine abandoned while it waits releases it
    // (which cancels the transfer).
    auto request = Engine::WebRequest::Get(address, {}, {}, maxBytes);
    co_await request;
    std::optional<PackagedFileReader::Bytes> bytes;
    if (request->Succeeded()) bytes = request->Bytes();
    else if (request->Bytes().empty() && request->Error().starts_with(Engine::WebRequest::TooLargePrefix))
        Engine::Log::Warning("[HotfixLauncher] 包内文件过大，不予读取：" + address + " -> " + request->Error());
    request.reset();
    if (onResult) onResult(std::move(bytes));
}

}  // namespace Game::AOT::detail
