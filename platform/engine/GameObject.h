#pragma once
// GameObject: a named scene object with an own active flag, a parent, children and components.
//
//   auto root = Engine::GameObject::Create("GameEntry");
//   auto ui = Engine::GameObject::Create("SplashScreenUI", root.Get());
//   auto& label = ui->AddComponent<Engine::TextLabel>();
//   Engine::GameObject::Destroy(*root);       // root, ui and label test absent from now on
//
// Objects belong to the scene that was active when they were created (their root's scene), and a
// single-mode scene load destroys them unless the root was marked with DontDestroyOnLoad.
// Destroying marks the object and everything below it at once and runs the OnDestroy hooks; the
// memory is freed in the last step of the frame, so handles and raw pointers taken in this frame
// stay safe to test.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"

namespace Engine {

class GameObject final : public std::enable_shared_from_this<GameObject> {
public:
    // Creates an active object, as a root of the active scene or as a child of `parent`.
    static Handle<GameObject> Create(std::string name, GameObject* parent = nullptr);
    // Destroys the object, its children and their components (OnDestroy hooks run now).
    static void Destroy(GameObject& object);
    // Destroys one component.
    static void Destroy(Component& component);
    // The first object whose path from its root matches ("GameEntry/SplashScreenUI"), searching
    // every live object; nullptr when there is none.
    static GameObject* Find(std::string_view path);

    const std::string& Name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    bool IsDestroyed() const { return destroyed_; }

    bool ActiveSelf() const { return activeSelf_; }
    // Active itself and every ancestor active.
    bool ActiveInHierarchy() const;
    // Activating may wake components that were added while the object was inactive.
    void SetActive(bool active);

    // A hidden object is left out of presenters' listings; it still runs.
    bool Hidden() const { return hidden_; }
    void SetHidden(bool hidden) { hidden_ = hidden; }

    // Keeps the object (its root) across single-mode scene loads.
    void DontDestroyOnLoad();
    bool SurvivesSceneLoad() const;

    GameObject* Parent() const { return parent_.lock().get(); }
    // Live children, in creation order.
    std::vector<GameObject*> Children() const;
    // The direct or deeper child at `path` ("SplashScreenUI/Progress"); nullptr when absent.
    GameObject* FindChild(std::string_view path) const;
    // Path from the root, "Root/Child".
    std::string Path() const;
    // The scene the root belongs to.
    int SceneHandle() const;

    // Adds a component. `init`, when given, runs before the component wakes, as a scene's
    // serialised fields would be set before its first hook.
    template <class T, class... Args>
    T& AddComponent(Args&&... args) {
        static_assert(std::is_base_of_v<Component, T>, "AddComponent takes a class derived from Engine::Component");
        auto component = std::shared_ptr<T>(new T(std::forward<Args>(args)...));
        T& ref = *component;
        Attach(component, {});
        return ref;
    }
    template <class T>
    T& AddComponentWith(const std::function<void(T&)>& init) {
        static_assert(std::is_base_of_v<Component, T>, "AddComponentWith takes a class derived from Engine::Component");
        auto component = std::shared_ptr<T>(new T());
        T& ref = *component;
        Attach(component, [&] { init(ref); });
        return ref;
    }

    // The first live component of type T on this object, or nullptr.
    template <class T>
    T* GetComponent() const {
        for (auto& c : components_)
            if (!c->IsDestroyed())
                if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
    template <class T>
    T* GetComponentInChildren() const {
        if (auto* t = GetComponent<T>()) return t;
        for (auto& child : children_)
            if (!child->destroyed_)
                if (auto* t = child->GetComponentInChildren<T>()) return t;
        return nullptr;
    }
    std::vector<Component*> Components() const;

    // Use Create; public only for std::make_shared.
    explicit GameObject(std::string name) : name_(std::move(name)) {}

private:
    friend struct WorldAccess;
    friend struct ObjectWalker;

    void Attach(std::shared_ptr<Component> component, const std::function<void()>& init);
    void WakeComponents();
    void MarkDestroyed();

    std::string name_;
    bool activeSelf_ = true;
    bool hidden_ = false;
    bool survives_ = false;
    bool destroyed_ = false;
    int scene_ = 0;
    std::weak_ptr<GameObject> parent_;
    std::vector<std::shared_ptr<GameObject>> children_;
    std::vector<std::shared_ptr<Component>> components_;
};

}  // namespace Engine
