// The SDK queue under its real load shape: many SDK threads enqueue while the main thread pumps.
// The reference is the plain answer (a mutex around a deque), measured in the same run, on a
// quiet machine and on one where a busy loop runs on every core (so producers, and the pump, are
// preempted in the middle of their work, as on a phone running other apps).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "bench/BenchClock.h"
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

// A busy loop on every core for as long as it lives.
class BusyCores {
public:
    BusyCores() {
        const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
        for (unsigned i = 0; i < cores; ++i) {
            threads_.emplace_back([this] {
                uint64_t spins = 0;
                while (!stop_.load(std::memory_order_relaxed)) benchmark::DoNotOptimize(++spins);
            });
        }
    }
    ~BusyCores() {
        stop_.store(true, std::memory_order_relaxed);
        for (auto& t : threads_) t.join();
    }
    BusyCores(const BusyCores&) = delete;
    BusyCores& operator=(const BusyCores&) = delete;

private:
    std::atomic<bool> stop_{false};
    std::vector<std::thread> threads_;
};

struct RunCost {
    double seconds = 0;
    double pumpCpuSeconds = 0;  // the consumer thread's CPU time
};

// Runs one full load: wall time until the last action ran, and the pump thread's CPU time.
template <class Queue>
RunCost RunOnce() {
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
    const double cpuStart = Bench::ThreadCpuSeconds();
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
    RunCost cost;
    cost.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    cost.pumpCpuSeconds = Bench::ThreadCpuSeconds() - cpuStart;
    for (auto& t : producers) t.join();
    benchmark::DoNotOptimize(ran);
    return cost;
}

template <class Queue>
void BM_Queue(benchmark::State& state) {
    for (auto _ : state) state.SetIterationTime(RunOnce<Queue>().seconds);
    state.SetItemsProcessed(state.iterations() * TotalActions);
}
BENCHMARK_TEMPLATE(BM_Queue, SDKModule::SdkActionQueue)->Name("BM_SdkActionQueue")->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_Queue, MutexDequeQueue)->Name("BM_MutexDequeReference")->UseManualTime()->Unit(benchmark::kMillisecond);

// Both queues in turn in every iteration; `ratio` is our throughput over the reference's (above
// 1: ours is faster), from the median of the per-iteration ratios. Argument 1: every core busy.
void BM_OursOverMutexDeque(benchmark::State& state) {
    std::unique_ptr<BusyCores> load;
    if (state.range(0) != 0) load = std::make_unique<BusyCores>();
    std::vector<double> ratios;
    double ours = 0, reference = 0, oursCpu = 0, referenceCpu = 0;
    for (auto _ : state) {
        // Alternating which goes first, so neither always meets a warmer or colder machine.
        const bool oursFirst = ratios.size() % 2 == 0;
        RunCost a, b;
        if (oursFirst) {
            a = RunOnce<SDKModule::SdkActionQueue>();
            b = RunOnce<MutexDequeQueue>();
        } else {
            b = RunOnce<MutexDequeQueue>();
            a = RunOnce<SDKModule::SdkActionQueue>();
        }
        ours += a.seconds;
        reference += b.seconds;
        oursCpu += a.pumpCpuSeconds;
        referenceCpu += b.pumpCpuSeconds;
        ratios.push_back(b.seconds / a.seconds);
    }
    std::sort(ratios.begin(), ratios.end());
    const double n = static_cast<double>(state.iterations());
    state.counters["ours_Mactions_per_s"] = n * TotalActions / ours / 1e6;
    state.counters["reference_Mactions_per_s"] = n * TotalActions / reference / 1e6;
    state.counters["ratio"] = ratios[ratios.size() / 2];
    state.counters["pump_cpu_ratio"] = oursCpu / referenceCpu;
}
BENCHMARK(BM_OursOverMutexDeque)->ArgName("loaded")->Arg(0)->Arg(1)->Iterations(7)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
