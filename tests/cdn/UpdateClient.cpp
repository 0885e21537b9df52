// cdn_update_client: one player's resource update through a CDN, in a process of its own, with
// the real package manager: initialise (host mode, the built-in package of --app), request the
// version (with the time value appended), load its manifest, download what is missing, commit
// (record the version as the update flow does). The CDN roots come from the app's launch file
// "GameConfig/ResourceServerConfig.json" (cdnUrls), in order, like a shipped game's.
//
//   cdn_update_client --app DIR --data DIR [--concurrency 8] [--retries 3] [--timeout 300]
//                     [--check-content] [--delay-ms N]
//
// Prints one line and exits 0 on success, 1 on failure:
//   result=ok version=v2 files=12 bytes=123456 start_ms=... end_ms=... content=<hex> error=
// `content` (with --check-content) is the SHA-256 of "<address>\0<sha256 of the loaded bytes>\n"
// over the active manifest's assets in order, every one loaded from the cache: a client that got
// one version's manifest and another's file cannot produce the digest of either version.
// `start_ms` is taken after --delay-ms, so a harness can start many at once and stagger them.

#include <CLI/CLI.hpp>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "platform/assets/Sha256.h"
#include "platform/assets/AssetPackageManager.h"
#include "platform/assets/RawBytesAsset.h"
#include "platform/engine/Application.h"
#include "platform/engine/Log.h"
#include "platform/engine/Preferences.h"
#include "platform/text/JsonDocument.h"
#include "tests/assets/TestSupport.h"

namespace {

struct Options {
    std::string app;
    std::string data;
    int concurrency = 8;
    int retries = 3;
    double timeoutSeconds = 300;
    bool checkContent = false;
    int delayMs = 0;
};

struct Outcome {
    std::string version;
    int64_t files = 0;
    int64_t bytes = 0;
    std::string content;
};

long long NowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

std::vector<std::string> CdnRoots(const std::string& app) {
    const std::string path = app + "/GameConfig/ResourceServerConfig.json";
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error(path + ": cannot open");
    std::stringstream text;
    text << in.rdbuf();
    const auto doc = Text::JsonDocument::Parse(text.str());
    std::vector<std::string> roots;
    simdjson::dom::array urls;
    if (doc.Object()["cdnUrls"].get(urls) != simdjson::SUCCESS) throw std::runtime_error(path + ": no cdnUrls");
    for (auto url : urls) {
        std::string_view root;
        if (url.get(root) == simdjson::SUCCESS && !root.empty()) roots.emplace_back(root);
    }
    if (roots.empty()) throw std::runtime_error(path + ": cdnUrls lists no root");
    return roots;
}

void Await(const std::shared_ptr<Assets::PackageOperation>& op, const char* stage, double seconds) {
    if (!AssetsTest::WaitFor(op, seconds)) throw std::runtime_error(std::string(stage) + ": timed out");
    if (op->Status() != Assets::OperationStatus::Succeeded) throw std::runtime_error(std::string(stage) + ": " + op->Error());
}

// The digest of every asset of the active manifest as loaded from the cache.
std::string ContentDigest(Assets::ResourcePackage& package) {
    std::string listing;
    for (const auto& entry : package.ActiveManifest()->Entries()) {
        auto handle = package.LoadAssetSync<Assets::RawBytesAsset>(entry.address);
        auto raw = handle->GetAssetObject<Assets::RawBytesAsset>();
        if (!handle->IsValid() || !raw) throw std::runtime_error("load " + entry.address + ": " + handle->Error());
        listing += entry.address + '\0' + Assets::Sha256::OfBytes(std::string(raw->Text())) + "\n";
    }
    return Assets::Sha256::OfBytes(listing);
}

// Stops the package manager's threads however the update ends.
struct ManagerScope {
    ManagerScope() { Assets::AssetPackageManager::Initialize(); }
    ~ManagerScope() { Assets::AssetPackageManager::Destroy(); }
};

Outcome Update(const Options& options) {
    Engine::Application::SetStreamingAssetsPath(options.app);
    Engine::Application::SetPersistentDataPath(options.data);
    ManagerScope manager;
    auto package = Assets::AssetPackageManager::CreatePackage("GameRes");
    auto remote = std::make_shared<AssetsTest::PrefixRemote>(CdnRoots(options.app));
    Assets::CacheFileSystemParameters cache;
    cache.remoteServices = remote;
    cache.fileVerifyMaxConcurrency = 32;
    cache.fileVerifyLevel = Assets::FileVerifyLevel::Low;
    Await(package->InitializeAsync(Assets::InitializeParameters::Host({}, cache)), "initialise", options.timeoutSeconds);
    auto version = package->RequestPackageVersionAsync(true, 60);
    Await(version, "version", options.timeoutSeconds);
    remote->SetVersion(version->PackageVersion());
    Await(package->LoadPackageManifestAsync(version->PackageVersion(), 60), "manifest", options.timeoutSeconds);
    auto downloader = package->CreateResourceDownloader(options.concurrency, options.retries);
    Outcome outcome{package->GetPackageVersion(), downloader->TotalDownloadCount(), downloader->TotalDownloadBytes(), ""};
    downloader->BeginDownload();
    Await(downloader, "download", options.timeoutSeconds);
    Engine::Preferences::SetString("ResourceUpdate.LastVersion", outcome.version);
    Engine::Preferences::Save();
    if (options.checkContent) outcome.content = ContentDigest(*package);
    return outcome;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    CLI::App app{"cdn_update_client: one player's resource update through a CDN"};
    app.add_option("--app", options.app, "Packaged files folder (launch file, built-in package)")->required();
    app.add_option("--data", options.data, "Data folder of this player")->required();
    app.add_option("--concurrency", options.concurrency)->check(CLI::Range(1, 64));
    app.add_option("--retries", options.retries)->check(CLI::Range(0, 20));
    app.add_option("--timeout", options.timeoutSeconds)->check(CLI::PositiveNumber);
    app.add_flag("--check-content", options.checkContent);
    app.add_option("--delay-ms", options.delayMs)->check(CLI::Range(0, 600000));
    CLI11_PARSE(app, argc, argv);

    std::this_thread::sleep_for(std::chrono::milliseconds(options.delayMs));
    const long long start = NowMs();
    Outcome outcome;
    std::string error;
    try {
        outcome = Update(options);
    } catch (const std::exception& e) {
        error = e.what();
    }
    std::printf("result=%s version=%s files=%lld bytes=%lld start_ms=%lld end_ms=%lld content=%s error=%s\n",
                error.empty() ? "ok" : "failed", outcome.version.empty() ? "-" : outcome.version.c_str(),
                static_cast<long long>(outcome.files), static_cast<long long>(outcome.bytes), start, NowMs(),
                outcome.content.empty() ? "-" : outcome.content.c_str(), Engine::EscapeLine(error).c_str());
    return error.empty() ? 0 : 1;
}
