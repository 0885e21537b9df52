/*
 * Reads, checks and writes the list of public keys an app starts its trust from. Parse fills an
 * empty root and then validates it, while FromPublicPem goes through the public constructor, so
 * both apply the same rules. The private default constructor keeps outside callers from making a
 * root without keys.
 */
#include "platform/assets/TrustRoot.h"

#include <set>

#include "platform/assets/ManifestSignature.h"
#include "platform/assets/TrustError.h"
#include "platform/assets/detail/TrustJson.h"
#include "platform/text/Hex.h"

namespace Assets {

TrustRoot::TrustRoot(std::vector<std::string> publicKeys) : keys_(std::move(publicKeys)) { Validate("trust root"); }

void TrustRoot::Validate(std::string_view source) const {
    const std::string src(source);
    if (keys_.empty()) throw TrustError(src + ": the trust root lists no key");
    if (keys_.size() > MaxKeys) throw TrustError(src + ": more than " + std::to_string(MaxKeys) + " keys");
    std::set<std::string> seen;
    for (size_t i = 0; i < keys_.size(); ++i) {
        if (!Text::IsLowerHex(keys_[i], ManifestSignature::PublicKeyHexDigits))
            throw TrustError(src + ": key " + std::to_string(i) + " must be 64 lower-case hex digits");
        // Comparing text is enough to find duplicates, because the check above admits one spelling
        // of each key, in lower case.
        if (!seen.insert(keys_[i]).second) throw TrustError(src + ": key " + std::to_string(i) + " is listed twice");
    }
}

TrustRoot TrustRoot::Parse(std::string_view bytes, std::string_view source) {
    const std::string src(source);
    TrustRoot root;
    detail::ReadObject(bytes, MaxFileBytes, FormatVersion, src, [&](simdjson::dom::object object) {
        simdjson::dom::array keys;
        if (object["keys"].get_array().get(keys) != simdjson::SUCCESS)
            throw TrustError(src + ": \"keys\" must be an array of public keys");
        for (auto item : keys) {
            std::string_view key;
            // The size is tested before adding, so this loop stops at an 18th entry. Exactly 17
            // entries get through and are refused by Validate, whose limit is 16.
            if (item.get_string().get(key) != simdjson::SUCCESS || root.keys_.size() > MaxKeys)
                throw TrustError(src + ": \"keys\" must be an array of at most " + std::to_string(MaxKeys) +
                                 " public keys (64 hex digits each)");
            root.keys_.emplace_back(key);
        }
    });
    // Key form, duplicates and an empty array are not checked in the loop above, so this call must
    // stay.
    root.Validate(source);
    return root;
}

TrustRoot TrustRoot::FromPublicPem(std::string_view pem, std::string_view source) {
    try {
        // Constructing inside the try gives validation errors the source name too; they then read
        // "<source>: trust root: <reason>".
        return TrustRoot({ManifestSignature::PublicKeyFromPem(pem)});
    } catch (const std::exception& e) {
        throw TrustError(std::string(source) + ": " + e.what());
    }
}

std::string TrustRoot::ToJson() const {
    // The format number is written out here and must change together with FormatVersion, which
    // Parse passes to ReadObject.
    std::string out = "{\n  \"format\": 1,\n  \"keys\": [";
    // The comma goes before each key but the first, so none trails the last one, which JSON would
    // not allow.
    for (size_t i = 0; i < keys_.size(); ++i) out += (i ? ",\n    \"" : "\n    \"") + keys_[i] + "\"";
    out += "\n  ]\n}\n";
    return out;
}

std::string TrustRoot::FileName(std::string_view packageName) { return std::string(packageName) + ".trust"; }

std::string TrustRoot::PublicKeyFileName(std::string_view packageName) { return std::string(packageName) + ".pub"; }

}  // namespace Assets
