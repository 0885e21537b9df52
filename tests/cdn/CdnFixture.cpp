/*
 * Runs a local CDN stack and update clients as child processes and gives tests the means to
 * publish to it, fetch from it and count what reached the edges and the origin. The CdnStack
 * constructor starts the stack and reads stack.env, from which Value() later answers, and the
 * destructor takes the stack down. Http() makes one blocking libcurl request, using the callbacks
 * at the top. ClientRun starts its players in the constructor, and Results() then collects one
 * line and one exit code from each.
 */
#include "platform/assets/Sha256.h"
#include "tests/cdn/CdnFixture.h"

#include <curl/curl.h>
#include <stdlib.h>

#include <chrono>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "platform/text/Hex.h"

namespace CdnTest {

namespace fs = std::filesystem;

namespace {

// Turns 16 random bytes into 32 hex digits. Raw bytes could contain a zero, which would cut the
// value short in setenv().
std::string RandomPassword() {
    std::random_device device;
    std::string bytes;
    for (int i = 0; i < 16; ++i) bytes += static_cast<char>(device() & 0xff);
    return Text::HexEncode(bytes);
}

// libcurl passes data without a terminating zero, so the length must come from size * count.
// Returning any other number would make it abort the transfer.
size_t AppendBody(char* data, size_t size, size_t count, void* user) {
    static_cast<std::string*>(user)->append(data, size * count);
    return size * count;
}

// Called once per header line. "Content-Length: 12\r\n" is stored as "content-length" with "12",
// so lookups do not depend on the server's spelling. The status line has no colon and is skipped,
// and a repeated header keeps its last value.
size_t AppendHeader(char* data, size_t size, size_t count, void* user) {
    std::string line(data, size * count);
    const auto colon = line.find(':');
    if (colon != std::string::npos) {
        std::string name = line.substr(0, colon);
        // The cast to unsigned char is needed because std::tolower() is undefined for negative
        // values.
        for (auto& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        std::string value = line.substr(colon + 1);
        value.erase(0, value.find_first_not_of(" \t"));
        // For a value of blanks only, find_last_not_of() gives npos, and npos + 1 is 0, so
        // everything is erased.
        value.erase(value.find_last_not_of("\r\n \t") + 1);
        (*static_cast<std::map<std::string, std::string>*>(user))[name] = value;
    }
    return size * count;
}

// Read position in a request body. The body is borrowed and must outlive the transfer.
struct Upload {
    const std::string* body;
    size_t offset = 0;
};

size_t ReadUpload(char* buffer, size_t size, size_t count, void* user) {
    auto* upload = static_cast<Upload*>(user);
    // Limits the copy to what is left of the body. At the end this gives 0, which tells libcurl
    // that the upload is complete.
    const size_t n = std::min(size * count, upload->body->size() - upload->offset);
    upload->body->copy(buffer, n, upload->offset);
    upload->offset += n;
    return n;
}

}  // namespace

CdnStack::CdnStack(const fs::path& state, const fs::path& root, int edges, const std::vector<std::string>& options)
    : state_(state), root_(root), password_(RandomPassword()) {
    ::setenv("TARMAC_PUBLISH_USER", "publisher", 1);
    ::setenv("TARMAC_PUBLISH_PASSWORD", password_.c_str(), 1);
    // The publish credentials are put into the environment before this process is started, and
    // they do not appear among its arguments.
    std::vector<std::string> argv{CDN_STACK, "up", state.string(), "--root", root.string(), "--edges",
                                  std::to_string(edges)};
    argv.insert(argv.end(), options.begin(), options.end());
    const auto up = GameResTest::RunProcess(argv);
    if (up.exitCode != 0) throw std::runtime_error("cdn-stack up failed: " + up.err);
    std::istringstream lines(AssetsTest::ReadText(state / "stack.env"));
    for (std::string line; std::getline(lines, line);) {
        // Splits at the first equals sign, so a value may contain more of them: "A=b=c" gives
        // "b=c" for A. Lines without one are skipped.
        const auto equals = line.find('=');
        if (equals != std::string::npos) env_[line.substr(0, equals)] = line.substr(equals + 1);
    }
}

CdnStack::~CdnStack() { GameResTest::RunProcess({CDN_STACK, "down", state_.string()}); }

std::string CdnStack::Value(const std::string& name) const {
    const auto it = env_.find(name);
    // Throws on an unknown name, so the failure names the missing entry and does not surface later
    // as an empty path or address.
    if (it == env_.end()) throw std::runtime_error("stack.env has no " + name);
    return it->second;
}

// Reads the whole log again on each call, so a test can compare the entries before and after a
// step.
std::vector<AccessEntry> CdnStack::AccessLog() const {
    std::vector<AccessEntry> entries;
    std::istringstream lines(AssetsTest::ReadText(Value("ORIGIN_ACCESS_LOG")));
    for (std::string line; std::getline(lines, line);) {
        std::istringstream fields(line);
        std::string client;
        AccessEntry entry;
        // The client column is read only to get past it. A line with fewer than six readable
        // fields is left out.
        if (fields >> client >> entry.edge >> entry.method >> entry.path >> entry.status >> entry.bytes)
            entries.push_back(entry);
    }
    return entries;
}

EdgeCounters CdnStack::Counters(int edge) const {
    const auto stats = GameResTest::RunProcess({CDN_STACK, "stats", state_.string(), std::to_string(edge)});
    EdgeCounters counters;
    // All four numbers must be read. A changed output format therefore throws and does not pass as
    // zero counters.
    if (stats.exitCode != 0 || std::sscanf(stats.out.c_str(), "hit=%ld miss=%ld pass=%ld backend_req=%ld", &counters.hit,
                                           &counters.miss, &counters.pass, &counters.backendRequests) != 4)
        throw std::runtime_error("cdn-stack stats failed: " + stats.err);
    return counters;
}

void CdnStack::KillEdge(int edge) {
    GameResTest::RunProcess({CDN_STACK, "kill-edge", state_.string(), std::to_string(edge)});
    // Waits until the edge no longer answers, which Http() reports as status 0, so the caller's
    // next request does not still reach it. Gives up after 200 tries with 10 ms pauses, about two
    // seconds plus the time of the requests.
    for (int i = 0; i < 200 && Http({.url = EdgeUrl(edge) + "/"}).status != 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

HttpAnswer Http(const HttpRequest& request) {
    CURL* curl = curl_easy_init();
    HttpAnswer answer;
    Upload upload{&request.body};
    curl_easy_setopt(curl, CURLOPT_URL, request.url.c_str());
    // Changes only the method word. HEAD also needs NOBODY, or libcurl would wait for a body, and
    // PUT needs UPLOAD to use the read callback.
    curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, request.method.c_str());
    if (request.method == "HEAD") curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
    if (request.method == "PUT") {
        curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
        curl_easy_setopt(curl, CURLOPT_READFUNCTION, &ReadUpload);
        curl_easy_setopt(curl, CURLOPT_READDATA, &upload);
        curl_easy_setopt(curl, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
    }
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &AppendBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &answer.body);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, &AppendHeader);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &answer.headers);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, 10L);
    if (!request.user.empty()) {
        curl_easy_setopt(curl, CURLOPT_USERNAME, request.user.c_str());
        curl_easy_setopt(curl, CURLOPT_PASSWORD, request.password.c_str());
    }
    // The "host!" prefix makes libcurl take the value as a local address or host name and not as
    // the name of a network interface.
    if (!request.fromAddress.empty()) curl_easy_setopt(curl, CURLOPT_INTERFACE, ("host!" + request.fromAddress).c_str());
    curl_slist* headers = nullptr;
    for (const auto& header : request.headers) headers = curl_slist_append(headers, header.c_str());
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    // The status is written only after a complete transfer, so a refused connection or a timeout
    // leaves its initial value. The header list must stay alive until here and is freed
    // afterwards.
    if (curl_easy_perform(curl) == CURLE_OK) curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &answer.status);
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);
    return answer;
}

// Starts all players at once and hands the apps out in turn: three players with two apps get 0, 1,
// 0. With a stagger of 50 they are told to wait 0, 50 and 100 ms. apps must not be empty, because
// its size is the divisor.
ClientRun::ClientRun(const std::vector<fs::path>& apps, const fs::path& dataRoot, int count, int staggerMs) {
    for (int i = 0; i < count; ++i) {
        const fs::path data = dataRoot / ("player" + std::to_string(i));
        fs::create_directories(data);
        children_.push_back(std::make_unique<GameResTest::Child>(std::vector<std::string>{
            UPDATE_CLIENT_EXE, "--app", apps[static_cast<size_t>(i) % apps.size()].string(), "--data", data.string(),
            "--check-content", "--timeout", "120", "--delay-ms", std::to_string(i * staggerMs)}));
    }
}

// Waits for the players in the order they were started, so result i belongs to player i.
std::vector<ClientResult> ClientRun::Results() {
    std::vector<ClientResult> results;
    for (auto& child : children_) {
        const std::string line = child->ReadLine();
        const int code = child->Wait();
        ClientResult result;
        std::istringstream fields(line);
        for (std::string field; fields >> field;) {
            const auto equals = field.find('=');
            const std::string name = field.substr(0, equals), value = field.substr(equals + 1);
            // Needs both the word and exit code 0, so a client that reports ok and then fails is
            // not counted as a success.
            if (name == "result") result.ok = value == "ok" && code == 0;
            else if (name == "version") result.version = value;
            else if (name == "content") result.content = value;
            else if (name == "files") result.files = std::stoll(value);
            else if (name == "start_ms") result.startMs = std::stoll(value);
            else if (name == "end_ms") result.endMs = std::stoll(value);
            else if (name == "error") {
                // The message may contain blanks, so it is cut from the raw line and runs to its
                // end. The 7 skips " error=", and fields after it are not parsed.
                result.error = line.substr(line.find(" error=") + 7);
                break;
            }
        }
        results.push_back(result);
    }
    return results;
}

void WriteApp(const fs::path& app, const std::string& publicPem, const std::vector<std::string>& roots) {
    AssetsTest::WriteText(app / "GameRes/GameRes.pub", publicPem);
    std::string list;
    // Only the first root comes without a leading comma, and no roots give an empty array. Roots
    // are inserted unescaped, so they must not contain quotes or backslashes.
    for (const auto& root : roots) list += (list.empty() ? "\"" : ", \"") + root + "\"";
    AssetsTest::WriteText(app / "GameConfig/ResourceServerConfig.json", "{\"cdnUrls\": [" + list + "]}\n");
}

GameResTest::ProcessResult Publish(const fs::path& cdn, const std::string& url, const std::string& publicKey,
                                   const std::vector<std::string>& extra) {
    std::vector<std::string> argv{GAMERES_EXE, "publish", cdn.string(), url, "--pub", publicKey};
    argv.insert(argv.end(), extra.begin(), extra.end());
    // Returns the exit code unchecked, so a test can also expect publishing to fail.
    return GameResTest::RunProcess(argv);
}

std::string ContentDigest(const Assets::PackageManifest& manifest) {
    std::string listing;
    // The zero byte and the newline keep the fields apart: without them "ab" + "c" and "a" + "bc"
    // would give the same listing. The digest also depends on the order of Entries().
    for (const auto& entry : manifest.Entries()) listing += entry.address + '\0' + entry.sha256 + "\n";
    return Assets::Sha256::OfBytes(listing);
}

AssetsTest::Files RandomFiles(const std::string& prefix, int count, size_t size, unsigned seed) {
    // std::mt19937 yields the same sequence for the same seed on every platform, so equal
    // arguments give equal files, and another seed gives new content under the same names.
    std::mt19937 random(seed);
    AssetsTest::Files files;
    for (int i = 0; i < count; ++i) {
        std::string bytes(size, '\0');
        for (auto& b : bytes) b = static_cast<char>(random() & 0xff);
        files[prefix + std::to_string(i) + ".bin"] = std::move(bytes);
    }
    return files;
}

}  // namespace CdnTest
