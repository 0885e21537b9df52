#include "apps/gameres/detail/PublishFolder.h"

#include <algorithm>
#include <filesystem>
#include <stdexcept>

#include "apps/gameres/detail/ToolFiles.h"
#include "platform/engine/Files.h"

namespace GameRes::detail {

namespace fs = std::filesystem;

bool IsPlainName(const std::string& name) {
    if (name.empty() || name.size() > 255 || name == "." || name == "..") return false;
    return std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '_' ||
               c == '-';
    });
}

std::vector<RootRecord> ReadRootRecords(const std::string& cdnDir, const std::string& versionFileName) {
    std::vector<std::string> names;
    for (const auto& item : fs::directory_iterator(cdnDir)) {
        const std::string name = item.path().filename().string();
        // Hidden names and the temporary files of writes that were killed (gameres prune removes them).
        if (!item.is_regular_file() || name.front() == '.' || name.find(Engine::Files::TempMarker) != std::string::npos)
            continue;
        if (!IsPlainName(name))
            throw std::runtime_error(item.path().string() + ": a root file needs a plain name (letters, digits, . _ -)");
        names.push_back(name);
    }
    // The package's own records go last, in the order clients depend on them: the key rotations
    // first (a record signed by a new key is accepted only once its rotation is there), then the
    // signed version record, and the plain version file last of all, since it is what switches
    // older clients to the new version.
    const std::string package = versionFileName.substr(0, versionFileName.rfind(".version"));
    const auto rank = [&](const std::string& name) {
        if (name == package + ".rotation.json") return 1;
        if (name == package + ".record.json") return 2;
        if (name == versionFileName) return 3;
        return 0;
    };
    std::sort(names.begin(), names.end(), [&](const std::string& a, const std::string& b) {
        return rank(a) != rank(b) ? rank(a) < rank(b) : a < b;
    });
    std::vector<RootRecord> records;
    for (const auto& name : names) {
        const std::string path = (fs::path(cdnDir) / name).string();
        std::string bytes = ReadFile(path);
        // A signing key left in the folder would be handed to every player.
        if (bytes.find("PRIVATE KEY-----") != std::string::npos)
            throw std::runtime_error(path + ": holds a private key; it must never be published (keep keys out of the CDN folder)");
        records.push_back({name, std::move(bytes)});
    }
    return records;
}

std::vector<std::string> LocalVersions(const std::string& cdnDir, const std::string& manifestFileName) {
    struct Found {
        std::string name;
        fs::file_time_type time;
    };
    std::vector<Found> found;
    for (const auto& item : fs::directory_iterator(cdnDir)) {
        const std::string name = item.path().filename().string();
        std::error_code ec;
        if (!item.is_directory() || !IsPlainName(name) || name.front() == '.') continue;
        const auto time = fs::last_write_time(item.path() / manifestFileName, ec);
        if (!ec) found.push_back({name, time});
    }
    std::sort(found.begin(), found.end(),
              [](const Found& a, const Found& b) { return a.time != b.time ? a.time > b.time : a.name > b.name; });
    std::vector<std::string> out;
    for (auto& f : found) out.push_back(std::move(f.name));
    return out;
}

}  // namespace GameRes::detail
