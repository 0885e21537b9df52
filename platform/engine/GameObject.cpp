/*
 * Keeps the tree of objects and their components, and runs the components' hooks for the frame
 * loop. Roots sit in one process-wide list and children in their parent, held by shared_ptr, so
 * the raw pointers handed out own nothing. Destroying sets flags, stops routines and runs
 * OnDestroy; the memory goes later, when FreeDestroyed sweeps the tree or ClearAll drops it. Hooks
 * may change the tree, so the loops that call them work on copies of its lists. No lock guards any
 * of this state.
 */
#include "platform/engine/GameObject.h"

#include "platform/engine/Errors.h"
#include "platform/engine/Log.h"
#include "platform/engine/World.h"

namespace Engine {

// Lets GameObject call a component's protected hooks without making them public.
struct ComponentAccess {
    static void Wake(Component& c) {
        if (c.woken_ || c.destroyed_) return;
        // Set before the hook runs, so an Awake that toggles its own object is not entered twice,
        // and one that throws is not retried.
        c.woken_ = true;
        Guard(c, [&] { c.Awake(); });
    }
    static void Destroy(Component& c) {
        if (c.destroyed_) return;
        // Set first, so an OnDestroy that destroys its own component or object again finds nothing
        // left to do.
        c.destroyed_ = true;
        c.StopAllRoutines();
        // A component that was never woken gets no OnDestroy, so the hook can rely on Awake having
        // been called.
        if (c.woken_) Guard(c, [&] { c.OnDestroy(); });
    }
    static void Start(Component& c) {
        // A Start that throws still counts as started: it is not repeated, and Update runs from
        // then on.
        c.started_ = true;
        Guard(c, [&] { c.Start(); });
    }
    static void Update(Component& c) {
        Guard(c, [&] { c.Update(); });
    }
    static void Focus(Component& c, bool v) { Guard(c, [&] { c.OnFocus(v); }); }
    static void Pause(Component& c, bool v) { Guard(c, [&] { c.OnPause(v); }); }
    static void Quit(Component& c) { Guard(c, [&] { c.OnQuit(); }); }
    static bool Woken(const Component& c) { return c.woken_; }
    static bool Started(const Component& c) { return c.started_; }
    static void SetOwner(Component& c, GameObject* owner) { c.owner_ = owner; }

    template <class F>
    static void Guard(Component&, F&& hook) {
        try {
            hook();
        } catch (...) {
            // Whatever was thrown: the frame goes on with the other components.
            Log::Error(ErrorText(std::current_exception()));
        }
    }
};

Handle<GameObject> GameObject::Create(std::string name, GameObject* parent) {
    auto object = std::make_shared<GameObject>(std::move(name));
    if (parent) {
        // The link up is weak and the link down shared, so parent and child do not keep each other
        // alive.
        object->parent_ = parent->weak_from_this();
        object->scene_ = parent->scene_;
        parent->children_.push_back(object);
        // A child made under a destroyed parent, for instance from an OnDestroy hook, is destroyed
        // from birth, so components attached to it later never wake.
        if (parent->destroyed_) object->MarkDestroyed();
    } else {
        WorldAccess::AddRoot(object);
    }
    return Handle<GameObject>(object.get());
}

void GameObject::Destroy(GameObject& object) { object.MarkDestroyed(); }

void GameObject::Destroy(Component& component) { ComponentAccess::Destroy(component); }

void GameObject::MarkDestroyed() {
    if (destroyed_) return;
    destroyed_ = true;
    // The flag is already up here, so a component that a hook attaches to this object meanwhile is
    // destroyed by Attach, although this copy does not hold it.
    for (auto& component : std::vector(components_)) ComponentAccess::Destroy(*component);
    for (auto& child : std::vector(children_)) child->MarkDestroyed();
}

bool GameObject::ActiveInHierarchy() const {
    if (destroyed_) return false;
    for (const GameObject* o = this; o; o = o->Parent())
        if (!o->activeSelf_) return false;
    return true;
}

void GameObject::SetActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    // Under an inactive ancestor nothing wakes yet; activating that ancestor later reaches down
    // here through WakeComponents. Components woken before are skipped by Wake.
    if (active && ActiveInHierarchy()) WakeComponents();
}

void GameObject::WakeComponents() {
    for (auto& component : std::vector(components_)) ComponentAccess::Wake(*component);
    for (auto& child : std::vector(children_))
        if (child->activeSelf_ && !child->destroyed_) child->WakeComponents();
}

void GameObject::DontDestroyOnLoad() {
    GameObject* root = this;
    while (root->Parent()) root = root->Parent();
    // The flag goes on the root because scene loads keep or destroy whole trees:
    // DestroyAllExceptSurvivors looks at roots alone.
    root->survives_ = true;
}

bool GameObject::SurvivesSceneLoad() const {
    const GameObject* root = this;
    while (root->Parent()) root = root->Parent();
    return root->survives_;
}

int GameObject::SceneHandle() const {
    const GameObject* root = this;
    while (root->Parent()) root = root->Parent();
    // The root's value decides for the whole tree; a child's own scene_ is just a copy taken at
    // creation.
    return root->scene_;
}

std::vector<GameObject*> GameObject::Children() const {
    std::vector<GameObject*> out;
    for (auto& child : children_)
        if (!child->destroyed_) out.push_back(child.get());
    return out;
}

// Takes one segment per turn: "a/b" looks for "a" among the children here, then for "b" among the
// children of that match. The first living child of a name wins, active or not, and a segment
// without a match ends the search with null.
GameObject* GameObject::FindChild(std::string_view path) const {
    const GameObject* at = this;
    while (!path.empty() && at) {
        auto slash = path.find('/');
        auto segment = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        const GameObject* next = nullptr;
        for (auto& child : at->children_) {
            if (!child->destroyed_ && child->name_ == segment) {
                next = child.get();
                break;
            }
        }
        at = next;
    }
    // An empty path never leaves the starting object and gives null, not the object itself.
    return at == this ? nullptr : const_cast<GameObject*>(at);
}

GameObject* GameObject::Find(std::string_view path) {
    auto slash = path.find('/');
    auto rootName = path.substr(0, slash);
    for (GameObject* root : World::Roots()) {
        if (root->name_ != rootName) continue;
        if (slash == std::string_view::npos) return root;
        // Several roots may share a name, so a failed search below one goes on to the next.
        if (auto* found = root->FindChild(path.substr(slash + 1))) return found;
    }
    return nullptr;
}

std::string GameObject::Path() const {
    std::string path = name_;
    for (const GameObject* o = Parent(); o; o = o->Parent()) path = o->name_ + "/" + path;
    return path;
}

std::vector<Component*> GameObject::Components() const {
    std::vector<Component*> out;
    for (auto& c : components_)
        if (!c->IsDestroyed()) out.push_back(c.get());
    return out;
}

// The owner is set and the component listed before init runs, and init runs before Awake, so Awake
// sees the values init set. On an inactive object Awake waits for SetActive. On a destroyed one
// init is skipped, and the component is marked destroyed without any hook.
void GameObject::Attach(std::shared_ptr<Component> component, const std::function<void()>& init) {
    ComponentAccess::SetOwner(*component, this);
    components_.push_back(component);
    if (destroyed_) {
        ComponentAccess::Destroy(*component);
        return;
    }
    if (init) init();
    if (ActiveInHierarchy()) ComponentAccess::Wake(*component);
}

// ---- frame-loop hooks over every object -------------------------------------------------------

struct WorldState {
    std::vector<std::shared_ptr<GameObject>> roots;
    int activeScene = 1;
};

static WorldState& WorldObjects() {
    // Built on first use, so it is ready even for a caller that runs during static initialization.
    static WorldState state;
    return state;
}

struct ObjectWalker {
    // An object that is destroyed, or switched off when activeOnly is set, cuts off its whole
    // subtree. The shared_ptrs in the result keep each component in memory while hooks run, even
    // if its object is freed.
    static void Collect(const GameObject& object, std::vector<std::shared_ptr<Component>>& out, bool activeOnly) {
        if (object.destroyed_ || (activeOnly && !object.activeSelf_)) return;
        for (auto& c : object.components_)
            if (!c->IsDestroyed()) out.push_back(c);
        for (auto& child : object.children_) Collect(*child, out, activeOnly);
    }
    static void Sweep(GameObject& object) {
        std::erase_if(object.components_, [](const auto& c) { return c->IsDestroyed(); });
        std::erase_if(object.children_, [](const auto& c) { return c->destroyed_; });
        for (auto& child : object.children_) Sweep(*child);
    }
    static void Visit(GameObject& object, const std::function<void(GameObject&)>& visit) {
        if (object.destroyed_) return;
        visit(object);
        // Copied after the visit, so children the visitor has just added are visited too.
        for (auto& child : std::vector(object.children_)) Visit(*child, visit);
    }
    static void SetScene(GameObject& object, int scene) { object.scene_ = scene; }
    static bool Survives(const GameObject& object) { return object.survives_; }
};

namespace {

std::vector<std::shared_ptr<Component>> AllComponents(bool activeOnly) {
    std::vector<std::shared_ptr<Component>> out;
    for (auto& root : std::vector(WorldObjects().roots)) ObjectWalker::Collect(*root, out, activeOnly);
    return out;
}

}  // namespace

std::vector<GameObject*> World::Roots() {
    std::vector<GameObject*> out;
    for (auto& root : WorldObjects().roots)
        if (!root->IsDestroyed()) out.push_back(root.get());
    return out;
}

void World::ForEachObject(const std::function<void(GameObject&)>& visit) {
    // Roots added during the walk are not in this copy and are left out.
    for (auto& root : std::vector(WorldObjects().roots)) ObjectWalker::Visit(*root, visit);
}

void WorldAccess::AddRoot(std::shared_ptr<GameObject> root) {
    // A root keeps the scene that was active when it was created; a later SetActiveScene affects
    // new roots only.
    ObjectWalker::SetScene(*root, WorldObjects().activeScene);
    WorldObjects().roots.push_back(std::move(root));
}

void WorldAccess::SetActiveScene(int handle) { WorldObjects().activeScene = handle; }

void WorldAccess::RunStartHooks() {
    // The list is taken before the first hook, and an earlier Start may destroy or deactivate a
    // later entry, hence the fresh checks on each one. A component added by a Start waits for the
    // next call.
    for (auto& c : AllComponents(true))
        if (!c->IsDestroyed() && ComponentAccess::Woken(*c) && !ComponentAccess::Started(*c) && c->IsActiveAndAlive())
            ComponentAccess::Start(*c);
}

void WorldAccess::RunUpdateHooks() {
    // A component created during this pass has not started, so its first Update comes after a
    // later RunStartHooks.
    for (auto& c : AllComponents(true))
        if (ComponentAccess::Started(*c) && c->IsActiveAndAlive()) ComponentAccess::Update(*c);
}

void WorldAccess::BroadcastFocus(bool focused) {
    for (auto& c : AllComponents(true))
        if (ComponentAccess::Woken(*c) && c->IsActiveAndAlive()) ComponentAccess::Focus(*c, focused);
}

void WorldAccess::BroadcastPause(bool paused) {
    for (auto& c : AllComponents(true))
        if (ComponentAccess::Woken(*c) && c->IsActiveAndAlive()) ComponentAccess::Pause(*c, paused);
}

void WorldAccess::BroadcastQuit() {
    // Inactive components are included, so one that was woken and then switched off still hears of
    // the quit.
    for (auto& c : AllComponents(false))
        if (ComponentAccess::Woken(*c) && !c->IsDestroyed()) ComponentAccess::Quit(*c);
}

void WorldAccess::DestroyAllExceptSurvivors() {
    for (auto& root : std::vector(WorldObjects().roots))
        if (!ObjectWalker::Survives(*root)) GameObject::Destroy(*root);
}

void WorldAccess::FreeDestroyed() {
    auto& roots = WorldObjects().roots;
    // Take the dead out first: destructors of components may create or destroy objects.
    std::vector<std::shared_ptr<GameObject>> dead;
    for (auto& root : roots)
        if (root->IsDestroyed()) dead.push_back(root);
    // The dead list still holds these roots, so no destructor runs while the vector is being
    // compacted.
    std::erase_if(roots, [](const auto& r) { return r->IsDestroyed(); });
    for (auto& root : std::vector(roots)) ObjectWalker::Sweep(*root);
    dead.clear();
}

void WorldAccess::ClearAll() {
    auto& roots = WorldObjects().roots;
    for (auto& root : std::vector(roots)) GameObject::Destroy(*root);
    // Moved to a local first, so a destructor that creates a root adds it to the live list and not
    // to the one being emptied.
    auto dead = std::move(roots);
    roots.clear();
    dead.clear();
    WorldObjects().activeScene = 1;
}

}  // namespace Engine
