#pragma once
// IRemoteServices: where the package manager downloads a file from. The game implements it (the
// launcher's prefix service joins its CDN roots with the version directory) and passes it in the
// host-mode parameters.
//
// GetRemoteUrls is called on the main thread only, when an operation starts (a version request,
// a manifest download, BeginDownload for each file), so an implementation may change its state
// from game code between operations without locks. The addresses are tried in order: the next one
// after a connection error, a timeout or an HTTP error status.

#include <string>
#include <vector>

namespace Assets {

class IRemoteServices {
public:
    virtual ~IRemoteServices() = default;
    // Addresses of `fileName` (the version file "<package>.version", the manifest and signature
    // of a version, or an asset file name from the manifest), in order of preference. An empty
    // list makes that file fail with "no remote address". The files that lie beside the version
    // file at the roots (the version record and the rotation file) are fetched from the version
    // file's addresses with the name replaced; only when those addresses do not end with the
    // version file's name is the service asked for them by name.
    virtual std::vector<std::string> GetRemoteUrls(const std::string& fileName) = 0;
};

}  // namespace Assets
