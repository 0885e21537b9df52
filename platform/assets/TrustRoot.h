#pragma once
// TrustRoot: the public keys an app trusts for one package, shipped in its built-in package as
// "<package>.trust". Records, rotation steps and manifests are accepted only under these keys or
// under keys reached from them by rotation steps (TrustedKeys follows the chain).
//
//   {"format": 1, "keys": ["<64 hex digits: raw Ed25519 public key>", ...]}
//
//   auto root = Assets::TrustRoot::Parse(bytes, "StreamingAssets/GameRes/GameRes.trust");
//   auto legacy = Assets::TrustRoot::FromPublicPem(pem, "StreamingAssets/GameRes/GameRes.pub");
//
// An app from before trust roots ships one PEM public key, "<package>.pub"; FromPublicPem reads it
// as a root of that one key. Listing two keys makes an app accept versions signed by either (for
// example while it is unclear which build machine signs). Parse and FromPublicPem accept any
// bytes: anything else than 1 to MaxKeys distinct valid keys throws TrustError naming the source.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Assets {

class TrustRoot final {
public:
    static constexpr int FormatVersion = 1;
    static constexpr size_t MaxKeys = 16;
    static constexpr uint64_t MaxFileBytes = 16 * 1024;

    static TrustRoot Parse(std::string_view bytes, std::string_view source);
    static TrustRoot FromPublicPem(std::string_view pem, std::string_view source);
    // Validates like Parse; throws TrustError "trust root: ..." on a bad key.
    explicit TrustRoot(std::vector<std::string> publicKeys);

    std::string ToJson() const;
    // "<package>.trust", and the one-key file of older apps "<package>.pub".
    static std::string FileName(std::string_view packageName);
    static std::string PublicKeyFileName(std::string_view packageName);

    // Raw public keys (64 lower-case hex digits each), in file order.
    const std::vector<std::string>& Keys() const { return keys_; }

private:
    TrustRoot() = default;
    void Validate(std::string_view source) const;
    std::vector<std::string> keys_;
};

}  // namespace Assets
