#include "sdk/SdkActionQueue.h"

#include <memory>

namespace SDKModule {

SdkActionQueue::SdkActionQueue() : head_(&stub_), tail_(&stub_) {}

SdkActionQueue::~SdkActionQueue() {
    Clear();
    // Nodes a producer never finished linking cannot exist here: the queue dies with no producers.
}

void SdkActionQueue::PushNode(Node* node) noexcept {
    node->next.store(nullptr, std::memory_order_relaxed);
    // acq_rel: the release half publishes the node's action to the consumer that later reads
    // prev->next; the acquire half orders us after the producer that made prev.
    Node* prev = head_.exchange(node, std::memory_order_acq_rel);
    prev->next.store(node, std::memory_order_release);
}

void SdkActionQueue::Push(std::function<void()> action) {
    // Owned until it is linked: the list takes it over in PushNode, which cannot throw.
    auto node = std::make_unique<Node>();
    node->action = std::move(action);
    PushNode(node.release());
}

bool SdkActionQueue::TryPop(std::function<void()>& out) {
    Node* tail = tail_;
    Node* next = tail->next.load(std::memory_order_acquire);
    if (tail == &stub_) {
        if (next == nullptr) return false;
        tail_ = next;
        tail = next;
        next = next->next.load(std::memory_order_acquire);
    }
    if (next != nullptr) {
        tail_ = next;
        out = std::move(tail->action);
        delete tail;
        return true;
    }
    Node* head = head_.load(std::memory_order_acquire);
    if (tail != head) return false;  // a producer is linking after tail; its node comes next pump
    // tail is the last node: put the stub behind it so tail can be handed out and freed.
    PushNode(&stub_);
    next = tail->next.load(std::memory_order_acquire);
    if (next != nullptr) {
        tail_ = next;
        out = std::move(tail->action);
        delete tail;
        return true;
    }
    return false;
}

size_t SdkActionQueue::Clear() {
    size_t dropped = 0;
    std::function<void()> action;
    while (TryPop(action)) {
        action = nullptr;
        ++dropped;
    }
    return dropped;
}

}  // namespace SDKModule
