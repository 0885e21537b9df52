#pragma once
// AssetHandle: the result of a synchronous asset load (ResourcePackage::LoadAssetSync). Holding
// a handle keeps its asset loaded; Release drops it.
//
//   auto handle = package->LoadAssetSync<Assets::RawBytesAsset>("Assets/GameRes/hotfix/hotfix_list.txt");
//   if (handle->IsValid())
//       if (auto raw = handle->GetAssetObject<Assets::RawBytesAsset>()) use(raw->Bytes());
//   else Log::Warning(handle->Error());
//
// A load as one kind can succeed with an asset of another kind (the file says what it is), so
// check the kind (GetAssetObject<T> gives null for another kind) before using it.

#include <memory>
#include <string>
#include <type_traits>

#include "platform/assets/Asset.h"
#include "platform/assets/PackageOperation.h"

namespace Assets {

class AssetHandle final {
public:
    AssetHandle(std::string address, std::shared_ptr<const Asset> asset);  // succeeded
    AssetHandle(std::string address, std::string error);                   // failed

    // Loaded and not released.
    bool IsValid() const { return status_ == OperationStatus::Succeeded && !released_; }
    // Succeeded or Failed; a released handle keeps its status.
    OperationStatus Status() const { return status_; }
    // Why the load failed, naming the address (empty on success).
    const std::string& Error() const { return error_; }
    const std::string& Address() const { return address_; }

    // The loaded asset; null after Release or a failed load.
    const std::shared_ptr<const Asset>& AssetObject() const { return asset_; }
    // The asset as T, or null when absent or of another kind.
    template <class T>
    std::shared_ptr<const T> GetAssetObject() const {
        static_assert(std::is_base_of_v<Asset, T>, "GetAssetObject<T> needs an asset kind such as RawBytesAsset");
        return std::dynamic_pointer_cast<const T>(asset_);
    }

    // Drops the handle's reference to the asset; IsValid is false afterwards. Idempotent.
    void Release();

private:
    std::string address_;
    std::shared_ptr<const Asset> asset_;
    OperationStatus status_;
    std::string error_;
    bool released_ = false;
};

}  // namespace Assets
