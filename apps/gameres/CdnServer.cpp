#include "apps/gameres/CdnServer.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>
#include <string_view>

#include "platform/engine/Paths.h"

namespace GameRes {

struct CdnServer::Impl {
    std::string root;
    httplib::Server server;
    std::thread thread;
    std::atomic<bool> stopping{false};
    mutable std::mutex mutex;
    bool running = false;
    CdnFaults faults;
    int64_t matched = 0;
    std::mt19937 random;
    std::vector<CdnRequest> requests;

    // Whether `path` contains the pattern, or one of its '|'-separated texts; a text ending in '$'
    // must end the path. An empty pattern matches every path.
    static bool Matches(std::string_view path, std::string_view pattern) {
        if (pattern.empty()) return true;
        for (size_t begin = 0;;) {
            const size_t end = pattern.find('|', begin);
            std::string_view text = pattern.substr(begin, end == std::string_view::npos ? end : end - begin);
            const bool atEnd = !text.empty() && text.back() == '$';
            if (atEnd) text.remove_suffix(1);
            if (!text.empty() && (atEnd ? path.ends_with(text) : path.find(text) != std::string_view::npos)) return true;
            if (end == std::string_view::npos) return false;
            begin = end + 1;
        }
    }

    // The faults that apply to this request (none once the limit is used up).
    CdnFaults FaultsFor(const std::string& path, bool& faulted, bool& fail) {
        std::lock_guard lock(mutex);
        CdnFaults active = faults;
        faulted = false;
        fail = false;
        if (Matches(path, active.faultPattern) && (active.faultLimit < 0 || matched < active.faultLimit)) {
            ++matched;
            faulted = active.delaySeconds > 0 || active.failShare > 0 || active.cutAfterBytes >= 0 || active.corruptByte ||
                      active.replaceBody || active.lengthChange != 0 || active.chunked || active.endless ||
                      active.dripBytesPerSecond > 0 || active.wholeFiles;
            fail = active.failShare > 0 && std::uniform_real_distribution<double>(0, 1)(random) < active.failShare;
            return active;
        }
        return CdnFaults{};
    }

    // Requests are logged on arrival (a stalled one too) and get their status when answered.
    size_t Arrive(CdnRequest request) {
        std::lock_guard lock(mutex);
        requests.push_back(std::move(request));
        return requests.size() - 1;
    }
    void Answer(size_t index, int status) {
        std::lock_guard lock(mutex);
        requests[index].status = status;
    }

    // Waits `seconds` in small steps; false when the server is stopping meanwhile.
    bool Pause(double seconds) const {
        auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        const auto step = std::chrono::milliseconds(seconds < 0.02 ? 1 : 20);
        while (!stopping && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(step);
        return !stopping;
    }

    // A 200 answer of other content than the file: the replacement body, or the file cut short,
    // with or without a Content-Length (always chunked with wholeFiles).
    void ServeChanged(size_t index, const std::string& path, const CdnFaults& active, httplib::Response& res) {
        std::string body;
        std::string type = "application/octet-stream";
        if (active.replaceBody) {
            body = *active.replaceBody;
            type = active.replaceType;
        } else {
            std::ifstream in(path, std::ios::binary);
            body.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
            body.resize(body.size() - std::min<size_t>(body.size(), -active.lengthChange));
        }
        Answer(index, 200);
        res.status = 200;
        if (!active.chunked && !active.wholeFiles) {
            res.set_content(body, type);
            return;
        }
        auto shared = std::make_shared<std::string>(std::move(body));
        res.set_chunked_content_provider(type, [shared, done = false](size_t, httplib::DataSink& sink) mutable {
            if (!done) sink.write(shared->data(), shared->size());
            else sink.done();
            done = true;
            return true;
        });
    }

    // A 200 answer of the file followed by filler ('x'): lengthChange bytes of it, or filler without
    // end when `endless`; with a Content-Length unless chunked or endless. With wholeFiles (a
    // server without ranges) the whole file, chunked, whatever range was asked for. The bytes are made as the
    // client reads them, so an oversized or endless answer costs the server no memory.
    static constexpr size_t Block = 64 * 1024;  // the filler is made in pieces of this size
    void ServePadded(size_t index, int fd, size_t size, const CdnFaults& active, httplib::Response& res) {
        Answer(index, 200);
        res.status = 200;
        auto fill = [fd, size, this](size_t offset, size_t length, httplib::DataSink& sink) {
            if (stopping) return false;
            std::vector<char> buffer(std::min(length, Block), 'x');
            if (offset < size) {
                const ssize_t n = ::pread(fd, buffer.data(), std::min(buffer.size(), size - offset), static_cast<off_t>(offset));
                if (n <= 0) return false;
                buffer.resize(static_cast<size_t>(n));
            }
            return sink.write(buffer.data(), buffer.size());
        };
        auto release = [fd](bool) { ::close(fd); };
        const char* type = "application/octet-stream";
        if (active.endless) {
            res.set_chunked_content_provider(
                type, [fill](size_t offset, httplib::DataSink& sink) { return fill(offset, Block, sink); }, release);
            return;
        }
        const size_t total = size + static_cast<size_t>(std::max<int64_t>(0, active.lengthChange));
        if (!active.chunked && !active.wholeFiles) {
            res.set_content_provider(total, type, fill, release);
            return;
        }
        res.set_chunked_content_provider(
            type,
            [fill, total](size_t offset, httplib::DataSink& sink) {
                if (offset >= total) {
                    sink.done();
                    return true;
                }
                return fill(offset, total - offset, sink);
            },
            release);
    }

    void Handle(const httplib::Request& req, httplib::Response& res) {
        std::string relative = req.path;
        while (!relative.empty() && relative.front() == '/') relative.erase(0, 1);
        std::string query;
        for (const auto& [name, value] : req.params) query += (query.empty() ? "" : "&") + name + "=" + value;
        CdnRequest record{req.path, query, req.get_header_value("Range"), 0, false};
        bool fail = false;
        CdnFaults active = FaultsFor(relative, record.faulted, fail);
        const size_t index = Arrive(record);
        if (active.delaySeconds > 0) {
            // In small steps, so that Stop does not wait out a long stall.
            auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(active.delaySeconds);
            while (!stopping && std::chrono::steady_clock::now() < until)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        if (fail) {
            res.status = 500;
            res.set_content("fault: server error\n", "text/plain");
            Answer(index, 500);
            return;
        }
        struct stat st {};
        const std::string path = root + "/" + relative;
        if (!Engine::Paths::IsSafeRelative(relative) || ::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
            res.status = 404;
            res.set_content("not found\n", "text/plain");
            Answer(index, 404);
            return;
        }
        int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            res.status = 404;
            Answer(index, 404);
            return;
        }
        const size_t size = static_cast<size_t>(st.st_size);
        if (active.replaceBody || active.lengthChange < 0) {
            ::close(fd);
            ServeChanged(index, path, active, res);
            return;
        }
        if (active.lengthChange > 0 || active.chunked || active.endless || active.wholeFiles) {
            ServePadded(index, fd, size, active, res);
            return;
        }
        // A range that starts beyond the file is answered like a static CDN does.
        if (req.ranges.size() == 1 && req.ranges[0].first >= 0 && static_cast<size_t>(req.ranges[0].first) >= size) {
            ::close(fd);
            res.status = 416;
            res.set_header("Content-Range", "bytes */" + std::to_string(size));
            Answer(index, 416);
            return;
        }
        Answer(index, req.ranges.empty() ? 200 : 206);
        auto sent = std::make_shared<int64_t>(0);
        const int64_t cutAfter = active.cutAfterBytes;
        const bool corrupt = active.corruptByte;
        const double drip = active.dripBytesPerSecond;
        // The status stays unset so that the server answers 206 with Content-Range for a range.
        res.set_content_provider(
            size, "application/octet-stream",
            [fd, size, sent, cutAfter, corrupt, drip, this](size_t offset, size_t length, httplib::DataSink& sink) {
                if (stopping) return false;
                if (drip > 0 && !Pause(1.0 / drip)) return false;
                std::vector<char> buffer(std::min<size_t>(length, drip > 0 ? 1 : 64 * 1024));
                ssize_t n = ::pread(fd, buffer.data(), buffer.size(), static_cast<off_t>(offset));
                if (n <= 0) return false;
                size_t count = static_cast<size_t>(n);
                const size_t middle = size / 2;
                if (corrupt && size > 0 && offset <= middle && middle < offset + count) buffer[middle - offset] ^= 0x5a;
                if (cutAfter >= 0 && *sent + static_cast<int64_t>(count) > cutAfter) {
                    size_t allowed = static_cast<size_t>(std::max<int64_t>(0, cutAfter - *sent));
                    if (allowed) sink.write(buffer.data(), allowed);
                    *sent += static_cast<int64_t>(allowed);
                    return false;  // drops the connection mid-body
                }
                *sent += static_cast<int64_t>(count);
                return sink.write(buffer.data(), count);
            },
            [fd](bool) { ::close(fd); });
    }
};

CdnServer::CdnServer(std::string rootDir, CdnFaults faults) : impl_(std::make_unique<Impl>()) {
    impl_->root = std::move(rootDir);
    impl_->faults = std::move(faults);
    impl_->random.seed(impl_->faults.seed);
    // Without it a reused connection's response waits out the client's delayed acknowledgement
    // (about 40 ms) between the header and body writes.
    impl_->server.set_tcp_nodelay(true);
    // The library's default also sets SO_REUSEPORT, which lets a second server bind a port that
    // one is listening on and take a share of its connections. A port is ours alone; reusing an
    // address whose old connections are still closing is enough.
    impl_->server.set_socket_options([](int socket) {
        const int yes = 1;
        ::setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
    });
    impl_->server.Get(R"(/.*)", [this](const httplib::Request& req, httplib::Response& res) { impl_->Handle(req, res); });
}

CdnServer::~CdnServer() { Stop(); }

int CdnServer::Start(int port) {
    if (impl_->running) return port_;
    if (port == 0) port_ = impl_->server.bind_to_any_port("127.0.0.1");
    else port_ = impl_->server.bind_to_port("127.0.0.1", port) ? port : -1;
    if (port_ <= 0) throw std::runtime_error("cannot listen on 127.0.0.1:" + std::to_string(port));
    impl_->running = true;
    impl_->thread = std::thread([this] { impl_->server.listen_after_bind(); });
    // The server ignores a stop that comes before its loop runs, so wait for the loop.
    while (!impl_->server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return port_;
}

void CdnServer::Stop() {
    if (!impl_->running) return;
    impl_->stopping = true;
    impl_->server.stop();
    if (impl_->thread.joinable()) impl_->thread.join();
    impl_->running = false;
}

std::vector<CdnRequest> CdnServer::Requests() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->requests;
}

void CdnServer::SetFaults(CdnFaults faults) {
    std::lock_guard lock(impl_->mutex);
    impl_->faults = std::move(faults);
    impl_->matched = 0;
}

}  // namespace GameRes
