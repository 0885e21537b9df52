#pragma once
// The version request of a package (ResourcePackage::RequestPackageVersionAsync). In host mode
// it downloads "<package>.version" from the remote addresses in order; in offline mode it reads
// the built-in package's version file. The version text is validated (letters, digits, ".", "_"
// and "-", at most 64 characters, not "." or "..") because it becomes a folder name.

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
