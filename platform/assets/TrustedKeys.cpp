/*
 * Works out which public keys an app accepts for a package and checks signatures against them. The
 * constructor files the trust root's keys under their computed ids; Follow then replays the
 * rotation steps in chain order, moving each matched signing key from trusted_ to retired_ and
 * admitting its successor. The checks read only that final state: Verify is for messages that name
 * their signer, VerifyAny for those that do not.
 */
#include "platform/assets/TrustedKeys.h"

#include <algorithm>

#include "platform/assets/ManifestSignature.h"
#include "platform/assets/TrustError.h"

namespace Assets {

TrustedKeys::TrustedKeys(const TrustRoot& root) {
    for (const auto& key : root.Keys()) trusted_.emplace(ManifestSignature::KeyId(key), key);
}

TrustedKeys TrustedKeys::Follow(const TrustRoot& root, const RotationChain& chain, std::string_view source) {
    TrustedKeys keys(root);
    const auto& steps = chain.Steps();
    for (size_t i = 0; i < steps.size(); ++i) {
        const auto& step = steps[i];
        auto signer = keys.trusted_.find(step.from);
        if (signer == keys.trusted_.end()) continue;  // a key this app never trusted: not its part of the line
        std::string reason;
        // The position is counted from 1 over the whole chain, skipped steps included: if the
        // first step is passed over, the second is still checked and reported as rotation 2.
        const std::string text = RotationChain::SigningText(chain.PackageName(), i + 1, step.from, step.to);
        if (!ManifestSignature::VerifyRaw(text, step.signature, signer->second, &reason))
            throw TrustError(std::string(source) + ": rotation " + std::to_string(i + 1) + " from key " + step.from +
                             ": " + reason);
        keys.trusted_.erase(signer);
        keys.retired_.insert(step.from);
        keys.trusted_.emplace(ManifestSignature::KeyId(step.to), step.to);
    }
    return keys;
}

const std::string* TrustedKeys::Find(std::string_view keyId) const {
    auto it = trusted_.find(std::string(keyId));
    return it == trusted_.end() ? nullptr : &it->second;
}

void TrustedKeys::Verify(std::string_view message, std::string_view signature, std::string_view signerId,
                         std::string_view source) const {
    const std::string src(source);
    const std::string id(signerId);
    // Retirement is tested before the lookup, because a key erased from trusted_ would otherwise
    // be reported as merely unknown.
    if (IsRetired(id)) throw TrustError(src + ": signed by the retired key " + id + " (it was rotated away)");
    const std::string* key = Find(id);
    if (!key) throw TrustError(src + ": signed by the key " + id + ", which this app does not trust");
    std::string reason;
    if (!ManifestSignature::VerifyRaw(message, signature, *key, &reason))
        throw TrustError(src + ": signature check failed: " + reason);
}

bool TrustedKeys::VerifyAny(std::string_view message, std::string_view signature, std::string* reason) const {
    std::string last = "no trusted key";
    for (const auto& [id, key] : trusted_)
        if (ManifestSignature::VerifyRaw(message, signature, key, &last)) return true;
    // With several keys, a mismatch reported for the last one tried is reworded to cover them;
    // other reasons pass through as they are.
    if (reason) *reason = trusted_.size() > 1 && last == "signature does not match" ? "signature does not match any trusted key" : last;
    return false;
}

std::vector<std::string> TrustedKeys::Ids() const {
    std::vector<std::string> ids;
    for (const auto& [id, key] : trusted_) ids.push_back(id);
    std::sort(ids.begin(), ids.end());
    return ids;
}

}  // namespace Assets
