// Shader assets with their GLSL ES sources, the files that do not load (with the reason), and the
// variant collection's warm-up: what it skips, what it hands the compiler, and the engine's
// compiler as the default.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <optional>

#include "platform/assets/Shader.h"
#include "platform/assets/ShaderVariantCollection.h"
#include "platform/engine/Log.h"
#include "platform/engine/ShaderCompiler.h"
#include "tests/assets/PackageFixture.h"

using namespace AssetsTest;
using Engine::LogLevel;
using testing::HasSubstr;
using testing::StartsWith;

namespace {

// Ends with a slash, so file names are appended directly.
const std::string Dir = "Assets/GameRes/shaders/";
const std::string Vertex = "#version 300 es\nin vec4 position;\nvoid main() { gl_Position = position; }\n";
const std::string Fragment =
    "#version 300 es\nprecision mediump float;\nout vec4 color;\n"
    "#ifdef FOG_ON\nuniform float fogDensity;\n#endif\nvoid main() { color = vec4(0.9, 0.5, 0.2, 1.0); }\n";

// `members` is raw JSON placed after a comma, so it must not be empty or end with a comma of its
// own. The closing brace is added here.
std::string ShaderFile(const std::string& members) { return R"({"type": "Shader", "name": "Sample/Lit", )" + members + "}"; }

// The log sinks, the collection's compiler and the engine's compiled sets are shared by the whole
// process, so they are put in a known state before each test and released after it. Tests call
// Install first and then load from the package it prepares.
class ShaderAssetTest : public PackageFixture {
protected:
    void SetUp() override {
        PackageFixture::SetUp();
        log = std::make_shared<Engine::CaptureSink>();
        Engine::Log::SetSinks({log});
        // Sets compiled by an earlier test would otherwise be found as cached and change the
        // counts.
        Engine::ShaderCompiler::Reset();
    }
    void TearDown() override {
        // A test's compiler may capture its local variables, which are gone once the test body
        // ends, so it must not stay installed.
        Assets::ShaderVariantCollection::SetCompiler(nullptr);
        Engine::ShaderCompiler::Reset();
        Engine::Log::SetSinks({});
        PackageFixture::TearDown();
    }
    // The built-in package holds the lit shader (sources in glsl/) and `files`.
    void Install(Files files) {
        // `files` is taken by value, so these additions do not reach the caller's copy.
        files.emplace(Dir + "Lit.shader",
                      ShaderFile(R"("vertex": "glsl/Lit.vert", "fragment": "glsl/Lit.frag", "keywords": ["FOG_ON"])"));
        files.emplace(Dir + "glsl/Lit.vert", Vertex);
        files.emplace(Dir + "glsl/Lit.frag", Fragment);
        WriteBuiltin(streamingAssets, "v1", files);
        // The order matters: the package is written to disk, then initialised, then given the
        // manifest of the same version. Only after that can an address be loaded.
        Await(package->InitializeAsync(Assets::InitializeParameters::Offline()));
        Await(package->LoadPackageManifestAsync("v1", 60));
    }
    // A failed load is recorded but does not stop the test, so callers check the result for null
    // before using it. The word `template` is needed because the type of the handle depends on T.
    template <class T>
    std::shared_ptr<const T> Load(const std::string& address) {
        auto handle = package->LoadAssetSync<T>(address);
        EXPECT_TRUE(handle->IsValid()) << handle->Error();
        return handle->template GetAssetObject<T>();
    }
    std::shared_ptr<Engine::CaptureSink> log;
};

}  // namespace

TEST_F(ShaderAssetTest, AShaderLoadsWithItsSources) {
    Install({});
    auto shader = Load<Assets::Shader>(Dir + "Lit.shader");
    ASSERT_NE(shader, nullptr);
    EXPECT_EQ(shader->Name(), "Sample/Lit");
    // The shader file names its sources relative to its own folder, so getting these texts back
    // shows that glsl/ was looked up beside Lit.shader.
    EXPECT_EQ(shader->VertexSource(), Vertex);
    EXPECT_EQ(shader->FragmentSource(), Fragment);
    EXPECT_EQ(shader->Keywords(), std::vector<std::string>{"FOG_ON"});
    EXPECT_TRUE(shader->DeclaresKeyword("FOG_ON"));
    // FOG is only the beginning of a declared keyword; names must match as a whole.
    EXPECT_FALSE(shader->DeclaresKeyword("FOG"));
}

TEST_F(ShaderAssetTest, ShaderFilesThatDoNotLoadSayWhy) {
    const std::string sources = R"("vertex": "glsl/Lit.vert", "fragment": "glsl/Lit.frag")";
    std::string manyKeywords = R"("keywords": [)";
    // Builds K0 to K64, which is 65 keywords and one more than allowed. The first has no comma
    // before it.
    for (int i = 0; i < 65; ++i) manyKeywords += (i ? ", \"K" : "\"K") + std::to_string(i) + "\"";
    manyKeywords += "]";
    // `error` is the part of the message that gives the reason. In the directive case the \n stays
    // a JSON escape, because the C++ string is raw, and becomes a line break only when the JSON is
    // parsed. The padding alone is 1048576 bytes, so with the other members the file is over the
    // limit.
    struct Case {
        const char* label;
        std::string file;
        const char* error;
    } cases[] = {
        {"no vertex source", ShaderFile(R"("fragment": "glsl/Lit.frag")"), "\"vertex\" is required"},
        {"no name", R"({"type": "Shader", )" + sources + "}", "\"name\" is required"},
        {"a source not in the package", ShaderFile(R"("vertex": "glsl/Lit.vert", "fragment": "none.frag")"),
         "the fragment source Assets/GameRes/shaders/none.frag was not found"},
        {"a source above the folder", ShaderFile(R"("vertex": "../Lit.vert", "fragment": "glsl/Lit.frag")"),
         "the vertex source \"../Lit.vert\" must be a relative path inside the shader's folder"},
        {"an absolute source path", ShaderFile(R"("vertex": "/etc/passwd", "fragment": "glsl/Lit.frag")"),
         "must be a relative path inside the shader's folder"},
        {"a keyword that is no name", ShaderFile(sources + R"(, "keywords": ["FOG ON"])"),
         "the keyword \"FOG ON\" is not a GLSL name"},
        {"a keyword that would add a directive", ShaderFile(sources + R"(, "keywords": ["A\n#extension X : enable"])"),
         "is not a GLSL name"},
        {"too many keywords", ShaderFile(sources + ", " + manyKeywords), "more than 64 keywords"},
        {"a source too large", ShaderFile(R"("vertex": "big.vert", "fragment": "glsl/Lit.frag")"),
         "the vertex source Assets/GameRes/shaders/big.vert is larger than 262144 bytes"},
        {"a NUL in a source", ShaderFile(R"("vertex": "nul.vert", "fragment": "glsl/Lit.frag")"), "contains a NUL byte"},
        {"a file too large to be a typed asset", ShaderFile(sources + R"(, "pad": ")" + std::string(1 << 20, 'x') + "\""),
         "a typed asset file is at most 1048576 bytes"},
    };
    // The first source is one byte over the limit. The second needs its length given: 16
    // characters and the NUL make 17, and without the number the string would end before the NUL.
    Files files = {{Dir + "big.vert", std::string(Assets::Shader::MaxSourceBytes + 1, ' ')},
                   {Dir + "nul.vert", std::string("#version 300 es\n\0", 17)}};
    // All cases go into one package, each in a file numbered by its index, and the loop below
    // finds them by the same number.
    for (size_t i = 0; i < std::size(cases); ++i) files.emplace(Dir + "case" + std::to_string(i) + ".shader", cases[i].file);
    Install(files);
    for (size_t i = 0; i < std::size(cases); ++i) {
        const auto address = Dir + "case" + std::to_string(i) + ".shader";
        // Does not use the fixture's Load, which expects a valid handle.
        auto handle = package->LoadAssetSync<Assets::Shader>(address);
        EXPECT_FALSE(handle->IsValid()) << cases[i].label;
        // Every message begins with the address of the shader, also when the fault lies in one of
        // its sources.
        EXPECT_THAT(handle->Error(), StartsWith(address + ": ")) << cases[i].label;
        EXPECT_THAT(handle->Error(), HasSubstr(cases[i].error)) << cases[i].label;
    }
}

TEST_F(ShaderAssetTest, WarmUpSkipsWhatItCannotCompileAndHandsTheRestToTheCompiler) {
    // Variants 0 and 1 can be compiled, variant 2 uses a keyword Lit.shader does not declare, and
    // variant 3 names a shader that is not installed.
    Install({{Dir + "all.svc", R"({"type": "ShaderVariantCollection", "variants": [
                 {"shader": ")" + Dir + R"(Lit.shader", "keywords": []},
                 {"shader": ")" + Dir + R"(Lit.shader", "keywords": ["FOG_ON"]},
                 {"shader": ")" + Dir + R"(Lit.shader", "keywords": ["FOG_OFF"]},
                 {"shader": ")" + Dir + R"(Gone.shader", "keywords": []}]})"}});
    std::vector<std::string> seen;
    Assets::ShaderVariantCollection::SetCompiler([&](const Assets::ShaderVariant& v) {
        seen.push_back(v.shader->Name() + "[" + (v.keywords.empty() ? "" : v.keywords[0]) + "]");
        // The name is pushed before the size is read, so the first call reports Compiled and later
        // ones Failed.
        return seen.size() == 1 ? Engine::ShaderCompileStatus::Compiled : Engine::ShaderCompileStatus::Failed;
    });
    auto collection = Load<Assets::ShaderVariantCollection>(Dir + "all.svc");
    ASSERT_NE(collection, nullptr);
    ASSERT_EQ(collection->Variants().size(), 4u);
    // A missing shader does not make the collection fail to load. The variant stays with a null
    // shader and keeps its address, which the warning needs.
    EXPECT_EQ(collection->Variants()[3].shader, nullptr);
    EXPECT_EQ(collection->Variants()[3].shaderAddress, Dir + "Gone.shader");

    const auto counts = collection->WarmUp();
    // The compiler sees only variants 0 and 1, in file order, and the failure of the second is
    // counted without ending the warm-up: 1 compiled, 1 failed and 2 skipped make 4.
    EXPECT_EQ(seen, (std::vector<std::string>{"Sample/Lit[]", "Sample/Lit[FOG_ON]"}));
    EXPECT_EQ(counts.compiled, 1);
    EXPECT_EQ(counts.failed, 1);
    EXPECT_EQ(counts.skipped, 2);
    // The whole list is compared, so a failed compilation must not add a warning of its own.
    // Variants are numbered from 0.
    EXPECT_EQ(log->Messages(LogLevel::Warning),
              (std::vector<std::string>{
                  "[ShaderVariantCollection] " + Dir + "all.svc: variant 2 uses the keyword FOG_OFF, which Sample/Lit does "
                  "not declare; skipped",
                  "[ShaderVariantCollection] " + Dir + "all.svc: variant 3 names " + Dir +
                      "Gone.shader, which did not load as a Shader; skipped"}));
    // Exactly one summary line is expected. Only its beginning is compared, because the time at
    // the end differs from run to run.
    EXPECT_THAT(log->Messages(LogLevel::Info),
                testing::ElementsAre(StartsWith("[ShaderVariantCollection] " + Dir +
                                                "all.svc: 4 variants, 1 compiled, 0 cached, 1 failed, 0 not compiled "
                                                "(no context), 2 skipped, in ")));
    // Failed and skipped variants do not keep the collection from counting as warmed up.
    EXPECT_TRUE(collection->IsWarmedUp());
}

TEST_F(ShaderAssetTest, TheEnginesCompilerIsTheDefaultAndCompilesASetOnce) {
    Install({{Dir + "lit.svc", R"({"type": "ShaderVariantCollection", "variants": [
                 {"shader": ")" + Dir + R"(Lit.shader", "keywords": []},
                 {"shader": ")" + Dir + R"(Lit.shader", "keywords": ["FOG_ON"]},
                 {"shader": ")" + Dir + R"(Lit.shader", "keywords": ["FOG_ON", "FOG_ON"]}]})"}});
    auto collection = Load<Assets::ShaderVariantCollection>(Dir + "lit.svc");
    ASSERT_NE(collection, nullptr);
    // No compiler is set here, so the engine's own is used. The three variants make two different
    // keyword sets, the empty one and FOG_ON, hence two compiled and one cached.
    const auto first = collection->WarmUp();
    EXPECT_EQ(first.compiled, 2);
    EXPECT_EQ(first.cached, 1) << "FOG_ON twice is the FOG_ON set";
    const auto second = collection->WarmUp();
    EXPECT_EQ(second.compiled, 0);
    EXPECT_EQ(second.cached, 3);
    // The count covers both warm-ups since the Reset in SetUp, so it would be higher if the second
    // had compiled anything again.
    EXPECT_EQ(Engine::ShaderCompiler::CompiledCount(), 2);
    EXPECT_TRUE(log->Messages(LogLevel::Warning).empty());
}

TEST_F(ShaderAssetTest, AShaderFileOutsideAPackageReadsTheSourcesBesideIt) {
    std::map<std::string, std::string> disk = {{"/art/shaders/glsl/Lit.vert", Vertex}, {"/art/shaders/glsl/Lit.frag", Fragment}};
    std::vector<std::string> asked;
    // Stands in for the disk and notes each path before looking it up, so paths that are not found
    // are noted too.
    auto read = [&](const std::string& path) -> std::optional<std::string> {
        asked.push_back(path);
        auto found = disk.find(path);
        return found == disk.end() ? std::nullopt : std::optional<std::string>(found->second);
    };
    // The text of the shader file is passed in, and the reader is used just for the sources.
    auto shader = Assets::Shader::FromFile(
        "/art/shaders/Lit.shader", ShaderFile(R"("vertex": "glsl/Lit.vert", "fragment": "glsl/Lit.frag")"), read);
    EXPECT_EQ(shader->FragmentSource(), Fragment);
    // Vertex first, then fragment, each with the shader's folder in front. This has to be checked
    // before the calls below, which use the same reader and could add to the list.
    EXPECT_EQ(asked, (std::vector<std::string>{"/art/shaders/glsl/Lit.vert", "/art/shaders/glsl/Lit.frag"}));

    // Without a package there is no handle to carry the error, so a source that is not found is
    // thrown as an exception.
    EXPECT_THROW(Assets::Shader::FromFile("/art/shaders/Lit.shader",
                                          ShaderFile(R"("vertex": "glsl/Lit.vert", "fragment": "none.frag")"), read),
                 std::runtime_error);
    // Written as try and catch because the exact message is checked, not just the exception type.
    // ADD_FAILURE is reached only if nothing is thrown.
    try {
        Assets::Shader::FromFile("/art/m.material", R"({"type": "Material", "name": "M"})", read);
        ADD_FAILURE() << "a material is not a shader";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "/art/m.material: not a Shader (its \"type\" is Material)");
    }
}
