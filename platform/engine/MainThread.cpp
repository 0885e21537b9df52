/*
 * Keeps a process-wide queue of closures that any thread may fill and that Drain empties on the
 * thread calling it. The mutex guards the queue alone and is not held while closures run, so they
 * may post more work. The main thread's id is a separate atomic, so asking for it never waits for
 * the queue.
 */
#include "platform/engine/MainThread.h"

#include <atomic>
#include <deque>
#include <mutex>
#include <thread>

#include "platform/engine/Errors.h"
#include "platform/engine/Log.h"

namespace Engine {
namespace {

struct State {
    std::mutex mutex;
    std::deque<std::function<void()>> queue;
    // The default id matches no running thread, so IsCurrent is false everywhere until MarkCurrent
    // is called.
    std::atomic<std::thread::id> mainId{};
};

State& MainThreadQueue() {
    static State* s = new State();  // outlives worker threads that post during exit
    return *s;
}

}  // namespace

void MainThread::Post(std::function<void()> work) {
    auto& s = MainThreadQueue();
    std::lock_guard lock(s.mutex);
    s.queue.push_back(std::move(work));
}

bool MainThread::IsCurrent() { return MainThreadQueue().mainId.load() == std::this_thread::get_id(); }
void MainThread::MarkCurrent() { MainThreadQueue().mainId.store(std::this_thread::get_id()); }

void MainThread::Drain() {
    auto& s = MainThreadQueue();
    std::deque<std::function<void()>> batch;
    {
        std::lock_guard lock(s.mutex);
        // Taking the whole queue at once bounds the pass: a closure posted by a running closure
        // lands in the emptied queue and waits for the next Drain.
        batch.swap(s.queue);
    }
    for (auto& work : batch) {
        try {
            work();
        } catch (...) {
            // Whatever was thrown: the closures after it in this batch must still run.
            Log::Error(ErrorText(std::current_exception()));
        }
    }
}

void MainThread::Reset() {
    auto& s = MainThreadQueue();
    // Declared before the lock so that it is destroyed after the unlock; a destructor of captured
    // state may then call Post without deadlock.
    std::deque<std::function<void()>> dropped;
    std::lock_guard lock(s.mutex);
    dropped.swap(s.queue);
}

}  // namespace Engine
