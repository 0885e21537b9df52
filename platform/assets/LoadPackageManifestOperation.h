#pragma once
// The manifest load of one package version (ResourcePackage::LoadPackageManifestAsync): the
// manifest is taken from the cache, else from the built-in package, else downloaded (manifest and
// detached signature) into the cache. Its Ed25519 signature is checked against the public key of
// the built-in package every time; a manifest that does not verify is never used. On success the
// package serves that version: GetPackageVersion, the downloader and asset loads use it.

#include "platform/assets/PackageOperation.h"

namespace Assets {

class LoadPackageManifestOperation final : public PackageOperation {
private:
    friend class ResourcePackage;
};

}  // namespace Assets
