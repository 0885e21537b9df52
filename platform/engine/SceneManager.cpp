/*
 * Keeps the scene builders by name, one slot for a waiting load and the active scene in a single
 * shared state, and carries loads out. A deferred request sits in the slot until
 * ProcessPendingLoad takes it; an immediate load bypasses the slot and leaves a waiting request in
 * place. Both end in Load, which makes the new scene active before its builder runs and raises the
 * event last.
 */
#include "platform/engine/SceneManager.h"

#include <map>
#include <optional>

#include "platform/engine/Errors.h"
#include "platform/engine/World.h"

namespace Engine {
namespace {

struct Pending {
    std::string name;
    LoadSceneMode mode;
};

struct SceneState {
    std::map<std::string, SceneManager::Builder> builders;
    std::optional<Pending> pending;
    Scene active{"", 1};
    int lastHandle = 1;
    Event<const Scene&, LoadSceneMode> loaded;
};

SceneState& SceneManagerState() {
    static SceneState state;
    return state;
}

void Load(const Pending& request) {
    auto it = SceneManagerState().builders.find(request.name);
    if (it == SceneManagerState().builders.end()) return;
    if (request.mode == LoadSceneMode::Single) WorldAccess::DestroyAllExceptSurvivors();
    // Handles count up from 1, the empty start scene's, so the first load after Reset gets 2.
    // Loading one name twice gives two scenes that compare unequal.
    Scene scene{request.name, ++SceneManagerState().lastHandle};
    SceneManagerState().active = scene;
    WorldAccess::SetActiveScene(scene.handle);
    auto builder = it->second;  // a builder may register scenes
    builder();
    SceneManagerState().loaded.Raise(scene, request.mode);
}

}  // namespace

void SceneManager::RegisterScene(const std::string& name, Builder builder) { SceneManagerState().builders[name] = std::move(builder); }

bool SceneManager::IsRegistered(const std::string& name) { return SceneManagerState().builders.count(name) > 0; }

void SceneManager::LoadScene(const std::string& name, LoadSceneMode mode) {
    if (!IsRegistered(name)) throw ArgumentError("Scene '" + name + "' is not registered.", "name");
    SceneManagerState().pending = Pending{name, mode};
}

void SceneManager::LoadSceneNow(const std::string& name, LoadSceneMode mode) {
    if (!IsRegistered(name)) throw ArgumentError("Scene '" + name + "' is not registered.", "name");
    Load(Pending{name, mode});
}

const Scene& SceneManager::ActiveScene() { return SceneManagerState().active; }

Event<const Scene&, LoadSceneMode>& SceneManager::SceneLoaded() { return SceneManagerState().loaded; }

void SceneManager::ProcessPendingLoad() {
    if (!SceneManagerState().pending) return;
    auto request = *SceneManagerState().pending;
    // Emptied before the load, so that a LoadScene call made by the builder or a SceneLoaded
    // handler stays as the next request; clearing afterwards would erase it.
    SceneManagerState().pending.reset();
    Load(request);
}

void SceneManager::Reset() {
    auto& s = SceneManagerState();
    s.builders.clear();
    s.pending.reset();
    s.active = Scene{"", 1};
    s.lastHandle = 1;
    s.loaded.Clear();
}

}  // namespace Engine
