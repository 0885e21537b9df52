#include "apps/gameres/PatchVerifier.h"

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <unordered_map>
#include <unordered_set>

#include "apps/gameres/detail/PublishFolder.h"
#include "apps/gameres/detail/ToolFiles.h"
#include "apps/gameres/detail/VersionCheck.h"
#include "platform/assets/PatchApplier.h"
#include "platform/assets/Sha256.h"

namespace GameRes {

namespace fs = std::filesystem;

namespace {

// SHA-256 -> an intact file of the other version folders that holds that content.
class OldContents {
public:
    explicit OldContents(const PatchCheckInput& input) {
        const std::string manifestName = Assets::PackageManifest::ManifestFileName(input.packageName);
        for (const auto& version : detail::LocalVersions(input.cdnDir, manifestName)) {
            if (version == input.version) continue;
            const fs::path dir = fs::path(input.cdnDir) / version;
            try {
                const std::string path = (dir / manifestName).string();
                const auto manifest = Assets::PackageManifest::Parse(detail::ReadFile(path), path);
                for (const auto& entry : manifest.Entries())
                    candidates_.emplace(entry.sha256, Candidate{(dir / entry.fileName).string(), entry.size});
            } catch (const std::exception&) {
                // An older version that cannot be read holds nothing to check against; verifying
                // that version is a run of its own.
            }
        }
    }
    // An intact file with this content, or "".
    std::string Find(const std::string& sha256) const {
        const auto range = candidates_.equal_range(sha256);
        for (auto it = range.first; it != range.second; ++it)
            if (detail::CheckFile(it->second.path, it->second.size, sha256, "").empty()) return it->second.path;
        return {};
    }

private:
    struct Candidate {
        std::string path;
        uint64_t size;
    };
    std::unordered_multimap<std::string, Candidate> candidates_;
};

std::string TemporaryOutput() {
    static std::atomic<int> counter{0};
    return (fs::temp_directory_path() /
            ("gameres-verify-" + std::to_string(::getpid()) + "-" + std::to_string(counter++) + ".patched"))
        .string();
}

}  // namespace

PatchCheckReport PatchVerifier::Check(const PatchCheckInput& input, const Assets::PackageManifest& manifest) {
    PatchCheckReport report;
    const fs::path dir = fs::path(input.cdnDir) / input.version;
    const OldContents old(input);
    std::unordered_set<std::string> checked, listed;
    for (const auto& entry : manifest.Entries())
        for (const auto& patch : entry.patches) listed.insert(patch.from + patch.fileName);
    const auto total = static_cast<int64_t>(listed.size());
    for (const auto& entry : manifest.Entries()) {
        for (const auto& patch : entry.patches) {
            if (!checked.insert(patch.from + patch.fileName).second) continue;
            ++report.patches;
            if (input.workProgress) input.workProgress("checking patches", report.patches, total);
            const std::string patchPath = (dir / patch.fileName).string();
            const std::string what = "patch of " + entry.address;
            if (std::string problem = detail::CheckFile(patchPath, patch.size, patch.sha256, what); !problem.empty()) {
                report.problems.push_back(std::move(problem));
                continue;
            }
            const std::string oldPath = old.Find(patch.from);
            if (oldPath.empty()) continue;
            const std::string output = TemporaryOutput();
            const auto applied = Assets::PatchApplier::Apply({.oldPath = oldPath,
                                                              .patchPath = patchPath,
                                                              .patchSize = patch.size,
                                                              .outputPath = output,
                                                              .size = entry.size,
                                                              .sha256 = entry.sha256});
            ::unlink(output.c_str());  // a failed result is removed already
            if (!applied.Ok()) {
                report.problems.push_back(patchPath + ": does not make " + entry.address + " from " + oldPath + ": " +
                                          applied.error);
                continue;
            }
            ++report.applied;
        }
    }
    return report;
}

}  // namespace GameRes
