/*
 * Checks two ways of keeping one instance per type: a plain object made on demand, and a component
 * that lives in the engine's world. The plain tests walk through create, reuse, destroy and create
 * again. The component tests reach the instance through AddComponent or Instance(), and cover
 * which of two wins and what outlives a scene load. The world is shared by the component tests, so
 * their fixture resets it around each one. The last test records the order in which application
 * hooks run.
 */
#include <gtest/gtest.h>

#include "framework/Singleton.h"
#include "framework/SingletonBehaviour.h"
#include "framework/UApplication.h"
#include "framework/ConfigManager.h"
#include "platform/engine/Application.h"
#include "platform/engine/FrameLoop.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/World.h"

namespace {

class Plain final : public Core::Singleton<Plain> {
public:
    int value = 0;
};

TEST(Singleton, CreatedAtFirstUseAndAfterDestroy) {
    // Clears an instance an earlier run in this process may have left, so that the next check
    // starts from none.
    Plain::DestroyInstance();
    EXPECT_FALSE(Plain::HasInstance());
    Plain& first = Plain::Instance();
    first.value = 5;
    EXPECT_TRUE(Plain::HasInstance());
    EXPECT_EQ(&Plain::Instance(), &first);
    Plain::DestroyInstance();
    EXPECT_FALSE(Plain::HasInstance());
    // The value is compared, not the address, because the allocator may give the new object the
    // freed one's address.
    EXPECT_EQ(Plain::Instance().value, 0);  // a new object
    Plain::DestroyInstance();
}

TEST(Singleton, ConfigManagerIsOne) {
    static_assert(std::is_base_of_v<Core::Singleton<Core::ConfigManager>, Core::ConfigManager>);
    EXPECT_EQ(&Core::ConfigManager::Instance(), &Core::ConfigManager::Instance());
}

class Hub final : public Core::SingletonBehaviour<Hub> {
public:
    static inline int wakes = 0;

protected:
    void OnWake() override {
        ++wakes;
        SingletonBehaviour::OnWake();
    }
};

class SingletonBehaviourTest : public ::testing::Test {
protected:
    void SetUp() override { Engine::World::Reset(); }
    void TearDown() override { Engine::World::Reset(); }
};

TEST_F(SingletonBehaviourTest, FirstToWakeWinsAndTheDuplicateObjectGoes) {
    EXPECT_FALSE(Hub::HasInstance());
    auto a = Engine::GameObject::Create("A");
    auto b = Engine::GameObject::Create("B");
    Hub& first = a->AddComponent<Hub>();
    // The returned reference is not kept: the object it belongs to is destroyed during this call.
    b->AddComponent<Hub>();
    EXPECT_TRUE(Hub::HasInstance());
    EXPECT_EQ(&Hub::Instance(), &first);
    EXPECT_TRUE(a);
    EXPECT_FALSE(b);  // destroyed when its component woke
    EXPECT_TRUE(a->SurvivesSceneLoad());
}

TEST_F(SingletonBehaviourTest, InstanceCreatesOneNamedObjectThatSurvivesSceneLoads) {
    Engine::SceneManager::RegisterScene("Empty", [] {});
    Hub& created = Hub::Instance();
    EXPECT_EQ(created.gameObject().Name(), "Hub");
    EXPECT_TRUE(created.gameObject().SurvivesSceneLoad());
    Engine::SceneManager::LoadScene("Empty");
    // Runs one frame after the load request, so that the checks below see the world after the
    // scene change.
    Engine::FrameLoop::Step();
    EXPECT_TRUE(Hub::HasInstance());
    EXPECT_EQ(&Hub::Instance(), &created);
}

TEST_F(SingletonBehaviourTest, DestroyingTheInstanceMakesItAbsent) {
    Hub& created = Hub::Instance();
    Engine::GameObject::Destroy(created.gameObject());
    EXPECT_FALSE(Hub::HasInstance());
    // An existing active component is found before a new one is created.
    auto other = Engine::GameObject::Create("Other");
    // Deactivated before the component is added; otherwise it would wake inside AddComponent.
    other->SetActive(false);
    Hub& found = other->AddComponent<Hub>();  // inactive: does not wake yet
    other->SetActive(true);                   // wakes now and registers
    EXPECT_EQ(&Hub::Instance(), &found);
    // The one root is "Other": the destroyed object is gone and Instance() made no further one.
    EXPECT_EQ(Engine::World::Roots().size(), 1u);
}

class Hooks final : public Core::UApplication {
public:
    std::vector<std::string> calls;
    // OnException is protected, so the test needs this public way in.
    void Raise(const std::string& text) { OnException(text); }

protected:
    void OnWake() override { calls.push_back("wake"); }
    void OnFrame() override { calls.push_back("frame"); }
    void OnFocusChanged(bool focus) override { calls.push_back(focus ? "focus" : "blur"); }
    void OnException(const std::string& text) override { calls.push_back("exception " + text); }
};

TEST_F(SingletonBehaviourTest, UApplicationHooksFollowTheEngine) {
    auto object = Engine::GameObject::Create("App");
    auto& hooks = object->AddComponent<Hooks>();
    // A single step, since a second one would record "frame" twice.
    Engine::FrameLoop::Step();
    Engine::Application::NotifyFocus(false);
    hooks.Raise("boom");
    const std::vector<std::string> expected = {"wake", "frame", "blur", "exception boom"};
    EXPECT_EQ(hooks.calls, expected);
}

}  // namespace
