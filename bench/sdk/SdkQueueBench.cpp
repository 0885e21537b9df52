// The SDK queue under its real load shape: many SDK threads enqueue while the main thread pumps.
// The reference is the plain answer (a mutex around a deque), measured in the same run.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "sdk/SdkActionQueue.h"

namespace {

constexpr int Producers = 8;
constexpr int TotalActions = 1'000'000;

class MutexDequeQueue {
public:
    void Push(std::function<void()> action) {
        std::lock_guard lock(mutex_);
        items_.push_back(std::move(action));
    }
    bool TryPop(std::function<void()>& out) {
        std::lock_guard lock(mutex_);
        if (items_.empty()) return false;
        out = std::move(items_.front());
        items_.pop_front();
        return true;
    }

private:
    std::mutex mutex_;
    std::deque<std::function<void()>> items_;
};

// Runs one full load and returns its wall time in seconds.
template <class Queue>
double RunOnce() {
    Queue queue;
    std::atomic<bool> go{false};
    int64_t ran = 0;
    std::vector<std::thread> producers;
    for (int p = 0; p < Producers; ++p) {
        producers.emplace_back([&] {
            while (!go.load(std::memory_order_acquire)) std::this_thread::yield();
            for (int i = 0; i < TotalActions / Producers; ++i) queue.Push([&ran] { ++ran; });
        });
    }
    auto start = std::chrono::steady_clock::now();
    go.store(true, std::memory_order_release);
    std::function<void()> action;
    // The main thread's pump: take the oldest action and run it, until all have run.
    while (ran < TotalActions) {
        if (queue.TryPop(action)) {
            action();
        } else {
            std::this_thread::yield();
        }
    }
    auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    for (auto& t : producers) t.join();
    benchmark::DoNotOptimize(ran);
    return seconds;
}

template <class Queue>
void BM_Queue(benchmark::State& state) {
    for (auto _ : state) state.SetIterationTime(RunOnce<Queue>());
    state.SetItemsProcessed(state.iterations() * TotalActions);
}
BENCHMARK_TEMPLATE(BM_Queue, SDKModule::SdkActionQueue)->Name("BM_SdkActionQueue")->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_Queue, MutexDequeQueue)->Name("BM_MutexDequeReference")->UseManualTime()->Unit(benchmark::kMillisecond);

// Both queues in turn in every iteration; the ratio is our throughput over the reference's.
void BM_OursOverMutexDeque(benchmark::State& state) {
    double ours = 0;
    double reference = 0;
    for (auto _ : state) {
        ours += RunOnce<SDKModule::SdkActionQueue>();
        reference += RunOnce<MutexDequeQueue>();
    }
    state.counters["ours_Mactions_per_s"] = state.iterations() * TotalActions / ours / 1e6;
    state.counters["reference_Mactions_per_s"] = state.iterations() * TotalActions / reference / 1e6;
    state.counters["ratio"] = reference / ours;
}
BENCHMARK(BM_OursOverMutexDeque)->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
