// One small program per installed library, each linked with that library's target alone
// (CHECK_LIBRARY names it): a target whose link interface lacks a library it builds on fails to
// link here. Each case calls one function of its library and checks the answer.

#include <cstdio>
#include <optional>
#include <string>

#if defined(CHECK_text)
#include "platform/text/Utf8.h"
static bool Check() { return Text::Utf8::Decode("a\xFF") == std::string("a") + "\xEF\xBF\xBD"; }
#elif defined(CHECK_engine)
#include "platform/engine/Paths.h"
static bool Check() { return Engine::Paths::IsSafeRelative("a/b") && !Engine::Paths::IsSafeRelative("../a"); }
#elif defined(CHECK_assets)
#include "platform/assets/VersionFile.h"
static bool Check() { return Assets::VersionFile::Parse("v2\n", "test") == "v2"; }
#elif defined(CHECK_hotrt)
#include "platform/hotrt/ModuleLoader.h"
static bool Check() { return HotRuntime::ModuleLoader::LoadedCount() == 0; }
#elif defined(CHECK_java)
#include "platform/java/VmHost.h"
// Nothing configured: no VM is loaded and the bridge says so.
static bool Check() { return !Java::VmHost::IsAvailable(); }
#elif defined(CHECK_fixmath)
#include "fixmath/Fix64.h"
static bool Check() { return BattleSystem::Fix64::FromRaw(-2048).ToString() == "-0.5"; }
#elif defined(CHECK_framework)
#include "framework/ResourceAccessor.h"
static bool Check() { return Core::ResourceAccessor::LoadText("") == nullptr; }
#elif defined(CHECK_sdk)
#include "sdk/SDKTools.h"
static bool Check() { return SDKModule::SDKTools::CalcMD5Hash(std::string("abc")) == "900150983cd24fb0d6963f7d28e17f72"; }
#elif defined(CHECK_hotfix)
#include "hotfix/HotfixAssetProvider.h"
// Paths outside "Hotfix/" are never served.
static bool Check() { return !Game::AOT::HotfixAssetProvider(nullptr).Read("GameConfig/x.json").has_value(); }
#elif defined(CHECK_update)
#include "update/ResourceServerConfig.h"
static bool Check() { return Game::AOT::ResourceServerConfig::CompareVersion("1.2-beta", "1.2") == 0; }
#elif defined(CHECK_boot)
#include "boot/GameEntry.h"
static bool Check() { return !Game::AOT::GameEntry::Instance(); }
#else
#error "no case for this library: add one above"
#endif

int main() {
    const bool ok = Check();
    std::printf("%s %s\n", CHECK_LIBRARY, ok ? "ok" : "wrong answer");
    return ok ? 0 : 1;
}
