#pragma once
// A CDN folder as the publishing commands see it: its root files (the signed version record, the
// rotation file, the plain version file), its version folders, the sequence the next record gets
// and the key that must sign it. Internal to apps/gameres.
//
// Reads throw std::runtime_error naming the file; nothing here writes except PublishLock's file.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "apps/gameres/detail/SigningKey.h"
#include "platform/assets/PackageManifest.h"
#include "platform/assets/RotationChain.h"
#include "platform/assets/VersionRecord.h"

namespace GameRes::detail {

// One version folder: its manifest's bytes and, when they parse, the manifest.
struct VersionFolder {
    std::string name;
    std::string manifestBytes;
    std::optional<Assets::PackageManifest> manifest;
    std::string problem;  // why the manifest is unusable
    uint64_t Sequence() const { return manifest ? manifest->Sequence() : 0; }
};

class CdnFolder final {
public:
    CdnFolder(std::string root, std::string packageName);

    const std::string& Root() const { return root_; }
    const std::string& PackageName() const { return package_; }
    // root + "/" + name.
    std::string PathOf(const std::string& name) const;

    // The current version record, if the folder has one (it parses, the signature is not checked).
    std::optional<Assets::VersionRecord> Record() const;
    // The rotations (none when there is no rotation file).
    Assets::RotationChain Chain() const;
    // The plain version file's text, if there is one.
    std::optional<std::string> VersionText() const;
    // The version clients act on: the record's, else (a folder from before records) the plain
    // version file's; "" for a folder without either.
    std::string CurrentVersion() const;

    // Version folders present (valid names, not hidden), by name.
    std::vector<std::string> VersionNames() const;
    // The version folders that hold a manifest, newest first: by their manifests' sequence (a
    // copy or a restore of the folder changes file times, not sequences); folders from before
    // sequences, or whose manifest does not read, by the manifest's file time after the others.
    std::vector<std::string> VersionsNewestFirst() const;
    VersionFolder ReadVersion(const std::string& version) const;
    // Highest sequence of the record and of every manifest, plus one. Throws when used up.
    uint64_t NextSequence() const;

    // Throws unless `key` may sign the folder's next record: the last key of the rotations, else
    // the current record's signer, else (before records) a key under which the current manifest
    // verifies. A folder with no current version takes any key.
    void RequireSigner(const SigningKey& key) const;

private:
    std::string root_;
    std::string package_;
};

// Why `version` cannot name a new version of `package`, or "" when it can. A version becomes a
// folder beside the package's root files, in the CDN folder and in the app's built-in package
// folder, so the names of those files are taken; so are hidden names, which the tool keeps for
// its lock and its leftovers and which uploaders and the origin never serve. Checks the name
// only: validity (VersionFile::IsValidVersion) is the caller's first test.
std::string ReservedVersionName(const std::string& version, const std::string& package);

// An exclusive lock on "<cdn>/.gameres.lock" for one publishing command, so two commands never
// interleave their writes; released by the system when the process ends, however it ends.
class PublishLock final {
public:
    explicit PublishLock(const std::string& cdnDir);
    ~PublishLock();
    PublishLock(const PublishLock&) = delete;
    PublishLock& operator=(const PublishLock&) = delete;

private:
    int fd_ = -1;
};

}  // namespace GameRes::detail
