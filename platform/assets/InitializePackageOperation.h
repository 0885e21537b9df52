#pragma once
// The initialisation of a package (ResourcePackage::InitializeAsync): reads the built-in package
// and, in host mode, scans the cache and verifies its entries at the chosen level, with at most
// `fileVerifyMaxConcurrency` files checked at once, on background threads.
//
// Cache entries that fail verification are deleted (the downloader fetches them again);
// unfinished downloads are kept for resuming. The counts below are final once the operation is
// done.

#include <cstdint>

#include "platform/assets/PackageOperation.h"

namespace Assets {

class InitializePackageOperation final : public PackageOperation {
public:
    // Cache entries that passed verification.
    int64_t VerifiedFileCount() const { return verified_; }
    // Cache entries that failed verification (wrong size or hash, unreadable, or a stray file
    // in the cache folder) and were removed.
    int64_t RemovedFileCount() const { return removed_; }

private:
    friend class ResourcePackage;
    int64_t verified_ = 0;
    int64_t removed_ = 0;
};

}  // namespace Assets
