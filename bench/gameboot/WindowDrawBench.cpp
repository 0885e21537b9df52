// Main-thread CPU of a drawn boot-screen frame at 1280 x 720 with SDL's software renderer, beside
// a bare clear and present of the same window measured in the same run. Frames change every
// iteration (the bar moves, the stage text changes every third frame as the update flow's
// throttled progress does), so every iteration really draws.
// Run: build/<preset>/bench/gameboot/bench_gameboot_window

#include <SDL.h>
#include <SDL_image.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>

#include "apps/gameboot/FontLocator.h"
#include "apps/gameboot/PackageImages.h"
#include "apps/gameboot/SdlHandles.h"
#include "apps/gameboot/WindowPainter.h"
#include "tests/gameboot/SampleScreens.h"

namespace {

using GameBoot::SdlPtr;

constexpr int Width = 1280, Height = 720;

SdlPtr<SDL_Surface> Sample(const char* name) {
    return SdlPtr<SDL_Surface>(IMG_Load((std::string(TARMAC_SOURCE_DIR) + "/samples/game/assets/v1/textures/" + name).c_str()));
}

// A 1280 x 720 window with the software renderer, on the offscreen video driver, drawing into
// the window's own framebuffer (not through an OpenGL texture, as the window presenter's
// software mode does too).
struct Window {
    bool hint = SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    GameBoot::SdlSession session;
    SdlPtr<SDL_Window> window{SDL_CreateWindow("bench", 0, 0, Width, Height, 0)};
    SdlPtr<SDL_Renderer> renderer{
        window ? SDL_CreateRenderer(window.get(), -1, SDL_RENDERER_SOFTWARE | SDL_RENDERER_TARGETTEXTURE) : nullptr};
};

void BM_ReferenceClearPresent(benchmark::State& state) {
    Window w;
    if (!w.renderer) return state.SkipWithError(SDL_GetError());
    int frame = 0;
    for (auto _ : state) {
        SDL_SetRenderDrawColor(w.renderer.get(), 15, 34, static_cast<Uint8>(frame++ & 0xFF), 255);
        SDL_RenderClear(w.renderer.get());
        SDL_RenderPresent(w.renderer.get());
    }
}
BENCHMARK(BM_ReferenceClearPresent)->MinTime(2.0);

void DrawFrames(benchmark::State& state, bool dialog) {
    Window w;
    auto font = GameBoot::FontLocator::FindCjkFont();
    if (!w.renderer || !font) return state.SkipWithError("no renderer or no CJK font");
    GameBoot::PackageImages images;
    images.Use(Sample("logo.png"), Sample("background.png"));
    auto painter = std::make_unique<GameBoot::WindowPainter>(w.renderer.get(), *font);
    GameBoot::BootScreenModel model = GameBootTest::UpdatePrompt();
    model.dialogVisible = dialog;
    GameBoot::HostStatus status = GameBootTest::PackageStatus();
    int frame = 0;
    for (auto _ : state) {
        const int percent = frame / 3 % 101;
        model.progress = static_cast<float>(frame % 300) / 300.0f;
        model.stageText = "正在下载资源 " + std::to_string(percent) + "%（1/3 项，1.2 MB / 2.0 MB）";
        status.downloadLine = "下载速度 " + std::to_string(500 + percent) + " KB/s · 剩余约 3 秒";
        painter->Paint(model, status, images, Width, Height);
        SDL_RenderPresent(w.renderer.get());
        ++frame;
    }
    painter.reset();
}

void BM_DownloadFrame(benchmark::State& state) { DrawFrames(state, false); }
BENCHMARK(BM_DownloadFrame)->MinTime(2.0);

void BM_DialogFrame(benchmark::State& state) { DrawFrames(state, true); }
BENCHMARK(BM_DialogFrame)->MinTime(2.0);

// Keeps the per-iteration times so the ratio can be printed after the runs.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) cpu[run.benchmark_name()] = run.GetAdjustedCPUTime();
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> cpu;
};

}  // namespace

int main(int argc, char** argv) {
    // Offscreen unless a driver is asked for: the software renderer's cost, not a display's.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const std::string reference = "BM_ReferenceClearPresent/min_time:2.000";
    for (const char* name : {"BM_DownloadFrame/min_time:2.000", "BM_DialogFrame/min_time:2.000"}) {
        if (!reporter.cpu.count(reference) || !reporter.cpu.count(name)) continue;
        const double drawn = reporter.cpu[name], bare = reporter.cpu[reference];
        std::printf("%s: main-thread cpu %.3f ms per frame at %dx%d vs clear+present %.3f ms (ratio %.2f); budget 2 ms\n",
                    name, drawn / 1e6, Width, Height, bare / 1e6, drawn / bare);
    }
    benchmark::Shutdown();
    return 0;
}
