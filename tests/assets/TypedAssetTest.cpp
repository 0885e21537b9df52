// Typed assets: the warm-up list with its four lists, references that are missing or of another
// kind, materials with shaders, and files that are not typed assets.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/assets/Material.h"
#include "platform/assets/RawBytesAsset.h"
#include "platform/assets/ShaderPreloadAsset.h"
#include "tests/assets/PackageFixture.h"

using namespace AssetsTest;
using testing::HasSubstr;

namespace {

const std::string Dir = "Assets/GameRes/shaders/";

// A warm-up list that names itself 64 times in each of its reference lists: every entry is of the
// wrong kind, and each one, read again, would name the list 192 times more.
std::string FanOut() {
    std::string self = "\"" + Dir + "fan.json\"";
    std::string entries = self;
    // Starts at 1 because entries already holds one name, which gives 64 names with a comma only
    // between them, so the JSON array stays valid.
    for (int i = 1; i < 64; ++i) entries += ", " + self;
    // One string fills all three lists. If every name were read again, the second level alone
    // would mean 192 * 192 = 36864 reads.
    return R"({"type": "ShaderPreloadAsset", "variantCollections": [)" + entries + R"(], "shaders": [)" + entries +
           R"(], "materials": [)" + entries + "]}";
}

// Gives each test a built-in package with version "v1" loaded, whose files cover good references,
// null, missing and wrong-kind ones, a self-reference, and files that do not parse as typed
// assets.
class TypedAssetTest : public PackageFixture {
protected:
    void SetUp() override {
        PackageFixture::SetUp();
        // Maps each address to its file text. The lists in ShaderPreload.asset fix the sizes
        // checked below: two collections (one null), three shaders (one good, one with no file,
        // one a material), two paths and one material.
        Files files = {
            {Dir + "ShaderPreload.asset", R"({"type": "ShaderPreloadAsset",
                "variantCollections": [")" + Dir + R"(all.json", null],
                "shaders": [")" + Dir + R"(toon.json", ")" + Dir + R"(missing.json", ")" + Dir + R"(hero.json"],
                "shaderPaths": [")" + Dir + R"(extra.json", ""],
                "materials": [")" + Dir + R"(hero.json"]})"},
            {Dir + "all.json", R"({"type": "ShaderVariantCollection",
                "variants": [{"shader": ")" + Dir + R"(toon.json", "keywords": ["FOG_ON"]}, {"shader": ")" + Dir + R"(toon.json"}]})"},
            {Dir + "toon.json", R"({"type": "Shader", "name": "Custom/Toon", "vertex": "toon.vert", "fragment": "toon.frag",
                "keywords": ["FOG_ON"]})"},
            {Dir + "extra.json", R"({"type": "Shader", "name": "Custom/Extra", "vertex": "toon.vert", "fragment": "toon.frag"})"},
            {Dir + "toon.vert", "#version 300 es\nvoid main() { gl_Position = vec4(0.0); }\n"},
            {Dir + "toon.frag", "#version 300 es\nprecision mediump float;\nout vec4 c;\nvoid main() { c = vec4(1.0); }\n"},
            {Dir + "hero.json", R"({"type": "Material", "name": "Hero", "shader": ")" + Dir + R"(toon.json"})"},
            {Dir + "loop.json", R"({"type": "Material", "name": "Loop", "shader": ")" + Dir + R"(loop.json"})"},
            {Dir + "plain.txt", "not json"},
            {Dir + "odd.json", R"({"type": "Texture"})"},
            {Dir + "fan.json", FanOut()},
        };
        // The files must be on disk before the package is initialized, and the version written
        // here must be the one asked for in LoadPackageManifestAsync().
        WriteBuiltin(streamingAssets, "v1", files);
        Await(package->InitializeAsync(Assets::InitializeParameters::Offline()));
        Await(package->LoadPackageManifestAsync("v1", 60));
    }
    void TearDown() override {
        // The compiler is set through a static call and outlives the test. The warm-up test's
        // lambda refers to a local vector, so leaving it set would let a later warm-up write to a
        // dead object.
        Assets::ShaderVariantCollection::SetCompiler(nullptr);
        PackageFixture::TearDown();
    }
};

}  // namespace

TEST_F(TypedAssetTest, WarmUpListLoadsItsReferencesAndKeepsAbsentEntries) {
    std::vector<std::string> compiled;
    // Stands in for a real compiler and records each request as the shader name plus its first
    // keyword. A variant without keywords gets no suffix, and the empty check has to come before
    // keywords[0].
    Assets::ShaderVariantCollection::SetCompiler([&](const Assets::ShaderVariant& v) {
        compiled.push_back(v.shader->Name() + (v.keywords.empty() ? "" : "+" + v.keywords[0]));
        return Engine::ShaderCompileStatus::Compiled;
    });
    auto handle = package->LoadAssetSync<Assets::ShaderPreloadAsset>(Dir + "ShaderPreload.asset");
    ASSERT_TRUE(handle->IsValid()) << handle->Error();
    auto list = handle->GetAssetObject<Assets::ShaderPreloadAsset>();
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->VariantCollections().size(), 2u);
    EXPECT_NE(list->VariantCollections()[0], nullptr);
    EXPECT_EQ(list->VariantCollections()[1], nullptr) << "null stays absent";
    // Entries keep their positions: three names in the file give three slots, so a caller can
    // match an index to the list even when some are null.
    ASSERT_EQ(list->Shaders().size(), 3u);
    EXPECT_EQ(list->Shaders()[0]->Name(), "Custom/Toon");
    EXPECT_EQ(list->Shaders()[1], nullptr) << "missing from the package";
    EXPECT_EQ(list->Shaders()[2], nullptr) << "a material is not a shader";
    // Paths stay plain strings: extra.json is a valid shader but does not turn up in Shaders(),
    // and the empty string is kept.
    EXPECT_EQ(list->ShaderPaths(), (std::vector<std::string>{Dir + "extra.json", ""}));
    ASSERT_EQ(list->Materials().size(), 1u);
    ASSERT_NE(list->Materials()[0], nullptr);
    // Two references deep: the list names hero.json, and that material names toon.json.
    ASSERT_NE(list->Materials()[0]->GetShader(), nullptr);
    EXPECT_EQ(list->Materials()[0]->GetShader()->Name(), "Custom/Toon");

    list->WarmUp();
    // Only the two variants of all.json are compiled, in file order. The null collection is passed
    // over, and extra.json, named only as a path, is not compiled.
    EXPECT_EQ(compiled, (std::vector<std::string>{"Custom/Toon+FOG_ON", "Custom/Toon"}));
    EXPECT_TRUE(list->VariantCollections()[0]->IsWarmedUp());
}

TEST_F(TypedAssetTest, LoadsThatDoNotGiveTheAskedKind) {
    // Separates a load that fails from one that succeeds with another kind: toon.json gives a
    // valid handle, but asking it for a warm-up list gives null.
    struct Case {
        const char* label;
        std::string address;
        bool valid;
        const char* error;
    } cases[] = {
        {"a shader asked for as a warm-up list", Dir + "toon.json", true, ""},
        {"not JSON", Dir + "plain.txt", false, "not a typed asset file"},
        {"unknown type", Dir + "odd.json", false, "unknown asset type \"Texture\""},
        {"unknown address", Dir + "none.json", false, "no such asset"},
    };
    for (const auto& c : cases) {
        auto handle = package->LoadAssetSync<Assets::ShaderPreloadAsset>(c.address);
        EXPECT_EQ(handle->IsValid(), c.valid) << c.label;
        EXPECT_EQ(handle->GetAssetObject<Assets::ShaderPreloadAsset>(), nullptr) << c.label;
        // An empty substring matches any text, so the first row places no demand on Error().
        EXPECT_THAT(handle->Error(), HasSubstr(c.error)) << c.label;
        if (!c.valid) {
            EXPECT_THAT(handle->Error(), HasSubstr(c.address)) << c.label;
        }
    }
    // The file that failed as a typed asset loads as raw bytes, so the failure above came from its
    // content and not from its address.
    auto raw = package->LoadAssetSync<Assets::RawBytesAsset>(Dir + "plain.txt");
    ASSERT_TRUE(raw->IsValid());
    EXPECT_EQ(raw->GetAssetObject<Assets::RawBytesAsset>()->Text(), "not json");
}

TEST_F(TypedAssetTest, ACyclicReferenceEndsAsAnAbsentShader) {
    auto handle = package->LoadAssetSync<Assets::Material>(Dir + "loop.json");
    ASSERT_TRUE(handle->IsValid()) << handle->Error();
    // loop.json names itself as its shader. The material still loads, and only the shader slot is
    // null.
    EXPECT_EQ(handle->GetAssetObject<Assets::Material>()->GetShader(), nullptr);
}

TEST_F(TypedAssetTest, AnAssetNamedManyTimesInOneLoadIsReadOnceAndShared) {
    auto handle = package->LoadAssetSync<Assets::ShaderPreloadAsset>(Dir + "ShaderPreload.asset");
    ASSERT_TRUE(handle->IsValid()) << handle->Error();
    auto list = handle->GetAssetObject<Assets::ShaderPreloadAsset>();
    ASSERT_NE(list, nullptr);
    // Both variants of the collection and the material name the same shader.
    const auto& variants = list->VariantCollections()[0]->Variants();
    ASSERT_EQ(variants.size(), 2u);
    const auto toon = variants[0].shader;
    ASSERT_NE(toon, nullptr);
    EXPECT_EQ(toon->Name(), "Custom/Toon");
    // Compares addresses, not names, because two separate reads of toon.json would both be called
    // "Custom/Toon".
    EXPECT_EQ(variants[1].shader.get(), toon.get());
    EXPECT_EQ(list->Materials()[0]->GetShader().get(), toon.get());

    // A later load reads the package afresh.
    auto again = package->LoadAssetSync<Assets::Material>(Dir + "hero.json");
    ASSERT_TRUE(again->IsValid()) << again->Error();
    // handle and toon are still in scope and hold the first shader, so a different address really
    // means a second object and not reused memory.
    EXPECT_NE(again->GetAssetObject<Assets::Material>()->GetShader().get(), toon.get());
}

TEST_F(TypedAssetTest, AListThatNamesItselfOverAndOverLoadsWithAbsentEntries) {
    auto handle = package->LoadAssetSync<Assets::ShaderPreloadAsset>(Dir + "fan.json");
    ASSERT_TRUE(handle->IsValid()) << handle->Error();
    auto list = handle->GetAssetObject<Assets::ShaderPreloadAsset>();
    ASSERT_NE(list, nullptr);
    // Repeated names are not merged: each list keeps all 64 slots although they name one file.
    ASSERT_EQ(list->VariantCollections().size(), 64u);
    ASSERT_EQ(list->Shaders().size(), 64u);
    ASSERT_EQ(list->Materials().size(), 64u);
    for (std::size_t i = 0; i < 64; ++i) {
        EXPECT_EQ(list->VariantCollections()[i], nullptr) << i;
        EXPECT_EQ(list->Shaders()[i], nullptr) << i;
        EXPECT_EQ(list->Materials()[i], nullptr) << i;
    }
}
