#pragma once
// RotationChain: the key rotations of a package, "<package>.rotation.json" at the CDN root. Each
// step retires one signing key and names its successor, signed by the key it retires; steps form
// one line of keys K0 -> K1 -> ... -> Kn (step i is signed by K(i-1) and its "from" is that key's
// id), and no key appears twice, so a retired key can never come back.
//
//   {"format": 1, "package": "GameRes", "rotations": [
//     {"from": "<key id of K0>", "to": "<raw public key K1, 64 hex>", "signature": "<128 hex>"}]}
//
// Step n (1-based) signs the text
//   "tarmac key rotation 1\npackage <package>\nstep <n>\nfrom <from>\nto <to>\n"
// (SigningText), so a step cannot be moved to another place, package or chain.
//
// Parse checks the form and the line of keys, not the signatures: TrustedKeys::Follow checks
// those from an app's trust root. Any bytes are accepted; anything else than a well-formed chain
// of at most MaxSteps steps throws TrustError naming the source.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Assets {

struct RotationStep {
    std::string from;       // key id of the retired key
    std::string to;         // raw public key of its successor (64 hex digits)
    std::string signature;  // by the retired key, 128 hex digits
    bool operator==(const RotationStep&) const = default;
};

class RotationChain final {
public:
    static constexpr int FormatVersion = 1;
    static constexpr size_t MaxSteps = 32;
    static constexpr uint64_t MaxFileBytes = 64 * 1024;

    static RotationChain Parse(std::string_view bytes, std::string_view source);
    // Validates like Parse; throws TrustError naming `source`.
    RotationChain(std::string packageName, std::vector<RotationStep> steps, std::string_view source = "rotation chain");
    RotationChain() = default;

    std::string ToJson() const;
    // "<package>.rotation.json".
    static std::string FileName(std::string_view packageName);
    // The text step `number` (1-based) signs.
    static std::string SigningText(std::string_view packageName, size_t number, std::string_view from,
                                   std::string_view to);

    // The tool: a new step from the last key (or, for the first step, the key of `fromPrivatePem`)
    // to `toPublicKeyHex`, signed with `fromPrivatePem`. Throws TrustError when the private key
    // is not the chain's last key, the new key was used before, or the chain is full.
    void Append(std::string_view fromPrivatePem, std::string_view toPublicKeyHex);

    // The first `steps` steps (all of them when there are fewer).
    RotationChain Prefix(size_t steps) const;
    // True when this chain's first steps are exactly `other`'s steps (and the package is the same).
    bool Extends(const RotationChain& other) const;

    const std::string& PackageName() const { return packageName_; }
    const std::vector<RotationStep>& Steps() const { return steps_; }
    size_t Size() const { return steps_.size(); }
    // Id of the last key of the chain ("" without steps).
    std::string LastKeyId() const;

private:
    void Validate(std::string_view source) const;
    std::string packageName_;
    std::vector<RotationStep> steps_;
};

}  // namespace Assets
