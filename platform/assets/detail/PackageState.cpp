/*
 * Ties a package's threads, waiting operations and cache cleaning to its lifetime. Run and Track
 * drop finished entries as they add new ones, and Invalidate ends it all in a fixed order: raise
 * the cancel flag, stop the jobs, join the threads, then fail the operations still waiting.
 */
#include "platform/assets/detail/PackageState.h"

#include "platform/assets/detail/DownloadJob.h"
#include "platform/engine/Log.h"

namespace Assets::detail {

void BackgroundThreads::Run(std::function<void()> work) {
    std::lock_guard lock(mutex_);
    // Reap workers that have finished, so the list stays short over a long session.
    for (auto it = workers_.begin(); it != workers_.end();) {
        // The flag is the worker's last step, so this join, made under the lock, hardly waits.
        if (it->finished->load()) {
            it->thread.join();
            it = workers_.erase(it);
        } else {
            ++it;
        }
    }
    auto finished = std::make_shared<std::atomic<bool>>(false);
    workers_.reserve(workers_.size() + 1);  // so that adding the started thread cannot throw
    workers_.push_back({std::jthread([work = std::move(work), finished] {
                            // Work must catch its own exceptions: one that escapes a thread ends
                            // the process.
                            work();
                            finished->store(true);
                        }),
                        finished});
}

void BackgroundThreads::JoinAll() {
    std::vector<Worker> workers;
    {
        // Joining happens outside the lock, since a worker calling Run meanwhile would otherwise
        // deadlock. A worker must not call JoinAll, as it would join itself.
        std::lock_guard lock(mutex_);
        workers.swap(workers_);
    }
    for (auto& worker : workers)
        if (worker.thread.joinable()) worker.thread.join();
}

void PackageState::PruneCache(const PackageManifest& kept) {
    if (!cache) return;
    std::unordered_set<std::string> keys;
    keys.reserve(kept.Entries().size());
    for (const auto& entry : kept.Entries()) keys.insert(entry.CacheKey());
    const PruneResult pruned = cache->Prune(keys, kept.Version(), cancelled);
    if (pruned.files + pruned.parts + pruned.manifests > 0)
        Engine::Log::Info("[ResourcePackage] " + name + " " + kept.Version() + " in use: removed " +
                          std::to_string(pruned.files) + " cached files, " + std::to_string(pruned.parts) +
                          " partial downloads and " + std::to_string(pruned.manifests) +
                          " manifests that it does not reference");
}

void PackageState::Track(const std::shared_ptr<PackageOperation>& op) {
    std::erase_if(pending, [](const std::weak_ptr<PackageOperation>& w) {
        auto p = w.lock();
        return !p || p->IsDone();
    });
    pending.push_back(op);
}

void PackageState::Invalidate() {
    // The exchange makes a second call return at once.
    if (!valid.exchange(false)) return;
    // Raised before JoinAll, which would otherwise wait for transfers to run their full course.
    cancelled = true;
    for (auto& weak : jobs)
        if (auto job = weak.lock()) job->Stop();
    jobs.clear();
    background.JoinAll();
    // Moved out first, so code reached through Fail cannot change the list during the loop.
    auto waiting = std::move(pending);
    pending.clear();
    for (auto& weak : waiting)
        if (auto op = weak.lock()) OperationAccess::Fail(*op, "The package manager was destroyed.");
    active.reset();
}

}  // namespace Assets::detail
