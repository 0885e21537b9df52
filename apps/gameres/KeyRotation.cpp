/*
 * Extends a folder's rotation chain by one step and puts it into effect. Both keys are read before
 * the lock is taken; the chain, the current version and the next sequence are then read under that
 * lock, which is held until the return. Up to the final write or Announce the new step exists only
 * in memory.
 */
#include "apps/gameres/KeyRotation.h"

#include <stdexcept>

#include "apps/gameres/detail/Announce.h"
#include "apps/gameres/detail/CdnFolder.h"
#include "apps/gameres/detail/Expiry.h"
#include "apps/gameres/detail/SigningKey.h"
#include "apps/gameres/detail/ToolFiles.h"

namespace GameRes {

RotateResult KeyRotation::Rotate(const RotateOptions& options) {
    const auto from = detail::SigningKey::Read(options.fromKeyPath);
    const auto to = detail::SigningKey::Read(options.toKeyPath);
    if (from.id == to.id) throw std::runtime_error("--from and --to are the same key " + from.id);
    const detail::PublishLock lock(options.cdnDir);
    const detail::CdnFolder folder(options.cdnDir, options.packageName);
    folder.RequireSigner(from);
    auto chain = folder.Chain();
    try {
        chain.Append(from.privatePem, to.publicKey);
    } catch (const std::exception& e) {
        throw std::runtime_error(std::string("refusing to rotate: ") + e.what());
    }

    // The size is taken after Append, so a chain that had two steps reports three.
    RotateResult result{from.id, to.id, chain.Size(), std::nullopt};
    const std::string current = folder.CurrentVersion();
    // Without a current version there is nothing to re-announce: the chain file alone is written
    // and result.record stays empty.
    if (current.empty()) {
        detail::WriteFileAtomic(folder.PathOf(Assets::RotationChain::FileName(options.packageName)), chain.ToJson());
        return result;
    }
    const int64_t now = Assets::VersionRecord::UtcNow();
    const auto expires = detail::ResolveExpiry(options.expires, options.noExpiry, folder.Record(), now);
    result.record = detail::Announce(folder, {current, folder.NextSequence(), now, expires, &to, options.trustPath, chain, true});
    return result;
}

}  // namespace GameRes
