#pragma once
// TrustedKeys: the signing keys an app accepts right now for one package: its trust root's keys,
// changed by the rotation steps it follows. A step signed by a trusted key retires that key and
// trusts the step's new key; a step signed by a key the app never trusted is passed over (an app
// released after a rotation starts further down the chain); a step that claims a trusted key but
// does not verify makes the whole chain unusable.
//
//   auto keys = Assets::TrustedKeys::Follow(root, chain, "https://cdn/GameRes.rotation.json");
//   keys.Verify(record.SigningText(), record.signature, record.signer, "https://cdn/GameRes.record.json");
//
// Immutable once built; safe to share between threads.

#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/assets/RotationChain.h"
#include "platform/assets/TrustRoot.h"

namespace Assets {

class TrustedKeys final {
public:
    // Every key of `root`, nothing retired.
    explicit TrustedKeys(const TrustRoot& root);
    // `root` with every step of `chain` followed. Throws TrustError "<source>: rotation <n>: ..."
    // when a step from a trusted key does not verify.
    static TrustedKeys Follow(const TrustRoot& root, const RotationChain& chain, std::string_view source);

    // The raw public key of a trusted key id, or nullptr.
    const std::string* Find(std::string_view keyId) const;
    // True for a key a followed step retired.
    bool IsRetired(std::string_view keyId) const { return retired_.count(std::string(keyId)) > 0; }
    // True for a key that is trusted or was retired by a followed step: a key of this app's line.
    bool Knows(std::string_view keyId) const { return Find(keyId) || IsRetired(keyId); }

    // Throws TrustError "<source>: ..." unless `signerId` is trusted and `signature` is its valid
    // signature of `message`: a retired signer, an unknown one and a mismatch each say so.
    void Verify(std::string_view message, std::string_view signature, std::string_view signerId,
                std::string_view source) const;
    // True when any trusted key signed `message` with `signature` (detached manifest signatures,
    // which do not name their key); `reason` says why not.
    bool VerifyAny(std::string_view message, std::string_view signature, std::string* reason = nullptr) const;

    // Ids of the trusted keys, sorted.
    std::vector<std::string> Ids() const;

private:
    TrustedKeys() = default;
    std::unordered_map<std::string, std::string> trusted_;  // id -> raw public key
    std::set<std::string> retired_;
};

}  // namespace Assets
