#pragma once
// World: every live scene object, and the operations that search or reset them all.

#include <functional>
#include <vector>

#include "platform/engine/GameObject.h"

namespace Engine {

class World final {
public:
    // Live root objects (destroyed ones excluded), in creation order.
    static std::vector<GameObject*> Roots();
    // Calls `visit` for every live object, parents before children.
    static void ForEachObject(const std::function<void(GameObject&)>& visit);

    // The first live component of type T on an object active in the hierarchy, or nullptr.
    template <class T>
    static T* FindObjectOfType() {
        T* found = nullptr;
        ForEachObject([&](GameObject& object) {
            if (!found && object.ActiveInHierarchy()) found = object.GetComponent<T>();
        });
        return found;
    }

    // Destroys every object and routine, frees them, clears scenes, subscriptions, pending main
    // thread work, the quit request and the clocks. For tests and for a host that starts over.
    static void Reset();
};

// Internal hooks the frame loop uses; not for game code.
struct WorldAccess {
    static void RunStartHooks();
    static void RunUpdateHooks();
    static void ResumeFrameWaits();      // step 4
    static void ResumeEndOfFrameWaits(); // step 5
    static void FreeDestroyed();         // step 6
    static void DestroyAllExceptSurvivors();
    static void SetActiveScene(int handle);
    static void AddRoot(std::shared_ptr<GameObject> root);
    static void BroadcastFocus(bool focused);
    static void BroadcastPause(bool paused);
    static void BroadcastQuit();
    static size_t RunningRoutineCount();
    static void ClearAll();
};

}  // namespace Engine
