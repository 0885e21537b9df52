#pragma once
// ResourceSystemBootstrapper: runs the resource start-up once per attempt and holds its outcome.
//
// The start-up is the package launcher (KestrelLauncher::InitializeRoutine) and, when the package
// is ready, the update flow (ResourceUpdateFlow::RunRoutine). It runs on a host object of its own,
// "[ResourceSystem]", which survives scene loads; the boot starts it, waits for it and reads:
//
//   ResourceSystemBootstrapper::EnsureStarted();
//   co_await ResourceSystemBootstrapper::WaitUntilSettled();
//   if (!ResourceSystemBootstrapper::IsReady()) Report(ResourceSystemBootstrapper::Error());
//   ResourceSystemBootstrapper::Restart();       // for a retry: the next EnsureStarted runs again
//
// Things a caller could get wrong:
// - IsReady() says only that the package is ready: a failed download leaves it true and is
//   reported by ResourceUpdateFlow::HasFatalFailure().
// - EnsureStarted never re-runs a settled start-up by itself; Restart() or ResetStatics() does.
// - OnSettled() handlers stay registered across Restart() and ResetStatics(); they are called
//   once per settled start-up, in the order added, and an error in one skips the rest.
//
// Main thread only.

#include <functional>
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Event.h"
#include "platform/engine/Routine.h"

namespace Game::AOT {

class ResourceSystemBootstrapper final : public Engine::Component {
public:
    static constexpr const char* HostObjectName = "[ResourceSystem]";

    // Creates the host when there is none and starts its start-up at once, in the calling step
    // (not at the host's first run a frame later: the boot waits for it, so that frame would be
    // one more frame of boot).
    static void EnsureStarted();
    // EnsureStarted, then waits until the start-up has settled (ends at once when it has).
    [[nodiscard]] static Engine::Routine WaitUntilSettled();
    // Forgets the current start-up (the host object, if any, is not destroyed).
    static void ResetStatics();
    // Destroys the host object (ending its start-up), then ResetStatics.
    static void Restart();

    // Settled with a ready package.
    static bool IsReady();
    // Settled without a ready package.
    static bool IsFailed();
    static bool IsSettled();
    // The failure reason of the current start-up, empty otherwise.
    static const std::string& Error();
    // Called once per settled start-up.
    static Engine::Event<>& OnSettled();

protected:
    void Start() override;

private:
    // Starts the start-up routine on this host, once.
    void StartStartup();
    [[nodiscard]] static Engine::Routine StartupRoutine();
    static void NotifySettled();

    bool started_ = false;
};

}  // namespace Game::AOT
