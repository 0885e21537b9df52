/*
 * Derives what a publishing command needs to know from a folder's root files and manifests: the
 * current version, the next free sequence and the key that may sign. Every query reads the disk
 * again and CdnFolder caches nothing, so an answer holds only while no other command writes.
 * PublishLock provides that, provided the command takes it before its first query and keeps it
 * until its last write. ReadVersion supports the scans and the signer check, because it reports a
 * bad manifest as data instead of throwing.
 */
#include "apps/gameres/detail/CdnFolder.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <stdexcept>

#include "apps/gameres/detail/PublishFolder.h"
#include "apps/gameres/detail/ToolFiles.h"
#include "platform/assets/ManifestSignature.h"
#include "platform/assets/TrustRoot.h"
#include "platform/assets/VersionFile.h"
#include "platform/engine/Files.h"

namespace GameRes::detail {

namespace fs = std::filesystem;

namespace {
constexpr uint64_t MaxManifestBytes = 256ull << 20;
}

CdnFolder::CdnFolder(std::string root, std::string packageName) : root_(std::move(root)), package_(std::move(packageName)) {}

std::string CdnFolder::PathOf(const std::string& name) const { return root_ + "/" + name; }

std::optional<Assets::VersionRecord> CdnFolder::Record() const {
    const std::string path = PathOf(Assets::VersionRecord::FileName(package_));
    auto bytes = ReadIfExists(path, Assets::VersionRecord::MaxFileBytes);
    if (!bytes) return std::nullopt;
    auto record = Assets::VersionRecord::Parse(*bytes, path);
    // The sequence and signer read here decide the next record, so a record copied from another
    // package must stop the command rather than steer it.
    if (record.package != package_) throw std::runtime_error(path + ": the record of package " + record.package);
    return record;
}

Assets::RotationChain CdnFolder::Chain() const {
    const std::string path = PathOf(Assets::RotationChain::FileName(package_));
    auto bytes = ReadIfExists(path, Assets::RotationChain::MaxFileBytes);
    // An empty chain stands for "no rotations": its size is 0 and RequireSigner falls through to
    // the record's signer.
    if (!bytes) return Assets::RotationChain(package_, {});
    auto chain = Assets::RotationChain::Parse(*bytes, path);
    if (chain.PackageName() != package_) throw std::runtime_error(path + ": the rotations of package " + chain.PackageName());
    return chain;
}

std::optional<std::string> CdnFolder::VersionText() const {
    const std::string path = PathOf(Assets::VersionFile::FileName(package_));
    auto bytes = ReadIfExists(path, 4096);
    if (!bytes) return std::nullopt;
    return Assets::VersionFile::Parse(*bytes, path);
}

std::string CdnFolder::CurrentVersion() const {
    // The record wins even when the plain file names another version. Announce writes the record
    // first, so a kill between the two writes leaves the plain file one version behind.
    if (auto record = Record()) return record->version;
    return VersionText().value_or("");
}

std::vector<std::string> CdnFolder::VersionNames() const {
    std::vector<std::string> names;
    std::error_code ec;
    // With the error code, a root that cannot be opened gives an empty list instead of an
    // exception.
    for (const auto& entry : fs::directory_iterator(root_, ec)) {
        const std::string name = entry.path().filename().string();
        if (name.front() == '.' || !Assets::VersionFile::IsValidVersion(name) || !entry.is_directory(ec)) continue;
        if (fs::exists(entry.path() / Assets::PackageManifest::ManifestFileName(package_), ec)) names.push_back(name);
    }
    // Directory iteration has no defined order, so sorting makes the result repeatable.
    std::sort(names.begin(), names.end());
    return names;
}

VersionFolder CdnFolder::ReadVersion(const std::string& version) const {
    VersionFolder folder;
    folder.name = version;
    const std::string path = PathOf(version + "/" + Assets::PackageManifest::ManifestFileName(package_));
    // Failures are stored in `problem` so that one damaged folder does not end a scan over all
    // versions; its Sequence() is then 0. When only the parse fails, `manifestBytes` stays filled.
    try {
        folder.manifestBytes = ReadFile(path, MaxManifestBytes);
        folder.manifest = Assets::PackageManifest::Parse(folder.manifestBytes, path);
    } catch (const std::exception& e) {
        folder.problem = e.what();
    }
    return folder;
}

std::vector<std::string> CdnFolder::VersionsNewestFirst() const {
    std::vector<std::pair<uint64_t, std::string>> versions;
    // ReadVersion has finished with `name` before emplace_back moves the string, as std::move
    // itself is only a cast. Sequences 7, 0, 9, 0 come out as 9, 7, then the two zeros in the
    // order LocalVersions gave them.
    for (auto& name : LocalVersions(root_, Assets::PackageManifest::ManifestFileName(package_)))
        versions.emplace_back(ReadVersion(name).Sequence(), std::move(name));
    // Stable: equal sequences (none, before sequences) keep the newest manifest first.
    std::stable_sort(versions.begin(), versions.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    std::vector<std::string> out;
    for (auto& [sequence, name] : versions) out.push_back(std::move(name));
    return out;
}

uint64_t CdnFolder::NextSequence() const {
    uint64_t highest = 0;
    if (auto record = Record()) highest = record->sequence;
    // Manifests count as well as the record, since a folder can hold a version that was never
    // announced. A record at 12 beside manifests at 11 and 14 gives 15.
    for (const auto& name : VersionNames()) highest = std::max(highest, ReadVersion(name).Sequence());
    // Tested before adding one, so the returned value never exceeds MaxSequence.
    if (highest >= Assets::VersionRecord::MaxSequence)
        throw std::runtime_error(root_ + ": the sequence numbers are used up (" + std::to_string(highest) + ")");
    return highest + 1;
}

void CdnFolder::RequireSigner(const SigningKey& key) const {
    const auto chain = Chain();
    const auto record = Record();
    std::string expected = chain.LastKeyId();
    // The chain outranks the record: after a rotation its last key must sign, whoever signed the
    // current record.
    if (expected.empty() && record) expected = record->signer;
    if (!expected.empty()) {
        if (key.id == expected) return;
        throw std::runtime_error("refusing to sign with the key " + key.id + ": " + root_ + " is signed by the key " +
                                 expected + (chain.Size() ? " (the last key of its rotations)" : "") +
                                 "; to change keys, use gameres rotate");
    }
    // Reached only when neither the rotations nor a record name a signer. The current manifest's
    // signature, checked over its raw bytes, then has to identify the key.
    const std::string current = CurrentVersion();
    if (current.empty()) return;  // the first version: any key
    const std::string sigPath = PathOf(current + "/" + Assets::PackageManifest::SignatureFileName(package_));
    const auto folder = ReadVersion(current);
    const auto signature = ReadIfExists(sigPath, 1024);
    if (!signature || !Assets::ManifestSignature::VerifyRaw(folder.manifestBytes, *signature, key.publicKey))
        throw std::runtime_error("refusing to sign with the key " + key.id + ": the current version " + current + " of " +
                                 root_ + " is not signed by it; to change keys, use gameres rotate");
}

std::string ReservedVersionName(const std::string& version, const std::string& package) {
    if (version.starts_with('.')) return "a hidden name (the tool's own files start with '.')";
    for (const auto& rootFile : {Assets::VersionFile::FileName(package), Assets::VersionRecord::FileName(package),
                                 Assets::RotationChain::FileName(package), Assets::TrustRoot::FileName(package),
                                 Assets::TrustRoot::PublicKeyFileName(package)})
        if (version == rootFile) return "the name of the root file " + rootFile;
    return {};
}

// The folder is created first because O_CREAT makes the lock file but not its parent directory.
PublishLock::PublishLock(const std::string& cdnDir) {
    fs::create_directories(cdnDir);
    const std::string path = cdnDir + "/.gameres.lock";
    // O_CLOEXEC keeps a program started by this process from inheriting the descriptor, which
    // would hold the lock after this process ends.
    fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd_ < 0) throw std::runtime_error(path + ": " + Engine::Files::ErrnoText(errno));
    // LOCK_NB makes a second command fail at once instead of waiting. The descriptor is closed by
    // hand because a constructor that throws never gets its destructor run.
    if (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd_);
        throw std::runtime_error(cdnDir + ": another gameres command is publishing to this folder");
    }
}

// Closing the descriptor releases the lock. The file itself stays: if it were deleted, two
// commands could each lock a different file under the same path.
PublishLock::~PublishLock() {
    if (fd_ >= 0) ::close(fd_);
}

}  // namespace GameRes::detail
