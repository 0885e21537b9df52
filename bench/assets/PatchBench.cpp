// Patches between two versions of a large asset, against downloading the whole file.
//
// The asset: 64 MiB of binary (incompressible) bytes, v2 with 5% of its bytes changed in 4 KiB
// blocks scattered over the file. Reported, each measured in this run:
//   - BM_MakePatch: the tool's time, and `downloaded_share` (patch bytes / file bytes; goal <= 0.10)
//   - BM_ApplyPatch: the client's apply + full verify, with `ratio_to_20MiBps_download` (its time
//     over the time the whole file takes at 20 MiB/s; goal <= 1) and `ratio_to_whole_file_receive`
//     (over the reference below)
//   - BM_ReceiveWholeFile (reference): what the client does for a whole-file download besides
//     the network: hash and write 64 MiB
//   - BM_ApplyPeakMemory: a child process applies the patch once; `peak_growth_MiB` is its peak
//     resident memory minus what it had before, `limit_MiB` is 64 MiB + the window
//   - BM_MakePatch_Compressed: the same change made to content that is stored compressed, where
//     nearly every byte of the file changes; the patch is dropped (`kept` 0) and the whole file
//     is downloaded (`downloaded_share` 1)
// Not part of the suite; the fixture files go to a temporary folder and are removed at the end.

#define ZSTD_STATIC_LINKING_ONLY
#include <zstd.h>

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <optional>
#include <random>
#include <sstream>
#include <string>

#include "apps/gameres/PatchBuilder.h"
#include "platform/assets/PatchApplier.h"
#include "platform/assets/PatchFormat.h"
#include "platform/assets/Sha256.h"
#include "platform/engine/FileDescriptor.h"
#include "platform/engine/Files.h"
#include "tests/assets/TestSupport.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr size_t AssetBytes = 64u << 20;
constexpr size_t BlockBytes = 4096;
constexpr double DownloadBytesPerSecond = 20.0 * (1 << 20);

// v1 and v2 of one asset: v2 has 5% of v1's blocks replaced, chosen at random.
std::pair<std::string, std::string> TwoVersions(bool compressible) {
    std::mt19937_64 random(2024);
    std::string v1(AssetBytes, '\0');
    const auto fill = [&](char* at, size_t size) {
        static const char words[] = "tile mesh anim bone quad 0x3f edge \n";
        for (size_t i = 0; i < size; ++i)
            at[i] = compressible ? words[random() % (sizeof words - 1)] : static_cast<char>(random());
    };
    fill(v1.data(), v1.size());
    std::string v2 = v1;
    std::vector<size_t> blocks(AssetBytes / BlockBytes);
    for (size_t i = 0; i < blocks.size(); ++i) blocks[i] = i;
    std::shuffle(blocks.begin(), blocks.end(), random);
    for (size_t i = 0; i < blocks.size() / 20; ++i) fill(v2.data() + blocks[i] * BlockBytes, BlockBytes);
    return {std::move(v1), std::move(v2)};
}

std::string Compressed(const std::string& content) {
    std::string out(ZSTD_compressBound(content.size()), '\0');
    out.resize(ZSTD_compress(out.data(), out.size(), content.data(), content.size(), 3));
    return out;
}

struct Version {
    std::string oldPath, newPath, sha256;
    uint64_t size = 0;
};

struct Fixture {
    AssetsTest::TempDir dir;
    Version binary, compressed;
    std::optional<GameRes::PatchMade> patch;  // of the binary asset, made by BM_MakePatch

    Fixture() {
        auto [v1, v2] = TwoVersions(false);
        binary = Write("binary", v1, v2);
        auto [t1, t2] = TwoVersions(true);
        compressed = Write("compressed", Compressed(t1), Compressed(t2));
    }
    Version Write(const std::string& name, const std::string& v1, const std::string& v2) {
        Version version{(dir / (name + ".v1")).string(), (dir / (name + ".v2")).string(), Assets::Sha256::OfBytes(v2),
                        v2.size()};
        Engine::Files::WriteAtomic(version.oldPath, v1, Engine::FileDurability::Unflushed);
        Engine::Files::WriteAtomic(version.newPath, v2, Engine::FileDurability::Unflushed);
        return version;
    }
    std::string PatchPath() const { return (dir / patch->fileName).string(); }
};

Fixture& TheFixture() {
    static Fixture fixture;
    return fixture;
}

std::optional<GameRes::PatchMade> Make(const Version& version, const fs::path& out) {
    return GameRes::PatchBuilder::Make(
        {.oldPath = version.oldPath, .newPath = version.newPath, .newSha256 = version.sha256, .outDir = out.string()});
}

void BM_MakePatch(benchmark::State& state) {
    auto& f = TheFixture();
    for (auto _ : state) f.patch = Make(f.binary, f.dir.Path());
    if (!f.patch) return state.SkipWithError("no patch was kept for the binary asset");
    state.counters["downloaded_share"] = static_cast<double>(f.patch->size) / static_cast<double>(f.binary.size);
    state.counters["patch_MiB"] = static_cast<double>(f.patch->size) / (1 << 20);
}

double ReceiveSeconds = 0;  // BM_ReceiveWholeFile's mean, for the ratio

// The client's own work for one whole-file download: hash and write every byte.
void BM_ReceiveWholeFile(benchmark::State& state) {
    auto& f = TheFixture();
    const std::string content = AssetsTest::ReadText(f.binary.newPath);
    const std::string out = (f.dir / "whole.part").string();
    double total = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        Engine::FileDescriptor file(::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
        Assets::Sha256 hasher;
        for (size_t at = 0; at < content.size(); at += 256 * 1024) {
            const std::string_view piece = std::string_view(content).substr(at, 256 * 1024);
            hasher.Update(piece.data(), piece.size());
            if (Engine::Files::WriteAll(file.get(), piece) != 0) return state.SkipWithError("cannot write");
        }
        file.Close();
        benchmark::DoNotOptimize(hasher.FinishHex());
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(seconds);
        total += seconds;
    }
    ReceiveSeconds = total / static_cast<double>(state.iterations());
}

Assets::PatchRequest ApplyRequest(const Fixture& f, const std::string& out) {
    return {.oldPath = f.binary.oldPath, .patchPath = f.PatchPath(), .patchSize = f.patch->size, .outputPath = out,
            .size = f.binary.size, .sha256 = f.binary.sha256};
}

void BM_ApplyPatch(benchmark::State& state) {
    auto& f = TheFixture();
    if (!f.patch) return state.SkipWithError("BM_MakePatch made no patch");
    double total = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const auto result = Assets::PatchApplier::Apply(ApplyRequest(f, (f.dir / "applied").string()));
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (!result.Ok()) return state.SkipWithError(result.error.c_str());
        state.SetIterationTime(seconds);
        total += seconds;
    }
    const double mean = total / static_cast<double>(state.iterations());
    state.counters["ratio_to_20MiBps_download"] = mean / (static_cast<double>(f.binary.size) / DownloadBytesPerSecond);
    if (ReceiveSeconds > 0) state.counters["ratio_to_whole_file_receive"] = mean / ReceiveSeconds;
}

// "VmRSS" or "VmHWM" of this process, in KiB.
long StatusKiB(const std::string& field) {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind(field + ":", 0) == 0) return std::stol(line.substr(field.size() + 1));
    return -1;
}

// Child mode: applies once and prints "<rss before> <peak>" in KiB.
int ApplyOnce(char** argv) {
    const Assets::PatchRequest request{.oldPath = argv[2], .patchPath = argv[3], .patchSize = std::stoull(argv[4]),
                                       .outputPath = argv[5], .size = std::stoull(argv[6]), .sha256 = argv[7]};
    const long before = StatusKiB("VmRSS");
    const auto result = Assets::PatchApplier::Apply(request);
    if (!result.Ok()) return std::fprintf(stderr, "%s\n", result.error.c_str()), 1;
    std::printf("%ld %ld\n", before, StatusKiB("VmHWM"));
    return 0;
}

// Runs this program in child mode and returns what it printed.
std::string RunChild(const std::vector<std::string>& args) {
    int out[2];
    if (::pipe(out) != 0) return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    std::vector<char*> argv;
    for (const auto& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, "/proc/self/exe", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    std::string text;
    char buffer[256];
    for (ssize_t n; spawned == 0 && (n = ::read(out[0], buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<size_t>(n));
    ::close(out[0]);
    int status = 0;
    if (spawned == 0) ::waitpid(pid, &status, 0);
    return spawned == 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0 ? text : std::string();
}

void BM_ApplyPeakMemory(benchmark::State& state) {
    auto& f = TheFixture();
    if (!f.patch) return state.SkipWithError("BM_MakePatch made no patch");
    long before = 0, peak = 0;
    for (auto _ : state) {
        const auto r = ApplyRequest(f, (f.dir / "applied-child").string());
        std::istringstream printed(RunChild({"assets_patch_bench", "--apply-once", r.oldPath, r.patchPath,
                                             std::to_string(r.patchSize), r.outputPath, std::to_string(r.size), r.sha256}));
        if (!(printed >> before >> peak)) return state.SkipWithError("the child did not apply the patch");
    }
    const int windowLog = Assets::PatchFormat::WindowLog(f.binary.size, f.binary.size);
    state.counters["peak_growth_MiB"] = static_cast<double>(peak - before) / 1024;
    state.counters["peak_MiB"] = static_cast<double>(peak) / 1024;
    state.counters["limit_MiB"] = 64 + static_cast<double>(uint64_t{1} << windowLog) / (1 << 20);
}

void BM_MakePatch_Compressed(benchmark::State& state) {
    auto& f = TheFixture();
    const fs::path out = f.dir / "compressed-out";
    fs::create_directories(out);
    std::optional<GameRes::PatchMade> patch;
    for (auto _ : state) patch = Make(f.compressed, out);
    state.counters["kept"] = patch ? 1 : 0;
    state.counters["downloaded_share"] = patch ? static_cast<double>(patch->size) / static_cast<double>(f.compressed.size) : 1.0;
    state.counters["file_MiB"] = static_cast<double>(f.compressed.size) / (1 << 20);
}

BENCHMARK(BM_MakePatch)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ReceiveWholeFile)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ApplyPatch)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ApplyPeakMemory)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_MakePatch_Compressed)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
    if (argc == 8 && std::strcmp(argv[1], "--apply-once") == 0) return ApplyOnce(argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
