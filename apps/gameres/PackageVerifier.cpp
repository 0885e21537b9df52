/*
 * Checks one version folder against a public key, going from the signature to the manifest and
 * from there to the files. The manifest's bytes are parsed only after their signature has been
 * verified, and its entries then say which files must exist and with what size and SHA-256.
 * Findings are collected in the report; a bad version name or signature ends the check at once,
 * while a bad file does not stop the others from being checked.
 */
#include "apps/gameres/PackageVerifier.h"

#include <filesystem>
#include <unordered_set>

#include "apps/gameres/detail/ToolFiles.h"
#include "platform/assets/ManifestSignature.h"
#include "platform/assets/PackageManifest.h"
#include "platform/assets/Sha256.h"
#include "platform/assets/VersionFile.h"

namespace GameRes {

namespace fs = std::filesystem;

VerifyReport PackageVerifier::Verify(const VerifyOptions& options) {
    VerifyReport report;
    // Read outside the try block, so an unreadable key file throws to the caller instead of
    // becoming a problem in the report.
    const std::string publicKey = detail::ReadFile(options.publicKeyPath);
    const fs::path root(options.cdnDir);
    try {
        report.version = options.version;
        if (report.version.empty()) {
            const auto versionPath = (root / Assets::VersionFile::FileName(options.packageName)).string();
            // Without an explicit version, the plain version file decides which folder is checked.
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
        // A valid signature only proves who signed the manifest, so a signed manifest copied from
        // another version or package is caught here. The files are still checked afterwards.
        if (manifest.PackageName() != options.packageName || manifest.Version() != report.version)
            report.problems.push_back(manifestPath + ": the manifest is for " + manifest.PackageName() + " version " +
                                      manifest.Version());
        std::unordered_set<std::string> checked;
        for (const auto& entry : manifest.Entries()) {
            ++report.files;
            report.bytes += entry.size;
            // Assets with equal content can share one file name. The file is read once, while
            // files and bytes above count every entry.
            if (!checked.insert(entry.fileName).second) continue;
            const auto path = (dir / entry.fileName).string();
            std::error_code ec;
            if (!fs::is_regular_file(path, ec)) {
                report.problems.push_back(path + ": missing (" + entry.address + ")");
                continue;
            }
            const std::string content = detail::ReadFile(path);
            // The size goes first: it needs no hashing and gives a more telling message than a
            // hash mismatch.
            if (content.size() != entry.size) {
                report.problems.push_back(path + ": size " + std::to_string(content.size()) + ", manifest says " +
                                          std::to_string(entry.size) + " (" + entry.address + ")");
            } else if (Assets::Sha256::OfBytes(content) != entry.sha256) {
                report.problems.push_back(path + ": SHA-256 does not match the manifest (" + entry.address + ")");
            }
        }
    } catch (const std::exception& e) {
        // Reached when a read or the parsing throws. The problems found so far are kept, but the
        // remaining entries are not checked.
        report.problems.push_back(e.what());
    }
    return report;
}

}  // namespace GameRes
