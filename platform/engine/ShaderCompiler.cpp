/*
 * Turns a shader's source pair and keywords into a linked program, or a recorded failure, and
 * remembers either in one process-wide state. A request is first reduced to a key and looked up;
 * on a miss the offscreen context is made if no attempt was made yet, both stages are built and
 * linked, and the outcome is stored. Program name 0 stands for failure from the build through to
 * the result. The first use ties the state to the calling thread, and Reset unties it after
 * deleting the programs.
 */
#include "platform/engine/ShaderCompiler.h"

#include <GLES3/gl3.h>

#include <climits>
#include <map>
#include <memory>
#include <thread>
#include <tuple>

#include "platform/engine/Errors.h"
#include "platform/engine/Log.h"
#include "platform/engine/ShaderVariantSource.h"
#include "platform/engine/detail/OffscreenGlesContext.h"

namespace Engine {
namespace {

// A variant as the cache knows it: the keyword set in its one spelling (sorted, no repeats) and
// the full source text, so that a changed source under the same name is compiled anew.
struct VariantKey {
    std::string name;
    std::vector<std::string> keywords;
    std::string vertex;
    std::string fragment;

    // Fields are compared in turn, so the long source texts are read only when name and keywords
    // are equal. A new field that affects the program must join both tuples, or two different
    // variants would share one entry.
    bool operator<(const VariantKey& other) const {
        return std::tie(name, keywords, vertex, fragment) <
               std::tie(other.name, other.keywords, other.vertex, other.fragment);
    }
};

// What one driver run gave: a linked program, or the stage that failed and the message.
struct VariantOutcome {
    // 0 means the variant failed, and then the two fields below say where and why. A nonzero name
    // belongs to the cache and is deleted in Reset, so code that receives it must not delete it.
    unsigned program = 0;
    ShaderStage failedStage = ShaderStage::None;
    std::string message;
};

struct ShaderCompilerState {
    ShaderContextOptions options;
    // Set with a null context, this records a failed attempt; it keeps later calls from trying the
    // driver and warning again.
    bool attempted = false;
    std::unique_ptr<detail::OffscreenGlesContext> context;
    std::string description;
    // The thread the context is current on; unset until the first use after Reset.
    std::thread::id owner;
    std::map<VariantKey, VariantOutcome> cache;
    std::int64_t compiledCount = 0;
};

// Never destroyed: the context and its programs live until the process ends. Destroying them from
// a static destructor would call into the driver while it tears itself down.
ShaderCompilerState& CompilerState() {
    static auto* state = new ShaderCompilerState();
    return *state;
}

// The first caller becomes the owner, even if no context can be made afterwards. A
// default-constructed thread id equals no running thread's id, so it can serve as the unset mark.
void RequireOwnerThread(ShaderCompilerState& state) {
    const auto self = std::this_thread::get_id();
    if (state.owner == std::thread::id{}) state.owner = self;
    if (state.owner != self)
        throw InvalidOperationError(
            "The shader compiler is used on the thread whose OpenGL ES context it holds (the main thread).");
}

bool EnsureContext(ShaderCompilerState& state) {
    if (state.attempted) return state.context != nullptr;
    state.attempted = true;
    auto attempt = detail::OffscreenGlesContext::Make(state.options);
    if (!attempt.context) {
        state.description = "no OpenGL ES 3 context could be made (" + attempt.failure + ")";
        Log::Warning("[ShaderCompiler] " + state.description +
                     "; shader variants are not compiled ahead of use and compile on first use instead.");
        return false;
    }
    state.context = std::move(attempt.context);
    state.description = state.context->Description();
    Log::Info("[ShaderCompiler] offscreen context made (" + state.description + ")");
    return true;
}

// "Sample/Lit keywords=[FOG_ON SHADOWS]".
std::string VariantLabel(std::string_view name, const std::vector<std::string>& keywords) {
    std::string label(name);
    label += " keywords=[";
    for (std::size_t i = 0; i < keywords.size(); ++i) label += (i ? " " : "") + keywords[i];
    return label + "]";
}

// The first lines of an info log, within MaxLogLines and MaxLogChars.
std::string FirstLogLines(std::string_view log) {
    while (!log.empty() && (log.back() == '\0' || log.back() == '\n' || log.back() == ' ')) log.remove_suffix(1);
    if (log.empty()) return "(the driver gave no log)";
    std::string out;
    int lines = 0;
    std::size_t start = 0;
    // The size is tested before a line is added, so one long line can overshoot the limit and is
    // cut below. A log of eight short lines gives six and the closing note. Blank lines at the
    // start count as lines but add no break.
    while (start < log.size() && lines < ShaderCompiler::MaxLogLines && out.size() < ShaderCompiler::MaxLogChars) {
        auto end = log.find('\n', start);
        if (end == std::string_view::npos) end = log.size();
        if (!out.empty()) out += '\n';
        out.append(log.substr(start, end - start));
        ++lines;
        start = end + 1;
    }
    bool more = start < log.size();
    if (out.size() > ShaderCompiler::MaxLogChars) {
        more = true;
        out.resize(ShaderCompiler::MaxLogChars);
        // Not in the middle of a UTF-8 sequence (a log may quote the source's comments).
        while (!out.empty() && (static_cast<unsigned char>(out.back()) & 0xC0) == 0x80) out.pop_back();
        // The loop above removed the trailing continuation bytes; this removes the lead byte they
        // belonged to. A whole multi-byte character at the cut goes too: a text ending in C3 A9
        // loses both bytes.
        if (!out.empty() && static_cast<unsigned char>(out.back()) >= 0xC0) out.pop_back();
    }
    if (more) out += "\n(the log goes on)";
    return out;
}

// A shader object, deleted with its owner (a linked program keeps what it needs).
struct StageObject {
    GLuint id = 0;
    bool compiled = false;
    std::string log;
    StageObject() = default;
    StageObject(const StageObject&) = delete;
    StageObject& operator=(const StageObject&) = delete;
    ~StageObject() {
        if (id) glDeleteShader(id);
    }
};

// The length the driver reports counts the terminating null, so the returned text still ends in
// one; FirstLogLines trims it.
std::string InfoLog(GLuint object, bool program) {
    GLint length = 0;
    program ? glGetProgramiv(object, GL_INFO_LOG_LENGTH, &length) : glGetShaderiv(object, GL_INFO_LOG_LENGTH, &length);
    if (length <= 0) return {};
    std::string log(static_cast<std::size_t>(length), '\0');
    program ? glGetProgramInfoLog(object, length, nullptr, log.data())
            : glGetShaderInfoLog(object, length, nullptr, log.data());
    return log;
}

void CompileStage(StageObject& stage, GLenum type, const std::string& text) {
    stage.id = glCreateShader(type);
    // The length is handed over as a GLint, which a larger size would overflow. The stage then
    // stays uncompiled with this text as its log, so the caller reports it like a driver error.
    if (text.size() > static_cast<std::size_t>(INT_MAX)) {
        stage.log = "the source is larger than the driver can take";
        return;
    }
    const GLchar* data = text.data();
    const GLint length = static_cast<GLint>(text.size());
    glShaderSource(stage.id, 1, &data, &length);
    glCompileShader(stage.id);
    GLint status = GL_FALSE;
    glGetShaderiv(stage.id, GL_COMPILE_STATUS, &status);
    stage.compiled = status == GL_TRUE;
    if (!stage.compiled) stage.log = InfoLog(stage.id, false);
}

VariantOutcome Failed(ShaderStage stage, std::string message) { return {0, stage, std::move(message)}; }

// Compiles both stages of the variant and links them: one driver run.
VariantOutcome BuildProgram(const ShaderProgramSource& source, const std::vector<std::string>& keywords) {
    const std::string label = VariantLabel(source.name, keywords);
    StageObject vertex, fragment;
    CompileStage(vertex, GL_VERTEX_SHADER, ShaderVariantSource::Build(source.vertex, keywords));
    if (!vertex.compiled)
        return Failed(ShaderStage::Vertex, label + ": the vertex stage does not compile:\n" + FirstLogLines(vertex.log));
    CompileStage(fragment, GL_FRAGMENT_SHADER, ShaderVariantSource::Build(source.fragment, keywords));
    if (!fragment.compiled)
        return Failed(ShaderStage::Fragment,
                      label + ": the fragment stage does not compile:\n" + FirstLogLines(fragment.log));
    const GLuint program = glCreateProgram();
    glAttachShader(program, vertex.id);
    glAttachShader(program, fragment.id);
    glLinkProgram(program);
    GLint linked = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    // A shader deleted while attached lives on until its program goes. Detaching lets the
    // StageObject destructors free both at once, while the linked program keeps its executable.
    glDetachShader(program, vertex.id);
    glDetachShader(program, fragment.id);
    if (linked != GL_TRUE) {
        // The log must be read before the program is deleted, since its name is invalid
        // afterwards.
        auto log = InfoLog(program, true);
        glDeleteProgram(program);
        return Failed(ShaderStage::Link, label + ": the program does not link:\n" + FirstLogLines(log));
    }
    return {program, ShaderStage::None, {}};
}

// The success status applies only to a nonzero program; a stored failure comes back as Failed even
// when the caller passes Cached.
ShaderCompileResult ResultOf(const VariantOutcome& outcome, ShaderCompileStatus success) {
    if (outcome.program == 0) return {ShaderCompileStatus::Failed, 0, outcome.failedStage, outcome.message};
    return {success, outcome.program, ShaderStage::None, {}};
}

}  // namespace

ShaderCompileResult ShaderCompiler::Compile(const ShaderProgramSource& source, const std::vector<std::string>& keywords) {
    auto& state = CompilerState();
    RequireOwnerThread(state);
    // KeywordSet throws for a bad keyword here, before any driver work, and makes {"B", "A", "B"}
    // and {"A", "B"} the same key.
    VariantKey key{std::string(source.name), ShaderVariantSource::KeywordSet(keywords), std::string(source.vertex),
                   std::string(source.fragment)};
    if (const auto found = state.cache.find(key); found != state.cache.end())
        return ResultOf(found->second, ShaderCompileStatus::Cached);
    // Constructed after the cache lookup, so a hit makes no driver call, and before EnsureContext
    // and MakeCurrent, so its scope spans all the context work.
    const detail::OffscreenGlesContext::CallerBinding callers;
    if (!EnsureContext(state)) return {ShaderCompileStatus::Unavailable, 0, ShaderStage::None, state.description};

    state.context->MakeCurrent();
    auto outcome = BuildProgram(source, key.keywords);
    // Failed builds count as well, since they also reached the driver.
    ++state.compiledCount;
    if (outcome.program == 0) Log::Warning("[ShaderCompiler] " + outcome.message);
    // The result copies the message before the outcome is moved into the cache. The build above
    // likewise reads key.keywords before the key is moved.
    auto result = ResultOf(outcome, ShaderCompileStatus::Compiled);
    state.cache.emplace(std::move(key), std::move(outcome));
    return result;
}

bool ShaderCompiler::IsAvailable() {
    auto& state = CompilerState();
    RequireOwnerThread(state);
    const detail::OffscreenGlesContext::CallerBinding callers;
    return EnsureContext(state);
}

// Makes no attempt and checks no thread. The reference stays valid because the state is never
// destroyed, but its text changes with the first attempt and with Reset.
const std::string& ShaderCompiler::ContextDescription() { return CompilerState().description; }

std::int64_t ShaderCompiler::CompiledCount() { return CompilerState().compiledCount; }

void ShaderCompiler::Reset(ShaderContextOptions options) {
    auto& state = CompilerState();
    if (state.context) {
        // The owner check applies only while a context exists, because its programs must be
        // deleted with it current. Without one, any thread may reset, and the next use picks a new
        // owner.
        RequireOwnerThread(state);
        const detail::OffscreenGlesContext::CallerBinding callers;
        state.context->MakeCurrent();
        for (const auto& [key, outcome] : state.cache)
            if (outcome.program) glDeleteProgram(outcome.program);
    }
    state.cache.clear();
    state.context.reset();
    state.attempted = false;
    state.description.clear();
    state.owner = {};
    state.compiledCount = 0;
    state.options = options;
}

}  // namespace Engine
