// Peak memory of initialising a package whose built-in manifest has many entries (signature
// check, parse, index), against its reference in the same run: the manifest's file size. Each
// measurement runs in a fresh child process, so the peak (VmHWM) is that of the initialisation
// alone, less the resident size the child started with.
//   assets_manifest_scale_bench [entries ...]      default: 200000 1000000
// Prints per size the file size, the peak growth and their ratio, and the limit: growth at most
// 2x the file plus 30 MiB up to 200,000 entries, 4x the file beyond. Exit code 1 when one is over.

#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/assets/AssetPackageManager.h"
#include "platform/assets/ManifestSignature.h"
#include "platform/assets/PackageManifest.h"
#include "platform/assets/VersionFile.h"
#include "platform/engine/Application.h"
#include "platform/engine/FrameLoop.h"

namespace fs = std::filesystem;

namespace {

uint64_t StatusField(const char* name) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(name, 0) == 0) return std::stoull(line.substr(std::string(name).size())) * 1024;
    return 0;
}

// A built-in package of `entries` assets with realistic names (as gameres build makes them).
uint64_t WritePackage(const fs::path& root, int entries) {
    const fs::path dir = root / "GameRes";
    fs::create_directories(dir / "v1");
    const auto keys = Assets::ManifestSignature::GenerateKeyPair();
    std::string json = "{\n  \"format\": 1,\n  \"package\": \"GameRes\",\n  \"version\": \"v1\",\n  \"assets\": [";
    json.reserve(static_cast<size_t>(entries) * 210 + 100);
    char hash[65];
    for (int i = 0; i < entries; ++i) {
        std::snprintf(hash, sizeof hash, "%064x", i * 2654435761u);
        json += i ? ",\n    " : "\n    ";
        json += "{\"address\": \"Assets/GameRes/textures/group" + std::to_string(i % 100) + "/asset" +
                std::to_string(i) + ".bin\", \"file\": \"" + hash + ".bin\", \"size\": " + std::to_string(1000 + i % 9000) +
                ", \"sha256\": \"" + hash + "\"}";
    }
    json += "\n  ]\n}\n";
    std::ofstream(dir / "GameRes.pub") << keys.publicPem;
    std::ofstream(dir / "GameRes.version") << "v1\n";
    std::ofstream(dir / "v1/GameRes.manifest.json", std::ios::binary) << json;
    std::ofstream(dir / "v1/GameRes.manifest.json.sig") << Assets::ManifestSignature::Sign(json, keys.privatePem);
    return json.size();
}

// In a child: initialises offline from the built-in package, prints the peak growth in bytes.
int Measure(const fs::path& root) {
    Engine::Application::SetStreamingAssetsPath(root.string());
    Engine::Application::SetPersistentDataPath((root / "data").string());
    Assets::AssetPackageManager::Initialize();
    const uint64_t before = StatusField("VmRSS:");
    auto package = Assets::AssetPackageManager::CreatePackage("GameRes");
    auto init = package->InitializeAsync(Assets::InitializeParameters::Offline());
    while (!init->IsDone()) Engine::FrameLoop::Step();
    if (init->Status() != Assets::OperationStatus::Succeeded) {
        std::fprintf(stderr, "%s\n", init->Error().c_str());
        return 1;
    }
    auto load = package->LoadPackageManifestAsync("v1", 0);
    while (!load->IsDone()) Engine::FrameLoop::Step();
    if (load->Status() != Assets::OperationStatus::Succeeded) return 1;
    std::printf("%llu\n", static_cast<unsigned long long>(StatusField("VmHWM:") - before));
    return 0;
}

// Runs `work` in a child process and returns its standard output.
template <class Work>
std::string InChild(Work work) {
    int out[2];
    if (::pipe(out) != 0) return {};
    std::fflush(stdout);  // else the child would write the parent's pending lines into the pipe
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(out[1], STDOUT_FILENO);
        ::close(out[0]);
        const int code = work();
        std::fflush(stdout);
        ::_exit(code);
    }
    ::close(out[1]);
    std::string text;
    char buffer[256];
    for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<size_t>(n));
    ::close(out[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? text : std::string();
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<int> sizes;
    for (int i = 1; i < argc; ++i) sizes.push_back(std::atoi(argv[i]));
    if (sizes.empty()) sizes = {200000, 1000000};
    bool over = false;
    for (int entries : sizes) {
        std::string pattern = (fs::temp_directory_path() / "tarmac-manifest-scale-XXXXXX").string();
        const fs::path root = ::mkdtemp(pattern.data());
        // Written by a child too, so the measuring child starts without the generator's memory.
        const std::string written = InChild([&] {
            std::printf("%llu\n", static_cast<unsigned long long>(WritePackage(root, entries)));
            return 0;
        });
        const std::string measured = InChild([&] { return Measure(root); });
        fs::remove_all(root);
        if (written.empty() || measured.empty()) {
            std::fprintf(stderr, "%d entries: the measurement failed\n", entries);
            return 1;
        }
        const double file = std::stod(written), growth = std::stod(measured);
        const double limit = entries <= 200000 ? 2 * file + 30.0 * (1 << 20) : 4 * file;
        over |= growth > limit;
        std::printf("%d entries: manifest %.1f MiB, peak growth %.1f MiB, ratio_to_file_size %.2f, limit %.1f MiB%s\n",
                    entries, file / (1 << 20), growth / (1 << 20), growth / file, limit / (1 << 20),
                    growth > limit ? "  OVER" : "");
    }
    return over ? 1 : 0;
}
