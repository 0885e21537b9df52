#pragma once
// A first scene for boot-screen tests: the boot component on "GameEntry" and its screen
// "SplashScreenUI", built the way a scene sets the component's references before it wakes. Parts
// can be left out to show what the screen does without them.
//
// The boot component starts the whole boot sequence on its first run. These tests drive the
// screen (and the resource stage) themselves, so by default the component's object is
// deactivated right after it woke: it never runs, while its screen, which is a root of its own
// here, stays active and clickable. The engine around it is reset by the tests' fixture
// (TestSupport::EngineTest).

#include <string>

#include "boot/GameEntry.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Widgets.h"

namespace BootTest {

struct ScreenParts {
    bool progress = true;  // uiRoot, progressFill, progressText
    bool dialog = true;    // dialogRoot and everything under it
    bool cancelButton = true;
    // Whether the component may run (and start the boot sequence).
    bool runBootSequence = false;
};

struct BootScreen {
    Engine::Handle<Engine::GameObject> root;  // "GameEntry", the boot component's object
    Engine::Handle<Engine::GameObject> ui;    // "SplashScreenUI"
    Engine::Handle<Game::AOT::GameEntry> entry;
    Engine::Handle<Engine::Image> fill;
    Engine::Handle<Engine::TextLabel> progressText, title, content, confirmLabel, cancelLabel;
    Engine::Handle<Engine::Button> confirm, cancel;
    Engine::Handle<Engine::GameObject> dialogRoot;

    static BootScreen Build(const ScreenParts& parts = {}) {
        BootScreen s;
        s.root = Engine::GameObject::Create("GameEntry");
        auto ui = Engine::GameObject::Create("SplashScreenUI");
        s.ui = ui;
        if (parts.progress) {
            s.fill = &Engine::GameObject::Create("ProgressFill", ui.Get())->AddComponent<Engine::Image>();
            s.progressText = &Engine::GameObject::Create("ProgressText", ui.Get())->AddComponent<Engine::TextLabel>();
        }
        if (parts.dialog) {
            s.dialogRoot = Engine::GameObject::Create("Dialog", ui.Get());
            s.title = &Engine::GameObject::Create("Title", s.dialogRoot.Get())->AddComponent<Engine::TextLabel>();
            s.content = &Engine::GameObject::Create("Content", s.dialogRoot.Get())->AddComponent<Engine::TextLabel>();
            auto confirmObject = Engine::GameObject::Create("Confirm", s.dialogRoot.Get());
            s.confirm = &confirmObject->AddComponent<Engine::Button>();
            s.confirmLabel = &Engine::GameObject::Create("Label", confirmObject.Get())->AddComponent<Engine::TextLabel>();
            if (parts.cancelButton) {
                auto cancelObject = Engine::GameObject::Create("Cancel", s.dialogRoot.Get());
                s.cancel = &cancelObject->AddComponent<Engine::Button>();
                s.cancelLabel = &Engine::GameObject::Create("Label", cancelObject.Get())->AddComponent<Engine::TextLabel>();
            }
        }
        s.entry = &s.root->AddComponentWith<Game::AOT::GameEntry>([&](Game::AOT::GameEntry& e) {
            if (parts.progress) {
                e.uiRoot = ui;
                e.progressFill = s.fill;
                e.progressText = s.progressText;
            }
            if (parts.dialog) {
                e.dialogRoot = s.dialogRoot;
                e.dialogTitle = s.title;
                e.dialogContent = s.content;
                e.dialogConfirmButton = s.confirm;
                e.dialogConfirmLabel = s.confirmLabel;
                e.dialogCancelButton = s.cancel;
                e.dialogCancelLabel = s.cancelLabel;
            }
        });
        // The scene's button wiring.
        Engine::Handle<Game::AOT::GameEntry> entry = s.entry;
        if (s.confirm) s.confirm->AddListener([entry] { if (entry) entry->OnDialogConfirm(); });
        if (s.cancel) s.cancel->AddListener([entry] { if (entry) entry->OnDialogCancel(); });
        if (!parts.runBootSequence) s.root->SetActive(false);
        return s;
    }

    bool CancelShown() const { return cancel && cancel->gameObject().ActiveSelf(); }
};

}  // namespace BootTest
