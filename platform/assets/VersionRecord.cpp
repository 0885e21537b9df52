/*
 * Reads, writes, signs and checks version records. On the reading side Parse yields a record whose
 * fields are within limits but whose signature and expiry are still unchecked, so a caller also
 * needs Verify and CheckNotExpired. On the writing side the caller fills in the fields, Sign adds
 * signer and signature, and ToJson prints the result. Both sides share Validate and SigningText,
 * so signer and verifier work on the same text.
 */
#include "platform/assets/VersionRecord.h"

#include <chrono>
#include <ctime>

#include "platform/assets/ManifestSignature.h"
#include "platform/assets/RotationChain.h"
#include "platform/assets/TrustError.h"
#include "platform/assets/VersionFile.h"
#include "platform/assets/detail/TrustJson.h"
#include "platform/text/Hex.h"

namespace Assets {

void VersionRecord::Validate(std::string_view source) const {
    const std::string src(source);
    if (!VersionFile::IsValidVersion(package))
        throw TrustError(src + ": invalid package name \"" + detail::Printable(package) + "\"");
    if (!VersionFile::IsValidVersion(version))
        throw TrustError(src + ": invalid version \"" + detail::Printable(version) + "\"");
    if (sequence < 1 || sequence > MaxSequence)
        throw TrustError(src + ": \"sequence\" must be an integer from 1 to " + std::to_string(MaxSequence));
    if (issued < 1 || issued > MaxTime)
        throw TrustError(src + ": \"issued\" must be UTC seconds from 1 to " + std::to_string(MaxTime));
    if (expires && (*expires <= issued || *expires > MaxTime))
        throw TrustError(src + ": \"expires\" must be UTC seconds after \"issued\" and at most " +
                         std::to_string(MaxTime) + " (" + FormatUtc(MaxTime) + ")");
    if (!Text::IsLowerHex(manifestSha256, 64)) throw TrustError(src + ": \"manifest\" must be 64 lower-case hex digits");
    if (rotations > RotationChain::MaxSteps)
        throw TrustError(src + ": \"rotations\" must be at most " + std::to_string(RotationChain::MaxSteps));
    if (!Text::IsLowerHex(signer, 64)) throw TrustError(src + ": \"signer\" must be a key id (64 hex digits)");
}

VersionRecord VersionRecord::Parse(std::string_view bytes, std::string_view source) {
    const std::string src(source);
    VersionRecord record;
    detail::ReadObject(bytes, MaxFileBytes, FormatVersion, src, [&](simdjson::dom::object object) {
        record.package = detail::RequireName(object, "package", src);
        record.version = detail::RequireName(object, "version", src);
        record.sequence = *detail::ReadInteger(object, "sequence", 1, MaxSequence, false, src);
        record.issued = static_cast<int64_t>(*detail::ReadInteger(object, "issued", 1, MaxTime, false, src));
        // The one member that may be absent: the other integers are dereferenced at once, while
        // this result is tested first and otherwise leaves expires empty.
        if (auto expires = detail::ReadInteger(object, "expires", 1, MaxTime, true, src))
            record.expires = static_cast<int64_t>(*expires);
        record.manifestSha256 = detail::RequireHex(object, "manifest", 64, src);
        record.rotations = *detail::ReadInteger(object, "rotations", 0, RotationChain::MaxSteps, false, src);
        record.signer = detail::RequireHex(object, "signer", 64, src);
        record.signature = detail::RequireHex(object, "signature", 128, src);
    });
    // The reads above check issued and expires separately; their order is checked here. With both
    // at 1717200000 each is in range, yet Validate throws because expires is not later.
    record.Validate(source);
    return record;
}

// Signer and verifier must build this text byte for byte alike, so changing a label, the order or
// a line break invalidates existing signatures. A missing expiry is written as "none", so adding
// or removing one changes the text too.
std::string VersionRecord::SigningText() const {
    return "tarmac version record 1\npackage " + package + "\nversion " + version + "\nsequence " +
           std::to_string(sequence) + "\nissued " + std::to_string(issued) + "\nexpires " +
           (expires ? std::to_string(*expires) : std::string("none")) + "\nmanifest " + manifestSha256 +
           "\nrotations " + std::to_string(rotations) + "\nsigner " + signer + "\n";
}

void VersionRecord::Sign(std::string_view privatePem) {
    // The signer has to be set first: Validate refuses an empty one, and SigningText includes it,
    // so setting it after signing would make the signature fail.
    signer = ManifestSignature::KeyId(ManifestSignature::PublicKeyOfPrivate(privatePem));
    Validate("new version record");
    // Line breaks are cut off the end because ToJson puts the signature inside a JSON string,
    // where a raw line break is not allowed.
    signature = ManifestSignature::Sign(SigningText(), privatePem);
    while (!signature.empty() && signature.back() == '\n') signature.pop_back();
}

std::string VersionRecord::ToJson() const {
    // Values go in unescaped, which relies on the names having passed Validate: the characters it
    // allows include no quote, backslash or control character.
    std::string out = "{\n  \"format\": 1,\n  \"package\": \"" + package + "\",\n  \"version\": \"" + version +
                      "\",\n  \"sequence\": " + std::to_string(sequence) + ",\n  \"issued\": " + std::to_string(issued) +
                      ",\n";
    if (expires) out += "  \"expires\": " + std::to_string(*expires) + ",\n";
    out += "  \"manifest\": \"" + manifestSha256 + "\",\n  \"rotations\": " + std::to_string(rotations) +
           ",\n  \"signer\": \"" + signer + "\",\n  \"signature\": \"" + signature + "\"\n}\n";
    return out;
}

void VersionRecord::Verify(const TrustedKeys& keys, std::string_view source) const {
    keys.Verify(SigningText(), signature, signer, source);
}

void VersionRecord::CheckNotExpired(int64_t now, std::string_view source) const {
    // The expiry second itself counts as expired: with expires at 1718409600, a now of 1718409599
    // passes and 1718409600 throws. A record without an expiry passes at any time.
    if (expires && now >= *expires)
        throw TrustError(std::string(source) + ": the version record of " + version + " (sequence " +
                         std::to_string(sequence) + ") expired at " + FormatUtc(*expires));
}

std::string VersionRecord::FileName(std::string_view packageName) { return std::string(packageName) + ".record.json"; }

std::string VersionRecord::FormatUtc(int64_t seconds) {
    // Clamping keeps the year at four digits, so the text is 20 characters and fits the buffer
    // below; -5 prints as 1970-01-01T00:00:00Z.
    const std::time_t t = static_cast<std::time_t>(seconds < 0 ? 0 : (seconds > MaxTime ? MaxTime : seconds));
    std::tm utc{};
    if (!gmtime_r(&t, &utc)) return std::to_string(seconds);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return text;
}

int64_t VersionRecord::UtcNow() {
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

}  // namespace Assets
