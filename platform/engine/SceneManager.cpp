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

SceneState& S() {
    static SceneState state;
    return state;
}

void Load(const Pending& request) {
    auto it = S().builders.find(request.name);
    if (it == S().builders.end()) return;
    if (request.mode == LoadSceneMode::Single) WorldAccess::DestroyAllExceptSurvivors();
    Scene scene{request.name, ++S().lastHandle};
    S().active = scene;
    WorldAccess::SetActiveScene(scene.handle);
    auto builder = it->second;  // a builder may register scenes
    builder();
    S().loaded.Raise(scene, request.mode);
}

}  // namespace

void SceneManager::RegisterScene(const std::string& name, Builder builder) { S().builders[name] = std::move(builder); }

bool SceneManager::IsRegistered(const std::string& name) { return S().builders.count(name) > 0; }

void SceneManager::LoadScene(const std::string& name, LoadSceneMode mode) {
    if (!IsRegistered(name)) throw ArgumentError("Scene '" + name + "' is not registered.", "name");
    S().pending = Pending{name, mode};
}

void SceneManager::LoadSceneNow(const std::string& name, LoadSceneMode mode) {
    if (!IsRegistered(name)) throw ArgumentError("Scene '" + name + "' is not registered.", "name");
    Load(Pending{name, mode});
}

const Scene& SceneManager::ActiveScene() { return S().active; }

Event<const Scene&, LoadSceneMode>& SceneManager::SceneLoaded() { return S().loaded; }

void SceneManager::ProcessPendingLoad() {
    if (!S().pending) return;
    auto request = *S().pending;
    S().pending.reset();
    Load(request);
}

void SceneManager::Reset() {
    auto& s = S();
    s.builders.clear();
    s.pending.reset();
    s.active = Scene{"", 1};
    s.lastHandle = 1;
    s.loaded.Clear();
}

}  // namespace Engine
