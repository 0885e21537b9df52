// The trust formats: version records, rotation chains, trust roots and the accepted state. What
// each accepts, that every rejection names the file and the reason, and which signatures count.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "platform/assets/FreshnessState.h"
#include "platform/assets/ManifestSignature.h"
#include "platform/assets/PackageManifest.h"
#include "platform/assets/RotationChain.h"
#include "platform/assets/TrustError.h"
#include "platform/assets/TrustRoot.h"
#include "platform/assets/TrustedKeys.h"
#include "platform/assets/VersionRecord.h"
#include "tests/assets/TestSupport.h"

using Assets::ManifestSignature;
using Assets::RotationChain;
using Assets::TrustError;
using Assets::TrustedKeys;
using Assets::TrustRoot;
using Assets::VersionRecord;
using testing::HasSubstr;

namespace {

// Each member is computed from the one above it, so their order must stay. Every Key made this way
// is a new random pair, which is why the tests that need a fresh key simply write Key().
struct Key {
    ManifestSignature::KeyPair pair = ManifestSignature::GenerateKeyPair();
    std::string raw = ManifestSignature::PublicKeyFromPem(pair.publicPem);
    std::string id = ManifestSignature::KeyId(raw);
};

// Generated on first use and then kept, so the tests can compare its id and raw form across calls.
// KeyA, KeyB and KeyC have separate statics and therefore differ.
const Key& KeyA() {
    static const Key key;
    return key;
}
const Key& KeyB() {
    static const Key key;
    return key;
}
const Key& KeyC() {
    static const Key key;
    return key;
}

// A well-formed record whose values the tests build on: the hash is 64 lower-case hex digits, and
// the issue time is the lower bound for the expiry cases. Sign also fills in the signer, which is
// not set here but is read back as the key's id.
VersionRecord SignedRecord(const Key& key, uint64_t sequence = 7, std::optional<int64_t> expires = std::nullopt) {
    VersionRecord record;
    record.package = "GameRes";
    record.version = "v2";
    record.sequence = sequence;
    record.issued = 1717200000;
    record.expires = expires;
    record.manifestSha256 = std::string(64, 'a');
    record.Sign(key.pair.privatePem);
    return record;
}

// The JSON text (one member per line, as the writers put it) with one member's value replaced,
// or its line dropped when `value` is empty.
std::string WithMember(const std::string& json, const std::string& member, const std::string& value) {
    // The two leading spaces and the colon are part of the search, so the name is matched as an
    // indented member and not inside some value.
    const std::string key = "  \"" + member + "\": ";
    const size_t at = json.find(key);
    if (at == std::string::npos) {
        ADD_FAILURE() << "no member " << member;
        return json;
    }
    const size_t lineEnd = json.find('\n', at);
    // The line goes together with its own comma. The member must not be the last one, or the line
    // before it would end in a stray comma.
    if (value.empty()) return json.substr(0, at) + json.substr(lineEnd + 1);
    // The old comma is kept so that the text stays valid JSON: "sequence": 7, becomes "sequence":
    // 0, for the value 0. The value goes in as it stands, so text has to bring its own quotes.
    const bool comma = json[lineEnd - 1] == ',';
    return json.substr(0, at + key.size()) + value + (comma ? "," : "") + json.substr(lineEnd);
}

// Line breaks as JSON escapes.
std::string Escaped(std::string text) {
    // The search goes on behind the two characters just put in, a backslash and an n.
    for (size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 2)) text.replace(at, 1, "\\n");
    return text;
}

// Runs `parse` and expects a TrustError whose message holds both `source` and `reason`. An
// exception of another type is not caught here and fails the test by itself. The label tells the
// cases of a table apart.
template <class Parse>
void ExpectRejected(const char* label, Parse parse, const std::string& source, const std::string& reason) {
    try {
        parse();
        ADD_FAILURE() << label << ": accepted";
    } catch (const TrustError& e) {
        EXPECT_THAT(e.what(), HasSubstr(source)) << label;
        EXPECT_THAT(e.what(), HasSubstr(reason)) << label;
    }
}

}  // namespace

// Signs a record, sends it through JSON and verifies what was read, so the signature must survive
// the round trip. The table then alters the parsed record or the root, one thing at a time.
TEST(VersionRecordTest, ASignedRecordReadsBackAndVerifiesUnderItsKeyOnly) {
    const auto record = SignedRecord(KeyA(), 7, 1718409600);
    const auto read = VersionRecord::Parse(record.ToJson(), "cdn/GameRes.record.json");
    EXPECT_EQ(read.version, "v2");
    EXPECT_EQ(read.sequence, 7u);
    EXPECT_EQ(read.expires, 1718409600);
    EXPECT_EQ(read.signer, KeyA().id);
    EXPECT_NO_THROW(read.Verify(TrustedKeys(TrustRoot({KeyA().raw})), "src"));
    EXPECT_NO_THROW(read.Verify(TrustedKeys(TrustRoot({KeyB().raw, KeyA().raw})), "src")) << "a root of two keys";

    // The first case leaves the record alone and changes only the root, so the refusal is about
    // trust. The next four keep the true signer trusted, so that only the changed field can spoil
    // the signature. In the last one both keys are trusted and the claimed id is found, but the
    // signature was made by A and fails under B's key.
    struct Case {
        const char* label;
        std::function<void(VersionRecord&)> change;
        std::vector<std::string> root;
        const char* reason;
    } cases[] = {
        {"another key's app", [](VersionRecord&) {}, {KeyB().raw}, "which this app does not trust"},
        {"sequence raised after signing", [](VersionRecord& r) { r.sequence = 8; }, {KeyA().raw}, "signature check failed"},
        {"expiry dropped after signing", [](VersionRecord& r) { r.expires.reset(); }, {KeyA().raw}, "signature check failed"},
        {"version changed after signing", [](VersionRecord& r) { r.version = "v1"; }, {KeyA().raw}, "signature check failed"},
        {"manifest changed after signing", [](VersionRecord& r) { r.manifestSha256[0] = 'b'; }, {KeyA().raw}, "signature check failed"},
        {"signer claims another trusted key", [](VersionRecord& r) { r.signer = KeyB().id; }, {KeyA().raw, KeyB().raw},
         "signature check failed"},
    };
    for (const auto& c : cases) {
        // Each case starts from a fresh copy, so the changes do not add up.
        auto changed = read;
        c.change(changed);
        ExpectRejected(c.label, [&] { changed.Verify(TrustedKeys(TrustRoot(c.root)), "cdn/GameRes.record.json"); },
                       "cdn/GameRes.record.json", c.reason);
    }
}

TEST(VersionRecordTest, BadRecordsNameTheFileAndTheMember) {
    // The record has an expiry because WithMember can only replace a member that is present.
    const std::string good = SignedRecord(KeyA(), 7, 1718409600).ToJson();
    // Parse is given no keys, so the signature, which no longer fits after a replacement, does not
    // hide the member's own error. Several numbers sit just past a limit: 9223372036854775808 is
    // 2^63, 253402300800 is one second after the year 9999, 1717199999 is one second before the
    // issue time and 33 is one above the 32 rotations allowed. Where the reason is just the file
    // name, the wording of the failure is left open.
    struct Case {
        const char* label;
        std::string bytes;
        const char* reason;
    } cases[] = {
        {"not JSON", "v2\n", "GameRes.record.json"},
        {"truncated", good.substr(0, good.size() / 2), "GameRes.record.json"},
        {"empty", "", "GameRes.record.json"},
        {"oversized", good + std::string(5000, ' '), "larger than 4096 bytes"},
        {"an array", "[1]", "not an object"},
        {"another format", WithMember(good, "format", "2"), "unsupported format"},
        {"sequence missing", WithMember(good, "sequence", ""), "\"sequence\" is missing"},
        {"sequence zero", WithMember(good, "sequence", "0"), "\"sequence\" must be an integer from 1"},
        {"sequence negative", WithMember(good, "sequence", "-3"), "\"sequence\" must be an integer"},
        {"sequence past 2^63-1", WithMember(good, "sequence", "9223372036854775808"), "\"sequence\" must be an integer"},
        {"sequence past 2^64", WithMember(good, "sequence", "18446744073709551616"), "GameRes.record.json"},
        {"sequence as text", WithMember(good, "sequence", "\"7\""), "\"sequence\" must be an integer"},
        {"sequence with a fraction", WithMember(good, "sequence", "7.5"), "\"sequence\" must be an integer"},
        {"expiry garbage", WithMember(good, "expires", "\"soon\""), "\"expires\" must be an integer"},
        {"expiry after 9999", WithMember(good, "expires", "253402300800"), "\"expires\" must be an integer"},
        {"expiry before issue", WithMember(good, "expires", "1717199999"), "\"expires\" must be UTC seconds after"},
        {"issued zero", WithMember(good, "issued", "0"), "\"issued\" must be an integer"},
        {"version that is a path", WithMember(good, "version", "\"../v1\""), "invalid version"},
        {"package that is a path", WithMember(good, "package", "\"a/b\""), "invalid package"},
        {"manifest hash upper case", WithMember(good, "manifest", "\"" + std::string(64, 'A') + "\""), "\"manifest\" must be 64"},
        {"signer too short", WithMember(good, "signer", "\"abc\""), "\"signer\" must be 64"},
        {"signature not text", WithMember(good, "signature", "null"), "\"signature\" must be 128"},
        {"rotations beyond the chain limit", WithMember(good, "rotations", "33"), "\"rotations\" must be an integer from 0 to 32"},
    };
    // The source is a URL with its query, and the message must repeat it whole.
    for (const auto& c : cases)
        ExpectRejected(c.label, [&] { VersionRecord::Parse(c.bytes, "https://cdn/GameRes.record.json?t=1"); },
                       "https://cdn/GameRes.record.json?t=1", c.reason);
}

// The expiry is the first second at which the record no longer counts: 1718409599 passes and
// 1718409600 is refused. A record without an expiry passes even at MaxTime, the latest time
// allowed.
TEST(VersionRecordTest, ExpiryIsNamedAndTheEdgeCounts) {
    const auto record = SignedRecord(KeyA(), 7, 1718409600);
    EXPECT_NO_THROW(record.CheckNotExpired(1718409599, "src"));
    ExpectRejected("at the expiry", [&] { record.CheckNotExpired(1718409600, "cdn/GameRes.record.json"); },
                   "cdn/GameRes.record.json", "expired at 2024-06-15T00:00:00Z");
    EXPECT_NO_THROW(SignedRecord(KeyA()).CheckNotExpired(VersionRecord::MaxTime, "src")) << "no expiry: never";
    EXPECT_EQ(VersionRecord::FormatUtc(VersionRecord::MaxTime), "9999-12-31T23:59:59Z");
}

// Builds the line A to B to C, where each step is signed by the key it replaces, and follows it
// from different trust roots.
TEST(RotationChainTest, AppsFollowTheLineFromWhereTheirRootJoinsIt) {
    RotationChain chain("GameRes", {});
    chain.Append(KeyA().pair.privatePem, KeyB().raw);
    chain.Append(KeyB().pair.privatePem, KeyC().raw);
    const auto read = RotationChain::Parse(chain.ToJson(), "cdn/GameRes.rotation.json");
    ASSERT_EQ(read.Size(), 2u);
    EXPECT_EQ(read.LastKeyId(), KeyC().id);

    // `steps` says how much of the chain the app sees. An app shipped with B passes over the step
    // from A and takes only B to C, so B is retired for it. One shipped with A and B retires both
    // and ends with C alone. With 0 steps the root stays as shipped.
    struct Case {
        const char* label;
        std::vector<std::string> root;
        size_t steps;
        std::vector<std::string> trusted, retired;
    } cases[] = {
        {"shipped with A, both steps", {KeyA().raw}, 2, {KeyC().id}, {KeyA().id, KeyB().id}},
        {"shipped with A, first step only", {KeyA().raw}, 1, {KeyB().id}, {KeyA().id}},
        {"shipped with B: the step from A is not its own", {KeyB().raw}, 2, {KeyC().id}, {KeyB().id}},
        {"shipped with A and B", {KeyA().raw, KeyB().raw}, 2, {KeyC().id}, {KeyA().id, KeyB().id}},
        {"shipped with an unrelated key", {KeyC().raw}, 0, {KeyC().id}, {}},
    };
    for (const auto& c : cases) {
        const auto keys = TrustedKeys::Follow(TrustRoot(c.root), read.Prefix(c.steps), "src");
        // Sorted because Ids() is compared element by element and the key ids are random, so the
        // order written in the table means nothing.
        auto expected = c.trusted;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(keys.Ids(), expected) << c.label;
        for (const auto& id : c.retired) EXPECT_TRUE(keys.IsRetired(id)) << c.label;
    }

    // The tool refuses a step from a key that is not the last one, and a key that comes back.
    ExpectRejected("not the last key", [&] { chain.Prefix(2).Append(KeyA().pair.privatePem, Key().raw); }, "the key",
                   "is not the last key");
    // C is the last key and may sign the next step, so the return of A is the one thing left to
    // refuse.
    ExpectRejected("retired key back", [&] { chain.Prefix(2).Append(KeyC().pair.privatePem, KeyA().raw); }, "new rotation",
                   "a retired key cannot come back");
}

// Parse has to refuse chains that are damaged or do not link up. Signatures are tested separately
// at the end through Follow, which has the trust root needed to check them.
TEST(RotationChainTest, BadChainsAndForgedStepsAreRefused) {
    RotationChain chain("GameRes", {});
    chain.Append(KeyA().pair.privatePem, KeyB().raw);
    chain.Append(KeyB().pair.privatePem, KeyC().raw);
    const std::string good = chain.ToJson();
    auto steps = chain.Steps();
    // Changes one field of one step in a copy and writes the JSON by hand, since Append would
    // itself refuse steps such as a return to A. `i` counts from 0, while the messages count
    // rotations from 1, so replace(1, ...) is reported as rotation 2.
    auto replace = [&](size_t i, auto field, std::string value) {
        auto changed = steps;
        changed[i].*field = std::move(value);
        std::string out = "{\"format\": 1, \"package\": \"GameRes\", \"rotations\": [";
        for (size_t k = 0; k < changed.size(); ++k)
            out += (k ? "," : "") + std::string("{\"from\": \"") + changed[k].from + "\", \"to\": \"" + changed[k].to +
                   "\", \"signature\": \"" + changed[k].signature + "\"}";
        return out + "]}";
    };
    // One step more than the limit of 32, all copies of the first. The copies do not link up
    // either, so the expected message requires the count to be checked before the links. The
    // closing brackets are added in the table.
    std::string many = "{\"format\": 1, \"package\": \"GameRes\", \"rotations\": [";
    for (int i = 0; i < 33; ++i)
        many += std::string(i ? "," : "") + "{\"from\": \"" + steps[0].from + "\", \"to\": \"" + steps[0].to +
                "\", \"signature\": \"" + steps[0].signature + "\"}";
    // The 64 e's have the form of a key, so that case gets past the digit check and fails on the
    // link to the step before. The step back to A links correctly and fails only because A is
    // already retired.
    struct Case {
        const char* label;
        std::string bytes;
        const char* reason;
    } cases[] = {
        {"truncated", good.substr(0, good.size() - 20), "GameRes.rotation.json"},
        {"oversized", good + std::string(70000, ' '), "larger than 65536 bytes"},
        {"no rotations member", R"({"format": 1, "package": "GameRes"})", "\"rotations\" must be an array"},
        {"more than 32 steps", many + "]}", "more than 32 rotations"},
        {"a step that is no object", R"({"format": 1, "package": "GameRes", "rotations": [7]})", "rotation 1 must be an object"},
        {"bad key hex", replace(0, &Assets::RotationStep::to, "xyz"), "rotation 1: \"to\" must be 64"},
        {"the second step from another key", replace(1, &Assets::RotationStep::from, std::string(64, 'e')),
         "rotation 2: \"from\" is not the key the rotation before it named"},
        {"a step back to the first key", replace(1, &Assets::RotationStep::to, KeyA().raw), "a retired key cannot come back"},
    };
    for (const auto& c : cases)
        ExpectRejected(c.label, [&] { RotationChain::Parse(c.bytes, "cdn/GameRes.rotation.json"); },
                       "cdn/GameRes.rotation.json", c.reason);

    // Well formed, but the step from the app's key was not signed by it.
    auto forged = steps;
    // This is a real signature, but B made it for the step from B to C. It has the right form, so
    // the refusal must come from checking it under A's key.
    forged[0].signature = steps[1].signature;
    ExpectRejected("forged step",
                   [&] { TrustedKeys::Follow(TrustRoot({KeyA().raw}), RotationChain("GameRes", forged), "cdn/GameRes.rotation.json"); },
                   "cdn/GameRes.rotation.json", "rotation 1 from key " + KeyA().id + ": signature does not match");
    // A step signed for another package does not move this one.
    RotationChain other("Other", {});
    // The signing key and the new key are the same as in the first step of `chain`; only the
    // package name differs. The test therefore holds only while the signature covers the package
    // name.
    other.Append(KeyA().pair.privatePem, KeyB().raw);
    ExpectRejected("another package's step",
                   [&] { TrustedKeys::Follow(TrustRoot({KeyA().raw}), RotationChain("GameRes", other.Steps()), "src"); },
                   "src", "signature does not match");
}

// A root of two keys must come back from JSON with the keys in the same order, and a single public
// PEM must give a root of that one key.
TEST(TrustRootTest, KeysAreCheckedAndALonePublicKeyIsARootOfOne) {
    const auto root = TrustRoot::Parse(TrustRoot({KeyA().raw, KeyB().raw}).ToJson(), "GameRes.trust");
    EXPECT_EQ(root.Keys(), (std::vector<std::string>{KeyA().raw, KeyB().raw}));
    EXPECT_EQ(TrustRoot::FromPublicPem(KeyA().pair.publicPem, "GameRes.pub").Keys(), std::vector<std::string>{KeyA().raw});

    // One key above the limit of 16. Each is newly generated, so the list cannot be refused for a
    // repeated key instead.
    std::string seventeen = "{\"format\": 1, \"keys\": [";
    for (int i = 0; i < 17; ++i) seventeen += std::string(i ? "," : "") + "\"" + Key().raw + "\"";
    // Keys are counted from 0 here, unlike rotations: the second copy of a repeated key is key 1.
    // The PEM has its line breaks escaped so that the JSON stays valid and the refusal is about
    // the form of the key.
    struct Case {
        const char* label;
        std::string bytes;
        const char* reason;
    } cases[] = {
        {"no keys", R"({"format": 1, "keys": []})", "lists no key"},
        {"a key twice", "{\"format\": 1, \"keys\": [\"" + KeyA().raw + "\", \"" + KeyA().raw + "\"]}", "key 1 is listed twice"},
        {"too many keys", seventeen + "]}", "more than 16 keys"},
        {"a key that is a number", R"({"format": 1, "keys": [7]})", "\"keys\" must be an array"},
        {"a short key", R"({"format": 1, "keys": ["abcd"]})", "key 0 must be 64 lower-case hex digits"},
        {"a PEM in the list", "{\"format\": 1, \"keys\": [\"" + Escaped(KeyA().pair.publicPem) + "\"]}", "key 0 must be 64"},
        {"oversized", std::string(20000, ' '), "larger than 16384 bytes"},
        {"not JSON", "-----BEGIN", "GameRes.trust"},
    };
    for (const auto& c : cases)
        ExpectRejected(c.label, [&] { TrustRoot::Parse(c.bytes, "StreamingAssets/GameRes/GameRes.trust"); },
                       "StreamingAssets/GameRes/GameRes.trust", c.reason);
    // A private PEM put in place of the public one must be refused, not turned into a root.
    ExpectRejected("private key as the lone public key", [] { TrustRoot::FromPublicPem(KeyA().pair.privatePem, "GameRes.pub"); },
                   "GameRes.pub", "not an Ed25519 public key");
}

// A state file that does not exist reads as nullopt, the normal case before anything was accepted.
// A file that exists but is damaged, or belongs to another package, must throw, so that damage is
// not mistaken for a first start.
TEST(FreshnessStateTest, TheAcceptedStateReadsBackAndRefusesDamage) {
    AssetsTest::TempDir temp;
    const std::string path = Assets::FreshnessState::PathIn(temp.Str(), "GameRes");
    EXPECT_EQ(Assets::FreshnessState::Read(path, "GameRes"), std::nullopt) << "none yet";
    Assets::FreshnessState state;
    state.package = "GameRes";
    state.sequence = 9;
    state.version = "v3";
    state.signer = KeyB().id;
    // The chain is stored along with the state and must come back step for step, signatures
    // included.
    RotationChain chain("GameRes", {});
    chain.Append(KeyA().pair.privatePem, KeyB().raw);
    state.chain = chain;
    state.Write(path);
    const auto read = Assets::FreshnessState::Read(path, "GameRes");
    ASSERT_TRUE(read);
    EXPECT_EQ(read->sequence, 9u);
    EXPECT_EQ(read->version, "v3");
    EXPECT_EQ(read->chain.Steps(), chain.Steps());
    ExpectRejected("another package's state", [&] { Assets::FreshnessState::Read(path, "Other"); }, path,
                   "the state of package GameRes");

    const std::string good = state.ToJson();
    // The first two cases expect only the path as the reason, leaving the wording open. The twenty
    // nines do not fit into 64 bits, so the number must be refused rather than wrapped to a
    // smaller sequence.
    struct Case {
        const char* label;
        std::string bytes;
        const char* reason;
    } cases[] = {
        {"truncated", good.substr(0, good.size() - 5), path.c_str()},
        {"sequence overflow", WithMember(good, "sequence", "99999999999999999999"), path.c_str()},
        {"sequence zero", WithMember(good, "sequence", "0"), "\"sequence\" must be an integer from 1"},
        {"bad signer", WithMember(good, "signer", "\"me\""), "\"signer\" must be 64"},
        {"oversized", good + std::string(70000, ' '), "too large"},
    };
    for (const auto& c : cases) {
        // WriteText replaces the whole file, so nothing of the case before remains.
        AssetsTest::WriteText(path, c.bytes);
        ExpectRejected(c.label, [&] { Assets::FreshnessState::Read(path, "GameRes"); }, path, c.reason);
    }
}

TEST(ManifestSequenceTest, TheBuildSequenceIsOptionalAndBounded) {
    // Left open on purpose: each use adds the remaining members and the closing brace.
    const std::string base = R"({"format": 1, "package": "GameRes", "version": "v1", )";
    // A manifest without the member reports 0. Since a written 0 is refused below, 0 can only mean
    // that no sequence was given.
    EXPECT_EQ(Assets::PackageManifest::Parse(base + R"("assets": []})", "m.json").Sequence(), 0u);
    EXPECT_EQ(Assets::PackageManifest::Parse(base + R"("sequence": 12, "assets": []})", "m.json").Sequence(), 12u);
    // The large number is 2^63, one past the highest allowed. 1e3 is a whole number in value, but
    // it is refused because it is not written as an integer.
    for (const std::string bad : {"0", "-1", "\"12\"", "9223372036854775808", "1e3"}) {
        // Caught by hand because ExpectRejected looks for a TrustError, while a manifest is
        // expected to throw ManifestError.
        try {
            Assets::PackageManifest::Parse(base + "\"sequence\": " + bad + R"(, "assets": []})", "m.json");
            ADD_FAILURE() << bad << ": accepted";
        } catch (const Assets::ManifestError& e) {
            EXPECT_THAT(e.what(), HasSubstr("m.json")) << bad;
        }
    }
    // Covers the writing side: a sequence passed to the constructor must appear in the JSON and
    // parse to the same number.
    const Assets::PackageManifest built("GameRes", "v1", {}, 12);
    EXPECT_EQ(Assets::PackageManifest::Parse(built.ToJson(), "m.json").Sequence(), 12u) << "written and read back";
}
