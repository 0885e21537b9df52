#pragma once
// Fixture of the CDN suites: a whole CDN started with deploy/cdn-stack (an nginx origin on
// 127.0.0.10 and Varnish edges on 127.0.0.11 and up, each on a free port, every file under the
// test's temporary folder) and stopped again, a fresh publishing password per stack, `gameres
// publish` as a child process, many update clients at once, and readers for the origin's access
// log and the edges' counters.

#include <sys/types.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "tests/gameres/GameResFixture.h"

namespace CdnTest {

struct EdgeCounters {
    int64_t hit = 0;
    int64_t miss = 0;
    int64_t pass = 0;
    int64_t backendRequests = 0;
};

// One line of the origin's access log (the "cdn" format of deploy/origin.nginx.conf.in).
struct AccessEntry {
    std::string edge;  // "edge1", ..., or "-" for a request that came from no edge
    std::string method;
    std::string path;  // without the query
    int status = 0;
    int64_t bytes = 0;
};

// An origin and `edges` edges; the origin serves `root`. Sets TARMAC_PUBLISH_USER and
// TARMAC_PUBLISH_PASSWORD in this process's environment (children inherit them) to a new
// account. Stops every server in the destructor.
class CdnStack {
public:
    CdnStack(const std::filesystem::path& state, const std::filesystem::path& root, int edges,
             const std::vector<std::string>& options = {});
    ~CdnStack();
    CdnStack(const CdnStack&) = delete;
    CdnStack& operator=(const CdnStack&) = delete;

    std::string OriginUrl() const { return Value("ORIGIN_URL"); }
    std::string EdgeUrl(int edge) const { return Value("EDGE" + std::to_string(edge) + "_URL"); }
    const std::string& Password() const { return password_; }
    const std::filesystem::path& Root() const { return root_; }

    std::vector<AccessEntry> AccessLog() const;
    EdgeCounters Counters(int edge) const;
    // SIGKILL, as a crash would; returns once the edge no longer answers.
    void KillEdge(int edge);

private:
    std::string Value(const std::string& name) const;

    std::filesystem::path state_;
    std::filesystem::path root_;
    std::map<std::string, std::string> env_;
    std::string password_;
};

struct HttpAnswer {
    long status = 0;
    std::map<std::string, std::string> headers;  // lower-case names
    std::string body;
};

struct HttpRequest {
    std::string method = "GET";
    std::string url{};
    std::string body{};                  // sent with PUT
    std::vector<std::string> headers{};  // "Name: value"
    std::string user{};                  // basic authentication when not empty
    std::string password{};
    std::string fromAddress{};           // local address to send from, e.g. "127.0.0.2"
};

HttpAnswer Http(const HttpRequest& request);

struct ClientResult {
    bool ok = false;
    std::string version;
    std::string content;
    std::string error;
    int64_t files = 0;
    long long startMs = 0;
    long long endMs = 0;
};

// Update clients started at once, one process and data folder each; client i uses app folder
// apps[i % apps.size()] and waits i * staggerMs before it starts.
class ClientRun {
public:
    ClientRun(const std::vector<std::filesystem::path>& apps, const std::filesystem::path& dataRoot, int count,
              int staggerMs = 0);
    // Waits for every client.
    std::vector<ClientResult> Results();

private:
    std::vector<std::unique_ptr<GameResTest::Child>> children_;
};

// A packaged files folder with the public key (no built-in version) and a launch file listing
// `roots` as the CDN roots, in order.
void WriteApp(const std::filesystem::path& app, const std::string& publicPem, const std::vector<std::string>& roots);

// `gameres publish <cdn> <url> --pub <key> <extra...>`.
GameResTest::ProcessResult Publish(const std::filesystem::path& cdn, const std::string& url, const std::string& publicKey,
                                   const std::vector<std::string>& extra = {});

// The digest the update client reports for a correctly loaded version (see UpdateClient.cpp).
std::string ContentDigest(const Assets::PackageManifest& manifest);

// `count` files of `size` pseudo-random bytes each ("<prefix><i>.bin"), different for each seed.
AssetsTest::Files RandomFiles(const std::string& prefix, int count, size_t size, unsigned seed);

}  // namespace CdnTest
