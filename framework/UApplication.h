#pragma once
// UApplication: an abstract component whose engine hooks are plain overridable operations that do
// nothing by default. Hot-update code derives from it and overrides what it needs:
//
//   class Hud final : public Core::UApplication {
//   protected:
//       void OnFrame() override { ... }
//   };
//
// The engine hooks map as: wake → OnWake, per frame → OnFrame, focus → OnFocusChanged, quit →
// OnQuitting, destroyed → OnDestroyed. OnException is never called by the system; a subclass may
// call and override it. Header-only, so modules link nothing of ours.

#include <string>

#include "platform/engine/Component.h"

namespace Core {

class UApplication : public Engine::Component {
protected:
    UApplication() = default;

    virtual void OnWake() {}
    virtual void OnFrame() {}
    virtual void OnFocusChanged(bool /*focus*/) {}
    virtual void OnException(const std::string& /*exception*/) {}
    virtual void OnQuitting() {}
    virtual void OnDestroyed() {}

private:
    // The engine's hooks are sealed here so that subclasses use the names above.
    void Awake() final { OnWake(); }
    void Update() final { OnFrame(); }
    void OnFocus(bool focused) final { OnFocusChanged(focused); }
    void OnQuit() final { OnQuitting(); }
    void OnDestroy() final { OnDestroyed(); }
};

}  // namespace Core
