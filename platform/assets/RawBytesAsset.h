#pragma once
// RawBytesAsset: any package file as its stored bytes (hot-update modules, module lists, text).

#include <string>
#include <string_view>
#include <vector>

#include "platform/assets/Asset.h"

namespace Assets {

class RawBytesAsset final : public Asset {
public:
    static constexpr AssetKind StaticKind = AssetKind::RawBytes;
    RawBytesAsset(std::string address, std::vector<unsigned char> bytes)
        : Asset(std::move(address)), bytes_(std::move(bytes)) {}

    AssetKind Kind() const override { return StaticKind; }
    const std::vector<unsigned char>& Bytes() const { return bytes_; }
    // The bytes as text, unchanged (no decoding).
    std::string_view Text() const {
        return {reinterpret_cast<const char*>(bytes_.data()), bytes_.size()};
    }

private:
    std::vector<unsigned char> bytes_;
};

}  // namespace Assets
