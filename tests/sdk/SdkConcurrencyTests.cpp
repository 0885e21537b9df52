/*
 * Stress tests for the action queue and the events behind the bridge, with real threads. Several
 * threads push while a single thread, the test's own, pops and runs the actions, and the checks
 * cover order, loss, duplication and release of captured objects. Order is required per producer,
 * and across producers only where one push is known to finish before the next starts. State
 * touched only inside actions is plain and unsynchronised, because one thread runs them all.
 * Shared counters and flags between threads are atomic, and producers are joined before their
 * results are read for good.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "SdkTestSupport.h"
#include "sdk/SdkActionQueue.h"
#include "sdk/SdkEvent.h"

namespace {

using namespace SDKModule;

// Each action carries its producer p and its sequence number i, and next[p] holds the number
// expected next from that producer. A lost, repeated or overtaken action breaks the match and
// clears inOrder; interleaving between producers is allowed.
TEST(SdkActionQueueTest, ManyProducersOneConsumerKeepEachProducersOrder) {
    SdkActionQueue queue;
    constexpr int Producers = 6;
    constexpr int PerProducer = 20000;
    // Plain ints are enough: the producers only capture references to them, and reads and writes
    // happen in the actions, on the consuming thread.
    std::vector<int> next(Producers, 0);
    bool inOrder = true;
    std::atomic<int> finished{0};
    std::vector<std::thread> producers;
    for (int p = 0; p < Producers; ++p) {
        producers.emplace_back([&, p] {
            for (int i = 0; i < PerProducer; ++i) {
                queue.Push([&, p, i] {
                    if (next[p] != i) inOrder = false;
                    next[p] = i + 1;
                });
            }
            finished.fetch_add(1);
        });
    }
    int ran = 0;
    std::function<void()> action;
    // Consume while producing, then drain what is left after every producer is done.
    while (finished.load() < Producers || ran < Producers * PerProducer) {
        if (queue.TryPop(action)) {
            action();
            ++ran;
        } else {
            std::this_thread::yield();
        }
    }
    for (auto& t : producers) t.join();
    // With every producer joined and 120000 actions run, one more pop must find nothing, which
    // rules out duplicates left at the end.
    EXPECT_FALSE(queue.TryPop(action));
    EXPECT_EQ(ran, Producers * PerProducer);
    EXPECT_TRUE(inOrder);
    for (int p = 0; p < Producers; ++p) EXPECT_EQ(next[p], PerProducer);
}

// Two producers hand a baton back and forth, so every push happens before the next one starts:
// the consumer, running all the while, must see the pushes in exactly that order.
TEST(SdkActionQueueTest, PushesThatFollowEachOtherAcrossThreadsRunInThatOrder) {
    SdkActionQueue queue;
    constexpr int Total = 20000;
    std::atomic<int> turn{0};  // the number of the next push; even ones are thread 0's
    std::vector<int> seen;
    seen.reserve(Total);
    std::vector<std::thread> producers;
    for (int p = 0; p < 2; ++p) {
        producers.emplace_back([&, p] {
            // Thread 0 pushes 0, 2, 4 and thread 1 pushes 1, 3, 5, each waiting until turn reaches
            // its own number.
            for (int i = p; i < Total; i += 2) {
                while (turn.load(std::memory_order_acquire) != i) std::this_thread::yield();
                queue.Push([&seen, i] { seen.push_back(i); });
                // Stored only after Push has returned, with release matching the acquire in the
                // wait, so the other thread's push begins strictly later. Moving it above the push
                // would remove the order the test relies on.
                turn.store(i + 1, std::memory_order_release);
            }
        });
    }
    std::function<void()> action;
    while (static_cast<int>(seen.size()) < Total) {
        if (queue.TryPop(action)) action();
        else std::this_thread::yield();
    }
    for (auto& t : producers) t.join();
    bool inOrder = true;
    for (int i = 0; i < Total; ++i) inOrder = inOrder && seen[i] == i;
    EXPECT_TRUE(inOrder);
}

// Producer threads come and go (SDK callback threads do): actions pushed by a thread that has
// ended still run, and every node is released whichever finishes first, the thread or the pump.
TEST(SdkActionQueueTest, ActionsOfProducerThreadsThatEndedRunAndAreReleased) {
    // Used as a leak counter: each closure still alive holds one reference, so the count is back
    // at 1 only when all of them were destroyed.
    auto captured = std::make_shared<int>(0);
    SdkActionQueue queue;
    int ran = 0;
    std::function<void()> action;
    for (int round = 0; round < 50; ++round) {
        // Goes from 1 push in round 0 to 50 in round 49.
        const int pushes = 1 + round % 70;  // within one node block and across two
        std::atomic<bool> pushed{false}, pumped{false};
        // Alternates who finishes first. In even rounds the producer is joined before anything is
        // popped; in odd rounds it stays alive until the queue has been drained.
        const bool threadEndsFirst = round % 2 == 0;
        std::thread producer([&] {
            for (int i = 0; i < pushes; ++i) queue.Push([captured, &ran] { ++ran; });
            pushed = true;
            if (!threadEndsFirst)
                while (!pumped.load()) std::this_thread::yield();
        });
        if (threadEndsFirst) producer.join();
        while (!pushed.load()) std::this_thread::yield();
        while (queue.TryPop(action)) action();
        // The last closure popped may still sit in this variable together with its copy of
        // captured, which would keep the final use count above 1.
        action = nullptr;
        pumped = true;
        if (!threadEndsFirst) producer.join();
    }
    int expected = 0;
    for (int round = 0; round < 50; ++round) expected += 1 + round % 70;
    EXPECT_EQ(ran, expected);
    EXPECT_EQ(captured.use_count(), 1);
}

// Clear returns how many actions it dropped. The later action adds 10, so a result of exactly 10
// shows that none of the five dropped ones ran.
TEST(SdkActionQueueTest, ClearDropsWithoutRunningAndTheQueueStaysUsable) {
    SdkActionQueue queue;
    int ran = 0;
    for (int i = 0; i < 5; ++i) queue.Push([&] { ++ran; });
    EXPECT_EQ(queue.Clear(), 5u);
    std::function<void()> action;
    EXPECT_FALSE(queue.TryPop(action));
    queue.Push([&] { ran += 10; });
    ASSERT_TRUE(queue.TryPop(action));
    action();
    EXPECT_EQ(ran, 10);
}

// Three references are the local pointer and one per queued closure. Destroying the queue must
// free closures that were never popped, bringing the count back to 1.
TEST(SdkActionQueueTest, ActionsLeftInADyingQueueAreReleased) {
    auto captured = std::make_shared<int>(1);
    {
        SdkActionQueue queue;
        queue.Push([captured] {});
        queue.Push([captured] {});
        EXPECT_EQ(captured.use_count(), 3);
    }
    EXPECT_EQ(captured.use_count(), 1);
}

// A clean bridge and a capturing log per test.
class SdkEventTest : public SdkTest {};

// Each subscription owns one slot of hits, numbered t * PerThread + i, and every odd i is removed
// straight after being added. Of 1600 subscriptions 800 remain, and the list is changed while the
// main thread is raising.
TEST_F(SdkEventTest, SubscriptionsFromManyThreadsWhileRaisingAreNeitherLostNorDoubled) {
    constexpr int Threads = 8;
    constexpr int PerThread = 200;
    std::vector<std::atomic<int>> hits(Threads * PerThread);
    std::atomic<int> done{0};
    std::vector<std::thread> subscribers;
    for (int t = 0; t < Threads; ++t) {
        subscribers.emplace_back([&, t] {
            for (int i = 0; i < PerThread; ++i) {
                int slot = t * PerThread + i;
                // The slot is captured by value because it is a loop local, while the callback
                // lives on in the event after the iteration ends.
                auto id = SdkBridge::OnUpRoleEnd().Add([&hits, slot](bool) { hits[slot].fetch_add(1); });
                if (i % 2 == 1) SdkBridge::OnUpRoleEnd().Remove(id);
            }
            done.fetch_add(1);
        });
    }
    // The main thread raises all along (as the pump would).
    while (done.load() < Threads) SdkBridgeTestAccess::RaiseUpRoleEnd(true);
    for (auto& t : subscribers) t.join();
    // Raises made during the subscribing hit some slots an unknown number of times. Zeroing after
    // the joins lets one final raise give exactly 1 for a kept slot and 0 for a removed one; a 2
    // would mean a doubled subscription.
    for (auto& h : hits) h = 0;
    SdkBridgeTestAccess::RaiseUpRoleEnd(true);
    int kept = 0;
    for (int slot = 0; slot < Threads * PerThread; ++slot) {
        int expected = (slot % PerThread) % 2 == 0 ? 1 : 0;
        EXPECT_EQ(hits[slot].load(), expected) << slot;
        kept += expected;
    }
    EXPECT_EQ(SdkBridge::OnUpRoleEnd().Count(), static_cast<size_t>(kept));
    // Also drops the callbacks that refer to hits before that vector goes out of scope.
    SdkBridge::ResetStatic();
    EXPECT_EQ(SdkBridge::OnUpRoleEnd().Count(), 0u);
}

// The threads are joined before the single Pump, so all 4 * 50 actions are waiting by then and the
// backlog line must name exactly 200.
TEST_F(SdkEventTest, PumpRunsActionsFromManyThreadsInTheirOrder) {
    constexpr int Threads = 4;
    constexpr int PerThread = 50;
    std::vector<int> seen(Threads, 0);
    bool ordered = true;
    std::vector<std::thread> sdkThreads;
    for (int t = 0; t < Threads; ++t) {
        sdkThreads.emplace_back([&, t] {
            for (int i = 0; i < PerThread; ++i) {
                SdkBridgeTestAccess::Enqueue([&, t, i] {
                    if (seen[t] != i) ordered = false;
                    seen[t] = i + 1;
                });
            }
        });
    }
    for (auto& t : sdkThreads) t.join();
    SdkBridge::Pump();
    EXPECT_TRUE(ordered);
    for (int t = 0; t < Threads; ++t) EXPECT_EQ(seen[t], PerThread);
    EXPECT_TRUE(log->Contains("[Sdk] 本次派发了 200 条积压回调，泵曾长时间未运行。"));
}

}  // namespace
