// The build's shader check: the sample shaders compile, a broken one stops the build naming the
// file and the driver's message, and a machine without a driver builds with a notice.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>

#include "apps/gameres/ShaderCheck.h"
#include "platform/engine/ShaderCompiler.h"
#include "tests/gameres/GameResFixture.h"

using namespace GameResTest;
using testing::HasSubstr;
using testing::StartsWith;
namespace fs = std::filesystem;

namespace {

// Writes small shader folders below the test's temporary folder and runs the shader check on them,
// first by a direct call and then through the tool's build command in a process of its own. Art
// creates the files of one shader and RunError turns the thrown error into text to compare. The
// shader compiler keeps state for the whole process, so it is reset before and after each test.
// Apart from the run that hides the driver, the compile and link cases need a working OpenGL ES 3
// driver.
const std::string Vertex = "#version 300 es\nin vec4 position;\nout vec4 tint;\nvoid main() { tint = position; gl_Position = position; }\n";
// Line 5 breaks, and only with FOG_ON.
const std::string FogBreaks =
    "#version 300 es\nprecision mediump float;\nin vec4 tint;\nout vec4 color;\n#ifdef FOG_ON\nfloat fog = oops;\n#endif\n"
    "void main() { color = tint; }\n";
// Reads the tint that Vertex writes and has no keyword branch, so it compiles and links with and
// without FOG_ON.
const std::string Plain = "#version 300 es\nprecision mediump float;\nin vec4 tint;\nout vec4 color;\nvoid main() { color = tint; }\n";
// Compiles by itself, but reads a normal that Vertex never writes, so the mistake shows only when
// the two stages are linked.
const std::string Unmatched = "#version 300 es\nprecision mediump float;\nin vec3 normal;\nout vec4 color;\nvoid main() { color = vec4(normal, 1.0); }\n";

class ShaderCheckTest : public GameResFixture {
protected:
    void SetUp() override {
        GameResFixture::SetUp();
        Engine::ShaderCompiler::Reset();
    }
    void TearDown() override {
        // Done before the base class cleans up, the reverse of SetUp, so no compiler state passes
        // to the next test.
        Engine::ShaderCompiler::Reset();
        GameResFixture::TearDown();
    }
    // An assets folder with shaders/<name>.shader naming a.vert and <name>.frag.
    std::string Art(const std::string& name, const std::string& fragment, const std::string& keywords = "[\"FOG_ON\"]") {
        // The folder is the same for every name and is not emptied here, so shaders from earlier
        // calls stay and are checked too unless the caller removes it first.
        const auto art = temp / "art";
        AssetsTest::WriteText(art / "shaders/a.vert", Vertex);
        AssetsTest::WriteText(art / ("shaders/" + name + ".frag"), fragment);
        // The keywords are pasted in as raw JSON, so the argument must be a complete array. For
        // Fog the file reads {"type": "Shader", "name": "Test/Fog", "vertex": "a.vert",
        // "fragment": "Fog.frag", "keywords": ["FOG_ON"]}.
        AssetsTest::WriteText(art / ("shaders/" + name + ".shader"),
                              R"({"type": "Shader", "name": "Test/)" + name + R"(", "vertex": "a.vert", "fragment": ")" +
                                  name + R"(.frag", "keywords": )" + keywords + "}");
        return art.string();
    }
    std::string RunError(const std::string& art) {
        try {
            GameRes::ShaderCheck::Run(art);
        } catch (const std::runtime_error& e) {
            return e.what();
        }
        // Returned when the check passes, a text that matches none of the expected messages, so a
        // missing error fails the comparison. Exceptions not derived from runtime_error are let
        // through and fail the test.
        return "(no error)";
    }
};

}  // namespace

TEST_F(ShaderCheckTest, TheSampleShadersCompile) {
    for (const std::string version : {"v1", "v2"}) {
        Engine::ShaderCompiler::Reset();
        auto report = GameRes::ShaderCheck::Run(std::string(TARMAC_SOURCE_DIR) + "/samples/game/assets/" + version);
        EXPECT_EQ(report.shaders, 2) << version;
        EXPECT_EQ(report.variants, 3) << version << ": Lit, Lit with FOG_ON, Unlit";
        // A skipped check would prove nothing about the samples, so this test fails on a machine
        // without a driver.
        EXPECT_FALSE(report.skipped) << version;
    }
}

TEST_F(ShaderCheckTest, AFailureNamesTheFileAtFaultAndTheDriversMessage) {
    const std::string shaders = (temp / "art/shaders/").string();
    // A compile error is charged to the stage's own file, a link error to the .shader file that
    // joins the two. The 0:6 is the sixth line of the fragment as written, the one using the
    // undeclared oops, so defining the keyword must not shift the driver's line numbers. The
    // driver's own wording is checked for one word only, as it varies between drivers.
    struct Case {
        const char* label;
        std::string name, fragment, keywords, starts, has;
    } cases[] = {
        {"a stage that breaks with one keyword", "Fog", FogBreaks, "[\"FOG_ON\"]",
         shaders + "Fog.frag: Test/Fog keywords=[FOG_ON]: the fragment stage does not compile:\n0:6(", "error"},
        {"stages that do not link", "Link", Unmatched, "[]",
         shaders + "Link.shader: Test/Link keywords=[]: the program does not link:\n", "normal"},
    };
    for (const auto& c : cases) {
        // Without this the broken Fog shader would still be in the folder when the link case runs
        // and could be reported in its place.
        fs::remove_all(temp / "art");
        const auto error = RunError(Art(c.name, c.fragment, c.keywords));
        EXPECT_THAT(error, StartsWith(c.starts)) << c.label;
        EXPECT_THAT(error, HasSubstr(c.has)) << c.label;
    }
}

TEST_F(ShaderCheckTest, AShaderFileThatDoesNotLoadStopsTheCheck) {
    // The fragment is broken as well, yet the error must be about the missing vertex source:
    // loading fails before anything is compiled.
    const auto art = Art("Lit", FogBreaks);
    fs::remove(temp / "art/shaders/a.vert");
    EXPECT_EQ(RunError(art), (temp / "art/shaders/Lit.shader").string() + ": the vertex source " +
                                 (temp / "art/shaders/a.vert").string() + " was not found");
}

TEST_F(ShaderCheckTest, AFolderWithoutShadersChecksNothing) {
    AssetsTest::WriteText(temp / "art/config/items.json", "{}");
    auto report = GameRes::ShaderCheck::Run((temp / "art").string());
    EXPECT_EQ(report.shaders, 0);
    EXPECT_EQ(report.variants, 0);
}

TEST_F(ShaderCheckTest, TheToolsBuildRunsTheCheck) {
    const auto art = Art("Fog", FogBreaks);
    const std::vector<std::string> build = {GAMERES_EXE, "build", art, "--out", (temp / "out").string(),
                                            "--version", "v1", "--key", keyFile};
    auto broken = RunProcess(build);
    EXPECT_EQ(broken.exitCode, 1);
    EXPECT_THAT(broken.err, StartsWith("gameres: " + (temp / "art/shaders/Fog.frag").string() +
                                       ": Test/Fog keywords=[FOG_ON]: the fragment stage does not compile:\n0:6("));
    // The check has to come before the build writes its version folder, so a broken shader leaves
    // no v1 behind.
    EXPECT_FALSE(fs::exists(temp / "out/v1")) << "nothing is built";

    // Without a driver the build goes on with a notice.
    std::vector<std::string> noDriver = {"/usr/bin/env", "__EGL_VENDOR_LIBRARY_FILENAMES=/dev/null"};
    noDriver.insert(noDriver.end(), build.begin(), build.end());
    auto skipped = RunProcess(noDriver);
    EXPECT_EQ(skipped.exitCode, 0) << skipped.err;
    EXPECT_THAT(skipped.err, StartsWith("gameres: shader check skipped: no OpenGL ES 3 context could be made ("));
    EXPECT_TRUE(fs::exists(temp / "out/v1"));

    // Clears the broken Fog shader away, which would otherwise stop this build too. The remaining
    // Fine shader has one keyword and so two variants, with and without FOG_ON.
    fs::remove_all(temp / "art");
    auto fine = RunProcess({GAMERES_EXE, "build", Art("Fine", Plain), "--out", (temp / "out").string(), "--version", "v2",
                            "--key", keyFile});
    EXPECT_EQ(fine.exitCode, 0) << fine.err;
    EXPECT_THAT(fine.out, StartsWith("checked 1 shaders: 2 variants compile and link (surfaceless: OpenGL ES 3"));
}
