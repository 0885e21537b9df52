#pragma once
// AotMetadataFile: the supplementary metadata file of one ahead-of-time module, as the build
// writes it into a packaged files folder's "AotMetadata/". Little-endian layout:
//
//   offset   size  field
//   0        4     magic "TAMD"
//   4        2     format version, 1
//   6        2     module name length N, 1 to 1024
//   8        N     module name, UTF-8 (for example "Game.Framework.dll")
//   8+N      4     payload length P
//   12+N     P     payload: the module's metadata, opaque to the loader
//   12+N+P   4     FNV-1a (32-bit) of every byte before it
//
// The file is exactly 16 + N + P bytes long. Parse accepts any bytes and never throws.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/hotrt/LoadImageErrorCode.h"

namespace HotRuntime {

struct AotMetadataFile {
    static constexpr std::uint16_t FormatVersion = 1;
    static constexpr std::size_t MaxModuleNameLength = 1024;

    std::string moduleName;
    std::vector<std::uint8_t> payload;

    // OK and the parsed file, or the code of the first fault found (file left empty).
    static LoadImageErrorCode Parse(std::span<const std::uint8_t> bytes, AotMetadataFile& file);
    // The file's bytes; throws Engine::ArgumentError for an invalid module name or a payload of
    // 4 GiB or more.
    std::vector<std::uint8_t> Write() const;
};

}  // namespace HotRuntime
