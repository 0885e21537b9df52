// Loading a 5 MiB module against dlopen of the same library from a file, in the same run.
//
// LoadFromFile is the loader's path for a module that already is a checked file on the device:
// the file opened once, dlopen of "/proc/self/fd/N" of that open file (goal: within 1.5x of the
// bare dlopen). VerifiedLoadFromFile adds the check a byte source makes before handing the file
// over: SHA-256 of the whole file read through the same descriptor. LoadFromBytes is the path for
// bytes that exist nowhere else: a memory file written with the bytes, then dlopen of it (no
// module of that size was loaded, so there is nothing to compare). Every case unloads after each
// load, so every iteration is a fresh load. Also reported: the reuse path (bytes loaded before:
// one comparison), the private-file fallback, and a plain 5 MiB memcpy as the floor of any copy.
// Each case runs 5 times; the ratios are of the medians.

#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <openssl/evp.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/engine/Application.h"
#include "platform/hotrt/ModuleFile.h"
#include "platform/hotrt/ModuleLoader.h"
#include "platform/hotrt/detail/ImageFile.h"

namespace {

std::vector<std::uint8_t> ModuleBytes() {
    std::ifstream in(PADDED_MODULE_PATH, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void DlopenFromFile(benchmark::State& state) {
    for (auto _ : state) {
        void* handle = dlopen(PADDED_MODULE_PATH, RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            state.SkipWithError(dlerror());
            return;
        }
        dlclose(handle);
    }
}

HotRuntime::ModuleFile OpenModuleFile() {
    auto file = HotRuntime::ModuleFile::Open(PADDED_MODULE_PATH);
    if (!file) throw std::runtime_error("cannot open " PADDED_MODULE_PATH);
    return std::move(*file);
}

void* LoadInPlace(HotRuntime::ModuleFile& file) {
    auto image = HotRuntime::detail::ImageFile::Adopt(file);
    if (!image) throw std::runtime_error("no /proc to load through");
    void* handle = HotRuntime::detail::OpenLibrary(image->LoaderPath());
    dlclose(handle);  // the image (and its descriptor) goes with this scope
    return handle;
}

void LoadFromFile(benchmark::State& state) {
    for (auto _ : state) {
        auto file = OpenModuleFile();
        benchmark::DoNotOptimize(LoadInPlace(file));
    }
}

// The byte source's check: SHA-256 of the file read through its own descriptor, in 64 KiB pieces.
bool DigestMatches(const HotRuntime::ModuleFile& file, const std::vector<unsigned char>& expected) {
    std::unique_ptr<EVP_MD_CTX, void (*)(EVP_MD_CTX*)> context(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    EVP_DigestInit_ex(context.get(), EVP_sha256(), nullptr);
    std::vector<unsigned char> piece(1 << 16);
    for (std::uint64_t offset = 0; offset < file.Size();) {
        const auto got = file.ReadAt(offset, piece.data(), piece.size());
        if (got == 0) return false;
        EVP_DigestUpdate(context.get(), piece.data(), got);
        offset += got;
    }
    std::vector<unsigned char> digest(EVP_MAX_MD_SIZE);
    unsigned int length = 0;
    EVP_DigestFinal_ex(context.get(), digest.data(), &length);
    digest.resize(length);
    return digest == expected;
}

void VerifiedLoadFromFile(benchmark::State& state) {
    std::vector<unsigned char> expected(EVP_MAX_MD_SIZE);
    unsigned int length = 0;
    const auto bytes = ModuleBytes();
    EVP_Digest(bytes.data(), bytes.size(), expected.data(), &length, EVP_sha256(), nullptr);
    expected.resize(length);
    for (auto _ : state) {
        auto file = OpenModuleFile();
        if (!DigestMatches(file, expected)) {
            state.SkipWithError("digest mismatch");
            return;
        }
        benchmark::DoNotOptimize(LoadInPlace(file));
    }
}

void LoadFromBytes(benchmark::State& state) {
    const auto bytes = ModuleBytes();
    for (auto _ : state) {
        auto image = HotRuntime::detail::ImageFile::Create(bytes, false);
        void* handle = HotRuntime::detail::OpenLibrary(image.LoaderPath());
        dlclose(handle);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}

void LoadFromBytesPrivateFile(benchmark::State& state) {
    const auto bytes = ModuleBytes();
    for (auto _ : state) {
        auto image = HotRuntime::detail::ImageFile::Create(bytes, true);
        void* handle = HotRuntime::detail::OpenLibrary(image.LoaderPath());
        image.Unlink();
        dlclose(handle);
    }
}

void LoadFromBytesAgain(benchmark::State& state) {
    const auto bytes = ModuleBytes();
    HotRuntime::ModuleLoader::LoadFromBytes(bytes);
    for (auto _ : state) benchmark::DoNotOptimize(HotRuntime::ModuleLoader::LoadFromBytes(bytes));
}

void CopyFloor(benchmark::State& state) {
    const auto bytes = ModuleBytes();
    std::vector<std::uint8_t> target(bytes.size());
    for (auto _ : state) {
        std::memcpy(target.data(), bytes.data(), bytes.size());
        benchmark::ClobberMemory();
    }
}

constexpr int Repetitions = 5;
BENCHMARK(DlopenFromFile)->Unit(benchmark::kMicrosecond)->Repetitions(Repetitions);
BENCHMARK(LoadFromFile)->Unit(benchmark::kMicrosecond)->Repetitions(Repetitions);
BENCHMARK(VerifiedLoadFromFile)->Unit(benchmark::kMicrosecond)->Repetitions(Repetitions);
BENCHMARK(LoadFromBytes)->Unit(benchmark::kMicrosecond)->Repetitions(Repetitions);
BENCHMARK(LoadFromBytesPrivateFile)->Unit(benchmark::kMicrosecond)->Repetitions(Repetitions);
BENCHMARK(LoadFromBytesAgain)->Unit(benchmark::kMicrosecond)->Repetitions(Repetitions);
BENCHMARK(CopyFloor)->Unit(benchmark::kMicrosecond)->Repetitions(Repetitions);

// Keeps every repetition's time per iteration of each case, for the ratios of the medians.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const auto& run : runs)
            if (run.run_type == Run::RT_Iteration) times[run.run_name.function_name].push_back(run.GetAdjustedRealTime());
    }
    double Median(const std::string& name) const {
        const auto it = times.find(name);
        if (it == times.end() || it->second.empty()) return 0;
        auto sorted = it->second;
        std::sort(sorted.begin(), sorted.end());
        return sorted[sorted.size() / 2];
    }
    std::map<std::string, std::vector<double>> times;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    // The private-file case writes under the data folder; keep it out of the working folder.
    Engine::Application::SetPersistentDataPath(std::string(TARMAC_BINARY_DIR) + "/bench/hotrt/PersistentData");
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\n");  // the console reporter's last line may end in a colour code
    auto ratio = [&](const char* name) {
        const double reference = reporter.Median("DlopenFromFile");
        const double measured = reporter.Median(name);
        if (reference <= 0 || measured <= 0) return;
        std::printf("ratio %s / DlopenFromFile = %.2f (medians of %d)\n", name, measured / reference, Repetitions);
    };
    ratio("LoadFromFile");
    ratio("VerifiedLoadFromFile");
    ratio("LoadFromBytes");
    ratio("LoadFromBytesPrivateFile");
    ratio("LoadFromBytesAgain");
    ratio("CopyFloor");
    return 0;
}
