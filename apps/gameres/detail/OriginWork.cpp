/*
 * Runs origin requests in parallel and turns refused writes into readable errors. ForEachOnOrigin
 * starts the threads, works alongside them, joins them and only then reports a failure, so `job`
 * and the locals captured by reference outlive every use. `job` runs on several threads at once
 * and must guard whatever it shares beyond its own client.
 */
#include "apps/gameres/detail/OriginWork.h"

#include <atomic>
#include <chrono>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

namespace GameRes::detail {

void ForEachOnOrigin(size_t count, int jobs, const PublishTarget& target, const OriginSettings& settings,
                     const std::function<void(OriginClient&, size_t)>& job) {
    // Items are handed out through one atomic counter; each thread touches only its own client.
    // `failed` only tells the others to stop taking items (relaxed: the join below is what makes
    // `firstError` visible, and it is written under the mutex).
    std::atomic<size_t> next{0};
    std::atomic<bool> failed{false};
    std::mutex mutex;
    std::string firstError;
    auto work = [&] {
        // An exception leaving a thread's function would end the process, so the client's
        // construction is inside the try as well. The throwing thread leaves its loop; the others
        // finish the item they are on.
        try {
            OriginClient client(target, settings);
            for (size_t i = next.fetch_add(1, std::memory_order_relaxed);
                 i < count && !failed.load(std::memory_order_relaxed); i = next.fetch_add(1, std::memory_order_relaxed))
                job(client, i);
        } catch (const std::exception& e) {
            std::lock_guard<std::mutex> lock(mutex);
            if (firstError.empty()) firstError = e.what();
            failed.store(true, std::memory_order_relaxed);
        }
    };
    // The calling thread is one of the workers, hence the minus one: 3 items with 8 jobs start 2
    // extra threads. With a single item or a single job, everything runs on the caller.
    const size_t extra = count > 1 && jobs > 1 ? std::min(count, static_cast<size_t>(jobs)) - 1 : 0;
    std::vector<std::thread> threads;
    for (size_t t = 0; t < extra; ++t) threads.emplace_back(work);
    work();
    for (auto& thread : threads) thread.join();
    if (failed.load(std::memory_order_relaxed)) throw std::runtime_error(firstError);
}

void RequireWritten(const OriginResponse& response, const std::string& url) {
    if (response.status == 200 || response.status == 201 || response.status == 204) return;
    std::string why;
    switch (response.status) {
        case 401:
            why = "the origin wants the publishing user's password, or refused the one given (set "
                  "TARMAC_PUBLISH_USER and TARMAC_PUBLISH_PASSWORD, or put them in the address)";
            break;
        case 403: why = "the origin does not take writes from this machine"; break;
        case 405: why = "this address takes no uploads (an edge, or an origin without WebDAV)"; break;
        case 413: why = "the origin refuses a file this large (client_max_body_size)"; break;
        // Other statuses have no ready explanation, so the response's own description is used and
        // the common throw below is bypassed.
        default: throw std::runtime_error(url + ": not written: " + Describe(response));
    }
    throw std::runtime_error(url + ": not written: " + why + " (HTTP " + std::to_string(response.status) + ")");
}

// The query is appended as it stands, so `path` must not already contain a "?".
std::string PastCaches(const std::string& path) {
    using namespace std::chrono;
    return path + "?t=" + std::to_string(duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count());
}

}  // namespace GameRes::detail
