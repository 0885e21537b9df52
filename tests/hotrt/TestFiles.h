#pragma once
// Helpers of the runtime tests: whole files as bytes, and a unique temporary folder.

#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace HotRuntimeTests {

inline std::vector<std::uint8_t> ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The module bytes with a tail no earlier call produced: a module the loader has not seen, even
// when tests repeat or run in any order. Bytes after a module's sections do not change it.
inline std::vector<std::uint8_t> UniqueCopy(std::vector<std::uint8_t> bytes) {
    static std::atomic<unsigned> counter{0};
    std::string tail = "unique-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
    bytes.insert(bytes.end(), tail.begin(), tail.end());
    return bytes;
}

// A name no earlier call produced, for state that lives as long as the process.
inline std::string UniqueName(const std::string& stem) {
    static std::atomic<unsigned> counter{0};
    return stem + "." + std::to_string(counter++) + ".dll";
}

// A fresh folder per instance, removed with it (test programs run in parallel).
class TempFolder {
public:
    TempFolder() {
        static std::atomic<int> counter{0};
        path_ = std::filesystem::temp_directory_path() /
                ("tarmac-hotrt-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        std::filesystem::create_directories(path_);
    }
    ~TempFolder() {
        std::error_code error;
        std::filesystem::remove_all(path_, error);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::filesystem::path& Path() const { return path_; }

private:
    std::filesystem::path path_;
};

}  // namespace HotRuntimeTests
