#pragma once
// HashBehind: hashes the pieces of one file in order on a thread of its own, behind the writes, so
// that the worker writing a large file spends its time writing. The worker hands over each piece
// once written (Add, in file order); the thread hashes it and gives the buffer back through
// `release`. Drain waits until everything handed over is hashed: the hasher is then the worker's
// to use directly again, until the next Add.
//
//   HashBehind hashing(hasher, [&](std::unique_ptr<char[]> buffer) { pool.push_back(std::move(buffer)); });
//   hashing.Add(std::move(buffer), bytes);   // after the write
//   hashing.Drain();                          // before hasher.FinishHex()
//
// Without a thread (the system refuses one) Add hashes at once. The destructor stops the thread
// without hashing what is left, releasing those buffers: after a failed try the hash is dropped.
// `release` runs on the hashing thread (or in Add or the destructor), never under this object's
// lock. Internal to platform/assets.

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>

namespace Assets {
class Sha256;
}

namespace Assets::detail {

class HashBehind final {
public:
    using Release = std::function<void(std::unique_ptr<char[]> buffer)>;

    HashBehind(Sha256& hasher, Release release);
    ~HashBehind();
    HashBehind(const HashBehind&) = delete;
    HashBehind& operator=(const HashBehind&) = delete;

    void Add(std::unique_ptr<char[]> buffer, size_t bytes);
    void Drain();

private:
    void Run();

    Sha256& hasher_;  // the thread's while anything is queued or being hashed
    Release release_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::pair<std::unique_ptr<char[]>, size_t>> queue_;  // guarded by mutex_
    bool hashing_ = false;  // guarded by mutex_: the thread holds a piece taken off the queue
    bool stop_ = false;     // guarded by mutex_
    std::thread thread_;    // started last, joined by the destructor; not joinable without a thread
};

}  // namespace Assets::detail
