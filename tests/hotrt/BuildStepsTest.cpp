// What the build steps produced for aot_list.txt: the generated AOTGenericReferences registered
// in this host, and the metadata files laid out in packaged/AotMetadata/.

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/hotrt/AotMetadataFile.h"
#include "platform/hotrt/TypeRegistry.h"
#include "tests/hotrt/TestFiles.h"

namespace {

using HotRuntimeTests::ReadFile;

// The field is a callable that hands back a sequence value, so the list is unpacked to plain
// strings before the comparison. Comparing whole vectors makes order, extra entries and duplicates
// count.
TEST(BuildStepsTest, TheGeneratedReferenceListNamesTheModulesInListOrder) {
    auto type = HotRuntime::TypeRegistry::Find("AOTGenericReferences, Assembly-Primary");
    ASSERT_TRUE(type);
    auto field = type->FindStaticField("PatchedAOTAssemblyList");
    ASSERT_TRUE(field);
    auto value = (*field)();
    ASSERT_TRUE(value.AsSequence());
    std::vector<std::string> names;
    for (const auto& item : *value.AsSequence()) names.push_back(*item.AsString());
    EXPECT_EQ(names, (std::vector<std::string>{"Tests.First.dll", "Tests.Second.dll"}));
}

TEST(BuildStepsTest, TheLaidOutFolderHoldsTheModuleListAndTheMetadata) {
    const std::filesystem::path dir = HOTRT_PACKAGED_DIR;
    auto list = ReadFile(dir / "Hotfix/hotfix_list.txt");
    // The closing newline after the single entry is part of the expected text.
    EXPECT_EQ(std::string(list.begin(), list.end()), "Tests.ProbeModule.so\n");
    EXPECT_EQ(ReadFile(dir / "Hotfix/Tests.ProbeModule.so"), ReadFile(PROBE_V1_PATH));

    struct Case {
        const char* module;
        std::string payload;
    };
    auto firstPayload = ReadFile(std::filesystem::path(HOTRT_PAYLOAD_DIR) / "first.txt");
    // The second module has no payload, which must still parse as a valid metadata file rather
    // than be refused as incomplete.
    const Case cases[] = {
        {"Tests.First.dll", std::string(firstPayload.begin(), firstPayload.end())},
        {"Tests.Second.dll", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.module);
        // The metadata file is named after the full module name, so "Tests.First.dll" is looked up
        // as "Tests.First.dll.bytes".
        auto bytes = ReadFile(dir / "AotMetadata" / (std::string(c.module) + ".bytes"));
        HotRuntime::AotMetadataFile file;
        // Parse fills the file object it is given, so the fields below are looked at only after
        // OK.
        ASSERT_EQ(HotRuntime::AotMetadataFile::Parse(bytes, file), HotRuntime::LoadImageErrorCode::OK);
        EXPECT_EQ(file.moduleName, c.module);
        EXPECT_EQ(std::string(file.payload.begin(), file.payload.end()), c.payload);
    }
}

}  // namespace
