#pragma once
// A hidden component on the scene object "[SdkPump]" that survives scene loads and pumps the SDK
// bridge once per frame and once more when the app resumes, so SDK results reach the game after
// the boot component has gone. Created by the SDK start-up routine (Ensure); subsystem-internal.

#include "platform/engine/Component.h"

namespace SDKModule {

class SdkPumpHost final : public Engine::Component {
public:
    // Creates the host unless a live one exists (its object not destroyed). Main thread.
    static void Ensure();
    // Forgets the host without destroying its object (an old host keeps pumping).
    static void Reset();

    SdkPumpHost() = default;

protected:
    void Update() override;
    void OnPause(bool paused) override;
};

}  // namespace SDKModule
