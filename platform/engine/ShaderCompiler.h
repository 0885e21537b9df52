#pragma once
// ShaderCompiler: compiles and links GLSL ES programs ahead of their first use, on one offscreen
// OpenGL ES 3 context of its own, so that the first frames that draw with them do not hitch.
//
//   const Engine::ShaderProgramSource lit{"Sample/Lit", vertexText, fragmentText};
//   auto result = Engine::ShaderCompiler::Compile(lit, {"FOG_ON"});
//   if (result.status == Engine::ShaderCompileStatus::Failed) show(result.message);
//
// A variant is a source pair plus a keyword set: each keyword becomes a "#define" line after the
// "#version" line of both stages (ShaderVariantSource). Programs are cached by shader name,
// keyword set and source text, so asking for a set again (in any keyword order) hands back the
// program compiled the first time, and a variant that failed fails again without a second
// driver run or a second warning.
//
// The context is made on the first Compile (or IsAvailable): on Mesa's surfaceless platform
// first, which needs no display, else as a 1x1 pbuffer on the default display. When neither can
// be made (no driver) one warning says so, and every Compile answers Unavailable at once; the
// warm-up then compiles nothing and shaders compile on first use. Nothing here throws for a
// driver problem.
//
// Failures are logged as warnings, "[ShaderCompiler] <name> keywords=[A B]: the fragment stage
// does not compile:" followed by the first lines of the driver's info log, and returned in the
// result's message (without the tag).
//
// Main thread only: an OpenGL ES context is current on one thread, the one that made it. Compile
// and Reset from another thread throw InvalidOperationError. Compile blocks the frame it runs in
// (a few milliseconds a variant on the software driver).

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

// The sources of one shader: its name (for messages and the cache) and the GLSL ES text of its
// two stages, borrowed for the call.
struct ShaderProgramSource {
    std::string_view name;
    std::string_view vertex;
    std::string_view fragment;
};

enum class ShaderCompileStatus {
    Compiled,     // compiled and linked now
    Cached,       // compiled and linked earlier; the same program again
    Failed,       // a stage did not compile or the program did not link (now or earlier)
    Unavailable,  // no OpenGL ES context could be made; nothing was compiled
};

enum class ShaderStage { None, Vertex, Fragment, Link };

struct ShaderCompileResult {
    ShaderCompileStatus status = ShaderCompileStatus::Unavailable;
    // The linked program's name in the service's context (0 unless Compiled or Cached).
    unsigned program = 0;
    // For Failed, the stage that failed (Link when both compiled but the program did not link).
    ShaderStage stage = ShaderStage::None;
    // Why it failed or was unavailable: shader name, keywords, stage and the driver's first log lines.
    std::string message;
};

// The ways of making the context, tried in this order.
struct ShaderContextOptions {
    bool surfaceless = true;     // EGL_PLATFORM_SURFACELESS_MESA through eglGetPlatformDisplayEXT
    bool defaultDisplay = true;  // a 1x1 pbuffer on eglGetDisplay(EGL_DEFAULT_DISPLAY)
};

class ShaderCompiler final {
public:
    ShaderCompiler() = delete;

    // At most this many lines, and characters, of the driver's info log go into a message.
    static constexpr int MaxLogLines = 6;
    static constexpr std::size_t MaxLogChars = 1200;

    // The program of `source` with `keywords` defined. Throws ArgumentError for a keyword that is
    // not a GLSL name (ShaderVariantSource::IsKeyword).
    static ShaderCompileResult Compile(const ShaderProgramSource& source, const std::vector<std::string>& keywords);

    // Makes the context when no attempt was made yet; true when there is one.
    static bool IsAvailable();
    // How the context was made ("surfaceless: OpenGL ES 3.2 Mesa ..., llvmpipe ..."), or why it
    // could not be; empty before the first attempt.
    static const std::string& ContextDescription();
    // Variants that reached the driver (cache misses) since Reset.
    static std::int64_t CompiledCount();

    // Deletes every program, drops the context and forgets the attempt, so the next use makes a new
    // context in the ways `options` allow (tests; a host that must not compile passes both off).
    static void Reset(ShaderContextOptions options = {});
};

}  // namespace Engine
