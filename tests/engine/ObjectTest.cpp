/*
 * Builds small object trees and drives them with FrameLoop::Step or Run, then compares what
 * happened with the exact order expected. Recorder components write each lifecycle hook as
 * "tag:hook" through the global gHooks into the fixture's vector, so one list shows the order
 * across components and frames. The other tests cover activation, destruction, lookup, scene
 * loading, event subscription, widgets and the two ways a run ends. Objects, scenes and the loop
 * are reached through static calls, so the tests work on shared engine state and rely on the base
 * fixture around them.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <stdexcept>

#include <string>
#include <vector>

#include "platform/engine/Application.h"
#include "platform/engine/FrameLoop.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/MainThread.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/Widgets.h"
#include "platform/engine/World.h"
#include "tests/support/EngineTest.h"

namespace {

using Engine::FrameLoop;
using Engine::GameObject;

// Points at the running test's hooks vector and is null outside a test. Components are made by the
// engine and have no link to the fixture, hence the global.
std::vector<std::string>* gHooks = nullptr;

class Recorder : public Engine::Component {
public:
    std::string tag = "r";
    bool sawTagAtWake = false;

protected:
    void Awake() override { Note("awake"); }
    void Start() override { Note("start"); }
    void Update() override { Note("update"); }
    void OnDestroy() override { Note("destroy"); }
    void OnQuit() override { Note("quit"); }
    void OnPause(bool paused) override { Note(paused ? "pause" : "resume"); }

private:
    void Note(const char* hook) {
        // Without a vector the hook is dropped, so a Recorder may run hooks while no test is
        // listening.
        if (gHooks) gHooks->push_back(tag + ":" + hook);
    }
};

class ObjectTest : public TestSupport::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        gHooks = &hooks;
    }
    void TearDown() override {
        // The base teardown runs while gHooks is still set, so any hook it triggers writes into a
        // vector that is still alive. The pointer is cleared before the fixture and its vector go
        // away.
        EngineTest::TearDown();
        gHooks = nullptr;
    }
    std::vector<std::string> hooks;
};

TEST_F(ObjectTest, HooksRunInFrameOrder) {
    auto object = GameObject::Create("a");
    object->AddComponent<Recorder>();
    // Awake runs inside AddComponent, before any frame. Start waits for the first Step and shares
    // that frame with the first Update, which is why two steps give one start and two updates.
    EXPECT_EQ(hooks, (std::vector<std::string>{"r:awake"}));
    FrameLoop::Step();
    FrameLoop::Step();
    // The pause hook arrives without a Step in between, and so does the destroy hook on the next
    // line.
    Engine::Application::NotifyPause(true);
    GameObject::Destroy(*object);
    EXPECT_EQ(hooks, (std::vector<std::string>{"r:awake", "r:start", "r:update", "r:update", "r:pause", "r:destroy"}));
}

// Throws from its per-frame hook; what it throws is the test's choice.
class ThrowingUpdate : public Engine::Component {
public:
    std::function<void()> thrower;

protected:
    void Update() override { thrower(); }
};

// A hook that throws, whatever it throws, is logged; the other components' hooks and the rest of
// the frame still run.
TEST_F(ObjectTest, AThrowingHookIsLoggedAndTheFrameGoesOn) {
    struct Case {
        const char* label;
        std::function<void()> thrower;
        const char* logged;
    } cases[] = {
        {"a standard exception", [] { throw std::runtime_error("hook broke"); }, "hook broke"},
        {"something that is no std::exception", [] { throw 42; }, "unknown error"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // The reset comes before the two clears, so whatever it logs or records for the previous
        // case's objects is wiped and cannot count towards this case.
        TestSupport::ResetEngine();
        log->Clear();
        hooks.clear();
        auto object = GameObject::Create("a");
        // The thrower is set after AddComponent returns, which is early enough because Update is
        // not called before the first Step.
        object->AddComponent<ThrowingUpdate>().thrower = c.thrower;
        object->AddComponent<Recorder>();
        bool posted = false;
        Engine::MainThread::Post([&] { posted = true; });
        FrameLoop::Step();
        EXPECT_NO_THROW(FrameLoop::Step());
        EXPECT_EQ(hooks, (std::vector<std::string>{"r:awake", "r:start", "r:update", "r:update"}));
        EXPECT_TRUE(posted) << "step 4 of the frame still ran";
        // Two steps give two log lines: a component that threw is called again in the next frame
        // instead of being switched off.
        EXPECT_EQ(Lines(Engine::LogLevel::Error, c.logged).size(), 2u);
    }
}

TEST_F(ObjectTest, InactiveObjectWakesOnActivationAndSkipsUpdates) {
    auto object = GameObject::Create("a");
    object->SetActive(false);
    // On an inactive object even Awake is held back. The tag set by the init closure is kept until
    // then, so the later hooks read "late:awake" and not "r:awake".
    object->AddComponentWith<Recorder>([](Recorder& r) { r.tag = "late"; });
    FrameLoop::Step();
    EXPECT_TRUE(hooks.empty());
    object->SetActive(true);
    FrameLoop::Step();
    EXPECT_EQ(hooks, (std::vector<std::string>{"late:awake", "late:start", "late:update"}));
}

TEST_F(ObjectTest, InitRunsBeforeWake) {
    class SeesTag : public Engine::Component {
    public:
        std::string tag;
        std::string tagAtWake;

    protected:
        void Awake() override { tagAtWake = tag; }
    };
    auto object = GameObject::Create("a");
    // The closure fills the component before Awake copies tag into tagAtWake. With a plain
    // AddComponent the tag could only be set after Awake had already seen it empty.
    auto& c = object->AddComponentWith<SeesTag>([](SeesTag& s) { s.tag = "set"; });
    EXPECT_EQ(c.tagAtWake, "set");
}

TEST_F(ObjectTest, DestroyedObjectTestsAbsentAtOnceAndIsFreedAtFrameEnd) {
    auto parent = GameObject::Create("parent");
    auto child = GameObject::Create("child", parent.Get());
    Engine::Handle<Recorder> recorder(&child->AddComponent<Recorder>());
    // A weak pointer watches the memory itself without keeping it alive, while the handles report
    // whether the object still counts as existing. The two answers differ until the frame ends.
    std::weak_ptr<GameObject> memory = child.Weak();

    // Only the parent is destroyed; the child and its component go with it.
    GameObject::Destroy(*parent);
    EXPECT_FALSE(parent);
    EXPECT_FALSE(child);
    EXPECT_FALSE(recorder);
    EXPECT_EQ(recorder.Get(), nullptr);
    // Get() gives null for a destroyed target, but the arrow operator throws, so a stale handle
    // cannot be followed by mistake.
    EXPECT_THROW((void)recorder->tag.size(), Engine::InvalidOperationError);
    EXPECT_FALSE(memory.expired());  // still safe to test within the frame
    FrameLoop::Step();
    EXPECT_TRUE(memory.expired());
    EXPECT_EQ(hooks.back(), "r:destroy");
}

TEST_F(ObjectTest, FindByPathAndFindActiveComponentByType) {
    auto root = GameObject::Create("GameEntry");
    auto ui = GameObject::Create("SplashScreenUI", root.Get());
    auto& label = ui->AddComponent<Engine::TextLabel>();
    EXPECT_EQ(GameObject::Find("GameEntry/SplashScreenUI"), ui.Get());
    EXPECT_EQ(GameObject::Find("GameEntry/Missing"), nullptr);
    EXPECT_EQ(ui->Path(), "GameEntry/SplashScreenUI");
    EXPECT_EQ(Engine::World::FindObjectOfType<Engine::TextLabel>(), &label);
    // Only the root is switched off, yet the label two levels down is no longer found: the search
    // takes the state of the ancestors into account.
    root->SetActive(false);
    EXPECT_EQ(Engine::World::FindObjectOfType<Engine::TextLabel>(), nullptr);
}

TEST_F(ObjectTest, SingleModeLoadKeepsOnlySurvivors) {
    Engine::SceneManager::RegisterScene("Login", [] { GameObject::Create("login-ui"); });
    auto keeper = GameObject::Create("keeper");
    // Marks the object to outlive the load. The temporary object lacks the mark and is removed in
    // the same frame that builds the new scene.
    keeper->DontDestroyOnLoad();
    auto temporary = GameObject::Create("temporary");

    std::vector<std::string> loaded;
    Engine::SceneManager::SceneLoaded().Subscribe(
        [&](const Engine::Scene& scene, Engine::LoadSceneMode) { loaded.push_back(scene.name); });
    Engine::SceneManager::LoadScene("Login");
    EXPECT_TRUE(temporary);  // loading waits for the next frame
    FrameLoop::Step();
    EXPECT_TRUE(keeper);
    EXPECT_FALSE(temporary);
    EXPECT_NE(GameObject::Find("login-ui"), nullptr);
    EXPECT_EQ(loaded, (std::vector<std::string>{"Login"}));
    EXPECT_EQ(Engine::SceneManager::ActiveScene().name, "Login");
    // An unknown name fails in the call itself, unlike a known one, whose load is deferred to the
    // next frame.
    EXPECT_THROW(Engine::SceneManager::LoadScene("Nowhere"), Engine::ArgumentError);
}

TEST_F(ObjectTest, HandlerMayUnsubscribeItselfAndOthersDuringARaise) {
    Engine::SceneManager::RegisterScene("S", [] {});
    auto& event = Engine::SceneManager::SceneLoaded();
    int first = 0, second = 0;
    Engine::SubscriptionId secondId = 0;
    // The handler captures firstId by reference while it is still being initialised. This works
    // because the event is raised only later, inside Step, when both ids have their values.
    Engine::SubscriptionId firstId = event.Subscribe([&](const Engine::Scene&, Engine::LoadSceneMode) {
        ++first;
        event.Unsubscribe(firstId);
        event.Unsubscribe(secondId);
    });
    secondId = event.Subscribe([&](const Engine::Scene&, Engine::LoadSceneMode) { ++second; });
    Engine::SceneManager::LoadScene("S");
    FrameLoop::Step();
    Engine::SceneManager::LoadScene("S");
    FrameLoop::Step();
    EXPECT_EQ(first, 1);
    // The second handler is removed during the raise, before its turn, so it misses even the first
    // load.
    EXPECT_EQ(second, 0);
}

TEST_F(ObjectTest, WidgetsHoldState) {
    auto object = GameObject::Create("w");
    auto& image = object->AddComponent<Engine::Image>();
    struct Case {
        float in, out;
    };
    // The amount is clamped to 0..1: -1 becomes 0 and 2 becomes 1. NaN must become 0 as well, and
    // the comparison would catch a stored NaN, since NaN equals nothing.
    for (auto c : {Case{0.5f, 0.5f}, Case{-1, 0}, Case{2, 1}, Case{std::nanf(""), 0.0f}}) {
        image.SetFillAmount(c.in);
        EXPECT_EQ(image.FillAmount(), c.out);
    }
    auto& button = object->AddComponent<Engine::Button>();
    int clicks = 0;
    button.AddListener([&] { ++clicks; });
    EXPECT_TRUE(button.Click());
    object->SetActive(false);
    // A click on an inactive object is refused: it returns false and the listener is not run, so
    // the count stays at 1.
    EXPECT_FALSE(button.Click());
    EXPECT_EQ(clicks, 1);
}

TEST_F(ObjectTest, QuitEndsTheRunAfterTheCurrentFrame) {
    struct QuitsOnThirdFrame : Engine::Component {
        int frames = 0;
        void Update() override {
            // Quit is asked for in the middle of frame 3. That frame is finished and no fourth
            // Update follows; the quit hook is the last one recorded.
            if (++frames == 3) Engine::Application::Quit();
        }
    };
    auto object = GameObject::Create("q");
    auto& quitter = object->AddComponent<QuitsOnThirdFrame>();
    object->AddComponent<Recorder>();
    EXPECT_EQ(Engine::FrameLoop::Run(), Engine::RunResult::Quit);
    EXPECT_EQ(quitter.frames, 3);
    EXPECT_EQ(hooks.back(), "r:quit");
}

TEST_F(ObjectTest, RunStopsAtTheFrameBound) {
    Engine::RunOptions options;
    options.maxFrames = 4;
    int drawn = 0;
    // Called once after each frame, the last one included, so a bound of 4 gives 4 calls.
    options.afterFrame = [&] { ++drawn; };
    EXPECT_EQ(Engine::FrameLoop::Run(options), Engine::RunResult::FrameLimit);
    EXPECT_EQ(drawn, 4);
}

}  // namespace
