// The shader compiler on a real offscreen OpenGL ES context (Mesa's software driver, no display):
// variants compile and link with their defines, a keyword set is compiled once, failures carry
// the driver's log with the shader, keywords and stage, and a machine without a context is told
// once and goes on.

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES3/gl3.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

#include "platform/engine/Errors.h"
#include "platform/engine/Log.h"
#include "platform/engine/ShaderCompiler.h"

using Engine::LogLevel;
using Engine::ShaderCompiler;
using Engine::ShaderCompileStatus;
using Engine::ShaderProgramSource;
using Engine::ShaderStage;
using testing::HasSubstr;
using testing::StartsWith;

namespace {

// The two outputs must match the fragment stage's inputs by name and type, or the program does not
// link. The depth is the clip-space z, which the fragment stage uses only for fog.
const std::string LitVertex = R"(#version 300 es
uniform mat4 modelViewProjection;
in vec4 position;
in vec3 normal;
out vec3 viewNormal;
out float depth;
void main() {
    viewNormal = normal;
    gl_Position = modelViewProjection * position;
    depth = gl_Position.z;
}
)";

// The fogDensity uniform is declared and used only under FOG_ON. Its presence in a linked program
// therefore shows which variant was built.
const std::string LitFragment = R"(#version 300 es
precision mediump float;
uniform vec3 lightDirection;
in vec3 viewNormal;
in float depth;
out vec4 color;
#ifdef FOG_ON
uniform float fogDensity;
#endif
void main() {
    vec3 lit = vec3(0.9, 0.5, 0.2) * max(dot(normalize(viewNormal), lightDirection), 0.0);
#ifdef FOG_ON
    lit = mix(lit, vec3(0.7), clamp(depth * fogDensity, 0.0, 1.0));
#endif
    color = vec4(lit, 1.0);
}
)";

// Line 5 is broken, and only when FOG_ON is defined.
const std::string BrokenFragment = R"(#version 300 es
precision mediump float;
out vec4 color;
#ifdef FOG_ON
float fog = 1.0 oops;
#endif
void main() { color = vec4(1.0); }
)";

// The fragment stage reads an input the vertex stage never writes.
const std::string UnmatchedFragment = R"(#version 300 es
precision mediump float;
in vec4 tint;
out vec4 color;
void main() { color = tint; }
)";

const ShaderProgramSource Lit{"Sample/Lit", LitVertex, LitFragment};

class ShaderCompilerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The compiler keeps its context, programs and counts in static state. Starting from a
        // reset makes each test's counts begin at 0.
        ShaderCompiler::Reset();
        log = std::make_shared<Engine::CaptureSink>();
        // The only sink is a capturing one, so the tests can check exactly which warnings were
        // given.
        Engine::Log::SetSinks({log});
    }
    void TearDown() override {
        ShaderCompiler::Reset();
        Engine::Log::SetSinks({});
    }
    std::shared_ptr<Engine::CaptureSink> log;
};

}  // namespace

TEST_F(ShaderCompilerTest, BothVariantsCompileAndLinkWithTheirDefines) {
    auto plain = ShaderCompiler::Compile(Lit, {});
    auto fog = ShaderCompiler::Compile(Lit, {"FOG_ON"});
    ASSERT_EQ(plain.status, ShaderCompileStatus::Compiled) << plain.message;
    ASSERT_EQ(fog.status, ShaderCompileStatus::Compiled) << fog.message;
    EXPECT_NE(plain.program, fog.program);
    // Both variants were built by the driver; neither came from the cache.
    EXPECT_EQ(ShaderCompiler::CompiledCount(), 2);
    // The define reached the driver: only the fog variant has the fog uniform.
    EXPECT_EQ(glGetUniformLocation(plain.program, "fogDensity"), -1);
    // GL answers -1 for a name that is no active uniform. A location of 0 or more also needs the
    // shader to use the uniform, since a linker may drop one that has no effect. The query works
    // because the compiler's context is current here.
    EXPECT_GE(glGetUniformLocation(fog.program, "fogDensity"), 0);
    EXPECT_THAT(ShaderCompiler::ContextDescription(), StartsWith("surfaceless: OpenGL ES 3"));
    // Two compiles, one message: the second reuses the context made for the first.
    EXPECT_EQ(log->Count("[ShaderCompiler] offscreen context made (surfaceless: OpenGL ES 3"), 1u);
    EXPECT_TRUE(log->Messages(LogLevel::Warning).empty());
}

TEST_F(ShaderCompilerTest, AKeywordSetCompiledTwiceIsCompiledOnce) {
    struct Case {
        const char* label;
        std::vector<std::string> first, second;
    } cases[] = {
        {"the same set", {"FOG_ON"}, {"FOG_ON"}},
        {"another order", {"A", "FOG_ON"}, {"FOG_ON", "A"}},
        {"a repeated keyword", {"B"}, {"B", "B"}},
        {"no keywords", {}, {}},
    };
    // The cases share one compiler without a reset, so every case needs a keyword set that no
    // earlier case has used. Otherwise its first compile would already be Cached.
    for (const auto& c : cases) {
        const auto before = ShaderCompiler::CompiledCount();
        auto first = ShaderCompiler::Compile(Lit, c.first);
        auto second = ShaderCompiler::Compile(Lit, c.second);
        EXPECT_EQ(first.status, ShaderCompileStatus::Compiled) << c.label << first.message;
        // Order and repetition don't make a new variant: {"FOG_ON", "A"} finds the program of
        // {"A", "FOG_ON"}, and {"B", "B"} finds that of {"B"}.
        EXPECT_EQ(second.status, ShaderCompileStatus::Cached) << c.label;
        EXPECT_EQ(second.program, first.program) << c.label;
        EXPECT_EQ(ShaderCompiler::CompiledCount(), before + 1) << c.label;
    }
}

TEST_F(ShaderCompilerTest, AChangedSourceUnderTheSameNameCompilesAnew) {
    auto v1 = ShaderCompiler::Compile(Lit, {});
    // The 13 is the length of the replaced text "0.9, 0.5, 0.2". Changing the colour in
    // LitFragment means changing the search text here too.
    const std::string blue = std::string(LitFragment).replace(LitFragment.find("0.9, 0.5, 0.2"), 13, "0.2, 0.4, 0.9");
    auto v2 = ShaderCompiler::Compile({"Sample/Lit", LitVertex, blue}, {});
    EXPECT_EQ(v1.status, ShaderCompileStatus::Compiled);
    EXPECT_EQ(v2.status, ShaderCompileStatus::Compiled);
    // The name and keywords are the same and only the source differs, so the source has to be part
    // of what identifies a cached program. Going by the name alone would return the old one.
    EXPECT_NE(v1.program, v2.program);
}

TEST_F(ShaderCompilerTest, ASyntaxErrorGivesTheDriversMessageNamingShaderKeywordsAndStage) {
    const ShaderProgramSource broken{"Broken/Lit", LitVertex, BrokenFragment};
    // Without the keyword the preprocessor removes the broken line, so the source is valid and its
    // error shows only in the fog variant.
    EXPECT_EQ(ShaderCompiler::Compile(broken, {}).status, ShaderCompileStatus::Compiled) << "the error is in #ifdef FOG_ON";

    auto result = ShaderCompiler::Compile(broken, {"FOG_ON"});
    EXPECT_EQ(result.status, ShaderCompileStatus::Failed);
    EXPECT_EQ(result.stage, ShaderStage::Fragment);
    // A failed result carries program 0, which is never the name of a GL program object.
    EXPECT_EQ(result.program, 0u);
    EXPECT_THAT(result.message, StartsWith("Broken/Lit keywords=[FOG_ON]: the fragment stage does not compile:\n"));
    EXPECT_THAT(result.message, HasSubstr("0:5(")) << "the line of the file, not of the text with the defines";
    EXPECT_THAT(result.message, HasSubstr("syntax error"));
    // The whole list is compared, so this also shows that the successful compile before it gave no
    // warning.
    EXPECT_EQ(log->Messages(LogLevel::Warning), std::vector<std::string>{"[ShaderCompiler] " + result.message});

    // Failing again costs no driver run and no second warning.
    const auto runs = ShaderCompiler::CompiledCount();
    auto again = ShaderCompiler::Compile(broken, {"FOG_ON"});
    EXPECT_EQ(again.status, ShaderCompileStatus::Failed);
    EXPECT_EQ(again.message, result.message);
    // The failure is remembered like a success: the stored message comes back and the count does
    // not move.
    EXPECT_EQ(ShaderCompiler::CompiledCount(), runs);
    EXPECT_EQ(log->Messages(LogLevel::Warning).size(), 1u);
}

TEST_F(ShaderCompilerTest, EachStageOfAFailureIsNamed) {
    struct Case {
        const char* label;
        ShaderProgramSource source;
        ShaderStage stage;
        const char* text;
    } cases[] = {
        {"vertex", {"Bad/Vertex", "#version 300 es\nvoid main() { gl_Position = nothing; }\n", LitFragment},
         ShaderStage::Vertex, "Bad/Vertex keywords=[]: the vertex stage does not compile:\n0:2("},
        {"link", {"Bad/Link", LitVertex, UnmatchedFragment}, ShaderStage::Link,
         "Bad/Link keywords=[]: the program does not link:\n"},
    };
    // The vertex case has its undeclared name on the second line, hence "0:2(". In the link case
    // both stages compile alone and fail only together, because nothing writes tint.
    for (const auto& c : cases) {
        auto result = ShaderCompiler::Compile(c.source, {});
        EXPECT_EQ(result.status, ShaderCompileStatus::Failed) << c.label;
        EXPECT_EQ(result.stage, c.stage) << c.label;
        EXPECT_THAT(result.message, StartsWith(c.text)) << c.label;
        // The prefix alone would pass the check above, so the length makes sure that something
        // from the driver comes after it.
        EXPECT_GT(result.message.size(), std::string(c.text).size()) << c.label << ": the driver's log follows";
    }
}

TEST_F(ShaderCompilerTest, AKeywordThatIsNoNameIsRefused) {
    // A keyword becomes part of the shader text, so one with a line break could add a directive of
    // its own. It is refused with an exception instead of a Failed result, and before anything is
    // compiled.
    EXPECT_THROW(ShaderCompiler::Compile(Lit, {"FOG_ON\n#extension GL_foo : enable"}), Engine::ArgumentError);
    EXPECT_EQ(ShaderCompiler::CompiledCount(), 0);
}

TEST_F(ShaderCompilerTest, AnotherThreadIsRefused) {
    // Compiling here first ties the compiler to this thread, so the second thread is the foreign
    // one.
    ASSERT_EQ(ShaderCompiler::Compile(Lit, {}).status, ShaderCompileStatus::Compiled);
    bool refused = false;
    // The exception has to be caught inside the thread, since one that leaves a thread's function
    // ends the process. The join makes it sound to read refused afterwards without a lock.
    std::thread([&] {
        try {
            (void)ShaderCompiler::Compile(Lit, {});
        } catch (const Engine::InvalidOperationError&) {
            refused = true;
        }
    }).join();
    EXPECT_TRUE(refused);
}

// A presenter's own context, current on the main thread, is current again after a compile.
TEST_F(ShaderCompilerTest, TheCallersContextStaysCurrent) {
    // This is an extension function, so its address is looked up at run time and may be null.
    auto getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    ASSERT_NE(getPlatformDisplay, nullptr);
    EGLDisplay display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    ASSERT_TRUE(eglInitialize(display, nullptr, nullptr));
    // A surface type of 0 asks for no surface support at all. Left out, EGL would demand configs
    // that can draw to windows, which a machine without a display may not offer.
    const EGLint configAttributes[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_ES3_BIT, EGL_SURFACE_TYPE, 0, EGL_NONE};
    EGLConfig config = nullptr;
    EGLint count = 0;
    ASSERT_TRUE(eglChooseConfig(display, configAttributes, &config, 1, &count) && count == 1);
    const EGLint contextAttributes[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_NONE};
    EGLContext presenter = eglCreateContext(display, config, EGL_NO_CONTEXT, contextAttributes);
    ASSERT_NE(presenter, EGL_NO_CONTEXT);
    // Made current without any surface, the way a context is used when nothing is presented on
    // screen.
    ASSERT_TRUE(eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, presenter));

    EXPECT_EQ(ShaderCompiler::Compile(Lit, {}).status, ShaderCompileStatus::Compiled) << "on the compiler's context";
    // The compiler switches to its own context to do the work and has to put back the one it
    // found. Otherwise the caller's next GL calls would go to the wrong context.
    EXPECT_EQ(eglGetCurrentContext(), presenter);
    ShaderCompiler::Reset();
    // Dropping the compiler's context must not disturb the caller's either.
    EXPECT_EQ(eglGetCurrentContext(), presenter);

    // Released first, because EGL puts off destroying a context for as long as it is current on a
    // thread.
    eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    eglDestroyContext(display, presenter);
}

TEST_F(ShaderCompilerTest, ResetMakesANewContextAndForgetsThePrograms) {
    ASSERT_EQ(ShaderCompiler::Compile(Lit, {}).status, ShaderCompileStatus::Compiled);
    ShaderCompiler::Reset();
    // The description is empty while no context exists. Reset does not make a new one; the next
    // Compile does.
    EXPECT_TRUE(ShaderCompiler::ContextDescription().empty());
    EXPECT_EQ(ShaderCompiler::Compile(Lit, {}).status, ShaderCompileStatus::Compiled);
    // The count is 1 and not 2: Reset sets it back to 0, and the same source is Compiled again
    // instead of Cached.
    EXPECT_EQ(ShaderCompiler::CompiledCount(), 1);
    EXPECT_EQ(log->Count("[ShaderCompiler] offscreen context made"), 2u);
}

TEST_F(ShaderCompilerTest, WithoutAContextOneWarningAndEveryCompileIsUnavailable) {
    // Both ways of making a context are turned off, which gives the same outcome on any machine,
    // whatever drivers it has.
    ShaderCompiler::Reset({.surfaceless = false, .defaultDisplay = false});
    auto first = ShaderCompiler::Compile(Lit, {});
    auto second = ShaderCompiler::Compile(Lit, {"FOG_ON"});
    EXPECT_EQ(first.status, ShaderCompileStatus::Unavailable);
    // A different keyword set gets the same answer, so the missing context is not tied to one
    // variant. The single warning below covers both calls.
    EXPECT_EQ(second.status, ShaderCompileStatus::Unavailable);
    EXPECT_FALSE(ShaderCompiler::IsAvailable());
    EXPECT_EQ(first.message, "no OpenGL ES 3 context could be made (no way of making one is enabled)");
    EXPECT_EQ(log->Messages(LogLevel::Warning),
              std::vector<std::string>{"[ShaderCompiler] no OpenGL ES 3 context could be made (no way of making one is "
                                       "enabled); shader variants are not compiled ahead of use and compile on first "
                                       "use instead."});
    EXPECT_EQ(ShaderCompiler::CompiledCount(), 0);
}

// Run by CTest with EGL_PLATFORM=surfaceless, which points Mesa's default display at the
// surfaceless platform: the fallback way alone then makes the context.
TEST_F(ShaderCompilerTest, PbufferOnTheDefaultDisplay) {
    // Without the variable the default display may need a real display server, so an ordinary run
    // skips this test.
    if (!std::getenv("EGL_PLATFORM")) GTEST_SKIP() << "runs as engine_shader_pbuffer_tests (EGL_PLATFORM=surfaceless)";
    // Only the surfaceless way is turned off; the default display stays enabled and has to do the
    // work alone.
    ShaderCompiler::Reset({.surfaceless = false});
    auto result = ShaderCompiler::Compile(Lit, {"FOG_ON"});
    EXPECT_EQ(result.status, ShaderCompileStatus::Compiled) << result.message;
    EXPECT_THAT(ShaderCompiler::ContextDescription(), StartsWith("pbuffer on the default display: OpenGL ES 3"));
}

// Run by CTest with __EGL_VENDOR_LIBRARY_FILENAMES=/dev/null: the EGL dispatch library finds no
// driver at all, as on a machine without one.
TEST_F(ShaderCompilerTest, NoDriver) {
    // The variable has to be set before the process starts, so the test cannot arrange it itself
    // and skips in an ordinary run.
    if (!std::getenv("__EGL_VENDOR_LIBRARY_FILENAMES")) GTEST_SKIP() << "runs as engine_shader_nodriver_tests";
    auto first = ShaderCompiler::Compile(Lit, {});
    auto second = ShaderCompiler::Compile(Lit, {"FOG_ON"});
    EXPECT_EQ(first.status, ShaderCompileStatus::Unavailable);
    EXPECT_EQ(second.status, ShaderCompileStatus::Unavailable);
    const auto warnings = log->Messages(LogLevel::Warning);
    // Two failed compiles, one warning, as when both ways are turned off by option.
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_THAT(warnings[0], StartsWith("[ShaderCompiler] no OpenGL ES 3 context could be made (surfaceless platform: "));
    // Each way that was tried gives its own reason, the surfaceless platform first and the default
    // display after it.
    EXPECT_THAT(warnings[0], HasSubstr("; default display: "));
}
