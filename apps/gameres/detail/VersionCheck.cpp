/*
 * Checks one package version in a CDN folder and gathers what is wrong in a VerifyReport, so one
 * run can list several problems. KeysFor turns a trust root and the rotation chain into the keys
 * the record and version checks take. CheckRecord copies the record's fields into the report;
 * CheckVersion takes the version from the report, so it must be set before that call. CheckVersion
 * weighs the manifest against the record or its detached signature, then goes on to the files and
 * patches.
 */
#include "apps/gameres/detail/VersionCheck.h"

#include <filesystem>
#include <unordered_set>

#include "apps/gameres/PatchVerifier.h"
#include "apps/gameres/detail/ToolFiles.h"
#include "platform/assets/Sha256.h"

namespace GameRes::detail {

namespace fs = std::filesystem;

namespace {

// Every file of `manifest` under `dir`: present, of its size and SHA-256.
void CheckFiles(const fs::path& dir, const Assets::PackageManifest& manifest, VerifyReport& report,
                const WorkProgress& progress) {
    std::unordered_set<std::string> checked;
    const auto total = static_cast<int64_t>(manifest.Entries().size());
    for (const auto& entry : manifest.Entries()) {
        ++report.files;
        report.bytes += entry.size;
        if (progress) progress("checking files", report.files, total);
        // Entries may share one file. Two entries naming the same 10-byte file count as 2 files
        // and 20 bytes, but it is hashed once and a problem names the first entry's address.
        if (!checked.insert(entry.fileName).second) continue;
        if (std::string problem = CheckFile((dir / entry.fileName).string(), entry.size, entry.sha256, entry.address);
            !problem.empty())
            report.problems.push_back(std::move(problem));
    }
}

// The manifest is the one `record` names, and not built after it.
void CheckAgainstRecord(const VersionFolder& version, const std::string& manifestPath, const Assets::VersionRecord& record,
                        VerifyReport& report) {
    const std::string sha256 = Assets::Sha256::OfBytes(version.manifestBytes);
    if (sha256 != record.manifestSha256)
        report.problems.push_back(manifestPath + ": not the manifest the version record names (SHA-256 " + sha256 +
                                  ", the record has " + record.manifestSha256 + ")");
    // An equal or lower sequence is fine, since re-signing gives a record a new one: a manifest
    // built with 5 fits a record with 6, while one built with 7 does not.
    if (version.Sequence() > record.sequence)
        report.problems.push_back(manifestPath + ": built with sequence " + std::to_string(version.Sequence()) +
                                  ", after the version record's " + std::to_string(record.sequence));
}

}  // namespace

std::string CheckFile(const std::string& path, uint64_t size, const std::string& sha256, const std::string& what) {
    const std::string about = what.empty() ? "" : " (" + what + ")";
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) return path + ": missing" + about;
    const uint64_t actual = fs::file_size(path, ec);
    // The size is compared before the hash, so a file of the wrong length is reported without
    // reading its contents.
    if (ec || actual != size)
        return path + ": size " + std::to_string(actual) + ", manifest says " + std::to_string(size) + about;
    if (Assets::Sha256::OfFile(path) != sha256) return path + ": SHA-256 does not match the manifest" + about;
    return {};
}

Assets::TrustedKeys KeysFor(const CdnFolder& folder, const Assets::TrustRoot& trust, const Assets::RotationChain& chain) {
    return Assets::TrustedKeys::Follow(trust, chain, folder.PathOf(Assets::RotationChain::FileName(folder.PackageName())));
}

void CheckRecord(const CdnFolder& folder, const Assets::VersionRecord& record, const Assets::TrustedKeys& keys,
                 VerifyReport& report) {
    const std::string path = folder.PathOf(Assets::VersionRecord::FileName(folder.PackageName()));
    report.version = record.version;
    report.sequence = record.sequence;
    report.expires = record.expires;
    report.signer = record.signer;
    // Both checks report failure by throwing. If Verify throws, the expiry check is skipped, so a
    // record adds at most one problem here.
    try {
        record.Verify(keys, path);
        record.CheckNotExpired(Assets::VersionRecord::UtcNow(), path);
    } catch (const std::exception& e) {
        report.problems.push_back(e.what());
    }
}

void CheckVersion(const CdnFolder& folder, const Assets::VersionRecord* record, const Assets::TrustedKeys& keys,
                  VerifyReport& report, const WorkProgress& progress) {
    const std::string& package = folder.PackageName();
    const fs::path dir = fs::path(folder.Root()) / report.version;
    const std::string manifestPath = (dir / Assets::PackageManifest::ManifestFileName(package)).string();
    const std::string signaturePath = (dir / Assets::PackageManifest::SignatureFileName(package)).string();
    const VersionFolder version = folder.ReadVersion(report.version);
    // Without a parsed manifest there is nothing to compare files with, so the folder's own
    // problem is the only one added.
    if (!version.manifest) {
        report.problems.push_back(version.problem);
        return;
    }
    // Stays "missing" when there is no signature file, because the && below then never reaches
    // VerifyAny, which is given this string to fill.
    std::string reason = "missing";
    const auto signature = ReadIfExists(signaturePath, 1024);
    const bool signatureOk = signature && keys.VerifyAny(version.manifestBytes, *signature, &reason);
    if (record) CheckAgainstRecord(version, manifestPath, *record, report);
    if (!signatureOk && record)
        report.notes.push_back(signaturePath + ": no key this app trusts now signed it (" + reason +
                               "); the version record vouches for the manifest");
    if (!signatureOk && !record) report.problems.push_back(manifestPath + ": signature check failed: " + reason);
    const auto& manifest = *version.manifest;
    // A signature covers the manifest's bytes, not the folder they lie in, so a signed manifest
    // copied from another version's folder is caught here.
    if (manifest.PackageName() != package || manifest.Version() != report.version)
        report.problems.push_back(manifestPath + ": the manifest is for " + manifest.PackageName() + " version " +
                                  manifest.Version());
    CheckFiles(dir, manifest, report, progress);
    auto patches = PatchVerifier::Check({folder.Root(), report.version, package, progress}, manifest);
    report.patches = patches.patches;
    report.patchesApplied = patches.applied;
    for (auto& problem : patches.problems) report.problems.push_back(std::move(problem));
}

}  // namespace GameRes::detail
