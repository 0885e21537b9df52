#include "sdk/SdkPumpHost.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Log.h"
#include "sdk/SdkBridge.h"

namespace SDKModule {
namespace {

// The live host, if any: a weak handle that tests absent once the host or its object is destroyed.
Engine::Handle<SdkPumpHost>& Instance() {
    static Engine::Handle<SdkPumpHost> instance;
    return instance;
}

}  // namespace

void SdkPumpHost::Ensure() {
    if (Instance()) return;
    auto object = Engine::GameObject::Create("[SdkPump]");
    object->DontDestroyOnLoad();
    object->SetHidden(true);
    Instance() = Engine::Handle<SdkPumpHost>(object->AddComponent<SdkPumpHost>());
    Engine::Log::Info("[Sdk] 常驻回调泵已创建（GameEntry 销毁后仍能派发 SDK 回调）。");
}

void SdkPumpHost::Reset() { Instance().Reset(); }

void SdkPumpHost::Update() { SdkBridge::Pump(); }

void SdkPumpHost::OnPause(bool paused) {
    if (!paused) SdkBridge::Pump();
}

}  // namespace SDKModule
