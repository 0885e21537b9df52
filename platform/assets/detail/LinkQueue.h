#pragma once
// LinkQueue: gives verified unnamed files (PartFile) their cache names, one link at a time for the
// whole download. A link changes the cache folder, and the kernel lets one change of a folder run
// at a time: workers linking at once would spin in the kernel waiting for each other. Instead, the
// worker that hands in a file while no link runs links everything waiting, including the files
// other workers hand in meanwhile; those workers go straight back to their transfers. Nobody
// sleeps or spins, and no extra thread is needed.
//
//   LinkQueue links([&](LinkQueue::Item& item, const std::string& error) { ... count it ... });
//   links.Submit({std::move(part), finalPath, key, fileName, size});   // any worker thread
//
// `done` runs once per item, on whichever worker links it, after the link (error "" when the file
// is under its cache name). A worker may find its Submit linking others' files for a while: the
// waiting list is capped, and a worker that finds it full links its own file itself.
// Internal to platform/assets.

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "platform/assets/detail/PartFile.h"

namespace Assets::detail {

class LinkQueue final {
public:
    struct Item {
        PartFile part;  // verified, unnamed
        std::string finalPath, key, fileName;
        uint64_t size = 0;
    };
    using Done = std::function<void(Item& item, const std::string& error)>;

    explicit LinkQueue(Done done) : done_(std::move(done)) {}
    LinkQueue(const LinkQueue&) = delete;
    LinkQueue& operator=(const LinkQueue&) = delete;

    // Links `item` now, or leaves it to the worker that is linking: either way it is linked and
    // reported before that worker returns from its own Submit.
    void Submit(Item item);

private:
    static constexpr size_t MaxWaiting = 64;  // open unnamed files waiting at most

    void Link(Item& item) noexcept;

    Done done_;
    std::mutex mutex_;
    std::vector<Item> waiting_;  // guarded by mutex_
    bool linking_ = false;       // guarded by mutex_: a worker is draining waiting_
};

}  // namespace Assets::detail
