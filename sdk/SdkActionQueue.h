#pragma once
// The bridge's queue of deferred actions: many producers (the SDK's threads) and one consumer
// (the main thread's SdkBridge::Pump). First in, first out across all producers.
//
//   queue.Push([] { ... });                 // any thread, never blocks
//   std::function<void()> action;
//   while (queue.TryPop(action)) action();  // the one consumer thread only
//
// Lock-free, and no producer can hide another's action: a push links its node completely and
// then publishes it with one compare-and-swap onto a stack of incoming actions, so an action is
// either fully in the queue or not in it yet. A producer preempted anywhere in Push delays only
// its own action; TryPop never reports empty while a published action waits. The consumer takes
// the whole stack with one exchange and reverses it into the order of the swaps, which is the
// order in which the actions were enqueued.
//
// Nodes come from blocks that each producer thread fills in turn, so a push allocates once per
// block and the consumer reads one producer's actions from consecutive memory; the last node of
// a block to be consumed (or the producer thread's exit, for a block it did not fill) frees it.
//
// Misuse: TryPop and Clear from two threads at once (there is one consumer, by design).

#include <atomic>
#include <cstddef>
#include <functional>

namespace SDKModule {

class SdkActionQueue final {
public:
    SdkActionQueue() = default;
    ~SdkActionQueue();
    SdkActionQueue(const SdkActionQueue&) = delete;
    SdkActionQueue& operator=(const SdkActionQueue&) = delete;

    // Appends an action. Thread-safe; lock-free (a failed swap retries only because another
    // push succeeded meanwhile).
    void Push(std::function<void()> action);
    // Takes the oldest action into `out`; false when the queue is empty. Consumer thread only.
    bool TryPop(std::function<void()>& out);
    // Drops every queued action without running it. Consumer thread only.
    size_t Clear();

    struct Node;  // defined with the node blocks in the source file

private:
    std::atomic<Node*> incoming_{nullptr};  // published actions, newest first; producers swap it
    Node* ready_ = nullptr;                 // taken actions, oldest first; only the consumer touches it
};

}  // namespace SDKModule
