#include <gtest/gtest.h>

#include <string>

#include "platform/assets/ShaderVariantCollection.h"
#include "tests/update/PackageFixture.h"
#include "update/ShaderPreload.h"

namespace {

using Engine::LogLevel;
using Game::AOT::ShaderPreload;

const char* kNoList =
    "[ShaderPreload] 资源包里没有 Assets/GameRes/shaders/ShaderPreload.asset（旧包或尚未构建）。跳过预加载，shader 将按需编译。";

UpdateTest::Files ShaderFiles() {
    return {
        {"shaders/ShaderPreload.asset",
         R"({"type": "ShaderPreloadAsset",
             "variantCollections": ["Assets/GameRes/shaders/all.svc", null],
             "shaders": ["Assets/GameRes/shaders/toon.shader", null, "Assets/GameRes/shaders/gone.shader"],
             "shaderPaths": ["Assets/GameRes/shaders/extra.shader", "Assets/GameRes/shaders/nothere.shader", ""],
             "materials": []})"},
        {"shaders/all.svc",
         R"({"type": "ShaderVariantCollection",
             "variants": [{"shader": "Custom/Toon", "keywords": ["FOG_ON"]}, {"shader": "Custom/Toon", "keywords": []}]})"},
        {"shaders/toon.shader", R"({"type": "Shader", "name": "Custom/Toon"})"},
        {"shaders/extra.shader", R"({"type": "Shader", "name": "Custom/Extra"})"},
    };
}

class ShaderPreloadTest : public UpdateTest::PackageTestBase {
protected:
    void SetUp() override {
        PackageTestBase::SetUp();
        Assets::ShaderVariantCollection::SetCompiler([this](const Assets::ShaderVariant&) { ++compiled; });
    }
    void TearDown() override {
        Assets::ShaderVariantCollection::SetCompiler(nullptr);
        PackageTestBase::TearDown();
    }
    void ReadyWith(const UpdateTest::Files& files) {
        BuildVersion("v1", files);
        InstallBuiltin();
        ASSERT_TRUE(RunLauncher());
        ASSERT_TRUE(Game::AOT::KestrelLauncher::IsReady());
        log->Clear();
    }
    int compiled = 0;
};

TEST_F(ShaderPreloadTest, WarmsUpOnceAndHoldsTheShadersThatLoad) {
    ReadyWith(ShaderFiles());
    ASSERT_TRUE(RunToEnd(ShaderPreload::WarmUpRoutine()));
    EXPECT_EQ(compiled, 2);
    EXPECT_TRUE(log->Has(LogLevel::Info, "[ShaderPreload] 预加载完成。svc=2 shader=3 loaded=1 material=0"));
    ASSERT_EQ(ShaderPreload::HeldShaderHandles().size(), 1u);
    EXPECT_EQ(ShaderPreload::HeldShaderHandles()[0]->Address(), "Assets/GameRes/shaders/extra.shader");
    EXPECT_TRUE(ShaderPreload::HeldShaderHandles()[0]->IsValid());

    // A second call without Reset does nothing and logs nothing.
    log->Clear();
    auto again = Engine::StartRoutine(ShaderPreload::WarmUpRoutine());
    EXPECT_FALSE(again.IsRunning()) << "all work happens in the first step";
    EXPECT_TRUE(log->Messages().empty());
    EXPECT_EQ(compiled, 2);

    ShaderPreload::Reset();
    EXPECT_TRUE(ShaderPreload::HeldShaderHandles().empty());
    EXPECT_FALSE(ShaderPreload::IsWarmed());
}

TEST_F(ShaderPreloadTest, PackageWithoutTheList) {
    ReadyWith({{"ui/logo.txt", "logo"}});
    ASSERT_TRUE(RunToEnd(ShaderPreload::WarmUpRoutine()));
    EXPECT_EQ(log->Messages(), std::vector<std::string>{kNoList});
    EXPECT_TRUE(ShaderPreload::HeldShaderHandles().empty());
}

TEST_F(ShaderPreloadTest, ListOfAnotherKind) {
    ReadyWith({{"shaders/ShaderPreload.asset", R"({"type": "Shader", "name": "Custom/NotAList"})"}});
    ASSERT_TRUE(RunToEnd(ShaderPreload::WarmUpRoutine()));
    const auto warnings = log->Messages(LogLevel::Warning);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0], "[ShaderPreload] Assets/GameRes/shaders/ShaderPreload.asset 加载到的不是 ShaderPreloadAsset，跳过。");
    EXPECT_EQ(compiled, 0);
}

TEST_F(ShaderPreloadTest, NotReadyIsSkippedForGood) {
    ASSERT_TRUE(RunToEnd(ShaderPreload::WarmUpRoutine()));
    EXPECT_TRUE(log->Has(LogLevel::Warning, "[ShaderPreload] 资源系统未就绪，跳过 shader 预加载。"));
    EXPECT_TRUE(ShaderPreload::IsWarmed());

    // A later call, with the package ready by then, is not a second attempt.
    BuildVersion("v1", ShaderFiles());
    InstallBuiltin();
    ASSERT_TRUE(RunLauncher());
    log->Clear();
    ASSERT_TRUE(RunToEnd(ShaderPreload::WarmUpRoutine()));
    EXPECT_TRUE(log->Messages().empty());
    EXPECT_EQ(compiled, 0);
}

}  // namespace
