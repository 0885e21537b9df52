// The metadata step of LoadAll: names from the generated reference list, the two file name
// candidates, failures by symbolic name, and the cases where the step is skipped.

#include "platform/hotrt/AotMetadata.h"
#include "platform/hotrt/AotMetadataFile.h"
#include "platform/hotrt/TypeRegistry.h"
#include "tests/hotfix/HotfixTestSupport.h"

namespace {

using namespace HotfixTests;
using Engine::LogLevel;
using HotRuntime::Type;
using HotRuntime::TypeRegistry;
using HotRuntime::Value;

// Expected in full by every skip case below, whatever the cause: a missing type, a missing field
// or a list with no usable name.
const char* const NoReferences =
    "[HotfixLauncher] 未找到 AOT 泛型引用清单（AOTGenericReferences, Assembly-Primary），跳过 AOT 元数据加载。"
    "请先跑 Graft/Generate/AOTGenericReference。";
// Comes in addition to NoReferences, and before it, when the type is registered but lacks the
// field.
const char* const NoField = "[HotfixLauncher] AOTGenericReferences, Assembly-Primary 里没有 PatchedAOTAssemblyList 字段。";

// Serialises through the real file format, so the loader has to parse it. The module name goes
// inside the bytes, independent of the file name that a test writes them to.
Bytes Metadata(const std::string& module, const std::string& payload) {
    HotRuntime::AotMetadataFile file;
    file.moduleName = module;
    file.payload.assign(payload.begin(), payload.end());
    return file.Write();
}

class AotMetadataStepTest : public HotfixFixture {
protected:
    // The getter captures the list by value, so the registered type can still return it after this
    // call ends.
    void SetReferences(Value list) {
        TypeRegistry::Register(
            Type("AOTGenericReferences", "Assembly-Primary").AddStaticField("PatchedAOTAssemblyList", [list] { return list; }));
    }
    // Runs the whole load and returns the fractions reported under the metadata step's progress
    // text. An empty result means the step reported no progress at all.
    std::vector<float> LoadAll() {
        std::vector<float> fractions;
        RunToEnd(HotfixLauncher::LoadAll([&](const std::string& text, float fraction) {
            // The match is exact, including the trailing space; other progress texts are ignored.
            if (text == "初始化中... ") fractions.push_back(fraction);
        }));
        return fractions;
    }
};

TEST_F(AotMetadataStepTest, EachNameIsLoadedFromItsFirstCandidateThatHasBytes) {
    // Seven items, but only five non-empty strings, so each name advances progress by 1/5: 0.2
    // after the first, 1.0 after the last.
    SetReferences(Value(std::vector<Value>{Value("Step.Plain.dll"), Value(std::int64_t{3}), Value(""),
                                           Value("Step.Suffixed.dll"), Value("Step.Both.dll"), Value("Step.Missing.dll"),
                                           Value("Step.Broken.dll")}));
    Write("AotMetadata/Step.Plain.dll", Metadata("Step.Plain.dll", "plain"));
    Write("AotMetadata/Step.Suffixed.dll.bytes", Metadata("Step.Suffixed.dll", "suffixed"));
    // The two candidates carry different payloads, so the payload read back below shows that the
    // plain name wins over the suffixed one.
    Write("AotMetadata/Step.Both.dll", Metadata("Step.Both.dll", "from the plain name"));
    Write("AotMetadata/Step.Both.dll.bytes", Metadata("Step.Both.dll", "from the suffixed name"));
    Write("AotMetadata/Step.Broken.dll", "not metadata");
    Write("AotMetadata/Step.Missing.dll", "");  // zero bytes count as missing

    // Five names: the integer and the empty string are not names.
    EXPECT_EQ(LoadAll(), (std::vector<float>{0.2f, 0.4f, 0.6f, 0.8f, 1.0f}));
    EXPECT_EQ(Lines(LogLevel::Info, "AOT 补充元数据已加载"),
              (std::vector<std::string>{"[HotfixLauncher] AOT 补充元数据已加载: Step.Plain.dll",
                                        "[HotfixLauncher] AOT 补充元数据已加载: Step.Suffixed.dll.bytes",
                                        "[HotfixLauncher] AOT 补充元数据已加载: Step.Both.dll"}));
    auto both = HotRuntime::AotMetadata::Payload("Step.Both.dll");
    ASSERT_TRUE(both);
    EXPECT_EQ(std::string(both->begin(), both->end()), "from the plain name");
    // The filter keeps out the module list error, which does not contain "AOT". The two that
    // remain follow the order of the reference list, and neither failure stops progress from
    // reaching 1.0.
    auto errors = Lines(LogLevel::Error, "AOT");
    EXPECT_EQ(errors, (std::vector<std::string>{
                          "[HotfixLauncher] AOT 元数据缺失于 PackagedFiles/AotMetadata：Step.Missing.dll。"
                          "热更代码用到该程序集的泛型时会以 MissingCodeFault 崩在运行时。",
                          "[HotfixLauncher] AOT 补充元数据加载失败: Step.Broken.dll -> BadImageFormat",
                      }));
    // The module list step still runs.
    EXPECT_TRUE(log->Has(LogLevel::Error, "[HotfixLauncher] Hotfix/hotfix_list.txt 为空或读不到，游戏不会启动。请先跑 Tools/Graft/3 同步产物。"));
}

TEST_F(AotMetadataStepTest, WithoutAUsableReferenceListTheStepIsSkipped) {
    struct Case {
        const char* label;
        std::function<void()> arrange;
        std::vector<std::string> warnings;
    };
    // The cases share one fixture and run in order, each arrangement replacing the registration
    // left by the one before.
    const std::vector<Case> cases = {
        {"no type", [] { TypeRegistry::Unregister("AOTGenericReferences", "Assembly-Primary"); }, {NoReferences}},
        {"no field", [] { TypeRegistry::Register(Type("AOTGenericReferences", "Assembly-Primary")); }, {NoField, NoReferences}},
        {"not a sequence", [this] { SetReferences(Value("Step.Plain.dll")); }, {NoReferences}},
        {"no string item", [this] { SetReferences(Value(std::vector<Value>{Value(""), Value(std::int64_t{1})})); }, {NoReferences}},
    };
    // A loadable file is present, so a case that wrongly went on to load it would leave an Info
    // line.
    Write("AotMetadata/Step.Plain.dll", Metadata("Step.Plain.dll", "plain"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // Lines would otherwise still return the warnings of earlier cases, and the exact
        // comparison below would fail.
        log->Clear();
        c.arrange();
        EXPECT_TRUE(LoadAll().empty());
        EXPECT_EQ(Lines(LogLevel::Warning), c.warnings);
        EXPECT_TRUE(Lines(LogLevel::Info, "AOT").empty());
    }
}

TEST_F(AotMetadataStepTest, TheGeneratedListOfThisHostNamesTheSampleModules) {
    ASSERT_TRUE(references_);
    auto field = references_->FindStaticField("PatchedAOTAssemblyList");
    ASSERT_TRUE(field);
    const Value list = (*field)();
    ASSERT_TRUE(list.AsSequence());
    std::vector<std::string> names;
    for (const auto& item : *list.AsSequence()) names.push_back(*item.AsString());
    // Order and count both matter here: a change to the generated list has to be matched in this
    // expectation.
    EXPECT_EQ(names, (std::vector<std::string>{"Game.Framework.dll", "Game.Platform.dll"}));
}

}  // namespace
