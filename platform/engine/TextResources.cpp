/*
 * Turns an extensionless path into file text by joining it to a root folder and probing a fixed
 * list of extensions. Both load calls first reject unsafe paths, then take the root from Root(),
 * and read through ReadFile, which reports failure as no value, so a missing or unreadable file is
 * skipped. The root override is the only mutable shared state and has its own mutex; file reads
 * happen outside that lock.
 */
#include "platform/engine/TextResources.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <mutex>

#include "platform/engine/Application.h"
#include "platform/engine/Paths.h"

namespace Engine {
namespace {

namespace fs = std::filesystem;

constexpr std::array<std::string_view, 10> Extensions = {".txt", ".json", ".bytes", ".csv", ".xml",
                                                         ".yaml", ".yml", ".html", ".htm", ".fnt"};
// Spare room after the text so the JSON reader (64 bytes of padding) can parse in place.
constexpr size_t SpareCapacity = 64;

std::mutex rootMutex;
std::string rootOverride;

// Gives the position in Extensions, or -1 for a file that is no text resource. The match is
// case-sensitive, so "a.TXT" gives -1.
int ExtensionRank(const fs::path& file) {
    const std::string ext = file.extension().string();
    for (size_t i = 0; i < Extensions.size(); ++i)
        if (ext == Extensions[i]) return static_cast<int>(i);
    return -1;
}

std::optional<std::string> ReadFile(const fs::path& file) {
    std::error_code ec;
    if (!fs::is_regular_file(file, ec)) return std::nullopt;
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    if (size < 0) return std::nullopt;
    in.seekg(0, std::ios::beg);
    std::string text;
    // Reserving before the resize keeps the spare room: a 100-byte file gets a capacity of at
    // least 164 with a size of 100.
    text.reserve(static_cast<size_t>(size) + SpareCapacity);
    text.resize(static_cast<size_t>(size));
    if (size > 0 && !in.read(text.data(), size)) return std::nullopt;
    return text;
}

}  // namespace

void TextResources::SetRoot(std::string root) {
    std::lock_guard lock(rootMutex);
    rootOverride = std::move(root);
}

std::string TextResources::Root() {
    {
        std::lock_guard lock(rootMutex);
        if (!rootOverride.empty()) return rootOverride;
    }
    return Application::StreamingAssetsPath() + "/Resources";
}

std::optional<TextResources::Entry> TextResources::Load(std::string_view path) {
    if (!Paths::IsSafeRelative(path)) return std::nullopt;
    const fs::path base = fs::path(Root()) / fs::path(std::string(path));
    for (const auto ext : Extensions) {
        fs::path file = base;
        // Appends instead of replacing an extension, so "v1.2" becomes "v1.2.txt" and not
        // "v1.txt".
        file += std::string(ext);
        if (auto text = ReadFile(file)) return Entry{base.filename().string(), std::move(*text)};
    }
    return std::nullopt;
}

std::vector<TextResources::Entry> TextResources::LoadAll(std::string_view folderPath) {
    std::vector<TextResources::Entry> out;
    if (!Paths::IsSafeRelative(folderPath)) return out;
    const fs::path folder = fs::path(Root()) / fs::path(std::string(folderPath));
    std::error_code ec;
    std::vector<fs::path> files;
    // A missing folder sets ec and the loop never runs; an error midway ends it and keeps the
    // files found so far.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        if (ExtensionRank(it->path()) >= 0) files.push_back(it->path());
    }
    // Directory order is unspecified, so sorting makes the result repeatable: "b.txt", "a.json",
    // "a.txt" come out as a.txt, a.json, b.txt.
    std::sort(files.begin(), files.end(), [](const fs::path& a, const fs::path& b) {
        const std::string sa = a.stem().string(), sb = b.stem().string();
        if (sa != sb) return sa < sb;
        return ExtensionRank(a) < ExtensionRank(b);
    });
    for (const auto& file : files) {
        if (auto text = ReadFile(file)) out.push_back(Entry{file.stem().string(), std::move(*text)});
    }
    return out;
}

}  // namespace Engine
