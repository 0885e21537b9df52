#pragma once
// VersionRecord: the signed statement of a package's current version, "<package>.record.json" at
// the CDN root beside the plain version file (which only clients from before records read). A
// client acts on a version only once its record verified: signed by a key it trusts, not expired,
// and with a sequence number no lower than the highest it accepted before.
//
//   {"format": 1, "package": "GameRes", "version": "v2", "sequence": 7,
//    "issued": 1717200000, "expires": 1718409600, "manifest": "<SHA-256 of the manifest file>",
//    "rotations": 1, "signer": "<key id>", "signature": "<128 hex digits>"}
//
// - sequence: 1 to MaxSequence; gameres gives every new record the highest sequence of the folder
//   plus one (builds, refreshes, rollbacks and rotations alike).
// - issued, expires: UTC seconds since 1970, at most MaxTime (9999-12-31T23:59:59Z); expires is
//   optional (freeze protection), and when present later than issued.
// - manifest: the SHA-256 of the version's manifest bytes, which binds the record to exactly one
//   manifest; the manifest carries the sequence it was built with (at most this one).
// - rotations: how many steps of the rotation file were in effect when it was signed.
// - The signature covers SigningText(), a line form of every other member, so members in any
//   order, spacing or duplicates cannot change what was signed.
//
// Parse checks the form, the limits and the names, not the signature (Verify does, under
// TrustedKeys). Any bytes are accepted; a bad record throws TrustError naming the source.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/assets/TrustedKeys.h"

namespace Assets {

struct VersionRecord {
    static constexpr int FormatVersion = 1;
    static constexpr uint64_t MaxSequence = INT64_MAX;
    static constexpr int64_t MaxTime = 253402300799;  // 9999-12-31T23:59:59Z
    static constexpr uint64_t MaxFileBytes = 4096;

    std::string package;
    std::string version;
    uint64_t sequence = 0;
    int64_t issued = 0;
    std::optional<int64_t> expires;
    std::string manifestSha256;
    uint64_t rotations = 0;
    std::string signer;     // key id
    std::string signature;  // 128 hex digits

    static VersionRecord Parse(std::string_view bytes, std::string_view source);
    // The tool: sets `signer` from the key and signs. Throws TrustError for a record that would
    // not parse, std::runtime_error for a bad key.
    void Sign(std::string_view privatePem);
    std::string ToJson() const;
    std::string SigningText() const;

    // Throws TrustError "<source>: ..." unless the signer is trusted and the signature verifies.
    void Verify(const TrustedKeys& keys, std::string_view source) const;
    // Throws TrustError "<source>: the version record of <version> expired at <UTC time>" when
    // `now` (UTC seconds) is at or past the expiry.
    void CheckNotExpired(int64_t now, std::string_view source) const;

    // "<package>.record.json".
    static std::string FileName(std::string_view packageName);
    // "2024-06-15T00:00:00Z" for UTC seconds from 0 to MaxTime.
    static std::string FormatUtc(int64_t seconds);
    // The system clock as UTC seconds since 1970 (what expiries are compared with).
    static int64_t UtcNow();

    // Every member but the signature within its limits; throws TrustError naming `source`.
    void Validate(std::string_view source) const;
};

}  // namespace Assets
