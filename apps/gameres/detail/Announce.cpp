#include "apps/gameres/detail/Announce.h"

#include <stdexcept>

#include "apps/gameres/detail/ToolFiles.h"
#include "apps/gameres/detail/VersionCheck.h"
#include "platform/assets/Sha256.h"
#include "platform/assets/VersionFile.h"

namespace GameRes::detail {

namespace {

Assets::VersionRecord SignRecord(const CdnFolder& folder, const Announcement& announcement) {
    const VersionFolder version = folder.ReadVersion(announcement.version);
    if (!version.manifest) throw std::runtime_error("refusing to publish: " + version.problem);
    Assets::VersionRecord record;
    record.package = folder.PackageName();
    record.version = announcement.version;
    record.sequence = announcement.sequence;
    record.issued = announcement.issued;
    record.expires = announcement.expires;
    record.manifestSha256 = Assets::Sha256::OfBytes(version.manifestBytes);
    record.rotations = announcement.chain.Size();
    record.Sign(announcement.key->privatePem);
    return record;
}

}  // namespace

Assets::VersionRecord Announce(const CdnFolder& folder, const Announcement& announcement) {
    const std::string& package = folder.PackageName();
    // Apps that followed more rotations than the file now holds would be fine; a fresh install
    // would not reach the signer. So the file only ever grows.
    if (const auto current = folder.Record(); current && current->rotations > announcement.chain.Size())
        throw std::runtime_error("refusing to publish: the current record counts " + std::to_string(current->rotations) +
                                 " key rotations, but " + folder.PathOf(Assets::RotationChain::FileName(package)) +
                                 " holds " + std::to_string(announcement.chain.Size()) + " (restore it)");
    const Assets::VersionRecord record = SignRecord(folder, announcement);

    // The check a client makes, before anything of the current version changes.
    const Assets::TrustRoot trust = announcement.trustPath.empty() ? Assets::TrustRoot({announcement.key->publicKey})
                                                                   : ReadTrustFile(announcement.trustPath);
    VerifyReport report;
    try {
        const auto keys = KeysFor(folder, trust, announcement.chain);
        CheckRecord(folder, record, keys, report);
        CheckVersion(folder, &record, keys, report);
    } catch (const std::exception& e) {
        report.problems.push_back(e.what());
    }
    if (!report.Ok()) throw std::runtime_error("refusing to publish version " + record.version + ": " + report.problems.front());

    // Root files last, each atomically: the rotations a new record may count, the record that
    // clients act on, then the plain version file for clients from before records.
    if (announcement.writeChain)
        WriteFileAtomic(folder.PathOf(Assets::RotationChain::FileName(package)), announcement.chain.ToJson());
    WriteFileAtomic(folder.PathOf(Assets::VersionRecord::FileName(package)), record.ToJson());
    WriteFileAtomic(folder.PathOf(Assets::VersionFile::FileName(package)), record.version + "\n");
    return record;
}

}  // namespace GameRes::detail
