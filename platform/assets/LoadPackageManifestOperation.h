#pragma once
// The manifest load of one package version (ResourcePackage::LoadPackageManifestAsync): the
// manifest is taken from the cache, else from the built-in package, else downloaded (manifest and
// detached signature) into the cache. For the version the last version request verified, the
// manifest must be exactly the one its signed record names (SHA-256), and on success the record's
// sequence becomes the highest accepted; otherwise its Ed25519 signature must verify under a key
// of the app's trust root (as the followed rotations left it). A manifest that does not verify is
// never used. On success the package serves that version: GetPackageVersion, the downloader and
// asset loads use it.

#include "platform/assets/PackageOperation.h"

namespace Assets {

class LoadPackageManifestOperation final : public PackageOperation {
private:
    friend class ResourcePackage;
};

}  // namespace Assets
