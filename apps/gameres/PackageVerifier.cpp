#include "apps/gameres/PackageVerifier.h"

#include <filesystem>
#include <unordered_set>

#include "apps/gameres/KeyFiles.h"
#include "apps/gameres/PatchVerifier.h"
#include "apps/gameres/detail/ToolFiles.h"
#include "platform/assets/ManifestSignature.h"
#include "platform/assets/PackageManifest.h"
#include "platform/assets/Sha256.h"
#include "platform/assets/VersionFile.h"

namespace GameRes {

namespace fs = std::filesystem;

VerifyReport PackageVerifier::Verify(const VerifyOptions& options) {
    VerifyReport report;
    const std::string publicKey = KeyFiles::ReadPublic(options.publicKeyPath);
    const fs::path root(options.cdnDir);
    try {
        report.version = options.version;
        if (report.version.empty()) {
            const auto versionPath = (root / Assets::VersionFile::FileName(options.packageName)).string();
            report.version = Assets::VersionFile::Parse(detail::ReadFile(versionPath), versionPath);
        } else if (!Assets::VersionFile::IsValidVersion(report.version)) {
            report.problems.push_back("invalid version \"" + report.version + "\"");
            return report;
        }
        const fs::path dir = root / report.version;
        const auto manifestPath = (dir / Assets::PackageManifest::ManifestFileName(options.packageName)).string();
        const auto signaturePath = (dir / Assets::PackageManifest::SignatureFileName(options.packageName)).string();
        const std::string bytes = detail::ReadFile(manifestPath);
        std::string reason;
        if (!Assets::ManifestSignature::Verify(bytes, detail::ReadFile(signaturePath), publicKey, &reason)) {
            report.problems.push_back(manifestPath + ": signature check failed: " + reason);
            return report;
        }
        auto manifest = Assets::PackageManifest::Parse(bytes, manifestPath);
        if (manifest.PackageName() != options.packageName || manifest.Version() != report.version)
            report.problems.push_back(manifestPath + ": the manifest is for " + manifest.PackageName() + " version " +
                                      manifest.Version());
        std::unordered_set<std::string> checked;
        const auto total = static_cast<int64_t>(manifest.Entries().size());
        for (const auto& entry : manifest.Entries()) {
            ++report.files;
            report.bytes += entry.size;
            if (options.workProgress) options.workProgress("checking files", report.files, total);
            if (!checked.insert(entry.fileName).second) continue;
            if (std::string problem = PatchVerifier::CheckFile((dir / entry.fileName).string(), entry.size, entry.sha256,
                                                               entry.address);
                !problem.empty())
                report.problems.push_back(std::move(problem));
        }
        auto patches =
            PatchVerifier::Check({options.cdnDir, report.version, options.packageName, options.workProgress}, manifest);
        report.patches = patches.patches;
        report.patchesApplied = patches.applied;
        for (auto& problem : patches.problems) report.problems.push_back(std::move(problem));
    } catch (const std::exception& e) {
        report.problems.push_back(e.what());
    }
    return report;
}

}  // namespace GameRes
