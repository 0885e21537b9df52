/*
 * Gives the tests their input from three places: files in the source tree, a throwaway folder on
 * disk, and a map in memory. The last one swaps the two global loaders of ResourceAccessor for as
 * long as it lives, so code under test reads from the map without knowing it.
 */
#pragma once
// Shared helpers of the framework suite: fixture files, a temporary folder, and loaders that
// serve resources from memory.

#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>

#include "framework/ResourceAccessor.h"

namespace FrameworkTest {

// TARMAC_SOURCE_DIR has to be defined by the build as a string literal.
inline std::string FixturePath(const std::string& relative) {
    return std::string(TARMAC_SOURCE_DIR) + "/tests/framework/fixtures/" + relative;
}

// Binary mode keeps line endings as stored. A file that cannot be opened yields an empty string,
// not an error.
inline std::string ReadFixture(const std::string& relative) {
    std::ifstream in(FixturePath(relative), std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

// A unique folder under the system's temporary folder, removed on destruction.
class TempFolder {
public:
    TempFolder() {
        std::random_device rd;
        path_ = std::filesystem::temp_directory_path() /
                ("tarmac_fw_" + std::to_string(rd()) + "_" + std::to_string(rd()));
        std::filesystem::create_directories(path_);
    }
    ~TempFolder() {
        std::error_code ec;
        // The error_code overload reports failure without throwing, which a destructor must not
        // do.
        std::filesystem::remove_all(path_, ec);
    }
    const std::filesystem::path& Path() const { return path_; }
    void Write(const std::string& relative, const std::string& text) const {
        const auto file = path_ / relative;
        std::filesystem::create_directories(file.parent_path());
        // The temporary stream closes at the end of the statement, so the file is complete when
        // Write() returns. An existing file is overwritten.
        std::ofstream(file, std::ios::binary) << text;
    }

private:
    std::filesystem::path path_;
};

// Serves resources from a map (path → text) and counts reads; installs itself into
// ResourceAccessor and restores the previous loaders when destroyed.
class MemoryResources {
public:
    // The installed loaders capture this object's address. Where two instances overlap, the later
    // one must be destroyed first, or the wrong loaders come back.
    MemoryResources() : savedOne_(Core::ResourceAccessor::TextLoader()), savedAll_(Core::ResourceAccessor::TextLoaderAll()) {
        Core::ResourceAccessor::TextLoader() = [this](const std::string& path) -> Core::TextResourcePtr {
            // Counted before the search, so misses count too.
            ++reads[path];
            const auto it = files.find(path);
            if (it == files.end()) return nullptr;
            const auto slash = path.rfind('/');
            return std::make_shared<Core::TextResource>(
                Core::TextResource{slash == std::string::npos ? path : path.substr(slash + 1), it->second});
        };
        Core::ResourceAccessor::TextLoaderAll() =
            [this](const std::string& folder) -> std::optional<std::vector<Core::TextResourcePtr>> {
            ++reads[folder + "/*"];
            std::vector<Core::TextResourcePtr> out;
            for (const auto& [path, text] : files) {
                const auto slash = path.rfind('/');
                // Only direct children match: "a/b/c" belongs to "a/b", not to "a". An unknown
                // folder gives an empty list.
                if (slash != std::string::npos && path.substr(0, slash) == folder)
                    out.push_back(std::make_shared<Core::TextResource>(Core::TextResource{path.substr(slash + 1), text}));
            }
            return out;
        };
    }
    ~MemoryResources() {
        Core::ResourceAccessor::TextLoader() = savedOne_;
        Core::ResourceAccessor::TextLoaderAll() = savedAll_;
    }
    // A copy would leave the loaders pointing at the first object and restore them twice.
    MemoryResources(const MemoryResources&) = delete;
    MemoryResources& operator=(const MemoryResources&) = delete;

    std::map<std::string, std::string> files;
    std::map<std::string, int> reads;

private:
    Core::ResourceAccessor::TextLoaderFunction savedOne_;
    Core::ResourceAccessor::TextLoaderAllFunction savedAll_;
};

}  // namespace FrameworkTest
