// Shader warm-up on the offscreen OpenGL ES context (Mesa's software driver, no display).
//
//   BM_CompileVariant      one new variant through Engine::ShaderCompiler, beside the same compile
//                          and link through bare GL calls: the service's own cost.
//   BM_ContextCreation     the context the first compile makes (the driver stays loaded; the
//                          process's very first one, which loads the driver, is printed first).
//   BM_WarmUpStage/sample  the boot's warm-up stage on the sample game's list (3 variants), and
//   BM_WarmUpStage/50      on a generated list of 50 variants, each beside the same stage with a
//                          compiler that compiles nothing (what the stage did before): frames the
//                          stage takes, the main thread's CPU time inside them and the ratio.
//
// The driver's own shader cache is off (MESA_SHADER_CACHE_DISABLE), so every run compiles cold,
// as a first boot on a device does; the stage's context is made anew in every iteration.
// Run: build/default/bench/engine/shader/bench_shader_warmup

#include <GLES3/gl3.h>
#include <benchmark/benchmark.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>

#include "apps/gameres/BuiltinInstaller.h"
#include "apps/gameres/KeyFiles.h"
#include "apps/gameres/PackageBuilder.h"
#include "platform/assets/ShaderVariantCollection.h"
#include "platform/engine/Application.h"
#include "platform/engine/FrameLoop.h"
#include "platform/engine/Log.h"
#include "platform/engine/ShaderCompiler.h"
#include "platform/engine/World.h"
#include "update/KestrelLauncher.h"
#include "update/ShaderPreload.h"

namespace {

namespace fs = std::filesystem;
using Game::AOT::ShaderPreload;

double ThreadCpuMs() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

double WallMs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void Write(const fs::path& path, const std::string& content) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << content;
}

const fs::path SampleShaders = fs::path(TARMAC_SOURCE_DIR) / "samples/game/assets/v1/shaders";

// ---- one variant -------------------------------------------------------------------------------

// The sample's lit shader, made new for the driver by a comment line that changes every call.
Engine::ShaderProgramSource FreshLit(std::string& vertex, std::string& fragment) {
    static int counter = 0;
    const std::string tag = "// " + std::to_string(++counter) + "\n";
    vertex = ReadFile(SampleShaders / "Lit.vert") + tag;
    fragment = ReadFile(SampleShaders / "Lit.frag") + tag;
    return {"Sample/Lit", vertex, fragment};
}

// The reference: the same compile and link with nothing around them.
void BareCompile(const std::string& vertexText, const std::string& fragmentText) {
    auto stage = [](GLenum type, const std::string& text) {
        const GLuint shader = glCreateShader(type);
        const GLchar* data = text.data();
        const GLint length = static_cast<GLint>(text.size());
        glShaderSource(shader, 1, &data, &length);
        glCompileShader(shader);
        return shader;
    };
    const GLuint vertex = stage(GL_VERTEX_SHADER, vertexText), fragment = stage(GL_FRAGMENT_SHADER, fragmentText);
    const GLuint program = glCreateProgram();
    glAttachShader(program, vertex);
    glAttachShader(program, fragment);
    glLinkProgram(program);
    GLint linked = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    benchmark::DoNotOptimize(linked);
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    glDeleteProgram(program);
}

void BM_CompileVariant(benchmark::State& state) {
    Engine::ShaderCompiler::Reset();
    if (!Engine::ShaderCompiler::IsAvailable()) {
        state.SkipWithError("no OpenGL ES context");
        return;
    }
    double serviceMs = 0, bareMs = 0;
    for (auto _ : state) {
        std::string vertex, fragment;
        auto source = FreshLit(vertex, fragment);
        double start = WallMs();
        auto result = Engine::ShaderCompiler::Compile(source, {"FOG_ON"});
        serviceMs += WallMs() - start;
        if (result.status != Engine::ShaderCompileStatus::Compiled) {
            state.SkipWithError(result.message.c_str());
            break;
        }
        FreshLit(vertex, fragment);
        vertex.insert(vertex.find('\n') + 1, "#define FOG_ON\n");
        fragment.insert(fragment.find('\n') + 1, "#define FOG_ON\n");
        start = WallMs();
        BareCompile(vertex, fragment);
        bareMs += WallMs() - start;
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["service_ms"] = serviceMs / n;
    state.counters["bare_ms"] = bareMs / n;
    state.counters["ratio"] = serviceMs / std::max(1e-9, bareMs);
    Engine::ShaderCompiler::Reset();
}
BENCHMARK(BM_CompileVariant)->Iterations(40)->Unit(benchmark::kMillisecond);

void BM_ContextCreation(benchmark::State& state) {
    for (auto _ : state) {
        Engine::ShaderCompiler::Reset();
        if (!Engine::ShaderCompiler::IsAvailable()) state.SkipWithError("no OpenGL ES context");
    }
    Engine::ShaderCompiler::Reset();
}
BENCHMARK(BM_ContextCreation)->Iterations(10)->Unit(benchmark::kMillisecond);

// ---- the warm-up stage -------------------------------------------------------------------------

// A shader with six keywords and a collection of 50 of its 64 keyword sets.
std::map<std::string, std::string> FiftyVariants() {
    const char* names[] = {"FOG_ON", "SHADOWS", "NORMAL_MAP", "RIM", "ALPHA_TEST", "EMISSION"};
    std::string fragment = "#version 300 es\nprecision mediump float;\nin vec3 viewNormal;\nout vec4 fragColor;\n"
                           "uniform vec3 lightDirection;\nvoid main() {\n"
                           "    vec3 c = vec3(0.8) * max(dot(normalize(viewNormal), lightDirection), 0.0);\n";
    for (int i = 0; i < 6; ++i)
        fragment += std::string("#ifdef ") + names[i] + "\n    c = c * 0.9 + vec3(" + std::to_string(i) +
                    ".0 * 0.01) + sin(c * " + std::to_string(i + 2) + ".0) * 0.05;\n#endif\n";
    fragment += "#ifdef ALPHA_TEST\n    if (c.r < 0.1) discard;\n#endif\n    fragColor = vec4(c, 1.0);\n}\n";
    std::string variants, keywords;
    for (int i = 0; i < 6; ++i) keywords += std::string(i ? ", " : "") + "\"" + names[i] + "\"";
    for (int set = 0; set < 50; ++set) {
        std::string list;
        for (int i = 0; i < 6; ++i)
            if (set & (1 << i)) list += std::string(list.empty() ? "" : ", ") + "\"" + names[i] + "\"";
        variants += std::string(set ? ",\n" : "") + R"({"shader": "Assets/GameRes/shaders/Gen.shader", "keywords": [)" +
                    list + "]}";
    }
    return {
        {"shaders/Gen.shader",
         R"({"type": "Shader", "name": "Bench/Generated", "vertex": "Lit.vert", "fragment": "Gen.frag", "keywords": [)" +
             keywords + "]}"},
        {"shaders/Lit.vert", ReadFile(SampleShaders / "Lit.vert")},
        {"shaders/Gen.frag", fragment},
        {"shaders/Gen.variants", R"({"type": "ShaderVariantCollection", "variants": [)" + variants + "]}"},
        {"shaders/ShaderPreload.asset",
         R"({"type": "ShaderPreloadAsset", "variantCollections": ["Assets/GameRes/shaders/Gen.variants"],
             "shaders": ["Assets/GameRes/shaders/Gen.shader"], "shaderPaths": [], "materials": []})"},
    };
}

std::map<std::string, std::string> SampleList() {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::directory_iterator(SampleShaders))
        files["shaders/" + entry.path().filename().string()] = ReadFile(entry.path());
    return files;
}

// A built-in package of `files`, ready through the launcher (offline: no launch file).
struct ReadyPackage {
    fs::path root;

    ReadyPackage(const std::string& name, const std::map<std::string, std::string>& files)
        : root(fs::temp_directory_path() / ("tarmac-bench-shader-" + name + "-" + std::to_string(::getpid()))) {
        fs::remove_all(root);
        for (const auto& [path, content] : files) Write(root / "assets" / path, content);
        GameRes::KeyFiles::Generate((root / "keys").string());
        GameRes::BuildOptions build;
        build.assetsDir = (root / "assets").string();
        build.cdnDir = (root / "cdn").string();
        build.version = "v1";
        build.privateKeyPath = (root / "keys" / GameRes::KeyFiles::PrivateKeyName).string();
        GameRes::PackageBuilder::Build(build);
        GameRes::InstallOptions install;
        install.cdnDir = build.cdnDir;
        install.streamingAssetsDir = (root / "streaming").string();
        install.publicKeyPath = (root / "keys" / GameRes::KeyFiles::PublicKeyName).string();
        GameRes::BuiltinInstaller::Install(install);
    }
    ~ReadyPackage() { fs::remove_all(root); }

    bool Launch() {
        Engine::World::Reset();
        Game::AOT::KestrelLauncher::ResetForTests();
        Engine::Application::SetStreamingAssetsPath((root / "streaming").string());
        Engine::Application::SetPersistentDataPath((root / "data").string());
        auto launch = Engine::StartRoutine(Game::AOT::KestrelLauncher::InitializeRoutine());
        Engine::FrameLoop::StepUntil([&] { return !launch.IsRunning(); });
        return Game::AOT::KestrelLauncher::IsReady();
    }
};

struct Cost {
    int64_t frames = 0;
    double cpuMs = 0;
};

// The boot's part around the warm-up: it arrives after earlier waits, then warms up in one step.
Engine::Routine WarmUpStage(bool& done) {
    co_await Engine::NextFrame{};
    co_await ShaderPreload::WarmUpRoutine();
    done = true;
}

// One stage from a fresh start (no context, nothing cached): frames stepped until it ends and the
// main thread's CPU time inside them.
Cost RunStage() {
    ShaderPreload::Reset();
    Engine::ShaderCompiler::Reset();
    bool done = false;
    Engine::StartRoutine(WarmUpStage(done));
    Cost cost;
    while (!done && cost.frames < 1000) {
        const double before = ThreadCpuMs();
        Engine::FrameLoop::Step();
        cost.cpuMs += ThreadCpuMs() - before;
        ++cost.frames;
    }
    return cost;
}

void BM_WarmUpStage(benchmark::State& state, const std::string& name,
                    std::map<std::string, std::string> (*files)(), int variants) {
    ReadyPackage package(name, files());
    if (!package.Launch()) {
        state.SkipWithError("the package did not get ready");
        return;
    }
    Cost stage, reference;
    int64_t iteration = 0;
    for (auto _ : state) {
        auto real = [&] {
            Assets::ShaderVariantCollection::SetCompiler(nullptr);
            auto cost = RunStage();  // the compiler starts from nothing
            if (Engine::ShaderCompiler::CompiledCount() != variants) state.SkipWithError("not every variant compiled");
            return cost;
        };
        auto empty = [&] {
            Assets::ShaderVariantCollection::SetCompiler(
                [](const Assets::ShaderVariant&) { return Engine::ShaderCompileStatus::Cached; });
            return RunStage();
        };
        // Alternate the order, so that neither side profits from warm caches of the other.
        Cost s, r;
        if (iteration++ % 2 == 0) {
            s = real();
            r = empty();
        } else {
            r = empty();
            s = real();
        }
        stage.frames += s.frames;
        stage.cpuMs += s.cpuMs;
        reference.frames += r.frames;
        reference.cpuMs += r.cpuMs;
    }
    Assets::ShaderVariantCollection::SetCompiler(nullptr);
    const double n = static_cast<double>(state.iterations());
    state.counters["variants"] = variants;
    state.counters["stage_frames"] = stage.frames / n;
    state.counters["stage_cpu_ms"] = stage.cpuMs / n;
    state.counters["cpu_ms_per_variant"] = stage.cpuMs / n / variants;
    state.counters["nocompile_frames"] = reference.frames / n;
    state.counters["nocompile_cpu_ms"] = reference.cpuMs / n;
    state.counters["cpu_ratio"] = stage.cpuMs / std::max(1e-9, reference.cpuMs);
    Engine::World::Reset();
    Game::AOT::KestrelLauncher::ResetForTests();
    Engine::ShaderCompiler::Reset();
}
BENCHMARK_CAPTURE(BM_WarmUpStage, sample, std::string("sample"), &SampleList, 3)
    ->Iterations(10)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_WarmUpStage, 50, std::string("fifty"), &FiftyVariants, 50)
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // Before the first EGL call: every compile is a cold one.
    ::setenv("MESA_SHADER_CACHE_DISABLE", "true", 1);
    Engine::Log::SetSinks({});
    // The process's first context loads the driver; a boot pays this inside its warm-up stage.
    const double cpu = ThreadCpuMs(), wall = WallMs();
    const bool available = Engine::ShaderCompiler::IsAvailable();
    std::printf("first context of the process (driver load): %.1f ms wall, %.1f ms main-thread CPU%s\n",
                WallMs() - wall, ThreadCpuMs() - cpu, available ? "" : " (none could be made)");
    Engine::ShaderCompiler::Reset();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
