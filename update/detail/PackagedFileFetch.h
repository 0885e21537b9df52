#pragma once
// Internals of the packaged file reader: the address of a packaged file, and the one function
// that fetches an address. The path refusal is PackagedFileReader::IsRefusedRelativePath.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/engine/Routine.h"
#include "update/PackagedFileReader.h"

namespace Game::AOT::detail {

// The packaged files folder joined with relativePath. Unless the result already holds "://" (a
// folder that is itself an address, as on Android), it becomes a file:// address: made absolute
// and percent-encoded, so any folder name survives the trip through the address.
std::string PackagedFileAddress(const std::string& folder, const std::string& relativePath);

// The path of relativePath in a plain packaged files folder; nothing for a folder that is an
// address (which only the web request can read).
std::optional<std::string> PackagedFilePath(const std::string& folder, const std::string& relativePath);

// The whole file at `path` of a plain folder, read at once: nothing when it is missing, no regular
// file or unreadable, and, with a warning naming the limit, when it is larger than `maxBytes`.
std::optional<PackagedFileReader::Bytes> ReadLocalFile(const std::string& path, std::uint64_t maxBytes);

// Fetches an address and hands the bytes (or nothing) to onResult (which may be empty). A file
// larger than `maxBytes` gives nothing and a warning naming the address and the limit.
[[nodiscard]] Engine::Routine FetchAddressRoutine(std::string address, PackagedFileReader::BytesCallback onResult,
                                                  std::uint64_t maxBytes);

}  // namespace Game::AOT::detail
