// Version file, manifest and signature readers: what they accept, and that every rejection names
// the source and the reason.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/assets/ManifestSignature.h"
#include "platform/assets/PackageManifest.h"
#include "platform/assets/PatchFormat.h"
#include "platform/assets/Sha256.h"
#include "platform/assets/VersionFile.h"
#include "platform/assets/detail/ContentRange.h"
#include "tests/assets/TestSupport.h"

using Assets::ManifestError;
using Assets::PackageManifest;
using Assets::VersionFile;
using testing::HasSubstr;

namespace {

const std::string Hash(64, 'a');

std::string Manifest(const std::string& version, const std::string& fileName, const std::string& extra = "") {
    return R"({"format": 1, "package": "GameRes", "version": ")" + version +
           R"(", "assets": [{"address": "Assets/GameRes/a.txt", "file": ")" + fileName + R"(", "size": 3, "sha256": ")" +
           Hash + "\"}" + extra + "]}";
}

}  // namespace

TEST(VersionFileTest, AcceptsVersionsWithSurroundingWhiteSpace) {
    struct Case {
        const char* label;
        std::string bytes;
        std::string version;
    } cases[] = {
        {"plain", "v1", "v1"},
        {"trailing line break", "2024.06.01-2\n", "2024.06.01-2"},
        {"crlf and spaces", "  build_7\r\n", "build_7"},
        {"byte-order mark", "\xEF\xBB\xBFv3", "v3"},
        {"64 characters", std::string(64, 'x'), std::string(64, 'x')},
    };
    for (const auto& c : cases) EXPECT_EQ(VersionFile::Parse(c.bytes, "src"), c.version) << c.label;
}

TEST(VersionFileTest, RejectsVersionsThatCouldBecomeUnsafePaths) {
    struct Case {
        const char* label;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"white space only", " \n"},
        {"parent folder", ".."},
        {"current folder", "."},
        {"slash", "v1/../../x"},
        {"backslash", "v1\\x"},
        {"inner space", "v 1"},
        {"NUL", std::string("v1\0x", 4)},
        {"too long", std::string(65, 'x')},
        {"two lines", "v1\nv2"},
        {"non-ASCII", "v\xC3\xA9"},
    };
    for (const auto& c : cases) {
        try {
            VersionFile::Parse(c.bytes, "http://cdn/GameRes.version");
            ADD_FAILURE() << c.label << ": accepted";
        } catch (const Assets::VersionFileError& e) {
            EXPECT_THAT(e.what(), HasSubstr("http://cdn/GameRes.version")) << c.label;
        }
    }
}

TEST(PackageManifestTest, RoundTripsThroughItsJsonForm) {
    PackageManifest original("GameRes", "v2",
                             {{"Assets/GameRes/hotfix/hotfix_list.txt", Hash + ".txt", 12, Hash},
                              {"Assets/GameRes/\"quoted\"\\name\n.bin", std::string(64, 'b'), 0, std::string(64, 'b')}});
    auto parsed = PackageManifest::Parse(original.ToJson(), "m");
    EXPECT_EQ(parsed.PackageName(), "GameRes");
    EXPECT_EQ(parsed.Version(), "v2");
    EXPECT_EQ(parsed.Entries(), original.Entries());
    ASSERT_TRUE(parsed.Find("Assets/GameRes/hotfix/hotfix_list.txt"));
    EXPECT_EQ(parsed.Find("Assets/GameRes/hotfix/hotfix_list.txt")->fileName, Hash + ".txt");
    EXPECT_FALSE(parsed.Find("assets/gameres/hotfix/hotfix_list.txt")) << "addresses are case-sensitive";
    EXPECT_EQ(parsed.TotalBytes(), 12u);
}

TEST(PackageManifestTest, RejectsEntriesThatWouldEscapeTheCacheOrAreMalformed) {
    struct Case {
        const char* label;
        std::string json;
        const char* reason;
    } cases[] = {
        {"parent segment in file", Manifest("v1", "../../etc/passwd"), "unsafe file name"},
        {"bare parent", Manifest("v1", ".."), "unsafe file name"},
        {"absolute file", Manifest("v1", "/tmp/x"), "unsafe file name"},
        {"nested file", Manifest("v1", "sub/x.bin"), "unsafe file name"},
        {"backslash file", Manifest("v1", "..\\\\x"), "unsafe file name"},
        {"empty file", Manifest("v1", ""), "unsafe file name"},
        {"drive letter", Manifest("v1", "C:x"), "unsafe file name"},
        // Characters an address would carry differently (query, fragment, escape, line break,
        // space): a file name must reach the CDN exactly as published.
        {"question mark in file", Manifest("v1", "x?y.bin"), "unsafe file name"},
        {"hash sign in file", Manifest("v1", "x#y.bin"), "unsafe file name"},
        {"percent sign in file", Manifest("v1", "x%2e.bin"), "unsafe file name"},
        {"line break in file", Manifest("v1", "x\\ny.bin"), "unsafe file name"},
        {"space in file", Manifest("v1", "x y.bin"), "unsafe file name"},
        {"non-ASCII file", Manifest("v1", "\u00e9.bin"), "unsafe file name"},
        {"version with separator", Manifest("v1/../..", "x.bin"), "invalid version"},
        {"version parent", Manifest("..", "x.bin"), "invalid version"},
        {"empty version", Manifest("", "x.bin"), "invalid version"},
        {"duplicate address",
         Manifest("v1", "x.bin", R"(, {"address": "Assets/GameRes/a.txt", "file": "y", "size": 1, "sha256": ")" + Hash + "\"}"),
         "duplicate address"},
        {"upper-case hash", R"({"format":1,"package":"GameRes","version":"v1","assets":[{"address":"a","file":"f","size":1,"sha256":")" +
                                std::string(64, 'A') + "\"}]}",
         "sha256"},
        {"short hash", R"({"format":1,"package":"GameRes","version":"v1","assets":[{"address":"a","file":"f","size":1,"sha256":"abc"}]})",
         "sha256"},
        {"negative size", R"({"format":1,"package":"GameRes","version":"v1","assets":[{"address":"a","file":"f","size":-1,"sha256":")" + Hash + "\"}]}",
         "size"},
        {"size as text", R"({"format":1,"package":"GameRes","version":"v1","assets":[{"address":"a","file":"f","size":"1","sha256":")" + Hash + "\"}]}",
         "size"},
        {"huge size", R"({"format":1,"package":"GameRes","version":"v1","assets":[{"address":"a","file":"f","size":18446744073709551615,"sha256":")" + Hash + "\"}]}",
         "size too large"},
        {"empty address", R"({"format":1,"package":"GameRes","version":"v1","assets":[{"address":"","file":"f","size":1,"sha256":")" + Hash + "\"}]}",
         "address"},
        {"unknown format", R"({"format":2,"package":"GameRes","version":"v1","assets":[]})", "format"},
        {"assets not an array", R"({"format":1,"package":"GameRes","version":"v1","assets":{}})", "assets"},
        {"not an object", "[1,2]", "not an object"},
        {"truncated", Manifest("v1", "x.bin").substr(0, 40), ""},
        {"not JSON", "\x01\x02garbage", ""},
        {"invalid UTF-8", "{\"format\":1,\"package\":\"G\xff\"}", ""},
    };
    for (const auto& c : cases) {
        try {
            PackageManifest::Parse(c.json, "cdn/v1/GameRes.manifest.json");
            ADD_FAILURE() << c.label << ": accepted";
        } catch (const ManifestError& e) {
            EXPECT_THAT(e.what(), HasSubstr("cdn/v1/GameRes.manifest.json")) << c.label;
            EXPECT_THAT(e.what(), HasSubstr(c.reason)) << c.label;
        }
    }
}

namespace {

// A manifest whose one asset lists `patches` (the JSON text of the array's items).
std::string WithPatches(const std::string& patches) {
    return R"({"format": 1, "package": "GameRes", "version": "v2", "assets": [{"address": "Assets/GameRes/a.bin", "file": ")" +
           Hash + R"(.bin", "size": 3, "sha256": ")" + Hash + R"(", "patches": [)" + patches + "]}]}";
}

std::string Patch(const std::string& from, const std::string& file = std::string(64, 'c') + ".patch", const std::string& size = "2",
                  const std::string& sha256 = std::string(64, 'c')) {
    return R"({"from": ")" + from + R"(", "file": ")" + file + R"(", "size": )" + size + R"(, "sha256": ")" + sha256 + "\"}";
}

}  // namespace

TEST(PackageManifestTest, PatchListsRoundTripAndUnknownMembersAreIgnored) {
    Assets::ManifestEntry entry{"Assets/GameRes/a.bin", Hash + ".bin", 3, Hash};
    entry.patches = {{std::string(64, 'b'), std::string(64, 'c') + ".patch", 2, std::string(64, 'c')},
                     {std::string(64, 'd'), std::string(64, 'e') + ".patch", 1, std::string(64, 'e')}};
    PackageManifest original("GameRes", "v2", {entry, {"Assets/GameRes/plain.txt", Hash + ".txt", 3, Hash}});
    const std::string json = original.ToJson();
    EXPECT_EQ(PackageManifest::Parse(json, "m").Entries(), original.Entries());
    EXPECT_EQ(json.find("patches", json.find("plain.txt")), std::string::npos) << "no empty list for unpatched assets";

    // Members this reader does not know (a newer tool's) are skipped, at every level.
    const std::string newer = R"({"format": 1, "package": "GameRes", "version": "v2", "sequence": 7, "assets": [{"address": "a", "file": "f",
        "size": 3, "sha256": ")" + Hash + R"(", "tier": "hd", "patches": [{"from": ")" + std::string(64, 'b') +
                              R"(", "file": "p.patch", "size": 2, "sha256": ")" + std::string(64, 'c') + R"(", "codec": "x"}]}]})";
    auto parsed = PackageManifest::Parse(newer, "m");
    ASSERT_EQ(parsed.Entries().size(), 1u);
    ASSERT_EQ(parsed.Entries()[0].patches.size(), 1u);
    EXPECT_EQ(parsed.Entries()[0].patches[0].fileName, "p.patch");
}

TEST(PackageManifestTest, RejectsMalformedPatchLists) {
    const std::string b(64, 'b');
    std::string many;
    for (int i = 0; i < Assets::PatchFormat::MaxPatchesPerAsset + 1; ++i)
        many += (i ? "," : "") + Patch(std::string(63, 'b') + "0123456789abcdef"[i % 16] + "", "p" + std::to_string(i));
    struct Case {
        const char* label;
        std::string json;
        const char* reason;
    } cases[] = {
        {"not an array", R"({"format": 1, "package": "GameRes", "version": "v2", "assets": [{"address": "a", "file": "f", "size": 3, "sha256": ")" +
                             Hash + R"(", "patches": {}}]})",
         "\"patches\" must be an array"},
        {"item not an object", WithPatches("1"), "patch 0 must be an object"},
        {"from not a hash", WithPatches(Patch("xyz")), "\"from\" must be 64"},
        {"from the asset's own content", WithPatches(Patch(Hash)), "own content"},
        {"file escaping the folder", WithPatches(Patch(b, "../../x.patch")), "unsafe file name"},
        {"empty patch", WithPatches(Patch(b, "p.patch", "0")), "\"size\" must be 1 to 2^40"},
        {"size as text", WithPatches(Patch(b, "p.patch", "\"2\"")), "\"size\" must be a non-negative integer"},
        {"hash not hex", WithPatches(Patch(b, "p.patch", "2", "nothex")), "\"sha256\" must be 64"},
        {"two patches from one content", WithPatches(Patch(b) + "," + Patch(b, "q.patch")), "a second patch from the same content"},
        {"too many", WithPatches(many), "more than 16 patches"},
    };
    for (const auto& c : cases) {
        try {
            PackageManifest::Parse(c.json, "cdn/v2/GameRes.manifest.json");
            ADD_FAILURE() << c.label << ": accepted";
        } catch (const ManifestError& e) {
            EXPECT_THAT(e.what(), HasSubstr("cdn/v2/GameRes.manifest.json")) << c.label;
            EXPECT_THAT(e.what(), HasSubstr(c.reason)) << c.label;
        }
    }
}

TEST(ManifestSignatureTest, VerifiesOnlyTheExactBytesUnderTheRightKey) {
    const auto& keys = AssetsTest::TestKeys();
    const auto other = Assets::ManifestSignature::GenerateKeyPair();
    const std::string message = Manifest("v1", "x.bin");
    const std::string signature = Assets::ManifestSignature::Sign(message, keys.privatePem);
    std::string reason;
    EXPECT_TRUE(Assets::ManifestSignature::Verify(message, signature, keys.publicPem, &reason)) << reason;

    std::string tamperedMessage = message;
    tamperedMessage[10] ^= 1;
    std::string tamperedSignature = signature;
    tamperedSignature[5] = tamperedSignature[5] == '0' ? '1' : '0';
    struct Case {
        const char* label;
        std::string message, signature, key;
        const char* reason;
    } cases[] = {
        {"one byte of the manifest changed", tamperedMessage, signature, keys.publicPem, "does not match"},
        {"one digit of the signature changed", message, tamperedSignature, keys.publicPem, "does not match"},
        {"another key", message, signature, other.publicPem, "does not match"},
        {"signature too short", message, signature.substr(0, 100), keys.publicPem, "malformed"},
        {"signature not hex", message, std::string(128, 'z'), keys.publicPem, "malformed"},
        {"garbage key", message, signature, "-----BEGIN PUBLIC KEY-----\nAAAA\n-----END PUBLIC KEY-----\n", "public key"},
        {"private key given as public", message, signature, keys.privatePem, "public key"},
        {"empty key", message, signature, "", "public key"},
    };
    for (const auto& c : cases) {
        std::string why;
        EXPECT_FALSE(Assets::ManifestSignature::Verify(c.message, c.signature, c.key, &why)) << c.label;
        EXPECT_THAT(why, HasSubstr(c.reason)) << c.label;
    }
}

TEST(ManifestSignatureTest, TellsEachHalfOfAnEd25519PairFromAnythingElse) {
    const auto& keys = AssetsTest::TestKeys();
    const std::string ecPrivate =
        "-----BEGIN PRIVATE KEY-----\n"
        "MIGHAgEAMBMGByqGSM49AgEGCCqGSM49AwEHBG0wawIBAQQg0Lz77BWeC/eRTbEp\n"
        "zK/zjEzgu63uitNXRw4Q820YnmWhRANCAATChloRDYEYxSOnR9a5MSMAdVghFDY0\n"
        "kpjQTelDYQ/uMjrbPLxwOds3VMfxqtN6tyQJz1szbEh0RvrgkyRea5XL\n"
        "-----END PRIVATE KEY-----\n";
    const std::string ecPublic =
        "-----BEGIN PUBLIC KEY-----\n"
        "MFkwEwYHKoZIzj0CAQYIKoZIzj0DAQcDQgAEwoZaEQ2BGMUjp0fWuTEjAHVYIRQ2\n"
        "NJKY0E3pQ2EP7jI62zy8cDnbN1TH8arTerckCc9bM2xIdEb64JMkXmuVyw==\n"
        "-----END PUBLIC KEY-----\n";
    // Passphrase "x": refused without asking for it.
    const std::string encrypted =
        "-----BEGIN ENCRYPTED PRIVATE KEY-----\n"
        "MIGbMFcGCSqGSIb3DQEFDTBKMCkGCSqGSIb3DQEFDDAcBAi8UrvAcHVYegICCAAw\n"
        "DAYIKoZIhvcNAgkFADAdBglghkgBZQMEASoEEF2V8RVq2NghzFtNKK1YD+0EQNOE\n"
        "aP8hC9+meljaH6CovNL3ua3awgMv9wWpOIu5pGhm89msFRvghfgStmeExgzRL1dD\n"
        "+tWYrMDtQL+PoJqpIHU=\n"
        "-----END ENCRYPTED PRIVATE KEY-----\n";
    const struct {
        const char* label;
        std::string pem;
        bool isPrivate, isPublic;
    } cases[] = {
        {"private half", keys.privatePem, true, false},
        {"public half", keys.publicPem, false, true},
        {"P-256 private key", ecPrivate, false, false},
        {"P-256 public key", ecPublic, false, false},
        {"encrypted private key", encrypted, false, false},
        {"damaged PEM", "-----BEGIN PUBLIC KEY-----\nAAAA\n-----END PUBLIC KEY-----\n", false, false},
        {"not PEM", "Game.Hotfix.so\n", false, false},
        {"empty", "", false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Assets::ManifestSignature::IsPrivateKey(c.pem), c.isPrivate) << c.label;
        EXPECT_EQ(Assets::ManifestSignature::IsPublicKey(c.pem), c.isPublic) << c.label;
    }
}

TEST(Sha256Test, BytesStreamAndFileGiveTheSameLowerCaseDigest) {
    const std::string abc = "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";
    EXPECT_EQ(Assets::Sha256::OfBytes("abc"), abc);
    EXPECT_EQ(Assets::Sha256::OfBytes(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");

    Assets::Sha256 hasher;
    hasher.Update("a", 1);
    hasher.Update("bc", 2);
    EXPECT_EQ(hasher.FinishHex(), abc);
    hasher.Reset();
    hasher.Update("abc", 3);
    EXPECT_EQ(hasher.FinishHex(), abc) << "Reset starts over";

    AssetsTest::TempDir temp;
    const std::string big(3 << 18, 'z');  // several read pieces
    AssetsTest::WriteText(temp / "big.bin", big);
    EXPECT_EQ(Assets::Sha256::OfFile((temp / "big.bin").string()), Assets::Sha256::OfBytes(big));
    try {
        Assets::Sha256::OfFile((temp / "absent").string());
        FAIL() << "OfFile must raise for a missing file";
    } catch (const std::runtime_error& e) {
        EXPECT_THAT(e.what(), HasSubstr((temp / "absent").string()));
    }
}

TEST(ContentRangeTest, HeaderLinesAndValuesFromTheNetwork) {
    struct Header {
        std::string_view line;
        std::optional<std::string_view> value;
    };
    for (const Header& h : {Header{"Content-Range: bytes 1-2/3\r\n", "bytes 1-2/3"},
                            Header{"content-RANGE:\t bytes 0-0/*  \r\n", "bytes 0-0/*"},
                            Header{"Content-Range:\r\n", ""},
                            Header{"Content-Length: 3\r\n", std::nullopt},
                            Header{"X-Content-Range: bytes 1-2/3\r\n", std::nullopt},
                            Header{"Content-Rang", std::nullopt}}) {
        EXPECT_EQ(Assets::detail::ContentRangeHeaderValue(h.line), h.value) << h.line;
    }

    struct Range {
        std::string_view text;
        bool ok;
        uint64_t start, end, total;
    };
    for (const Range& r : {Range{"bytes 100-199/200", true, 100, 199, 200}, Range{"bytes 0-9/*", true, 0, 9, 0},
                           Range{"bytes 5-4/10", false, 0, 0, 0}, Range{"bytes 0-10/10", false, 0, 0, 0},
                           Range{"bytes 0-1/18446744073709551616", false, 0, 0, 0},
                           Range{"bytes=0-1/2", false, 0, 0, 0}, Range{"bytes 0-1/2 ", false, 0, 0, 0},
                           Range{"", false, 0, 0, 0}}) {
        uint64_t start = 0, end = 0, total = 0;
        EXPECT_EQ(Assets::detail::ParseContentRange(r.text, start, end, total), r.ok) << r.text;
        if (r.ok) {
            EXPECT_EQ(start, r.start) << r.text;
            EXPECT_EQ(end, r.end) << r.text;
            EXPECT_EQ(total, r.total) << r.text;
        }
    }
}
