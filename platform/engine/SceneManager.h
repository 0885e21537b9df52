#pragma once
// Scenes: registered by name with a builder that creates their objects. Loading is asynchronous:
// LoadScene records the request and the load happens in step 1 of the next frame. In single mode
// every object whose root is not marked DontDestroyOnLoad is destroyed first, then the builder
// runs (its objects belong to the new scene), then SceneLoaded is raised.

#include <functional>
#include <string>

#include "platform/engine/Event.h"

namespace Engine {

enum class LoadSceneMode { Single, Additive };

struct Scene {
    std::string name;
    int handle = 0;
    bool operator==(const Scene&) const = default;
};

class SceneManager final {
public:
    using Builder = std::function<void()>;

    // Registers (or replaces) the builder of a scene.
    static void RegisterScene(const std::string& name, Builder builder);
    static bool IsRegistered(const std::string& name);
    // Requests a load for the next frame. Throws ArgumentError naming the scene when it is not
    // registered. A second request in the same frame replaces the first.
    static void LoadScene(const std::string& name, LoadSceneMode mode = LoadSceneMode::Single);
    // Loads at once (the host's first scene, before the first frame).
    static void LoadSceneNow(const std::string& name, LoadSceneMode mode = LoadSceneMode::Single);

    static const Scene& ActiveScene();
    // Raised after each load, with the loaded scene and the mode.
    static Event<const Scene&, LoadSceneMode>& SceneLoaded();

    // Runs a pending load (step 1 of the frame).
    static void ProcessPendingLoad();
    // Forgets every registered scene, the pending load, the active scene and the scene-loaded
    // subscribers (tests; World::Reset calls it).
    static void Reset();
};

}  // namespace Engine
