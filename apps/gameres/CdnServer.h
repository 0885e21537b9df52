#pragma once
// CdnServer: a static file server for a CDN folder on 127.0.0.1, with range requests and
// optional faults for tests (`gameres serve`, and in-process in the test suites).
//
//   GameRes::CdnServer server("cdn", {.cutAfterBytes = 100000, .faultLimit = 1});
//   int port = server.Start(0);          // 0 picks a free port
//   ...                                  // http://127.0.0.1:<port>/GameRes.version
//   server.Stop();                       // also done by the destructor
//
// Only paths that pass Engine::Paths::IsSafeRelative and name a regular file under the folder are
// served; anything else is 404. Faults apply to requests whose path contains `faultPattern` (or
// one of its '|'-separated texts; a text ending in '$' must end the path: "GameRes.manifest.json$"
// leaves out the ".sig" beside it), and only to the first `faultLimit` of them when that is not
// negative.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace GameRes {

struct CdnFaults {
    double delaySeconds = 0;     // wait before answering (a stalled server)
    double failShare = 0;        // share of requests answered with HTTP 500 (0 to 1)
    int64_t cutAfterBytes = -1;  // close the connection after this many body bytes (-1: never)
    bool corruptByte = false;    // flip one byte in the middle of every file served
    int64_t faultLimit = -1;     // faults for the first N matching requests only (-1: all)
    std::string faultPattern{};  // only paths that match (see above; empty: every path)
    uint32_t seed = 1;           // for failShare
    // Answers of the wrong content: 200 with this body and type instead of the file (an error page
    // a proxy sends with a success status).
    std::optional<std::string> replaceBody = std::nullopt;
    std::string replaceType = "text/html";
    int64_t lengthChange = 0;     // the file served this many bytes shorter (<0) or longer (>0, filler sent as read)
    bool chunked = false;         // the answer without a Content-Length (chunked)
    bool endless = false;         // the file followed by filler that never ends (chunked), until the client hangs up
    double dripBytesPerSecond = 0;  // the body sent one byte at a time at this rate (0: at once)
    bool wholeFiles = false;        // ranges ignored: every file whole with 200 (chunked)
};

struct CdnRequest {
    std::string path;
    std::string query;  // "name=value" pairs joined with "&", or empty
    std::string range;  // the Range header, or empty
    int status = 0;
    bool faulted = false;
};

class CdnServer final {
public:
    CdnServer(std::string rootDir, CdnFaults faults = {});
    ~CdnServer();
    CdnServer(const CdnServer&) = delete;
    CdnServer& operator=(const CdnServer&) = delete;

    // Binds 127.0.0.1:port (0: a free port) and serves on a thread of its own. Returns the port;
    // throws std::runtime_error when the port cannot be bound.
    int Start(int port);
    void Stop();
    int Port() const { return port_; }
    std::string BaseUrl() const { return "http://127.0.0.1:" + std::to_string(port_); }

    // Every request answered so far, in arrival order.
    std::vector<CdnRequest> Requests() const;
    // Changes the faults for requests from now on.
    void SetFaults(CdnFaults faults);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    int port_ = 0;
};

}  // namespace GameRes
