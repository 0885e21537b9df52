// CompareVersion on any pair of strings (the input split at its first NUL byte): it never fails,
// answers -1, 0 or 1, is antisymmetric and treats a string as equal to itself.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "update/ResourceServerConfig.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const size_t split = input.find('\0');
    const std::string_view left = input.substr(0, split);
    const std::string_view right = split == std::string_view::npos ? std::string_view{} : input.substr(split + 1);
    using Game::AOT::ResourceServerConfig;
    const int forward = ResourceServerConfig::CompareVersion(left, right);
    const int backward = ResourceServerConfig::CompareVersion(right, left);
    if (forward < -1 || forward > 1 || forward != -backward) __builtin_trap();
    if (ResourceServerConfig::CompareVersion(left, left) != 0) __builtin_trap();
    return 0;
}
