/*
 * Frees space on a CDN folder by deleting version folders that are no longer kept, along with what
 * killed commands left behind. Prune takes the publish lock and lets ChooseKept settle which
 * versions stay before anything is removed. It then works in three passes: the other version
 * folders, the leftovers in the root, and the unlisted files inside the kept folders. The list of
 * kept names steers the first and last pass and is also part of the report.
 */
#include "apps/gameres/PackagePruner.h"

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <stdexcept>

#include "apps/gameres/detail/CdnFolder.h"
#include "platform/engine/Files.h"
#include "platform/text/Hex.h"

namespace GameRes {

namespace fs = std::filesystem;

namespace {

// The versions to keep, newest first: the current one, the plain version file's, then the most
// recent others that are older than the current one.
std::vector<std::string> ChooseKept(const detail::CdnFolder& folder, int keep) {
    const std::string current = folder.CurrentVersion();
    const auto currentFolder = folder.ReadVersion(current);
    // Without a readable current version there is no sequence to rank the others against, and
    // throwing here comes before the first removal.
    if (current.empty() || !currentFolder.manifest)
        throw std::runtime_error("refusing to prune " + folder.Root() + ": its current version does not read" +
                                 (current.empty() ? std::string() : " (" + currentFolder.problem + ")"));
    const auto record = folder.Record();
    const uint64_t currentSequence = record ? record->sequence : currentFolder.Sequence();
    std::vector<std::string> kept{current};
    // Added whatever its sequence and without looking at keep: with keep 1 and a version file
    // naming another existing folder, two versions stay.
    if (auto text = folder.VersionText(); text && *text != current && fs::is_directory(folder.PathOf(*text)))
        kept.push_back(*text);
    std::vector<std::pair<uint64_t, std::string>> older;
    for (const auto& name : folder.VersionNames()) {
        if (std::find(kept.begin(), kept.end(), name) != kept.end()) continue;
        const uint64_t sequence = folder.ReadVersion(name).Sequence();
        // A version with a higher sequence than the current one is left out here, so Prune removes
        // it even when fewer than keep versions remain.
        if (sequence <= currentSequence) older.emplace_back(sequence, name);
    }
    // Descending by sequence, then by name. With keep 3, one version in kept and older sequences
    // 4, 3 and 2, the loop below adds 4 and 3.
    std::sort(older.begin(), older.end(), [](const auto& a, const auto& b) { return a > b; });
    for (const auto& [sequence, name] : older)
        if (kept.size() < static_cast<size_t>(keep)) kept.push_back(name);
    return kept;
}

// Renames the folder out of the way in one step, then deletes it.
void RemoveFolder(const fs::path& dir, const std::string& hiddenName) {
    const fs::path hidden = dir.parent_path() / hiddenName;
    fs::rename(dir, hidden);
    fs::remove_all(hidden);
}

// Matches names such as ".v2.partial.4711". Build takes the same publish lock before it stages a
// version, so Prune does not meet a stage folder that is still being filled.
bool IsLeftover(const std::string& name) {
    return name.front() == '.' && (name.find(".partial.") != std::string::npos || name.find(".pruning.") != std::string::npos);
}

// "<64 hex>" plus an optional extension: a name the builder gives content files.
bool IsContentName(const std::string& name) {
    // The length test comes first, so the prefix is always 64 characters long. A file with any
    // other kind of name is not treated as content and stays, listed or not.
    return name.size() >= 64 && Text::IsLowerHex(std::string_view(name).substr(0, 64), 64) &&
           (name.size() == 64 || name[64] == '.');
}

// Files of a kept folder that its manifest does not list (as an asset's file or patch), and
// temporary files of killed writes.
int64_t CleanKeptFolder(const detail::CdnFolder& folder, const std::string& version) {
    const auto read = folder.ReadVersion(version);
    // With no manifest every content file would look unlisted, so the folder is left as it is.
    if (!read.manifest) return 0;
    std::set<std::string> listed;
    for (const auto& entry : read.manifest->Entries()) {
        listed.insert(entry.fileName);
        for (const auto& patch : entry.patches) listed.insert(patch.fileName);
    }
    int64_t removed = 0;
    for (const auto& entry : fs::directory_iterator(folder.PathOf(version))) {
        const std::string name = entry.path().filename().string();
        const bool temporary = name.find(Engine::Files::TempMarker) != std::string::npos;
        if (entry.is_regular_file() && (temporary || (IsContentName(name) && !listed.count(name)))) {
            fs::remove(entry.path());
            ++removed;
        }
    }
    return removed;
}

}  // namespace

PruneReport PackagePruner::Prune(const PruneOptions& options) {
    if (options.keep < 1) throw std::runtime_error("--keep must be at least 1 (the current version stays)");
    const detail::PublishLock lock(options.cdnDir);
    const detail::CdnFolder folder(options.cdnDir, options.packageName);
    PruneReport report;
    report.kept = ChooseKept(folder, options.keep);
    const std::string pid = std::to_string(::getpid());
    for (const auto& name : folder.VersionNames()) {
        if (std::find(report.kept.begin(), report.kept.end(), name) != report.kept.end()) continue;
        RemoveFolder(folder.PathOf(name), "." + name + ".pruning." + pid);
        report.removedVersions.push_back(name);
    }
    for (const auto& entry : fs::directory_iterator(options.cdnDir)) {
        const std::string name = entry.path().filename().string();
        if (entry.is_directory() && IsLeftover(name)) {
            fs::remove_all(entry.path());
            // A leftover folder counts as one, however many files it held.
            ++report.removedFiles;
        } else if (entry.is_regular_file() && name.find(Engine::Files::TempMarker) != std::string::npos) {
            fs::remove(entry.path());
            ++report.removedFiles;
        }
    }
    for (const auto& name : report.kept) report.removedFiles += CleanKeptFolder(folder, name);
    return report;
}

}  // namespace GameRes
