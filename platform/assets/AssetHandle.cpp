/*
 * Builds a handle in one of two final states, loaded or failed, and later drops its asset without
 * touching that status.
 */
#include "platform/assets/AssetHandle.h"

namespace Assets {

AssetHandle::AssetHandle(std::string address, std::shared_ptr<const Asset> asset)
    : address_(std::move(address)), asset_(std::move(asset)), status_(OperationStatus::Succeeded) {}

AssetHandle::AssetHandle(std::string address, std::string error)
    : address_(std::move(address)), status_(OperationStatus::Failed), error_(std::move(error)) {}

void AssetHandle::Release() {
    released_ = true;
    // Other holders of the shared pointer keep the asset alive.
    asset_.reset();
}

}  // namespace Assets
