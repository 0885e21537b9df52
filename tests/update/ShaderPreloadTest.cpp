/*
 * Checks the shader warm-up that runs once during boot: it loads a list asset from the package,
 * warms the variant collections it names, and holds handles to the shaders it loads by path. Tests
 * put shader files into a package, start the launcher, run WarmUpRoutine and read the log, the
 * held handles and the compile count. Some replace the compiler with a counting one that needs no
 * graphics context, while the others use the engine's compiler on the sample game's shaders. The
 * warmed flag, the handles and the compiler are static state, so the order of reset, launch and
 * warm-up matters.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>

#include "platform/assets/ShaderVariantCollection.h"
#include "platform/engine/MainThread.h"
#include "platform/engine/ShaderCompiler.h"
#include "tests/update/PackageFixture.h"
#include "update/ShaderPreload.h"

namespace {

using Engine::LogLevel;
using Game::AOT::ShaderPreload;
using testing::HasSubstr;
using testing::StartsWith;

// The full text of the message for a package that has no list asset; one test expects it to be the
// only line logged.
const char* kNoList =
    "[ShaderPreload] 资源包里没有 Assets/GameRes/shaders/ShaderPreload.asset（旧包或尚未构建）。跳过预加载，shader 将按需编译。";
// The closing line for the sample game's list. Tests with a broken shader or without a driver
// expect it too, because its numbers do not depend on what compiled.
const char* kSampleDone = "[ShaderPreload] 预加载完成。svc=1 shader=2 loaded=2 material=1";

const char* kVertex = "#version 300 es\nin vec4 position;\nvoid main() { gl_Position = position; }\n";
const char* kFragment = "#version 300 es\nprecision mediump float;\nout vec4 color;\nvoid main() { color = vec4(1.0); }\n";

// A package whose list mixes good entries with null, missing and empty ones. The closing line
// counts listed entries, so two collections and three shaders are reported although each list has
// a null. Of the three paths only extra.shader loads, which gives loaded=1. The collection asks
// for toon.shader with and without FOG_ON, which makes two compiles.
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
             "variants": [{"shader": "Assets/GameRes/shaders/toon.shader", "keywords": ["FOG_ON"]},
                          {"shader": "Assets/GameRes/shaders/toon.shader", "keywords": []}]})"},
        {"shaders/toon.shader",
         R"({"type": "Shader", "name": "Custom/Toon", "vertex": "toon.vert", "fragment": "toon.frag", "keywords": ["FOG_ON"]})"},
        {"shaders/extra.shader", R"({"type": "Shader", "name": "Custom/Extra", "vertex": "toon.vert", "fragment": "toon.frag"})"},
        {"shaders/toon.vert", kVertex},
        {"shaders/toon.frag", kFragment},
    };
}

// The sample game's shader folder of package version `version` ("v1", "v2"), as package files.
UpdateTest::Files SampleShaders(const std::string& version) {
    UpdateTest::Files files;
    const auto dir = std::filesystem::path(TARMAC_SOURCE_DIR) / "samples/game/assets" / version / "shaders";
    // Takes the direct entries of the folder and does not descend. A missing folder throws, which
    // fails the test instead of giving an empty package.
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        // Binary mode keeps the bytes as they are on disk, with no line-end conversion.
        std::ifstream in(entry.path(), std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        files["shaders/" + entry.path().filename().string()] = text.str();
    }
    return files;
}

// Each log line with the boot stage shown when it was written, whether the main thread wrote it
// and in which frame.
class StageSink final : public Engine::LogSink {
public:
    struct Line {
        std::string message, stage;
        bool mainThread;
        int64_t frame;
    };
    // Keeps a reference, not a copy, so the sink sees every later change of the stage. The string
    // must outlive the sink's use by the log.
    explicit StageSink(const std::string& stage) : stage_(stage) {}
    void Write(LogLevel, std::string_view message) override {
        // The lock guards the list in case lines arrive from several threads; the recorded thread
        // flag then shows which of them were not written on the main thread.
        std::lock_guard lock(mutex_);
        // The stage text is copied at this moment, which ties the line to the stage that was
        // showing when it was written.
        lines_.push_back({std::string(message), stage_, Engine::MainThread::IsCurrent(), Engine::Time::FrameCount()});
    }
    // Returns a copy made under the lock, so the caller can walk through it while logging goes on.
    std::vector<Line> Lines() const {
        std::lock_guard lock(mutex_);
        return lines_;
    }

private:
    const std::string& stage_;
    mutable std::mutex mutex_;
    std::vector<Line> lines_;
};

// The boot's part around the warm-up: it arrives there after earlier waits, shows the stage text,
// warms up, and shows the next one.
Engine::Routine WarmUpStage(std::string& stage) {
    // Moves the warm-up out of the step that starts the routine, so it begins in a later frame as
    // it does in a real boot.
    co_await Engine::NextFrame{};
    stage = "正在预加载着色器...";
    co_await ShaderPreload::WarmUpRoutine();
    stage = "正在进入游戏...";
}

class ShaderPreloadTest : public UpdateTest::PackageTestBase {
protected:
    void SetUp() override {
        PackageTestBase::SetUp();
        // The compiler's state is static. Starting from a reset one is what lets a test expect
        // CompiledCount to be exactly 3.
        Engine::ShaderCompiler::Reset();
    }
    void TearDown() override {
        // The counting compiler captures this fixture, so it has to go before the fixture does; a
        // null function removes it.
        Assets::ShaderVariantCollection::SetCompiler(nullptr);
        PackageTestBase::TearDown();
        Engine::ShaderCompiler::Reset();
    }
    // Installs a compiler that counts the requests and reports success without needing a graphics
    // context. Call it before the warm-up.
    void CountCompiles() {
        Assets::ShaderVariantCollection::SetCompiler([this](const Assets::ShaderVariant&) {
            ++compiled;
            return Engine::ShaderCompileStatus::Compiled;
        });
    }
    // Makes a package of the given files the built-in version and brings the launcher up with it.
    // The log is cleared last, so a test sees only what the warm-up writes.
    void ReadyWith(const UpdateTest::Files& files) {
        BuildVersion("v1", files);
        InstallBuiltin();
        ASSERT_TRUE(RunLauncher());
        ASSERT_TRUE(Game::AOT::KestrelLauncher::IsReady());
        log->Clear();
    }
    int compiled = 0;
};

}  // namespace

TEST_F(ShaderPreloadTest, WarmsUpOnceAndHoldsTheShadersThatLoad) {
    CountCompiles();
    ReadyWith(ShaderFiles());
    ASSERT_TRUE(RunToEnd(ShaderPreload::WarmUpRoutine()));
    // One compile for each variant in the collection: toon.shader with FOG_ON and without
    // keywords.
    EXPECT_EQ(compiled, 2);
    EXPECT_TRUE(log->Has(LogLevel::Info, "[ShaderPreload] 预加载完成。svc=2 shader=3 loaded=1 material=0"));
    ASSERT_EQ(ShaderPreload::HeldShaderHandles().size(), 1u);
    // The shaders named directly in the list are not held here; the one handle belongs to a path
    // that loaded.
    EXPECT_EQ(ShaderPreload::HeldShaderHandles()[0]->Address(), "Assets/GameRes/shaders/extra.shader");
    EXPECT_TRUE(ShaderPreload::HeldShaderHandles()[0]->IsValid());

    // A second call without Reset does nothing and logs nothing.
    log->Clear();
    // The warmed flag makes the routine return in its first step, so it is already over when
    // StartRoutine returns.
    auto again = Engine::StartRoutine(ShaderPreload::WarmUpRoutine());
    EXPECT_FALSE(again.IsRunning()) << "all work happens in the first step";
    EXPECT_TRUE(log->Messages().empty());
    EXPECT_EQ(compiled, 2);

    // Reset releases the handles and clears the flag together, so a later warm-up would start from
    // the beginning.
    ShaderPreload::Reset();
    EXPECT_TRUE(ShaderPreload::HeldShaderHandles().empty());
    EXPECT_FALSE(ShaderPreload::IsWarmed());
}

// The material and the vertex source exist in the package but are not shaders. The warm-up keeps a
// handle only if the loaded object has the right kind, so one of three paths is counted and held,
// without stopping at the others.
TEST_F(ShaderPreloadTest, AShaderPathThatLoadsAsAnotherKindIsNotHeld) {
    CountCompiles();
    auto files = ShaderFiles();
    files["shaders/ShaderPreload.asset"] = R"({"type": "ShaderPreloadAsset",
        "shaderPaths": ["Assets/GameRes/shaders/hero.mat", "Assets/GameRes/shaders/extra.shader",
                        "Assets/GameRes/shaders/toon.vert"]})";
    files["shaders/hero.mat"] = R"({"type": "Material", "name": "Hero", "shader": "Assets/GameRes/shaders/toon.shader"})";
    ReadyWith(files);
    ASSERT_TRUE(RunToEnd(ShaderPreload::WarmUpRoutine()));
    EXPECT_TRUE(log->Has(LogLevel::Info, "[ShaderPreload] 预加载完成。svc=0 shader=0 loaded=1 material=0"))
        << testing::PrintToString(log->Messages());
    ASSERT_EQ(ShaderPreload::HeldShaderHandles().size(), 1u);
    EXPECT_EQ(ShaderPreload::HeldShaderHandles()[0]->Address(), "Assets/GameRes/shaders/extra.shader");
}

TEST_F(ShaderPreloadTest, PackageWithoutTheList) {
    CountCompiles();
    ReadyWith({{"ui/logo.txt", "logo"}});
    ASSERT_TRUE(RunToEnd(ShaderPreload::WarmUpRoutine()));
    // Compares the whole log, so any further line, such as a closing one with zero counts, would
    // fail the test.
    EXPECT_EQ(log->Messages(), std::vector<std::string>{kNoList});
    EXPECT_TRUE(ShaderPreload::HeldShaderHandles().empty());
}

// The list's address exists but holds a material. That gets a warning of its own, different from
// the message for a missing list, and nothing is compiled.
TEST_F(ShaderPreloadTest, ListOfAnotherKind) {
    CountCompiles();
    ReadyWith({{"shaders/ShaderPreload.asset", R"({"type": "Material", "name": "NotAList"})"}});
    ASSERT_TRUE(RunToEnd(ShaderPreload::WarmUpRoutine()));
    const auto warnings = log->Messages(LogLevel::Warning);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0], "[ShaderPreload] Assets/GameRes/shaders/ShaderPreload.asset 加载到的不是 ShaderPreloadAsset，跳过。");
    EXPECT_EQ(compiled, 0);
}

TEST_F(ShaderPreloadTest, NotReadyIsSkippedForGood) {
    CountCompiles();
    // The launcher has not been run, so there is no ready package to load from.
    ASSERT_TRUE(RunToEnd(ShaderPreload::WarmUpRoutine()));
    EXPECT_TRUE(log->Has(LogLevel::Warning, "[ShaderPreload] 资源系统未就绪，跳过 shader 预加载。"));
    // The flag is set even when the warm-up is skipped, so one boot makes a single attempt
    // whatever its result.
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

// Each package version of the sample game, with the engine's compiler.
class SampleShadersTest : public ShaderPreloadTest, public testing::WithParamInterface<std::string> {};

TEST_P(SampleShadersTest, EveryVariantCompilesAndLinks) {
    ReadyWith(SampleShaders(GetParam()));
    ASSERT_TRUE(RunToEnd(ShaderPreload::WarmUpRoutine()));
    // A variant that fails to compile or a missing context would each log a warning, so an empty
    // list rules out both.
    EXPECT_TRUE(log->Messages(LogLevel::Warning).empty()) << testing::PrintToString(log->Messages());
    EXPECT_THAT(log->Messages(LogLevel::Info),
                testing::Contains(StartsWith("[ShaderVariantCollection] Assets/GameRes/shaders/Sample.variants: 3 "
                                             "variants, 3 compiled, 0 cached, 0 failed, 0 not compiled (no context), 0 "
                                             "skipped, in ")));
    EXPECT_TRUE(log->Has(LogLevel::Info, kSampleDone));
    // The engine's own count has to agree with the three compiled variants in the collection's log
    // line.
    EXPECT_EQ(Engine::ShaderCompiler::CompiledCount(), 3);
    EXPECT_EQ(ShaderPreload::HeldShaderHandles().size(), 2u);
}

INSTANTIATE_TEST_SUITE_P(SampleGame, SampleShadersTest, testing::Values("v1", "v2"));

TEST_F(ShaderPreloadTest, ASyntaxErrorNamesShaderAndKeywordsAndTheWarmUpGoesOn) {
    auto files = SampleShaders("v1");
    // The broken shader borrows the working vertex stage, so the error can only come from its
    // fragment stage.
    files["shaders/Broken.shader"] =
        R"({"type": "Shader", "name": "Sample/Broken", "vertex": "Lit.vert", "fragment": "Broken.frag", "keywords": ["FOG_ON"]})";
    // The semicolon after vec4(1.0) is left out on the fourth line of the source, which is why the
    // expected message contains "0:4(".
    files["shaders/Broken.frag"] = "#version 300 es\nprecision mediump float;\nout vec4 c;\nvoid main() { c = vec4(1.0) }\n";
    // Replaces the sample's collection with two variants and puts the broken one first, so the
    // compile of Lit.shader proves that the warm-up went on after the error.
    files["shaders/Sample.variants"] = R"({"type": "ShaderVariantCollection", "variants": [
        {"shader": "Assets/GameRes/shaders/Broken.shader", "keywords": ["FOG_ON"]},
        {"shader": "Assets/GameRes/shaders/Lit.shader", "keywords": ["FOG_ON"]}]})";
    ReadyWith(files);
    ASSERT_TRUE(RunToEnd(ShaderPreload::WarmUpRoutine()));

    const auto warnings = log->Messages(LogLevel::Warning);
    ASSERT_EQ(warnings.size(), 1u) << testing::PrintToString(warnings);
    EXPECT_THAT(warnings[0],
                StartsWith("[ShaderCompiler] Sample/Broken keywords=[FOG_ON]: the fragment stage does not compile:\n0:4("));
    EXPECT_THAT(warnings[0], HasSubstr("error: syntax error"));
    EXPECT_THAT(log->Messages(LogLevel::Info),
                testing::Contains(StartsWith("[ShaderVariantCollection] Assets/GameRes/shaders/Sample.variants: 2 "
                                             "variants, 1 compiled, 0 cached, 1 failed, ")));
    EXPECT_TRUE(log->Has(LogLevel::Info, kSampleDone)) << "the stage ends as usual";
}

TEST_F(ShaderPreloadTest, TheWarmUpRunsOnTheMainThreadWithinItsStage) {
    ReadyWith(SampleShaders("v1"));
    std::string stage = "正在检查资源更新...";
    // Shares the stage string with WarmUpStage: the routine changes it while the sink reads it for
    // each line.
    auto sink = std::make_shared<StageSink>(stage);
    // The fixture's log stays in the list beside the new sink, so it goes on receiving every line.
    Engine::Log::SetSinks({log, sink});
    ASSERT_TRUE(RunToEnd(WarmUpStage(stage)));
    // Takes the sink out again before the local stage string goes out of scope, because the sink
    // refers to it.
    Engine::Log::SetSinks({log});

    const auto lines = sink->Lines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back().message, kSampleDone);
    // SetUp reset the compiler, so no context is left from an earlier test and making one is the
    // first thing logged.
    EXPECT_THAT(lines.front().message, StartsWith("[ShaderCompiler] offscreen context made (surfaceless: "))
        << "the context is made when the warm-up first needs it";
    for (const auto& line : lines) {
        EXPECT_EQ(line.stage, "正在预加载着色器...") << line.message;
        EXPECT_TRUE(line.mainThread) << line.message;
        // Comparing each line with the last one shows that the warm-up did not spread over several
        // frames, without fixing a frame number.
        EXPECT_EQ(line.frame, lines.back().frame) << line.message << ": all in the stage's one step";
    }
    EXPECT_EQ(Engine::ShaderCompiler::CompiledCount(), 3);
}

// Run by CTest as update_shader_nodriver_tests, with __EGL_VENDOR_LIBRARY_FILENAMES=/dev/null:
// the EGL dispatch library finds no driver, as on a machine without one.
TEST_F(ShaderPreloadTest, NoDriverOneWarningAndTheWarmUpGoesOn) {
    // On a machine with a driver the expectations below would not hold, so an ordinary run skips
    // the test. Only the presence of the variable is checked.
    if (!std::getenv("__EGL_VENDOR_LIBRARY_FILENAMES")) GTEST_SKIP() << "runs as update_shader_nodriver_tests";
    ReadyWith(SampleShaders("v1"));
    ASSERT_TRUE(RunToEnd(ShaderPreload::WarmUpRoutine()));
    const auto warnings = log->Messages(LogLevel::Warning);
    // Three variants need a context but one warning is logged, so the missing driver is reported
    // once and not for each variant.
    ASSERT_EQ(warnings.size(), 1u) << testing::PrintToString(warnings);
    EXPECT_THAT(warnings[0], StartsWith("[ShaderCompiler] no OpenGL ES 3 context could be made ("));
    // Variants without a context have a count of their own, so the three show up as not compiled
    // and not as failed.
    EXPECT_THAT(log->Messages(LogLevel::Info),
                testing::Contains(StartsWith("[ShaderVariantCollection] Assets/GameRes/shaders/Sample.variants: 3 "
                                             "variants, 0 compiled, 0 cached, 0 failed, 3 not compiled (no context), 0 "
                                             "skipped, in ")));
    EXPECT_TRUE(log->Has(LogLevel::Info, kSampleDone));
}
