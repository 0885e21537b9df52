/*
 * Builds the text that shows the state of a CDN folder, section by section: key rotations, version
 * record, version file, the versions present and the patches of the current one. Describe reads
 * the rotation chain first because RecordLines compares the record with it, and finds the current
 * version before VersionLines and PatchLines, which both depend on it. An error while reading the
 * chain, the record or the version file becomes a line of the text, so one bad root file does not
 * hide the rest.
 */
#include "apps/gameres/PackageStatus.h"

#include <filesystem>
#include <stdexcept>

#include "apps/gameres/PatchCoverage.h"
#include "apps/gameres/detail/CdnFolder.h"
#include "platform/assets/VersionFile.h"

namespace GameRes {

namespace {

// Rounds down, in days from two days on and in hours below that: 200000 seconds give "in 2 days",
// 170000 give "in 47 hours".
std::string Remaining(int64_t seconds) {
    if (seconds <= 0) return "expired";
    if (seconds >= 2 * 86400) return "in " + std::to_string(seconds / 86400) + " days";
    return "in " + std::to_string(seconds / 3600) + " hours";
}

// Lines added before an exception stay in the result, and the error line follows them.
std::string RecordLines(const detail::CdnFolder& folder, const Assets::RotationChain& chain) {
    std::string out;
    try {
        const auto record = folder.Record();
        if (!record) return "current version: none signed (no " + Assets::VersionRecord::FileName(folder.PackageName()) + ")\n";
        out += "current version: " + record->version + " (sequence " + std::to_string(record->sequence) + ")\n";
        out += "signed: " + Assets::VersionRecord::FormatUtc(record->issued) + " by key " + record->signer + "\n";
        if (record->expires)
            out += "expires: " + Assets::VersionRecord::FormatUtc(*record->expires) + " (" +
                   Remaining(*record->expires - Assets::VersionRecord::UtcNow()) + ")\n";
        else
            out += "expires: never\n";
        // The record carries the number of rotations it was signed after, so a difference means
        // that the record and the rotation file do not belong to the same state.
        if (record->rotations != chain.Size())
            out += "record counts " + std::to_string(record->rotations) + " rotations, the rotation file has " +
                   std::to_string(chain.Size()) + "\n";
    } catch (const std::exception& e) {
        out += std::string("current version: unreadable record: ") + e.what() + "\n";
    }
    return out;
}

std::string VersionLines(const detail::CdnFolder& folder, const std::string& current) {
    std::string out = "versions:\n";
    for (const auto& name : folder.VersionNames()) {
        const auto version = folder.ReadVersion(name);
        out += (name == current ? "* " : "  ") + name;
        // An unreadable version still gets its line, with the reason, and the loop goes on to the
        // next one.
        if (!version.manifest) {
            out += "  unreadable: " + version.problem + "\n";
            continue;
        }
        out += "  sequence " + std::to_string(version.Sequence()) + ", " + std::to_string(version.manifest->Entries().size()) +
               " assets, " + std::to_string(version.manifest->TotalBytes()) + " bytes\n";
    }
    return out;
}

// What the current version's patches save devices on each other version.
std::string PatchLines(const detail::CdnFolder& folder, const std::string& current) {
    const auto version = folder.ReadVersion(current);
    // No message is needed here, since VersionLines reports a version whose manifest does not
    // read.
    if (!version.manifest) return {};
    const auto coverage = PatchCoverage::Of(folder.Root(), folder.PackageName(), *version.manifest);
    if (coverage.empty()) return {};
    std::string out = "patches of " + current + ":\n";
    for (const auto& from : coverage)
        out += "  devices on " + from.version + ": " + std::to_string(from.neededFiles) + " files to download, " +
               std::to_string(from.patchedFiles) + " as patches: " + std::to_string(from.fetchedBytes) +
               " bytes instead of " + std::to_string(from.wholeBytes) + "\n";
    return out;
}

}  // namespace

std::string PackageStatus::Describe(const std::string& cdnDir, const std::string& packageName) {
    if (!std::filesystem::is_directory(cdnDir)) throw std::runtime_error(cdnDir + ": not a folder");
    const detail::CdnFolder folder(cdnDir, packageName);
    std::string out = packageName + " in " + cdnDir + "\n";
    // Starts without rotations, so RecordLines has a chain to compare with even when reading the
    // real one throws.
    Assets::RotationChain chain(packageName, {});
    try {
        chain = folder.Chain();
        out += "key rotations: " + std::to_string(chain.Size()) +
               (chain.Size() ? " (signing key " + chain.LastKeyId() + ")\n" : "\n");
    } catch (const std::exception& e) {
        out += std::string("key rotations: unreadable: ") + e.what() + "\n";
    }
    out += RecordLines(folder, chain);
    std::string current;
    try {
        // Assigned before the version file's text is read: if only that second read fails, the
        // current version is still marked in the list and its patches are shown. If this call
        // throws, current stays empty and both are left out.
        current = folder.CurrentVersion();
        out += "version file: " + folder.VersionText().value_or("(none)") + "\n";
    } catch (const std::exception& e) {
        out += std::string("version file: unreadable: ") + e.what() + "\n";
    }
    out += VersionLines(folder, current);
    if (!current.empty()) out += PatchLines(folder, current);
    return out;
}

}  // namespace GameRes
