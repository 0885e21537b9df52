#pragma once
// IResourceRuntimeHooks: game code's hooks on the resource runtime, installed through
// KestrelLauncher::SetHooks. The start-up layer has no implementation.
//
// Reset runs when the runtime is torn down for a new initialisation (the old package manager is
// already gone, so drop every asset handle of the old package); Install runs each time the
// package has become ready. Both run on the main thread, inside the launcher's routine; an error
// they throw is logged and does not stop the start-up.

namespace Game::AOT {

class IResourceRuntimeHooks {
public:
    virtual ~IResourceRuntimeHooks() = default;
    virtual void Reset() = 0;
    virtual void Install() = 0;

protected:
    IResourceRuntimeHooks() = default;
    IResourceRuntimeHooks(const IResourceRuntimeHooks&) = default;
    IResourceRuntimeHooks& operator=(const IResourceRuntimeHooks&) = default;
};

}  // namespace Game::AOT
