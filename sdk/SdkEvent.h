#pragma once
// One completion event of the SDK bridge: a list of subscriber callbacks that any thread may add
// to or remove from, raised by the bridge on the main thread.
//
//   auto id = SdkBridge::OnLoginEnd().Add([](bool ok, const std::string& uid, const std::string&) {...});
//   SdkBridge::OnLoginEnd().Remove(id);
//
// Subscribers run in the order they subscribed, on the raising thread. A raise calls the list as
// it was when the raise began: a handler added during a raise is called from the next one.
// Only the bridge raises (game code cannot).

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace SDKModule {

class SdkBridge;

// Names one subscription, for Remove. 0 is never used.
using SdkSubscription = uint64_t;

template <class... Args>
class SdkEvent final {
public:
    using Handler = std::function<void(Args...)>;

    // Adds a handler (an empty one is ignored and gives 0). Thread-safe.
    SdkSubscription Add(Handler handler) {
        if (!handler) return 0;
        SdkSubscription id = nextId_.fetch_add(1, std::memory_order_relaxed);
        Update([&](List& list) { list.push_back({id, handler}); });
        return id;
    }
    // Removes the subscription; false when it was not there. Thread-safe.
    bool Remove(SdkSubscription id) {
        bool found = false;
        Update([&](List& list) {
            found = false;
            for (auto it = list.begin(); it != list.end(); ++it) {
                if (it->first == id) {
                    list.erase(it);
                    found = true;
                    break;
                }
            }
        });
        return found;
    }
    size_t Count() const { return Snapshot()->size(); }

private:
    friend class SdkBridge;
    using List = std::vector<std::pair<SdkSubscription, Handler>>;

    // Every change builds a new list from the current one and installs it with a compare-and-swap,
    // retried until no other thread changed the list in between; so no change is lost or doubled,
    // and a raise keeps iterating its own immutable snapshot. (The shared_ptr atomic free functions
    // are used on purpose: std::atomic<std::shared_ptr> of libstdc++ 12 is not ThreadSanitizer-clean.)
    template <class Change>
    void Update(Change&& change) {
        std::shared_ptr<const List> current = std::atomic_load_explicit(&list_, std::memory_order_acquire);
        for (;;) {
            auto next = std::make_shared<List>(*current);
            change(*next);
            std::shared_ptr<const List> installed = std::move(next);
            if (std::atomic_compare_exchange_weak_explicit(&list_, &current, installed, std::memory_order_acq_rel,
                                                           std::memory_order_acquire)) {
                return;
            }
        }
    }
    std::shared_ptr<const List> Snapshot() const { return std::atomic_load_explicit(&list_, std::memory_order_acquire); }

    // Calls the snapshot's handlers in order; an exception from one ends the raise there.
    template <class... Values>
    void Raise(Values&&... values) const {
        auto snapshot = Snapshot();
        for (const auto& entry : *snapshot) entry.second(values...);
    }
    void Clear() { Update([](List& list) { list.clear(); }); }

    std::shared_ptr<const List> list_ = std::make_shared<const List>();
    std::atomic<SdkSubscription> nextId_{1};
};

}  // namespace SDKModule
