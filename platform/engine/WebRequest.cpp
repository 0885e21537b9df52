#include "platform/engine/WebRequest.h"

#include <curl/curl.h>
#include <sys/stat.h>

#include <mutex>
#include <thread>
#include <unordered_map>
#include <utility>

#include "platform/engine/CurlOptions.h"
#include "platform/engine/MainThread.h"
#include "platform/engine/detail/WebAddress.h"

namespace Engine::detail {

struct WebOutcome {
    bool succeeded = false;
    int status = 0;
    bool timeout = false;
    std::string error;
    std::vector<std::uint8_t> bytes;
};

namespace {

WebOutcome Failure(std::string error) {
    WebOutcome outcome;
    outcome.error = std::move(error);
    return outcome;
}

// One transfer. Built on the caller's thread, then owned by the network thread from the moment it
// is queued: only that thread touches the easy handle and the body.
struct WebTransfer {
    std::uint64_t id = 0;
    // The request that wants the answer. Copied and moved on the network thread but locked only on
    // the main thread, so the last owner of a request is never released on the network thread.
    std::weak_ptr<WebRequest> owner;
    std::string url;
    long timeoutMs = 0;  // 0: no limit
    std::vector<std::string> headers;
    std::uint64_t maxBodyBytes = WebRequest::DefaultMaxBodyBytes;
    bool tooLarge = false;  // the body passed maxBodyBytes

    CURL* easy = nullptr;
    curl_slist* headerList = nullptr;
    std::vector<std::uint8_t> body;
    char errorBuffer[CURL_ERROR_SIZE] = {};

    WebTransfer() = default;
    WebTransfer(const WebTransfer&) = delete;
    WebTransfer& operator=(const WebTransfer&) = delete;
    ~WebTransfer() {
        if (easy) curl_easy_cleanup(easy);
        if (headerList) curl_slist_free_all(headerList);
    }
};

size_t WriteBody(char* data, size_t size, size_t count, void* user) {
    auto* transfer = static_cast<WebTransfer*>(user);
    const size_t length = size * count;
    if (length > transfer->maxBodyBytes - transfer->body.size()) {
        transfer->tooLarge = true;
        return 0;  // a short count makes curl fail the transfer with a write error
    }
    try {
        transfer->body.insert(transfer->body.end(), data, data + length);
    } catch (const std::bad_alloc&) {
        return 0;  // a short count makes curl fail the transfer with a write error
    }
    return length;
}

std::string TooLargeText(std::uint64_t limit) {
    return std::string(WebRequest::TooLargePrefix) + std::to_string(limit) + " bytes.";
}

constexpr const char* AbortedText = "The request was aborted: the network thread was stopped.";

}  // namespace

// The network thread and its queue. One instance for the process, never destroyed, so a request
// released during static destruction can still call Cancel safely.
//
// Hand-off: callers push commands (add a transfer, cancel one) into `queue_` under `mutex_` and
// wake the thread with curl_multi_wakeup, the one multi-handle call that is safe from any thread.
// The mutex orders everything a caller wrote into a transfer before the network thread reads it.
// Results go the other way through MainThread::Post, whose own lock orders the outcome's bytes
// before the main thread reads them. No other state is shared, so no atomics are needed.
class WebNetwork {
public:
    static WebNetwork& Instance() {
        static WebNetwork* network = new WebNetwork();
        return *network;
    }

    // Posts the outcome to the main thread. Delivered only if the request still has an owner
    // there; a request released meanwhile gets nothing.
    static void Deliver(std::weak_ptr<WebRequest> owner, WebOutcome outcome) {
        auto shared = std::make_shared<WebOutcome>(std::move(outcome));
        MainThread::Post([owner = std::move(owner), shared] {
            if (auto request = owner.lock()) request->Finish(std::move(*shared));
        });
    }

    std::uint64_t NextId() {
        std::lock_guard lock(mutex_);
        return nextId_++;
    }

    void Submit(std::unique_ptr<WebTransfer> transfer) {
        std::unique_lock lock(mutex_);
        if (finalized_ || stopping_) {
            lock.unlock();
            Deliver(std::move(transfer->owner), Failure(AbortedText));
            return;
        }
        if (!running_ && !Start()) {
            lock.unlock();
            Deliver(std::move(transfer->owner), Failure("The network thread could not be started."));
            return;
        }
        queue_.push_back(Command{std::move(transfer), 0});
        curl_multi_wakeup(multi_);  // under the lock: Shutdown frees multi_ only under it
    }

    void Cancel(std::uint64_t id) {
        std::lock_guard lock(mutex_);
        if (!running_ || stopping_) return;  // a stopping thread drops every transfer anyway
        queue_.push_back(Command{nullptr, id});
        curl_multi_wakeup(multi_);
    }

    // `final` (process exit) also refuses every later request.
    void Shutdown(bool final) {
        std::thread worker;
        {
            std::lock_guard lock(mutex_);
            if (final) finalized_ = true;
            if (!running_ || stopping_) return;
            stopping_ = true;
            curl_multi_wakeup(multi_);
            worker = std::move(thread_);
        }
        worker.join();
        std::lock_guard lock(mutex_);
        curl_multi_cleanup(multi_);
        multi_ = nullptr;
        running_ = false;
        stopping_ = false;
    }

private:
    struct Command {
        std::unique_ptr<WebTransfer> add;
        std::uint64_t cancel = 0;
    };

    WebNetwork() = default;

    // Called with mutex_ held.
    bool Start() {
        if (!CurlOptions::GlobalInit()) return false;
        multi_ = curl_multi_init();
        if (!multi_) return false;
        try {
            thread_ = std::thread([this] { Run(); });
        } catch (const std::system_error&) {
            curl_multi_cleanup(multi_);
            multi_ = nullptr;
            return false;
        }
        running_ = true;
        return true;
    }

    // The network thread. It alone drives multi_ and owns active_.
    void Run() {
        std::vector<Command> batch;
        for (;;) {
            bool stop = false;
            {
                std::lock_guard lock(mutex_);
                batch.swap(queue_);
                stop = stopping_;
            }
            for (auto& command : batch) {
                if (command.add && stop)
                    Deliver(std::move(command.add->owner), Failure(AbortedText));
                else if (command.add)
                    Add(std::move(command.add));
                else if (!stop)
                    Remove(command.cancel);
            }
            batch.clear();
            if (stop) break;

            int running = 0;
            curl_multi_perform(multi_, &running);
            int left = 0;
            while (CURLMsg* message = curl_multi_info_read(multi_, &left)) {
                if (message->msg != CURLMSG_DONE) continue;
                // Copy before Finished removes the handle: that invalidates the message.
                CURL* easy = message->easy_handle;
                CURLcode result = message->data.result;
                Finished(easy, result);
            }
            // Returns early on socket activity, curl's own timers, or curl_multi_wakeup.
            curl_multi_poll(multi_, nullptr, 0, 1000, nullptr);
        }
        for (auto& [id, transfer] : active_) {
            curl_multi_remove_handle(multi_, transfer->easy);
            Deliver(std::move(transfer->owner), Failure(AbortedText));
        }
        active_.clear();
    }

    void Add(std::unique_ptr<WebTransfer> transfer) {
        WebTransfer& t = *transfer;
        // curl reads a folder as an empty file; that must not pass for a file's content.
        if (std::string local = detail::WebAddress::LocalPath(t.url); !local.empty()) {
            struct stat info {};
            if (::stat(local.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
                Deliver(std::move(t.owner), Failure("The address " + detail::WebAddress::Quote(t.url) +
                                                    " names a folder, not a file."));
                return;
            }
        }
        t.easy = curl_easy_init();
        if (!t.easy) {
            Deliver(std::move(t.owner), Failure("The request could not be created (out of memory?)."));
            return;
        }
        for (const auto& header : t.headers) {
            curl_slist* longer = curl_slist_append(t.headerList, header.c_str());
            if (!longer) {
                Deliver(std::move(t.owner), Failure("The request headers could not be stored (out of memory?)."));
                return;
            }
            t.headerList = longer;
        }
        CURL* e = t.easy;
        curl_easy_setopt(e, CURLOPT_URL, t.url.c_str());
        curl_easy_setopt(e, CURLOPT_PRIVATE, &t);
        curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &WriteBody);
        curl_easy_setopt(e, CURLOPT_WRITEDATA, &t);
        curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t.errorBuffer);
        CurlOptions::ApplySafety(e);  // protocols, redirects, certificate checks
        if (t.timeoutMs > 0) curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, t.timeoutMs);
        // Refuses an answer whose Content-Length is over the limit before its body arrives;
        // WriteBody stops one without a length.
        curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(t.maxBodyBytes));
        if (t.headerList) curl_easy_setopt(e, CURLOPT_HTTPHEADER, t.headerList);
        if (CURLMcode added = curl_multi_add_handle(multi_, e); added != CURLM_OK) {
            Deliver(std::move(t.owner), Failure(std::string("The request could not be started: ") +
                                                curl_multi_strerror(added)));
            return;
        }
        active_.emplace(t.id, std::move(transfer));
    }

    // Cancels a transfer that is still running; one that finished (or never started) is gone.
    void Remove(std::uint64_t id) {
        auto found = active_.find(id);
        if (found == active_.end()) return;
        // Removing an unfinished transfer makes curl close its connection; the owner is gone, so
        // nothing is delivered.
        curl_multi_remove_handle(multi_, found->second->easy);
        active_.erase(found);
    }

    void Finished(CURL* easy, CURLcode result) {
        char* user = nullptr;
        curl_easy_getinfo(easy, CURLINFO_PRIVATE, &user);
        auto* transfer = reinterpret_cast<WebTransfer*>(user);
        auto found = active_.find(transfer->id);
        if (found == active_.end()) return;

        WebOutcome outcome;
        long status = 0;
        curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
        outcome.status = static_cast<int>(status);
        if (transfer->tooLarge || result == CURLE_FILESIZE_EXCEEDED) {
            outcome.error = TooLargeText(transfer->maxBodyBytes);
        } else if (result != CURLE_OK) {
            outcome.error = CurlOptions::DescribeFailure(easy, result, transfer->errorBuffer);
            outcome.timeout = result == CURLE_OPERATION_TIMEDOUT;
        } else if (status >= 400) {
            outcome.error = "HTTP " + std::to_string(status);
        } else {
            outcome.succeeded = true;
        }
        if (outcome.succeeded || !transfer->tooLarge) outcome.bytes = std::move(transfer->body);
        curl_multi_remove_handle(multi_, easy);
        Deliver(std::move(transfer->owner), std::move(outcome));
        active_.erase(found);
    }

    std::mutex mutex_;
    std::vector<Command> queue_;  // guarded by mutex_
    bool running_ = false;        // guarded: the thread runs and multi_ is valid
    bool stopping_ = false;       // guarded: Shutdown waits for the thread
    bool finalized_ = false;      // guarded: the process is exiting
    std::uint64_t nextId_ = 1;    // guarded
    // Created and freed under mutex_ while no network thread runs; between those points only the
    // network thread uses it, except for curl_multi_wakeup (thread-safe, called under mutex_).
    CURLM* multi_ = nullptr;
    std::thread thread_;
    std::unordered_map<std::uint64_t, std::unique_ptr<WebTransfer>> active_;  // network thread only
};

namespace {

// Stops the network thread after main returns, before the C library tears the process down.
struct StopAtExit {
    ~StopAtExit() { WebNetwork::Instance().Shutdown(true); }
} stopAtExit;

}  // namespace
}  // namespace Engine::detail

namespace Engine {

using detail::WebNetwork;

WebRequest::WebRequest(Token, std::string url) : url_(std::move(url)) {}

WebRequest::~WebRequest() {
    // The last owner let go of a running request: stop it on the network thread. Its outcome, if
    // one is already on its way, finds no owner and is dropped.
    if (transferId_ != 0) WebNetwork::Instance().Cancel(transferId_);
}

std::shared_ptr<WebRequest> WebRequest::Get(std::string url, std::optional<double> timeoutSeconds,
                                            std::vector<std::string> headers, std::uint64_t maxBodyBytes) {
    auto request = std::make_shared<WebRequest>(Token{}, url);
    std::string problem = detail::WebAddress::Check(url);
    if (problem.empty() && timeoutSeconds) problem = detail::WebAddress::CheckTimeout(*timeoutSeconds);
    for (size_t i = 0; problem.empty() && i < headers.size(); ++i) problem = detail::WebAddress::CheckHeader(headers[i]);
    if (problem.empty() && maxBodyBytes == 0) problem = "The body limit must be at least 1 byte.";
    if (!problem.empty()) {
        WebNetwork::Deliver(request, detail::Failure(std::move(problem)));
        return request;
    }

    auto transfer = std::make_unique<detail::WebTransfer>();
    transfer->id = WebNetwork::Instance().NextId();
    transfer->owner = request;
    transfer->url = std::move(url);
    if (timeoutSeconds) transfer->timeoutMs = detail::WebAddress::TimeoutMilliseconds(*timeoutSeconds);
    transfer->headers = std::move(headers);
    transfer->maxBodyBytes = maxBodyBytes;
    request->transferId_ = transfer->id;
    WebNetwork::Instance().Submit(std::move(transfer));
    return request;
}

void WebRequest::Shutdown() { WebNetwork::Instance().Shutdown(false); }

void WebRequest::Finish(detail::WebOutcome&& outcome) {
    transferId_ = 0;  // nothing left to cancel
    succeeded_ = outcome.succeeded;
    status_ = outcome.status;
    timeout_ = outcome.timeout;
    error_ = std::move(outcome.error);
    bytes_ = std::move(outcome.bytes);
    Complete();
}

}  // namespace Engine
