/*
 * Builds the boot screen as a tree of engine objects and gives the host a narrow way to read and
 * press it. BuildFirstScene creates the widgets and stores them in the fields of GameEntry. The
 * reading and pressing functions keep no state: they look up GameEntry::Instance() on each call
 * and go through those fields, so without a component they report nothing visible and do nothing.
 */
#include "apps/gameboot/FirstScene.h"

#include "boot/GameEntry.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/Widgets.h"
#include "platform/engine/World.h"

namespace GameBoot {
namespace {

using Engine::GameObject;
using Game::AOT::GameEntry;

// Adds a named child object to `parent` and returns its new component. The local handle ends here,
// so callers rely on the scene, not on it, to keep the component alive.
template <class T>
T& Widget(GameObject& parent, const char* name) {
    auto object = GameObject::Create(name, &parent);
    return object->AddComponent<T>();
}

// The widgets are made before the component is added, because its fields must point at them by the
// time it wakes.
void BuildFirstScene() {
    auto root = GameObject::Create("GameEntry");
    auto ui = GameObject::Create("SplashScreenUI", root.Get());
    auto& fill = Widget<Engine::Image>(*ui, "ProgressFill");
    auto& progress = Widget<Engine::TextLabel>(*ui, "ProgressText");
    auto dialog = GameObject::Create("Dialog", ui.Get());
    auto& title = Widget<Engine::TextLabel>(*dialog, "Title");
    auto& content = Widget<Engine::TextLabel>(*dialog, "Content");
    auto& confirm = Widget<Engine::Button>(*dialog, "ConfirmButton");
    auto& confirmLabel = Widget<Engine::TextLabel>(confirm.gameObject(), "Label");
    auto& cancel = Widget<Engine::Button>(*dialog, "CancelButton");
    auto& cancelLabel = Widget<Engine::TextLabel>(cancel.gameObject(), "Label");

    // The fields are set before the component wakes, as a scene file would set them.
    auto& entry = root->AddComponentWith<GameEntry>([&](GameEntry& e) {
        e.uiRoot = ui.Get();
        e.progressFill = &fill;
        e.progressText = &progress;
        e.dialogRoot = dialog.Get();
        e.dialogTitle = &title;
        e.dialogContent = &content;
        e.dialogConfirmButton = &confirm;
        e.dialogConfirmLabel = &confirmLabel;
        e.dialogCancelButton = &cancel;
        e.dialogCancelLabel = &cancelLabel;
    });
    // The listeners capture a handle and check it at click time, so a click that finds the
    // component gone does nothing.
    Engine::Handle<GameEntry> handle(&entry);
    confirm.AddListener([handle] {
        if (auto* e = handle.Get()) e->OnDialogConfirm();
    });
    cancel.AddListener([handle] {
        if (auto* e = handle.Get()) e->OnDialogCancel();
    });
}

// A label field that is not set reads as empty text.
std::string LabelText(const Engine::Handle<Engine::TextLabel>& label) { return label ? label->Text() : ""; }

}  // namespace

void FirstScene::Register() {
    Engine::SceneManager::RegisterScene(Name, BuildFirstScene);
    // Registered with a builder that adds nothing, so the scene exists under its name and starts
    // empty.
    Engine::SceneManager::RegisterScene(GameEntry::LoginSceneName, [] {});
}

BootScreenModel FirstScene::ReadModel() {
    BootScreenModel model;
    auto entry = GameEntry::Instance();
    // A component that exists but whose screen is hidden counts as not visible too, and the login
    // texts are read instead.
    model.bootScreenVisible = entry && entry->uiRoot && entry->uiRoot->ActiveInHierarchy();
    if (!model.bootScreenVisible) {
        Engine::World::ForEachObject([&](GameObject& object) {
            if (!object.ActiveInHierarchy()) return;
            // Takes at most one label from each active object; the model's other fields keep their
            // defaults.
            if (auto* label = object.GetComponent<Engine::TextLabel>()) model.loginLines.push_back(label->Text());
        });
        return model;
    }
    // `entry` is not null from here on, since bootScreenVisible is true only with a component.
    model.progress = entry->progressFill ? entry->progressFill->FillAmount() : 0.0f;
    model.stageText = LabelText(entry->progressText);
    model.dialogVisible = entry->IsDialogVisible();
    // The dialog's texts are read even while it is hidden, so a presenter must check dialogVisible
    // before showing them.
    model.dialogTitle = LabelText(entry->dialogTitle);
    model.dialogContent = LabelText(entry->dialogContent);
    model.confirmLabel = LabelText(entry->dialogConfirmLabel);
    model.cancelLabel = LabelText(entry->dialogCancelLabel);
    // Asks for the button's own flag, so a hidden dialog does not by itself make its cancel button
    // count as hidden.
    model.cancelVisible = entry->dialogCancelButton && entry->dialogCancelButton->gameObject().ActiveSelf();
    return model;
}

bool FirstScene::IsDialogVisible() {
    auto entry = GameEntry::Instance();
    return entry && entry->IsDialogVisible();
}

void FirstScene::DismissDialog() {
    if (auto entry = GameEntry::Instance()) entry->HideDialog();
}

bool FirstScene::PressDialogButton(bool confirm) {
    auto entry = GameEntry::Instance();
    // ReplayAnswer takes a false result as its cue to dismiss the dialog.
    if (!entry || !entry->IsDialogVisible()) return false;
    auto& button = confirm ? entry->dialogConfirmButton : entry->dialogCancelButton;
    // Button::Click refuses a button that is not active in the hierarchy.
    return button && button->Click();
}

}  // namespace GameBoot
