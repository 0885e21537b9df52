#pragma once
// The checks a client makes, run by the tool on a CDN folder: a version record under trusted keys,
// and a version folder against that record (or, without one, by its manifest's detached
// signature), file by file. Used by `gameres verify` and before every publishing command switches
// the current version. Internal to apps/gameres.

#include <cstdint>
#include <string>

#include "apps/gameres/PackageVerifier.h"
#include "apps/gameres/WorkProgress.h"
#include "apps/gameres/detail/CdnFolder.h"
#include "platform/assets/TrustedKeys.h"
#include "platform/assets/VersionRecord.h"

namespace GameRes::detail {

// The keys a client with `trust` accepts after the folder's rotations. Throws naming the file.
Assets::TrustedKeys KeysFor(const CdnFolder& folder, const Assets::TrustRoot& trust, const Assets::RotationChain& chain);

// Fills the report from `record`, adding a problem when its signature, signer or expiry would make
// a client refuse it.
void CheckRecord(const CdnFolder& folder, const Assets::VersionRecord& record, const Assets::TrustedKeys& keys,
                 VerifyReport& report);

// "" when `path` exists with `size` bytes and SHA-256 `sha256`, else the problem, naming the path
// and, when given, `what` the file is for (an asset's address).
std::string CheckFile(const std::string& path, uint64_t size, const std::string& sha256, const std::string& what);

// Checks the version folder `report.version`: against `record` when given (the manifest's SHA-256
// and sequence), else by the manifest's detached signature under `keys`; then identity and every
// file, reported to `progress` as "checking files", and its patches (PatchVerifier, "checking
// patches"). Problems and counts go into the report.
void CheckVersion(const CdnFolder& folder, const Assets::VersionRecord* record, const Assets::TrustedKeys& keys,
                  VerifyReport& report, const WorkProgress& progress = {});

}  // namespace GameRes::detail
