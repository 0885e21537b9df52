// Cost of a Routine's life (creation, one resume, completion) beside a plain function call,
// measured in the same run. Run: build/default/bench/engine/bench_routine

#include <benchmark/benchmark.h>

#include "platform/engine/FrameLoop.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Routine.h"
#include "platform/engine/World.h"

namespace {

[[gnu::noinline]] int PlainCall(int& counter) {
    benchmark::DoNotOptimize(counter);
    return ++counter;
}

Engine::Routine OneWait(int& counter) {
    ++counter;
    co_await Engine::NextFrame{};
    ++counter;
}

Engine::Routine Immediate(int& counter) {
    ++counter;
    co_return;
}

Engine::Routine Parent(int& counter, int children) {
    for (int i = 0; i < children; ++i) co_await Immediate(counter);
}

void BM_PlainFunctionCall(benchmark::State& state) {
    int counter = 0;
    for (auto _ : state) benchmark::DoNotOptimize(PlainCall(counter));
}
BENCHMARK(BM_PlainFunctionCall);

// One awaited child that finishes at once: creation, start by symmetric transfer, completion.
void BM_ChildRoutineCreateAwaitComplete(benchmark::State& state) {
    Engine::World::Reset();
    int counter = 0;
    const int batch = 1000;
    for (auto _ : state) {
        Engine::StartRoutine(Parent(counter, batch));
    }
    state.SetItemsProcessed(state.iterations() * batch);
    benchmark::DoNotOptimize(counter);
    Engine::World::Reset();
}
BENCHMARK(BM_ChildRoutineCreateAwaitComplete);

// A top-level routine started, resumed once by the frame loop and completed; the frame step's
// own cost is included.
void BM_TopLevelRoutineWithOneResume(benchmark::State& state) {
    Engine::World::Reset();
    auto object = Engine::GameObject::Create("host");
    struct Host : Engine::Component {};
    auto& host = object->AddComponent<Host>();
    int counter = 0;
    const int batch = 1000;
    for (auto _ : state) {
        for (int i = 0; i < batch; ++i) host.StartRoutine(OneWait(counter));
        Engine::FrameLoop::Step();
    }
    state.SetItemsProcessed(state.iterations() * batch);
    Engine::World::Reset();
}
BENCHMARK(BM_TopLevelRoutineWithOneResume);

void BM_EmptyFrameStep(benchmark::State& state) {
    Engine::World::Reset();
    for (auto _ : state) Engine::FrameLoop::Step();
    Engine::World::Reset();
}
BENCHMARK(BM_EmptyFrameStep);

}  // namespace

BENCHMARK_MAIN();
