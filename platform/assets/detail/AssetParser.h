#pragma once
// Builds typed assets from their JSON files. Internal to platform/assets.

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/assets/Asset.h"

namespace Assets::detail {

// Loads a referenced asset of `kind` at `address`; null when it is missing or of another kind.
using ReferenceLoader = std::function<std::shared_ptr<const Asset>(const std::string& address, AssetKind kind)>;

// The asset described by `bytes` (its kind comes from the file's "type"), at most
// MaxTypedAssetFileBytes. Throws
// std::runtime_error "<address>: <reason>" for a file that is not a typed asset.
std::shared_ptr<const Asset> ParseTypedAsset(const std::string& address, std::string_view bytes,
                                             const ReferenceLoader& loadReference);

}  // namespace Assets::detail
