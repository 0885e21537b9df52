/*
 * Builds, extends and compares a package's line of signing keys. Parse, the constructor with steps
 * and Append each end in Validate, which checks form and linkage but no signature. A step holds
 * the retired key as an id and its successor as a raw public key, so linking two steps means
 * hashing the earlier one's "to" with KeyId first. Append signs the text that SigningText builds,
 * and a verifier has to rebuild that text byte for byte.
 */
#include "platform/assets/RotationChain.h"

#include <set>

#include "platform/assets/ManifestSignature.h"
#include "platform/assets/TrustError.h"
#include "platform/assets/VersionFile.h"
#include "platform/assets/detail/TrustJson.h"
#include "platform/text/Hex.h"

namespace Assets {

RotationChain::RotationChain(std::string packageName, std::vector<RotationStep> steps, std::string_view source)
    : packageName_(std::move(packageName)), steps_(std::move(steps)) {
    Validate(source);
}

void RotationChain::Validate(std::string_view source) const {
    const std::string src(source);
    if (!VersionFile::IsValidVersion(packageName_))
        throw TrustError(src + ": invalid package name \"" + detail::Printable(packageName_) + "\"");
    if (steps_.size() > MaxSteps) throw TrustError(src + ": more than " + std::to_string(MaxSteps) + " rotations");
    std::set<std::string> keys;  // ids of every key of the line
    for (size_t i = 0; i < steps_.size(); ++i) {
        const auto& step = steps_[i];
        const std::string where = src + ": rotation " + std::to_string(i + 1);
        if (!Text::IsLowerHex(step.from, 64)) throw TrustError(where + ": \"from\" must be a key id (64 hex digits)");
        if (!Text::IsLowerHex(step.to, ManifestSignature::PublicKeyHexDigits))
            throw TrustError(where + ": \"to\" must be a public key (64 hex digits)");
        if (!Text::IsLowerHex(step.signature, 128))
            throw TrustError(where + ": \"signature\" must be 128 hex digits");
        // The earlier "to" passed its hex check in the previous pass of the loop, so KeyId gets a
        // well-formed key here.
        if (i > 0 && step.from != ManifestSignature::KeyId(steps_[i - 1].to))
            throw TrustError(where + ": \"from\" is not the key the rotation before it named");
        // Only the first "from" needs adding, since each later one equals the id of an earlier
        // "to". With K0 -> K1 -> K0, the set holds K0 and K1 after step 1, so step 2 fails on K0.
        if (i == 0) keys.insert(step.from);
        if (!keys.insert(ManifestSignature::KeyId(step.to)).second)
            throw TrustError(where + ": the new key was used before (a retired key cannot come back)");
    }
}

RotationChain RotationChain::Parse(std::string_view bytes, std::string_view source) {
    const std::string src(source);
    RotationChain chain;
    detail::ReadObject(bytes, MaxFileBytes, FormatVersion, src, [&](simdjson::dom::object object) {
        chain.packageName_ = detail::RequireName(object, "package", src);
        chain.steps_ = detail::ReadRotationSteps(object, src);
    });
    // The default constructor checks nothing, so a parsed chain must pass through here before it
    // is returned.
    chain.Validate(source);
    return chain;
}

std::string RotationChain::ToJson() const {
    std::string out = "{\n  \"format\": 1,\n  \"package\": \"" + packageName_ + "\",\n";
    detail::AppendRotationSteps(out, steps_, "  ");
    out += "\n}\n";
    return out;
}

std::string RotationChain::FileName(std::string_view packageName) { return std::string(packageName) + ".rotation.json"; }

std::string RotationChain::SigningText(std::string_view packageName, size_t number, std::string_view from,
                                       std::string_view to) {
    // Changing any byte, the last newline included, invalidates the signatures of existing chains.
    return "tarmac key rotation 1\npackage " + std::string(packageName) + "\nstep " + std::to_string(number) +
           "\nfrom " + std::string(from) + "\nto " + std::string(to) + "\n";
}

void RotationChain::Append(std::string_view fromPrivatePem, std::string_view toPublicKeyHex) {
    const std::string fromId = ManifestSignature::KeyId(ManifestSignature::PublicKeyOfPrivate(fromPrivatePem));
    // An empty chain has no last key to match, so whichever key signs first becomes its start.
    if (!steps_.empty() && fromId != LastKeyId())
        throw TrustError("the key " + fromId + " is not the last key of the rotation chain (" + LastKeyId() + ")");
    if (steps_.size() >= MaxSteps) throw TrustError("the rotation chain is full (" + std::to_string(MaxSteps) + " rotations)");
    RotationStep step{fromId, std::string(toPublicKeyHex), ""};
    // Step numbers count from 1: a chain of two steps signs "step 3" next. Trailing newlines come
    // off the result because Validate wants exactly 128 hex digits.
    std::string signature = ManifestSignature::Sign(SigningText(packageName_, steps_.size() + 1, step.from, step.to),
                                                    fromPrivatePem);
    while (!signature.empty() && signature.back() == '\n') signature.pop_back();
    step.signature = std::move(signature);
    // The new step goes into a copy that the constructor validates. A malformed or reused key
    // throws before the assignment, so this chain stays as it was.
    auto steps = steps_;
    steps.push_back(std::move(step));
    *this = RotationChain(packageName_, std::move(steps), "new rotation");
}

RotationChain RotationChain::Prefix(size_t steps) const {
    RotationChain out = *this;
    // Cutting steps off the end keeps the line valid, so no new check is needed. Of five steps,
    // Prefix(2) keeps two and Prefix(9) keeps five.
    if (out.steps_.size() > steps) out.steps_.resize(steps);
    return out;
}

bool RotationChain::Extends(const RotationChain& other) const {
    // A chain without steps is extended by every chain, before package names are compared.
    if (other.steps_.empty()) return true;
    if (other.packageName_ != packageName_ || other.steps_.size() > steps_.size()) return false;
    for (size_t i = 0; i < other.steps_.size(); ++i)
        if (!(steps_[i] == other.steps_[i])) return false;
    return true;
}

std::string RotationChain::LastKeyId() const {
    return steps_.empty() ? std::string() : ManifestSignature::KeyId(steps_.back().to);
}

}  // namespace Assets
