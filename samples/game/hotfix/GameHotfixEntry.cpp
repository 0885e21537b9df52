// Game.Hotfix.HotfixEntry of the sample game: what a game's hot-update code does with Tarmac.
//   Initialize        reads text resources from the resource package first (falling back to the
//                     packaged Resources/), then a configuration table and a localised text;
//   RunStartupRoutine logs in through the SDK bridge, with a time limit;
//   AfterSceneLoad    builds a small login UI in "LoginScene" and reports it ready to the boot.
// The module links nothing of ours: every call below binds to the host's symbols when it loads.

#include <string>

#include "boot/GameEntry.h"
#include "hotfix/IGameEntry.h"
#include "framework/ConfigManager.h"
#include "framework/Lang.h"
#include "framework/ResourceAccessor.h"
#include "framework/rows/ItemConfig.h"
#include "platform/assets/AssetPackageManager.h"
#include "platform/assets/RawBytesAsset.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Widgets.h"
#include "platform/hotrt/Object.h"
#include "platform/hotrt/TypeRegistrar.h"
#include "sdk/SdkBridge.h"
#include "sdk/SdkLoginResult.h"

#ifndef TARMAC_GAME_HOTFIX_VERSION
#define TARMAC_GAME_HOTFIX_VERSION "1"
#endif

namespace Game::Hotfix {
namespace {

const std::string kVersion = TARMAC_GAME_HOTFIX_VERSION;
constexpr float kLoginTimeoutSeconds = 10;

void Info(const std::string& message) { Engine::Log::Info("[Game.Hotfix] " + message); }

// A text resource from the package ("Assets/GameRes/<path>.json" or ".txt"), so language files
// and tables update with the resources; the packaged Resources/ answer when the package has none.
Core::TextResourcePtr LoadFromPackage(const std::string& path) {
    auto package = Assets::AssetPackageManager::IsInitialized()
                       ? Assets::AssetPackageManager::GetPackage("GameRes")
                       : nullptr;
    if (!package || !package->IsValid()) return nullptr;
    for (const char* extension : {".json", ".txt"}) {
        auto handle = package->LoadAssetSync<Assets::RawBytesAsset>("Assets/GameRes/" + path + extension);
        if (!handle->IsValid()) continue;
        if (auto raw = handle->GetAssetObject<Assets::RawBytesAsset>()) {
            auto slash = path.rfind('/');
            return std::make_shared<Core::TextResource>(
                Core::TextResource{slash == std::string::npos ? path : path.substr(slash + 1), std::string(raw->Text())});
        }
    }
    return nullptr;
}

}  // namespace

class HotfixEntry final : public HotRuntime::Object, public Game::AOT::IGameEntry {
public:
    void Initialize() override {
        Info("Initialize, module version " + kVersion);
        auto builtin = Core::ResourceAccessor::TextLoader();
        Core::ResourceAccessor::TextLoader() = [builtin](const std::string& path) -> Core::TextResourcePtr {
            if (auto fromPackage = LoadFromPackage(path)) return fromPackage;
            return builtin ? builtin(path) : nullptr;
        };
        Core::Lang::Clear();
        auto item = Core::ConfigManager::Instance().GetConfig<ItemConfig>(1001);
        Info("道具 1001: " + item->name + "（" + item->describe + "）");
        Info(Core::Lang::Get("@NEWS"));
    }

    Engine::Routine RunStartupRoutine() override {
        Info("正在登录...");
        bool ok = false;
        std::string uid;
        co_await SDKModule::SdkBridge::LoginRoutine(kLoginTimeoutSeconds, [&](SDKModule::SdkLoginResult result) {
            ok = result.Success;
            uid = result.Uid.value_or("");
        });
        user_ = ok ? uid : "游客";
        Info(ok ? "登录成功 uid=" + uid : "登录未成功，以游客进入");
    }

    void AfterSceneLoad() override {
        auto root = Engine::GameObject::Create("LoginUI");
        auto line = [&](const char* name, std::string text) {
            auto object = Engine::GameObject::Create(name, root.Get());
            object->AddComponent<Engine::TextLabel>().SetText(std::move(text));
        };
        line("Title", Core::Lang::Get("@GAME_TITLE") + "  v" + kVersion);
        line("Welcome", Core::Lang::Get("@LOGIN_WELCOME", user_));
        line("News", Core::Lang::Get("@NEWS"));
        line("Enter", "[ " + Core::Lang::Get("@LOGIN_BUTTON") + " ]");
        Info("登录界面已就绪");
        if (auto boot = Game::AOT::GameEntry::Instance()) boot->OnLoginUiReady();
    }

private:
    std::string user_;
};

namespace {

// Runs while the module loads: the boot finds the entry as "Game.Hotfix.HotfixEntry, Game.Hotfix".
const HotRuntime::TypeRegistrar registrar(HotRuntime::Type::Of<HotfixEntry>("Game.Hotfix.HotfixEntry", "Game.Hotfix"));

}  // namespace

}  // namespace Game::Hotfix
