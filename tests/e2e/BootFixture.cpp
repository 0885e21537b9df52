/*
 * Boots the game inside the test process on a throwaway folder tree and records what the boot
 * screen showed. SetUp clears the records, makes the tree and points the engine at it; the layout
 * helpers then fill it, with packages built before they are installed and a CDN started before the
 * launch file that names it is written. Boot loads the first scene and Drive steps the engine,
 * both calling Sample, which collects frames, stage texts and dialogs and answers the dialogs.
 * TearDown takes things apart in a fixed order, because much of the start-up state belongs to the
 * process and not to the fixture.
 */
#include "tests/e2e/BootFixture.h"

#include <unistd.h>

#include <atomic>
#include <fstream>
#include <iterator>
#include <mutex>
#include <ostream>

#include "apps/gameboot/FirstScene.h"
#include "apps/gameres/BuiltinInstaller.h"
#include "apps/gameres/KeyFiles.h"
#include "apps/gameres/PackageBuilder.h"
#include "boot/GameEntry.h"
#include "hotfix/HotfixLauncher.h"
#include "platform/engine/Application.h"
#include "platform/engine/MainThread.h"
#include "platform/engine/Preferences.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/Time.h"
#include "platform/engine/WebRequest.h"
#include "platform/engine/World.h"
#include "platform/hotrt/TypeRegistry.h"
#include "platform/java/Env.h"
#include "platform/java/JavaClass.h"
#include "platform/java/JavaString.h"
#include "platform/java/VmHost.h"
#include "sdk/SdkBridge.h"
#include "tests/support/HappyPathLog.h"
#include "tests/support/StepUntil.h"
#include "update/KestrelLauncher.h"
#include "update/ResourceServerConfig.h"
#include "update/ResourceSystemBootstrapper.h"
#include "update/ResourceUpdateFlow.h"
#include "update/ShaderPreload.h"

namespace E2E {

namespace {

using namespace Game::AOT;

// One VM per process, never destroyed: the JNI cannot create a second one.
void EnsureVm() {
    static std::once_flag once;
    std::call_once(once, [] {
        Java::VmHost::Configure(
            {.classPath = E2E_CLASS_PATH, .javaHome = {}, .options = {"-Xmx128m", "-XX:-UsePerfData"}});
    });
}

Java::JavaClass FakeSdkScript() { return Java::JavaClass::Open("tarmac.fakesdk.Script"); }

// Start-up state that lives for the process and that no wake resets.
void ResetProcessState() {
    // Runs from SetUp and from TearDown, so this state neither leaks into a test nor outlives it.
    KestrelLauncher::ResetForTests();
    ResourceServerConfig::Reset();
    ResourceSystemBootstrapper::ResetStatics();
    ResourceUpdateFlow::Reset();
    ShaderPreload::Reset();
    SDKModule::SdkBridge::ResetStatic();
    HotfixLauncher::DllBytesProvider = nullptr;
    HotfixLauncher::DllFileProvider = nullptr;
    // An entry type registered by an earlier test's module would be found without any loading.
    HotRuntime::TypeRegistry::Unregister("Game.Hotfix.HotfixEntry", "Game.Hotfix");
}

}  // namespace

std::string ReadText(const fs::path& path) {
    // A file that cannot be opened reads as an empty string, so callers cannot tell it from an
    // empty one.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteText(const fs::path& path, const std::string& content) {
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
}

std::ostream& operator<<(std::ostream& out, const Shown& shown) {
    return out << "{\"" << shown.stage << "\", " << shown.progress << "}";
}

void StageAtLogSink::Write(Engine::LogLevel, std::string_view message) {
    // The thread check comes before the boot's text is touched: matching messages logged on other
    // threads are dropped, not recorded without a stage.
    if (!message.starts_with(tag_) || !Engine::MainThread::IsCurrent()) return;
    auto boot = GameEntry::Instance();
    const std::string stage = boot && boot->progressText ? boot->progressText->Text() : "<none>";
    std::lock_guard lock(mutex_);
    // A message "[X] done" logged while the screen shows "Loading" becomes "[X] done @ Loading".
    // Readers split at the last " @ ", so the message may contain that separator but the stage
    // text must not.
    lines_.push_back(std::string(message) + " @ " + stage);
}

std::vector<std::string> StageAtLogSink::Lines() const {
    std::lock_guard lock(mutex_);
    return lines_;
}

void BootTest::SetUp() {
    // Also called again by table tests that boot once per case.
    shown.clear();
    dialogs.clear();
    frames.clear();
    sawBoot = false;
    frameIndex = 0;
    server.reset();
    nginx.reset();
    cdnBase.clear();
    EnsureVm();
    FakeSdkScript().CallStaticVoidMethod("reset", "()V");
    static std::atomic<int> counter{0};
    // The process id keeps parallel test processes apart and the counter separates cases within
    // one, as in tarmac-e2e-4321-0 and then tarmac-e2e-4321-1. The removal below clears what an
    // earlier process with the same id may have left.
    root = fs::temp_directory_path() / ("tarmac-e2e-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    fs::remove_all(root);
    for (const auto& dir : {Keys(), Cdn(), Streaming(), Data()}) fs::create_directories(dir);

    EngineTest::SetUp();
    Engine::Log::AddSink(shaderStage);
    Engine::Log::AddSink(configStage);
    Engine::Log::AddSink(hotfixStage);
    ResetProcessState();
    // The keys live under the new root, so they must exist before BuildVersion, which takes the
    // private one, and InstallBuiltin, which takes the public one.
    GameRes::KeyFiles::Generate(Keys().string());
    Engine::Application::SetStreamingAssetsPath(Streaming().string());
    Engine::Application::SetPersistentDataPath(Data().string());
    Engine::Preferences::Reset();
}

void BootTest::TearDown() {
    // The SDK's answer threads finish first: none may queue into the next test's bridge.
    FakeSdkScript().CallStaticVoidMethod("awaitIdle", "()V");
    Engine::World::Reset();  // routine frames (and the operations they hold) go first
    ResetProcessState();
    // Closing the network thread's idle connections first lets the server stop at once.
    Engine::WebRequest::Shutdown();
    if (server) server->Stop();
    nginx.reset();
    EngineTest::TearDown();
    std::error_code ignored;
    // The error_code overload keeps a failed deletion from throwing out of TearDown.
    fs::remove_all(root, ignored);
}

void BootTest::LayOutPackagedFiles(const std::string& modulePath) {
    fs::copy(E2E_BASELINE_DIR, Streaming(), fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    // Comes after the baseline copy so that this module replaces any the baseline holds. UseModule
    // creates no folder itself, so Streaming()/Hotfix must already be there.
    UseModule(modulePath);
}

void BootTest::UseModule(const std::string& modulePath) {
    // Replaced by rename, never written into: a module loaded earlier in this process runs mapped
    // from the file in place, and rewriting its pages under it would change running code.
    const fs::path target = Streaming() / "Hotfix" / "Game.Hotfix.so";
    // Staged beside the target so that the rename stays on one file system, where it swaps the
    // directory entry and leaves the old file's pages to whoever has them mapped.
    const fs::path staged = target.string() + ".new";
    fs::copy_file(modulePath, staged, fs::copy_options::overwrite_existing);
    fs::rename(staged, target);
}

void BootTest::BuildVersion(const std::string& version, const Files& files) {
    const fs::path assets = root / ("assets-" + version);
    // Starting from an empty folder makes the package hold exactly `files`, even when the same
    // version is built twice.
    fs::remove_all(assets);
    for (const auto& [path, content] : files) WriteText(assets / path, content);
    GameRes::BuildOptions options;
    options.assetsDir = assets.string();
    options.cdnDir = Cdn().string();
    options.version = version;
    options.privateKeyPath = (Keys() / GameRes::KeyFiles::PrivateKeyName).string();
    GameRes::PackageBuilder::Build(options);
}

void BootTest::InstallBuiltin() {
    GameRes::InstallOptions options;
    options.cdnDir = Cdn().string();
    options.streamingAssetsDir = Streaming().string();
    options.publicKeyPath = (Keys() / GameRes::KeyFiles::PublicKeyName).string();
    GameRes::BuiltinInstaller::Install(options);
}

void BootTest::StartCdn(GameRes::CdnFaults faults) {
    WriteText(Cdn() / "app_config.json", R"({"minAppVersion": "0.1"})");
    server = std::make_unique<GameRes::CdnServer>(Cdn().string(), faults);
    server->Start(0);
    // Set only once a server is up; WriteLaunchFile copies this value, so it has to be called
    // afterwards.
    cdnBase = server->BaseUrl();
}

void BootTest::StartNginxCdn() {
    WriteText(Cdn() / "app_config.json", R"({"minAppVersion": "0.1"})");
    nginx = std::make_unique<NginxCdn>(Cdn().string(), (root / "nginx").string());
    cdnBase = nginx->BaseUrl();
}

void BootTest::WriteLaunchFile(const std::string& extra) {
    // `extra` is pasted in as raw JSON members without a leading comma: with cdnBase B, passing
    // "a": 1 gives {"cdnUrls": ["B/"], "a": 1}.
    WriteText(Streaming() / "GameConfig" / "ResourceServerConfig.json",
              "{\"cdnUrls\": [\"" + cdnBase + "/\"]" + (extra.empty() ? "" : ", " + extra) + "}");
}

void BootTest::UpToDate(const std::string& modulePath, GameRes::CdnFaults faults) {
    LayOutPackagedFiles(modulePath);
    BuildVersion("v1", {{"config/welcome.txt", "hello"}});
    InstallBuiltin();
    StartCdn(faults);
    WriteLaunchFile();
}

void BootTest::SetFakeSdk(const std::string& key, const std::string& value) {
    JNIEnv* env = Java::Env::Current();
    auto k = Java::JavaString::FromUtf8(env, key);
    auto v = Java::JavaString::FromUtf8(env, value);
    jvalue args[2]{};
    // The arguments carry bare references, so k and v must stay in scope until the call returns.
    args[0].l = k.Get();
    args[1].l = v.Get();
    FakeSdkScript().CallStaticVoidMethod("set", "(Ljava/lang/String;Ljava/lang/String;)V", {args[0], args[1]});
}

void BootTest::Boot() {
    GameBoot::FirstScene::Register();
    Engine::SceneManager::LoadSceneNow(GameBoot::FirstScene::Name);
    // Records the state right after loading as frame 0; Drive increments first, so its first
    // sample is frame 1.
    Sample();
}

bool BootTest::Drive(const std::function<bool()>& done, double seconds) {
    // Network and file reads complete on other threads: the bound is in time, not in frames.
    TestSupport::StepUntil(
        [&] {
            ++frameIndex;
            Sample();
            // Runs after Sample, so the hook already finds this frame in the records, and before
            // `done`, which sees whatever the hook changed.
            if (afterFrame) afterFrame(frameIndex);
            return done() || Engine::Application::IsQuitRequested();
        },
        seconds);
    // Asked once more because stepping also ends on a quit request or on timeout; `done` must
    // therefore bear repeated calls.
    return done();
}

bool BootTest::BootToRetirement() {
    Boot();
    // Without sawBoot, a missing instance before the boot object appears would count as
    // retirement.
    return Drive([this] { return sawBoot && !GameEntry::Instance(); });
}

void BootTest::Sample() {
    auto boot = GameEntry::Instance();
    sawBoot = sawBoot || static_cast<bool>(boot);
    FrameState state;
    state.frame = frameIndex;
    state.bootPresent = static_cast<bool>(boot);
    state.bootScreenShown = boot && boot->uiRoot && boot->uiRoot->ActiveInHierarchy();
    state.afterSceneLoadCalls = log->Count("[E2EEntry] AfterSceneLoad");
    frames.push_back(state);
    // The frame is recorded even when the boot screen is hidden; only the screen's contents are
    // skipped.
    if (!state.bootScreenShown) return;

    const auto model = GameBoot::FirstScene::ReadModel();
    Shown now{model.stageText, model.progress};
    // Drops only consecutive repeats: A, A, B, A is kept as A, B, A.
    if (shown.empty() || !(shown.back() == now)) shown.push_back(now);
    if (model.dialogVisible) {
        ShownDialog dialog{model.dialogTitle, model.dialogContent, model.confirmLabel, model.cancelLabel,
                           model.cancelVisible};
        // Stored before the button press, which may change the screen. A dialog still visible at
        // the next sample is recorded and answered again.
        dialogs.push_back(dialog);
        GameBoot::FirstScene::PressDialogButton(answer(dialog));
    }
}

std::vector<std::string> BootTest::EntryLines() const {
    std::vector<std::string> lines;
    for (auto& message : log->Messages())
        if (message.starts_with("[E2EEntry] ")) lines.push_back(message);
    return lines;
}

std::vector<std::string> BootTest::Errors(const std::string& part) const { return Lines(Engine::LogLevel::Error, part); }

std::vector<std::string> BootTest::UnexpectedOnHappyPath() const {
    // The test packages carry no shader list, so the warm-up warns that it has nothing to warm.
    return TestSupport::UnexpectedOnHappyPath(
        log->Entries(), {"^warning \\[ShaderPreload\\] 资源包里没有 Assets/GameRes/shaders/ShaderPreload.asset"});
}

}  // namespace E2E
