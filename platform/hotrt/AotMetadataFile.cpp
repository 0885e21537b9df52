/*
 * Reads and writes the checksummed binary container for one module's metadata. Write emits the
 * fields in the order Parse walks them, and both apply the same name rule, so what Write returns
 * parses back to the same name and payload. Parse proves each length against the input before
 * using it and fills the result only after every check has passed.
 */
#include "platform/hotrt/AotMetadataFile.h"

#include <cstring>
#include <limits>
#include <string_view>

#include "platform/engine/Errors.h"

namespace HotRuntime {

namespace {

constexpr std::uint8_t Magic[4] = {'T', 'A', 'M', 'D'};
constexpr std::size_t HeaderSize = 8;   // magic, version, name length
constexpr std::size_t TrailerSize = 4;  // checksum

// The xor comes before the multiply, which makes this FNV-1a and not FNV-1; the product wraps
// modulo 2^32 by design.
std::uint32_t Fnv1a(std::span<const std::uint8_t> bytes) {
    std::uint32_t hash = 2166136261u;
    for (std::uint8_t byte : bytes) {
        hash ^= byte;
        hash *= 16777619u;
    }
    return hash;
}

std::uint32_t Read16(const std::uint8_t* p) { return p[0] | (p[1] << 8); }
std::uint32_t Read32(const std::uint8_t* p) {
    // Each byte is widened to unsigned first: it would otherwise promote to int, and a top byte of
    // 0x80 or more would shift into the sign bit.
    return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) | (std::uint32_t(p[3]) << 24);
}
void Put16(std::vector<std::uint8_t>& out, std::uint32_t v) {
    out.push_back(std::uint8_t(v));
    out.push_back(std::uint8_t(v >> 8));
}
void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int shift = 0; shift < 32; shift += 8) out.push_back(std::uint8_t(v >> shift));
}

bool ValidModuleName(std::string_view name) {
    // The length 3 is spelled out because the set starts with a NUL, where a plain C string would
    // end. Barring both slashes keeps the name from being a path with folders.
    return !name.empty() && name.size() <= AotMetadataFile::MaxModuleNameLength &&
           name.find_first_of(std::string_view("\0/\\", 3)) == std::string_view::npos;
}

}  // namespace

LoadImageErrorCode AotMetadataFile::Parse(std::span<const std::uint8_t> bytes, AotMetadataFile& file) {
    // Cleared first, so each early return leaves the file empty.
    file = {};
    // The smallest size is 8 + 4 + 4 = 16 bytes. It is tested before memcmp, which reads four
    // bytes.
    if (bytes.size() < HeaderSize + 4 + TrailerSize || std::memcmp(bytes.data(), Magic, 4) != 0)
        return LoadImageErrorCode::BadImageFormat;
    if (Read16(bytes.data() + 4) != FormatVersion) return LoadImageErrorCode::UnsupportedVersion;
    const std::size_t nameLength = Read16(bytes.data() + 6);
    // Sizes are checked before anything is read past the header, without overflow: the name
    // length is at most 65535 and the payload length at most 2^32 - 1.
    if (bytes.size() < HeaderSize + nameLength + 4 + TrailerSize) return LoadImageErrorCode::BadImageFormat;
    const std::size_t payloadLength = Read32(bytes.data() + HeaderSize + nameLength);
    // The size must match exactly, so trailing bytes are refused too: an 8-byte name and a 3-byte
    // payload need 8 + 8 + 4 + 3 + 4 = 27.
    if (bytes.size() != HeaderSize + nameLength + 4 + payloadLength + TrailerSize) return LoadImageErrorCode::BadImageFormat;
    const std::size_t body = bytes.size() - TrailerSize;
    // Covers the header and name as well, so a damaged name is reported as a checksum mismatch and
    // not as an invalid name.
    if (Fnv1a(bytes.first(body)) != Read32(bytes.data() + body)) return LoadImageErrorCode::ChecksumMismatch;
    std::string_view name(reinterpret_cast<const char*>(bytes.data() + HeaderSize), nameLength);
    if (!ValidModuleName(name)) return LoadImageErrorCode::InvalidModuleName;
    file.moduleName = std::string(name);
    auto payload = bytes.subspan(HeaderSize + nameLength + 4, payloadLength);
    file.payload.assign(payload.begin(), payload.end());
    return LoadImageErrorCode::OK;
}

std::vector<std::uint8_t> AotMetadataFile::Write() const {
    if (!ValidModuleName(moduleName)) throw Engine::ArgumentError("Invalid module name '" + moduleName + "'.", "moduleName");
    // The length field has 32 bits; a larger size would be cut off by the cast below.
    if (payload.size() > std::numeric_limits<std::uint32_t>::max())
        throw Engine::ArgumentError("The payload must be smaller than 4 GiB.", "payload");
    std::vector<std::uint8_t> out(Magic, Magic + 4);
    Put16(out, FormatVersion);
    Put16(out, static_cast<std::uint32_t>(moduleName.size()));
    out.insert(out.end(), moduleName.begin(), moduleName.end());
    Put32(out, static_cast<std::uint32_t>(payload.size()));
    out.insert(out.end(), payload.begin(), payload.end());
    // The hash is computed before Put32 appends anything, so it covers exactly the bytes before
    // the checksum.
    Put32(out, Fnv1a(out));
    return out;
}

}  // namespace HotRuntime
