#include "sdk/SdkActionQueue.h"

#include <utility>

namespace SDKModule {
namespace {

constexpr int NodesPerBlock = 64;

struct NodeBlock;

}  // namespace

struct SdkActionQueue::Node {
    Node* next = nullptr;
    std::function<void()> action;
    NodeBlock* block = nullptr;
};

namespace {

// Nodes handed out by one producer thread, one after the other. `outstanding` counts the nodes
// not yet consumed plus those the producer has not handed out yet; whoever brings it to zero
// frees the block. acq_rel on every decrement: the freeing thread sees every other thread's
// last use of the block.
struct NodeBlock {
    std::atomic<int> outstanding{NodesPerBlock};
    SdkActionQueue::Node nodes[NodesPerBlock];
};

void Drop(NodeBlock* block, int count) noexcept {
    if (block->outstanding.fetch_sub(count, std::memory_order_acq_rel) == count) delete block;
}

// The calling producer thread's current block. Shared by every queue the thread pushes to (a node
// does not care which queue it sits in). At thread exit the nodes never handed out are given up.
class ProducerBlocks {
public:
    ProducerBlocks() = default;
    ProducerBlocks(const ProducerBlocks&) = delete;
    ProducerBlocks& operator=(const ProducerBlocks&) = delete;
    ~ProducerBlocks() {
        if (block_ != nullptr && used_ < NodesPerBlock) Drop(block_, NodesPerBlock - used_);
    }

    // A fresh node; throws std::bad_alloc (and hands out nothing) when a new block is needed and
    // cannot be had.
    SdkActionQueue::Node* Take() {
        if (block_ == nullptr || used_ == NodesPerBlock) {
            block_ = new NodeBlock;  // the previous block was handed out whole: its consumers free it
            used_ = 0;
        }
        SdkActionQueue::Node* node = &block_->nodes[used_++];
        node->block = block_;
        return node;
    }

private:
    NodeBlock* block_ = nullptr;
    int used_ = 0;
};

ProducerBlocks& ThreadBlocks() {
    thread_local ProducerBlocks blocks;
    return blocks;
}

// The consumer is done with `node`: its action is released and its block told.
void Consumed(SdkActionQueue::Node* node) noexcept {
    node->action = nullptr;
    Drop(node->block, 1);
}

}  // namespace

SdkActionQueue::~SdkActionQueue() {
    // The queue dies with no producers left, so what is published now is all there is.
    Clear();
}

void SdkActionQueue::Push(std::function<void()> action) {
    Node* node = ThreadBlocks().Take();  // the only step that can throw
    node->action = std::move(action);
    node->next = incoming_.load(std::memory_order_relaxed);
    // release: the node's action and links are visible to the consumer that acquires the stack.
    // Each successful swap is a read-modify-write, so the releases of earlier pushes reach the
    // consumer through it too (a release sequence). On failure `node->next` is reloaded with the
    // current top; relaxed suffices because nobody reads node->next before the swap succeeds.
    // Only pushes and a whole-stack exchange touch incoming_, so a top that was taken and reused
    // in between is still the right next link (no ABA hazard).
    while (!incoming_.compare_exchange_weak(node->next, node, std::memory_order_release, std::memory_order_relaxed)) {
    }
}

bool SdkActionQueue::TryPop(std::function<void()>& out) {
    if (ready_ == nullptr) {
        // acquire: pairs with the release of every push whose node is in the taken stack.
        Node* stack = incoming_.exchange(nullptr, std::memory_order_acquire);
        if (stack == nullptr) return false;
        // Newest first into oldest first.
        Node* oldest = nullptr;
        while (stack != nullptr) {
            Node* next = stack->next;
            stack->next = oldest;
            oldest = stack;
            stack = next;
        }
        ready_ = oldest;
    }
    Node* node = ready_;
    ready_ = node->next;
    out = std::move(node->action);
    Consumed(node);
    return true;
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
