#pragma once
// The version request of a package (ResourcePackage::RequestPackageVersionAsync). In host mode
// it downloads the signed version record "<package>.record.json" from the roots and verifies it
// (trusted signer, not expired, no lower sequence than accepted before: see VersionRecord); in
// offline mode it reads the built-in package's version file. The version text is validated
// (letters, digits, ".", "_" and "-", at most 64 characters, not "." or "..") because it becomes
// a folder name. A refused record fails the request with a reason naming the address and the
// numbers (a lower sequence names both).

#include <string>

#include "platform/assets/PackageOperation.h"

namespace Assets {

class RequestPackageVersionOperation final : public PackageOperation {
public:
    // The version text; empty unless the request succeeded.
    const std::string& PackageVersion() const { return version_; }

private:
    friend class ResourcePackage;
    std::string version_;
};

}  // namespace Assets
