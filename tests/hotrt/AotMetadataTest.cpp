// The supplementary metadata format and its loading: a file round-trips, every fault gives its
// own code, and each code has a name.

#include <gtest/gtest.h>

#include "platform/engine/Errors.h"
#include "platform/hotrt/AotMetadata.h"
#include "platform/hotrt/AotMetadataFile.h"
#include "platform/hotrt/TypeRegistry.h"
#include "tests/hotrt/TestFiles.h"

namespace {

using HotRuntime::AotMetadata;
using HotRuntime::AotMetadataFile;
using HotRuntime::HomologousImageMode;
using HotRuntime::LoadImageErrorCode;

// Builds a valid file through Write. With the defaults it has 41 bytes: 16 fixed, 16 for the name
// and 9 for the payload. The offsets in the fault cases below rely on these lengths.
std::vector<std::uint8_t> Sample(std::string name = "Tests.Sample.dll", std::string payload = "List<int>") {
    AotMetadataFile file;
    file.moduleName = std::move(name);
    file.payload.assign(payload.begin(), payload.end());
    return file.Write();
}

TEST(AotMetadataFileTest, WriteThenParseGivesTheSameFile) {
    // The length 9 is passed explicitly because the payload starts with a zero byte, at which a
    // plain C string would end.
    auto bytes = Sample("Game.Framework.dll", std::string("\0payload\xff", 9));
    // 16 fixed bytes, 18 for "Game.Framework.dll" and 9 for the payload make 43.
    ASSERT_EQ(bytes.size(), 16u + 18u + 9u);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "TAMD");
    AotMetadataFile parsed;
    ASSERT_EQ(AotMetadataFile::Parse(bytes, parsed), LoadImageErrorCode::OK);
    EXPECT_EQ(parsed.moduleName, "Game.Framework.dll");
    EXPECT_EQ(std::string(parsed.payload.begin(), parsed.payload.end()), std::string("\0payload\xff", 9));
    // An empty payload is allowed.
    ASSERT_EQ(AotMetadataFile::Parse(Sample("A.dll", ""), parsed), LoadImageErrorCode::OK);
    EXPECT_TRUE(parsed.payload.empty());
}

TEST(AotMetadataFileTest, EveryFaultHasItsCode) {
    const auto good = Sample();
    // Applies one change to a fresh copy of the good file, leaving the checksum as it was. The
    // version case still reports UnsupportedVersion and the length cases BadImageFormat, so those
    // checks come before the checksum check.
    auto with = [&](auto change) {
        auto bytes = good;
        change(bytes);
        return bytes;
    };
    struct Case {
        const char* label;
        std::vector<std::uint8_t> bytes;
        LoadImageErrorCode code;
    };
    // Offsets into the 41 bytes: the name length is at 6 and 7, the name starts at 8, and its 16
    // bytes end at 24, where the four-byte payload length begins. Index 8 + 16 + 3 is therefore
    // its high byte. The payload fills 28 to 36 and the checksum the last four bytes, so size - 6
    // = 35 falls inside the payload.
    const std::vector<Case> cases = {
        {"empty", {}, LoadImageErrorCode::BadImageFormat},
        {"a module image", {0x7f, 'E', 'L', 'F', 2, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0}, LoadImageErrorCode::BadImageFormat},
        {"wrong magic", with([](auto& b) { b[0] = 'X'; }), LoadImageErrorCode::BadImageFormat},
        {"version 2", with([](auto& b) { b[4] = 2; }), LoadImageErrorCode::UnsupportedVersion},
        {"truncated", with([](auto& b) { b.pop_back(); }), LoadImageErrorCode::BadImageFormat},
        {"trailing byte", with([](auto& b) { b.push_back(0); }), LoadImageErrorCode::BadImageFormat},
        {"name longer than the file", with([](auto& b) { b[6] = 0xff; b[7] = 0xff; }), LoadImageErrorCode::BadImageFormat},
        {"payload longer than the file", with([](auto& b) { b[8 + 16 + 3] = 0x7f; }), LoadImageErrorCode::BadImageFormat},
        {"damaged payload", with([](auto& b) { b[b.size() - 6] ^= 1; }), LoadImageErrorCode::ChecksumMismatch},
        {"damaged checksum", with([](auto& b) { b.back() ^= 0x80; }), LoadImageErrorCode::ChecksumMismatch},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        AotMetadataFile parsed;
        // Starts with a stale name to show that a failed Parse clears the result instead of
        // leaving old data in it.
        parsed.moduleName = "left over";
        EXPECT_EQ(AotMetadataFile::Parse(c.bytes, parsed), c.code);
        EXPECT_TRUE(parsed.moduleName.empty());
    }
}

TEST(AotMetadataFileTest, InvalidModuleNamesAreRefusedOnBothSides) {
    // The name "a\0b" needs its explicit length 3, or it would shrink to the valid name "a".
    for (std::string name : {std::string(), std::string("a/b.dll"), std::string("a\\b.dll"), std::string("a\0b", 3),
                             std::string(1025, 'x')}) {
        SCOPED_TRACE(name);
        AotMetadataFile file;
        file.moduleName = name;
        EXPECT_THROW(file.Write(), Engine::ArgumentError);
    }
    // Written by hand: a name with "/" and a correct checksum.
    auto bytes = Sample("a_b.dll");
    // The name starts at offset 8, so this turns the "_" of "a_b.dll" into "/", giving a file that
    // Write refuses to produce.
    bytes[8 + 1] = '/';
    std::uint32_t hash = 2166136261u;
    // The checksum covers everything except its own four bytes and is stored low byte first. It is
    // computed anew after the change, so that the name is the only fault left for Parse to report.
    for (size_t i = 0; i + 4 < bytes.size(); ++i) hash = (hash ^ bytes[i]) * 16777619u;
    for (int i = 0; i < 4; ++i) bytes[bytes.size() - 4 + i] = static_cast<std::uint8_t>(hash >> (8 * i));
    AotMetadataFile parsed;
    EXPECT_EQ(AotMetadataFile::Parse(bytes, parsed), LoadImageErrorCode::InvalidModuleName);
}

TEST(AotMetadataTest, SuperSetAcceptsAnyModuleAndConsistentOnlyTheHostsOwn) {
    // Loaded metadata outlives a single call, so a unique name keeps this test independent of
    // whatever was loaded before.
    const std::string unknown = HotRuntimeTests::UniqueName("Tests.Unknown");
    EXPECT_EQ(AotMetadata::LoadMetadataForAOTAssembly(Sample(unknown), HomologousImageMode::Consistent),
              LoadImageErrorCode::AotAssemblyNotFound);
    // A refused load must leave no trace; otherwise the SuperSet check below would prove nothing.
    EXPECT_FALSE(AotMetadata::IsLoaded(unknown));
    EXPECT_EQ(AotMetadata::LoadMetadataForAOTAssembly(Sample(unknown, "v1"), HomologousImageMode::SuperSet),
              LoadImageErrorCode::OK);
    EXPECT_TRUE(AotMetadata::IsLoaded(unknown));

    // Loading again replaces the payload.
    EXPECT_EQ(AotMetadata::LoadMetadataForAOTAssembly(Sample(unknown, "v2"), HomologousImageMode::SuperSet),
              LoadImageErrorCode::OK);
    auto payload = AotMetadata::Payload(unknown);
    ASSERT_TRUE(payload);
    EXPECT_EQ(std::string(payload->begin(), payload->end()), "v2");
    EXPECT_FALSE(AotMetadata::Payload(HotRuntimeTests::UniqueName("Tests.Never")));

    // "Assembly-Primary" holds the generated reference list, so its metadata is the host's own.
    EXPECT_EQ(AotMetadata::LoadMetadataForAOTAssembly(Sample("Assembly-Primary.dll"), HomologousImageMode::Consistent),
              LoadImageErrorCode::OK);
    // SuperSet relaxes only which modules are accepted; the bytes must still parse.
    EXPECT_EQ(AotMetadata::LoadMetadataForAOTAssembly({}, HomologousImageMode::SuperSet), LoadImageErrorCode::BadImageFormat);
}

TEST(LoadImageErrorCodeTest, EveryCodeHasASymbolicName) {
    const std::pair<LoadImageErrorCode, const char*> names[] = {
        {LoadImageErrorCode::OK, "OK"},
        {LoadImageErrorCode::BadImageFormat, "BadImageFormat"},
        {LoadImageErrorCode::UnsupportedVersion, "UnsupportedVersion"},
        {LoadImageErrorCode::ChecksumMismatch, "ChecksumMismatch"},
        {LoadImageErrorCode::InvalidModuleName, "InvalidModuleName"},
        {LoadImageErrorCode::AotAssemblyNotFound, "AotAssemblyNotFound"},
    };
    for (const auto& [code, name] : names) EXPECT_EQ(HotRuntime::ToString(code), name);
    // Pins success to zero, so a code inserted ahead of OK fails here.
    EXPECT_EQ(static_cast<int>(LoadImageErrorCode::OK), 0);
    // A value outside the enumerators still gets a readable name that carries its number.
    EXPECT_EQ(HotRuntime::ToString(static_cast<LoadImageErrorCode>(42)), "Unknown(42)");
}

}  // namespace
