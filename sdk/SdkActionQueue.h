#pragma once
// The bridge's queue of deferred actions: many producers (the SDK's threads) and one consumer
// (the main thread's SdkBridge::Pump). First in, first out across all producers.
//
//   queue.Push([] { ... });                 // any thread, never blocks
//   std::function<void()> action;
//   while (queue.TryPop(action)) action();  // the one consumer thread only
//
// Lock-free: a push is one allocation and one atomic exchange, so SDK threads never wait on the
// main thread or on each other. A push that is still in progress (exchanged, not yet linked)
// hides itself and later pushes until it links; TryPop then reports empty and the next pump
// finds them, still in order.

#include <atomic>
#include <functional>

namespace SDKModule {

class SdkActionQueue final {
public:
    SdkActionQueue();
    ~SdkActionQueue();
    SdkActionQueue(const SdkActionQueue&) = delete;
    SdkActionQueue& operator=(const SdkActionQueue&) = delete;

    // Appends an action. Thread-safe.
    void Push(std::function<void()> action);
    // Takes the oldest action into `out`; false when none is visible. Consumer thread only.
    bool TryPop(std::function<void()>& out);
    // Drops every visible action without running it. Consumer thread only.
    size_t Clear();

private:
    struct Node {
        std::atomic<Node*> next{nullptr};
        std::function<void()> action;
    };
    void PushNode(Node* node) noexcept;

    std::atomic<Node*> head_;  // the newest node; producers exchange it
    Node* tail_;               // the oldest node; only the consumer touches it
    Node stub_;                // keeps the list non-empty so producers never touch tail_
};

}  // namespace SDKModule
