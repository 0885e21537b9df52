/*
 * Refresh and rollback share one signing step and differ only in the version name they hand to it.
 * Each entry point checks that name first, so a refused request throws before the key is read or
 * the lock taken.
 */
#include "apps/gameres/RecordSigner.h"

#include <stdexcept>

#include "apps/gameres/detail/Announce.h"
#include "apps/gameres/detail/CdnFolder.h"
#include "apps/gameres/detail/Expiry.h"
#include "apps/gameres/detail/SigningKey.h"
#include "platform/assets/VersionFile.h"

namespace GameRes {

namespace {

// The lock is declared before the folder, so the record, sequence and chain are read, and the new
// record announced, while it is held. The signer check comes before anything is announced.
Assets::VersionRecord Resign(const RecordOptions& options, const std::string& version) {
    const auto key = detail::SigningKey::Read(options.privateKeyPath);
    const detail::PublishLock lock(options.cdnDir);
    const detail::CdnFolder folder(options.cdnDir, options.packageName);
    folder.RequireSigner(key);
    const auto current = folder.Record();
    const int64_t now = Assets::VersionRecord::UtcNow();
    const auto expires = detail::ResolveExpiry(options.expires, options.noExpiry, current, now);
    return detail::Announce(folder, {version, folder.NextSequence(), now, expires, &key, options.trustPath, folder.Chain(), false});
}

}  // namespace

Assets::VersionRecord RecordSigner::Refresh(const RecordOptions& options) {
    const std::string current = detail::CdnFolder(options.cdnDir, options.packageName).CurrentVersion();
    if (current.empty()) throw std::runtime_error(options.cdnDir + ": no current version to refresh (gameres build makes one)");
    return Resign(options, current);
}

Assets::VersionRecord RecordSigner::Rollback(const RecordOptions& options, const std::string& version) {
    if (!Assets::VersionFile::IsValidVersion(version)) throw std::runtime_error("invalid version \"" + version + "\"");
    const detail::CdnFolder folder(options.cdnDir, options.packageName);
    // Tested before the manifest is read: with "v2" current, asking for "v2" stops here, while
    // "v1" goes on.
    if (folder.CurrentVersion() == version)
        throw std::runtime_error(version + " is already the current version of " + options.cdnDir +
                                 " (gameres refresh re-signs it)");
    // A version without a manifest is refused; the second read only fetches the reason for the
    // message.
    if (!folder.ReadVersion(version).manifest)
        throw std::runtime_error(options.cdnDir + ": no version " + version + " to go back to (" +
                                 folder.ReadVersion(version).problem + ")");
    return Resign(options, version);
}

}  // namespace GameRes
