#pragma once
// PackageManifest::Reader: a manifest's JSON text read as a stream (Text::JsonStream) straight
// into the manifest's compact storage: no tree of the whole text, no string per field. What the
// manifest's first occurrence of each member says counts (later duplicates are skipped), and the
// errors come in the order a reader of the header would meet them: format, package, version,
// sequence, the assets array, the header's values, then the first bad asset. Internal to
// platform/assets.

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/assets/PackageManifest.h"
#include "platform/text/JsonStream.h"

namespace Assets {

class PackageManifest::Reader final {
public:
    // The manifest in `bytes`; `capacity` bytes are readable from bytes.data() (read in place
    // when that leaves the parser's padding). Throws ManifestError "<source>: <reason>".
    static PackageManifest Read(std::string_view bytes, size_t capacity, std::string_view source);

private:
    Reader(PackageManifest& manifest, std::string source) : manifest_(manifest), source_(std::move(source)) {}
    void ReadRoot(Text::JsonStream& stream);
    void ReadAssets(Text::JsonStream& stream, simdjson::ondemand::value value);
    void ReadAsset(Text::JsonStream& stream, simdjson::ondemand::value value, size_t index);
    // Throws the first fault found, in the order above.
    void Conclude() const;

    PackageManifest& manifest_;
    std::string source_;
    bool sawFormat_ = false, formatOk_ = false;
    bool sawPackage_ = false, packageOk_ = false;
    bool sawVersion_ = false, versionOk_ = false;
    bool sawSequence_ = false, sequenceOk_ = true;
    bool sawAssets_ = false, assetsOk_ = false;
    std::string assetError_;  // the first bad asset's error
};

}  // namespace Assets
