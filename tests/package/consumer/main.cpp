// The consumer project's program: a little of each layer through the installed headers and
// libraries. It prints one line per check; the test compares the whole output.

#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "boot/GameEntry.h"
#include "fixmath/Fix64.h"
#include "hotfix/HotfixLauncher.h"
#include "platform/engine/Component.h"
#include "platform/engine/FrameLoop.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Routine.h"
#include "platform/engine/Time.h"
#include "platform/hotrt/ModuleLoader.h"
#include "platform/hotrt/TypeRegistry.h"
#include "update/ResourceServerConfig.h"

namespace {

// Starts a routine that waits one frame and records the frame it resumed in.
class Probe final : public Engine::Component {
public:
    int64_t resumedInFrame = -1;

protected:
    void Start() override { StartRoutine(WaitOneFrame()); }

private:
    Engine::Routine WaitOneFrame() {
        co_await Engine::NextFrame{};
        resumedInFrame = Engine::Time::FrameCount();
    }
};

}  // namespace

int main() {
    const BattleSystem::Fix64 half = BattleSystem::Fix64(3) / BattleSystem::Fix64(2);
    std::cout << "fix64 " << half.ToString() << " raw " << half.rawValue << "\n";

    std::cout << "version " << Game::AOT::ResourceServerConfig::CompareVersion("1.10.0", "1.9.3") << " "
              << Game::AOT::ResourceServerConfig::CompareVersion("2.0", "2.0.0") << "\n";

    Game::AOT::ResourceServerConfig::Reset();
    std::cout << "policy remote file " << Game::AOT::ResourceServerConfig::Current()->remoteConfigFileName
              << " cdn " << (Game::AOT::ResourceServerConfig::HasCdn() ? "set" : "none") << "\n";

    auto object = Engine::GameObject::Create("Probe");
    auto& probe = object->AddComponent<Probe>();
    Engine::FrameLoop::Step(3);
    std::cout << "frames " << Engine::Time::FrameCount() << " routine resumed in frame " << probe.resumedInFrame
              << "\n";

    // The reference list that the installed tarmac_aotmeta generated into this program.
    std::cout << "aot references";
    if (auto type = HotRuntime::TypeRegistry::Find("AOTGenericReferences", "Assembly-Primary"))
        if (auto field = type->FindStaticField("PatchedAOTAssemblyList"))
            if (const auto value = (*field)(); const auto* items = value.AsSequence())
                for (const auto& item : *items)
                    if (const auto* text = item.AsString()) std::cout << " " << *text;
    std::cout << "\n";

    // The hot-update module: loaded from its bytes, its entry created through the launcher, and
    // its Initialize calling back into this program.
    std::ifstream file(CONSUMER_MODULE, std::ios::binary);
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    const auto loaded = HotRuntime::ModuleLoader::LoadFromBytes(bytes);
    std::cout << "module types";
    for (const auto& name : loaded.typeNames) std::cout << " " << name;
    std::cout << "\n";
    auto capture = std::make_shared<Engine::CaptureSink>();
    Engine::Log::SetSinks({capture});
    if (auto entry = Game::AOT::HotfixLauncher::CreateEntry()) {
        entry->Initialize();
        for (const auto& message : capture->Messages()) std::cout << "module log " << message << "\n";
    } else {
        std::cout << "module entry missing\n";
    }

    std::cout << "boot component " << (Game::AOT::GameEntry::Instance() ? "present" : "absent") << "\n";
    return 0;
}
