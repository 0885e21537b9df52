// WebRequest: results of GETs against loopback servers and local files, input checks, and the
// hand-off of completions to the main thread.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/evp.h>
#include <openssl/x509.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cmath>
#include <fstream>
#include <thread>
#include <limits>
#include <string>
#include <vector>

#include "platform/engine/CurlOptions.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Routine.h"
#include "platform/engine/Time.h"
#include "tests/engine/web/TempFolder.h"
#include "tests/engine/web/WebTestSupport.h"
#include "tests/support/ProcessMemory.h"

namespace {

using Engine::WebRequest;
using TestSupport::StepUntil;
using TestSupport::LoopbackServer;

// Runs WebRequest::Get against httplib servers started inside each test, which mostly share one
// table of routes, and compares the finished request with what the route sent. A request changes
// only while frames are stepped, so each test starts its requests, steps frames until IsDone, and
// only then reads status, error text and body. Handlers run off the test's thread, so state they
// share with a test is constant or atomic. One test drives libcurl directly to check the shared
// option set by itself, and a component with a coroutine records the frame in which a completion
// becomes visible. The fixture shuts WebRequest down before the engine's own teardown.
class WebRequestTest : public WebTest::WebFixture {};

// Built on first use and then shared by the "/chunked" handler and the test that compares against
// it; initialisation of a local static is thread-safe, so either thread may come first.
const std::string& ChunkedBody() {
    static const std::string body = [] {
        std::string bytes(300000, '\0');
        // The pattern repeats every 251 bytes, which does not divide the 10,000-byte pieces: byte
        // 0 is 0, but byte 10,000 is 70000 % 251 = 222. Lost or swapped pieces therefore change
        // the result, where a uniform filler would hide them.
        for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7 % 251);
        return bytes;
    }();
    return body;
}

// Installs the routes on a server before it serves. Handlers capture nothing from the tests, so
// one table fits every server that is given it.
void Routes(httplib::Server& server) {
    server.Get("/hello", [](const httplib::Request&, httplib::Response& res) { res.set_content("hi", "text/plain"); });
    server.Get("/missing", [](const httplib::Request&, httplib::Response& res) {
        res.status = 404;
        res.set_content("no such page", "text/plain");
    });
    server.Get("/broken", [](const httplib::Request&, httplib::Response& res) {
        res.status = 500;
        res.set_content("oops", "text/plain");
    });
    server.Get("/echo-header", [](const httplib::Request& req, httplib::Response& res) {
        // The bar keeps the two values apart: a header that did not arrive reads as an empty
        // string, so losing X-Other would give "yes|" instead of "yes|42".
        res.set_content(req.get_header_value("X-Tarmac-Test") + "|" + req.get_header_value("X-Other"), "text/plain");
    });
    // The number in the path comes back in the body, /n/17 answering "body-17", so an answer
    // delivered to the wrong request is noticed.
    server.Get(R"(/n/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
        res.set_content("body-" + std::string(req.matches[1]), "text/plain");
    });
    server.Get("/redirect", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/hello"); });
    server.Get("/redirect-to-file", [](const httplib::Request&, httplib::Response& res) {
        res.set_redirect("file:///etc/passwd");
    });
    // Redirects to itself, so only the client's own limit on redirects can end it.
    server.Get("/loop", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/loop"); });
    server.Get("/sized", [](const httplib::Request&, httplib::Response& res) {
        res.set_content(std::string(100000, 'x'), "application/octet-stream");
    });
    // A body without a length that never ends (until the client hangs up or the server stops).
    server.Get("/endless", [](const httplib::Request&, httplib::Response& res) {
        res.set_chunked_content_provider("text/plain", [](size_t, httplib::DataSink& sink) {
            static const std::string block(64 * 1024, 'y');
            // A failed write returns false, which makes httplib stop calling the provider;
            // sink.done() is not called, so the body has no regular end.
            return sink.write(block.data(), block.size());
        });
    });
    // A finite body without a length: 300,000 patterned bytes in pieces of 10,000.
    server.Get("/chunked", [](const httplib::Request&, httplib::Response& res) {
        res.set_chunked_content_provider("application/octet-stream", [](size_t offset, httplib::DataSink& sink) {
            // httplib passes the number of bytes sent so far as the offset. After 30 pieces it is
            // 300,000, and done() then writes the end of the chunked body.
            if (offset >= ChunkedBody().size()) {
                sink.done();
                return true;
            }
            return sink.write(ChunkedBody().data() + offset, std::min<size_t>(10000, ChunkedBody().size() - offset));
        });
    });
    // A chain: /hop/N redirects to /hop/N-1, /hop/0 answers.
    server.Get(R"(/hop/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
        // The route pattern admits only digits, so stoi has a number to read. /hop/2 leads to
        // /hop/1 and then /hop/0, so N in the address is exactly the number of redirects.
        const int n = std::stoi(req.matches[1]);
        if (n == 0) res.set_content("landed", "text/plain");
        else res.set_redirect("/hop/" + std::to_string(n - 1));
    });
}

TEST_F(WebRequestTest, GetDeliversBodyStatusAndAddress) {
    LoopbackServer server(Routes);
    auto request = WebRequest::Get(server.Url("/hello"));
    // Holds even if the server has already answered, because no frame has run since Get.
    EXPECT_FALSE(request->IsDone());
    ASSERT_TRUE(Finish(request));
    EXPECT_TRUE(request->Succeeded());
    EXPECT_EQ(request->Status(), 200);
    EXPECT_EQ(request->Error(), "");
    EXPECT_FALSE(request->IsTimeout());
    EXPECT_EQ(request->Text(), "hi");
    EXPECT_EQ(request->Bytes(), (std::vector<std::uint8_t>{'h', 'i'}));
    EXPECT_EQ(request->Url(), server.Url("/hello"));
}

TEST_F(WebRequestTest, ErrorStatusIsAFailureThatKeepsStatusAndBody) {
    LoopbackServer server(Routes);
    struct Case {
        const char* path;
        int status;
        const char* error;
        const char* body;
    };
    // A null body means the text is not compared: for the unrouted path httplib writes the 404
    // itself. The error text carries the status, while the server's own words stay readable
    // through Text().
    for (const Case& c : {Case{"/missing", 404, "HTTP 404", "no such page"}, Case{"/broken", 500, "HTTP 500", "oops"},
                          Case{"/not-routed", 404, "HTTP 404", nullptr}}) {
        SCOPED_TRACE(c.path);
        auto request = WebRequest::Get(server.Url(c.path));
        ASSERT_TRUE(Finish(request));
        EXPECT_FALSE(request->Succeeded());
        EXPECT_EQ(request->Status(), c.status);
        EXPECT_EQ(request->Error(), c.error);
        EXPECT_FALSE(request->IsTimeout());
        if (c.body) {
            EXPECT_EQ(request->Text(), c.body);
        }
    }
}

TEST_F(WebRequestTest, SendsTheGivenHeaders) {
    LoopbackServer server(Routes);
    // The second argument is the timeout in seconds; each header is one complete "Name: value"
    // line.
    auto request = WebRequest::Get(server.Url("/echo-header"), 5.0, {"X-Tarmac-Test: yes", "X-Other: 42"});
    ASSERT_TRUE(Finish(request));
    EXPECT_TRUE(request->Succeeded()) << request->Error();
    EXPECT_EQ(request->Text(), "yes|42");
}

TEST_F(WebRequestTest, FollowsRedirectsToHttpButNeverOntoLocalFiles) {
    LoopbackServer server(Routes);
    // All three are started before the first wait, so they are in flight together, and the frames
    // stepped for one may deliver the others as well.
    auto followed = WebRequest::Get(server.Url("/redirect"));
    auto refused = WebRequest::Get(server.Url("/redirect-to-file"));
    auto loop = WebRequest::Get(server.Url("/loop"));
    ASSERT_TRUE(Finish(followed));
    ASSERT_TRUE(Finish(refused));
    ASSERT_TRUE(Finish(loop));
    EXPECT_TRUE(followed->Succeeded()) << followed->Error();
    EXPECT_EQ(followed->Text(), "hi");
    EXPECT_FALSE(refused->Succeeded());
    EXPECT_NE(refused->Error().find("the redirect to file:///etc/passwd was refused"), std::string::npos)
        << refused->Error();
    // "root:" is how the account file normally begins, so its absence shows that none of the
    // file's content leaked into the body beside the error.
    EXPECT_EQ(refused->Text().find("root:"), std::string::npos);
    EXPECT_FALSE(loop->Succeeded());
    EXPECT_NE(loop->Error().find("redirect"), std::string::npos) << loop->Error();
}

// The body limit: an answer that announces more is refused before its body arrives, one without
// a length (endless) as soon as it passes the limit, so memory stays bounded either way.
TEST_F(WebRequestTest, BodiesOverTheLimitAreRefusedWithTheLimitNamed) {
    LoopbackServer server(Routes);
    // Baseline for the growth check at the end, taken before the first request so that all four
    // bodies count towards it.
    const uint64_t peakBefore = TestSupport::PeakResidentBytes();
    // The error column is read only for cases that fail. "/sized" is 100,000 bytes long, so a
    // limit of 65536 refuses it while a limit of 100000 accepts it: the limit itself is still
    // allowed.
    struct Case {
        const char* label;
        std::string path;
        std::uint64_t limit;
        bool succeeds;
        const char* error;
    } cases[] = {
        {"announced over the limit", "/sized", 65536, false, "limit of 65536 bytes"},
        {"exactly the limit", "/sized", 100000, true, ""},
        {"endless body", "/endless", 65536, false, "limit of 65536 bytes"},
        {"endless body, default limit", "/endless", WebRequest::DefaultMaxBodyBytes, false, "limit of 67108864 bytes"},
    };
    for (const auto& c : cases) {
        // The request may take 20 seconds and Finish waits 30, so a stalled transfer would end as
        // a timeout of the request, which the IsTimeout check below tells apart from a refusal for
        // size.
        auto request = WebRequest::Get(server.Url(c.path), 20.0, {}, c.limit);
        ASSERT_TRUE(Finish(request, 30)) << c.label;
        EXPECT_EQ(request->Succeeded(), c.succeeds) << c.label << ": " << request->Error();
        if (c.succeeds) {
            EXPECT_EQ(request->Bytes().size(), 100000u) << c.label;
            continue;
        }
        // The prefix marks the kind of failure and the second check finds the number in force: 64
        // * 1024 * 1024 = 67108864 for the default limit.
        EXPECT_TRUE(request->Error().starts_with(WebRequest::TooLargePrefix)) << c.label << ": " << request->Error();
        EXPECT_NE(request->Error().find(c.error), std::string::npos) << c.label << ": " << request->Error();
        EXPECT_TRUE(request->Bytes().empty()) << c.label << ": nothing of a refused body is handed out";
        EXPECT_FALSE(request->IsTimeout()) << c.label;
    }
    // The default limit held the endless body to 64 MiB (plus the vector's growth); the wider
    // bound under a sanitizer is still passed many times over by an unbounded body.
    EXPECT_LT(TestSupport::PeakResidentBytes() - peakBefore, TestSupport::MemoryBound(uint64_t{200} << 20));
}

// A body without a length is kept in pieces while it arrives: it is handed out whole, in order.
TEST_F(WebRequestTest, ABodyWithoutALengthComesWholeAndInOrder) {
    LoopbackServer server(Routes);
    // The second limit equals the body's length. With no length announced the size is known only
    // as pieces arrive, so this catches a check that refuses on reaching the limit instead of on
    // passing it.
    for (const std::uint64_t limit : {WebRequest::DefaultMaxBodyBytes, std::uint64_t{300000}}) {
        auto request = WebRequest::Get(server.Url("/chunked"), 20.0, {}, limit);
        ASSERT_TRUE(Finish(request, 30));
        ASSERT_TRUE(request->Succeeded()) << request->Error();
        EXPECT_EQ(std::string(request->Bytes().begin(), request->Bytes().end()), ChunkedBody()) << "limit " << limit;
    }
}

// The one option set that web requests and the package downloads both start from: a chain of
// exactly MaxRedirects is followed, one more fails, and a redirect never reaches a local file.
TEST_F(WebRequestTest, SharedCurlSafetyOptionsLimitRedirectsAndTheirProtocols) {
    LoopbackServer server(Routes);
    // Taken from the constant, so the hop counts below move along when the limit is changed.
    const long limit = Engine::CurlOptions::MaxRedirects;
    // libcurl's global setup has to come before the first easy handle, and no WebRequest has been
    // made yet in this test that could have done it.
    ASSERT_TRUE(Engine::CurlOptions::GlobalInit());
    struct Case {
        std::string path;
        CURLcode code;
    };
    // If the limit were 5, /hop/5 would redirect five times and land on /hop/0, while /hop/6 would
    // need a sixth redirect and fail.
    for (const Case& c : {Case{"/hop/" + std::to_string(limit), CURLE_OK},
                          Case{"/hop/" + std::to_string(limit + 1), CURLE_TOO_MANY_REDIRECTS},
                          Case{"/redirect-to-file", CURLE_UNSUPPORTED_PROTOCOL}}) {
        SCOPED_TRACE(c.path);
        // A bare handle without WebRequest around it, so the result codes come from libcurl acting
        // on the options of ApplySafety.
        CURL* easy = curl_easy_init();
        ASSERT_NE(easy, nullptr);
        std::string body;
        const std::string url = server.Url(c.path);
        curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
        Engine::CurlOptions::ApplySafety(easy);
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, &body);
        // The plus turns the lambda into a plain function pointer; curl_easy_setopt is variadic
        // and would otherwise be passed the closure object. Returning less than size * count would
        // make libcurl abort the transfer with a write error.
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, +[](char* data, size_t size, size_t count, void* user) {
            static_cast<std::string*>(user)->append(data, size * count);
            return size * count;
        });
        EXPECT_EQ(curl_easy_perform(easy), c.code);
        if (c.code == CURLE_OK) {
            EXPECT_EQ(body, "landed");
        }
        EXPECT_EQ(body.find("root:"), std::string::npos);
        curl_easy_cleanup(easy);
    }

    // Web requests use that set.
    auto atLimit = WebRequest::Get(server.Url("/hop/" + std::to_string(limit)));
    // Repeats both edges through WebRequest, which would show if it stopped applying the shared
    // options or overrode the redirect limit.
    auto overLimit = WebRequest::Get(server.Url("/hop/" + std::to_string(limit + 1)));
    ASSERT_TRUE(Finish(atLimit));
    ASSERT_TRUE(Finish(overLimit));
    EXPECT_EQ(atLimit->Text(), "landed");
    EXPECT_FALSE(overLimit->Succeeded());
}

TEST_F(WebRequestTest, SchemeIsCaseInsensitive) {
    LoopbackServer server(Routes);
    // The address is put together by hand to get the scheme in capitals.
    auto request = WebRequest::Get("HTTP://127.0.0.1:" + std::to_string(server.Port()) + "/hello");
    ASSERT_TRUE(Finish(request));
    EXPECT_TRUE(request->Succeeded()) << request->Error();
    EXPECT_EQ(request->Text(), "hi");
}

// Each case spoils one input and expects the message to quote it, with control bytes written out
// as \x0a or \x00 so that they cannot break up the text. All failures must look alike to a caller:
// no exception from Get, not done until a frame has run, status 0 and the address unchanged.
TEST_F(WebRequestTest, BadInputFailsThroughTheCompletionPathWithAMessageNamingIt) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        std::string url;
        std::optional<double> timeout;
        std::vector<std::string> headers;
        std::string expected;  // a part of the error text
    };
    // An empty timeout leaves the choice to Get. The address with a zero byte gives its length,
    // 11, because a string built from the bare literal would end at that byte. Port 99999 is
    // beyond the 65535 a port can hold, and the header containing a line break would otherwise go
    // out as two headers.
    const std::vector<Case> cases = {
        {"", {}, {}, "The address is empty."},
        {"ftp://example.com/file", {}, {}, "'ftp://example.com/file' has the unsupported scheme 'ftp'"},
        {"gopher://example.com/", {}, {}, "unsupported scheme 'gopher'"},
        {"example.com/no-scheme", {}, {}, "'example.com/no-scheme' has no scheme"},
        {"://nothing", {}, {}, "'://nothing' has no scheme"},
        {"http://exa mple.com/", {}, {}, "'http://exa mple.com/' contains a space"},
        {std::string("http://a\nb/"), {}, {}, "'http://a\\x0ab/' contains a space or a control character"},
        {std::string("http://a\0b/", 11), {}, {}, "'http://a\\x00b/' contains"},
        {"http://[::1/", {}, {}, "'http://[::1/' is malformed"},
        {"http://127.0.0.1:99999/", {}, {}, "'http://127.0.0.1:99999/' is malformed"},
        // A relative folder after file:// reads as a host name; only absolute paths are files.
        {"file://StreamingAssets/Hotfix/hotfix_list.txt", {}, {}, "'file://StreamingAssets/Hotfix/hotfix_list.txt' is malformed"},
        {"http://127.0.0.1/", 0.0, {}, "The timeout must be a positive number of seconds, not 0."},
        {"http://127.0.0.1/", -1.5, {}, "not -1.5."},
        {"http://127.0.0.1/", nan, {}, "not nan."},
        {"http://127.0.0.1/", inf, {}, "not inf."},
        {"http://127.0.0.1/", {}, {"X-A: 1\r\nX-B: 2"}, "header 'X-A: 1\\x0d\\x0aX-B: 2' is not one \"Name: value\" line"},
        {"http://127.0.0.1/", {}, {"NoColon"}, "header 'NoColon'"},
        {"http://127.0.0.1/", {}, {": no name"}, "header ': no name'"},
        {"http://127.0.0.1/", {}, {"Bad Name: x"}, "header 'Bad Name: x'"},
    };
    for (const Case& c : cases) {
        // Traced by the expected text, since many cases share the same address and one address is
        // empty.
        SCOPED_TRACE(c.expected);
        std::shared_ptr<WebRequest> request;
        ASSERT_NO_THROW(request = WebRequest::Get(c.url, c.timeout, c.headers));
        // Even a request that fails at once completes in step 4 of the next frame, as any other.
        EXPECT_FALSE(request->IsDone());
        // Exactly one frame, unlike Finish, which steps as many as it needs: a bad input must not
        // take longer than this to be reported.
        Engine::FrameLoop::Step();
        ASSERT_TRUE(request->IsDone());
        EXPECT_FALSE(request->Succeeded());
        EXPECT_EQ(request->Status(), 0);
        EXPECT_FALSE(request->IsTimeout());
        EXPECT_NE(request->Error().find(c.expected), std::string::npos) << request->Error();
        EXPECT_EQ(request->Url(), c.url);
    }
}

TEST_F(WebRequestTest, LongBadAddressIsShortenedInTheMessage) {
    // The address is 5,006 characters long. The message must stay under 400, and the dots before
    // the closing quote show where it was cut.
    std::string url = "ftp://" + std::string(5000, 'a');
    auto request = WebRequest::Get(url);
    ASSERT_TRUE(Finish(request));
    EXPECT_FALSE(request->Succeeded());
    EXPECT_LT(request->Error().size(), 400u);
    EXPECT_NE(request->Error().find("aaa...'"), std::string::npos) << request->Error();
}

TEST_F(WebRequestTest, RefusedConnectionIsATransportFailure) {
    // A port that was free a moment ago and has no listener now.
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    // Zeroed, so the port is 0 and bind lets the system pick a free one; getsockname then reads
    // back which. listen is not called, so a connection to that port finds nobody accepting.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    socklen_t length = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(fd);
    // The system stores the port in network byte order, so it is converted before it goes into the
    // address.
    auto request = WebRequest::Get("http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/", 5.0);
    ASSERT_TRUE(Finish(request));
    EXPECT_FALSE(request->Succeeded());
    EXPECT_FALSE(request->IsTimeout());
    // No HTTP answer arrived, so there is no status; only the error text tells what happened.
    EXPECT_EQ(request->Status(), 0);
    EXPECT_NE(request->Error().find("connect"), std::string::npos) << request->Error();
}

TEST_F(WebRequestTest, FileAddresses) {
    WebTest::TempFolder folder;
    // The explicit length of 16 keeps the zero byte and what follows it; without it the string
    // would end after the 9 bytes of "line one\n". The \x01 and \xff bytes check that content is
    // passed on as raw bytes.
    const std::string bytes("line one\n\0\x01\xff end", 16);
    // The unnamed stream is destroyed at the end of the statement, which flushes and closes the
    // file before a request reads it.
    std::ofstream(folder / "data.bin", std::ios::binary) << bytes;
    std::ofstream(folder / "with space.txt") << "spaced";
    std::filesystem::create_directory(folder.Path() / "sub");
    const std::string root = "file://" + folder.Path().string();

    auto existing = WebRequest::Get(root + "/data.bin");
    auto encoded = WebRequest::Get(root + "/with%20space.txt");
    auto missing = WebRequest::Get(root + "/absent.bin");
    auto directory = WebRequest::Get(root + "/sub");
    for (auto* request : {&existing, &encoded, &missing, &directory}) ASSERT_TRUE(Finish(*request));

    EXPECT_TRUE(existing->Succeeded()) << existing->Error();
    // A file has no HTTP status, so 0 goes with success here as well as with failure; callers have
    // to ask Succeeded().
    EXPECT_EQ(existing->Status(), 0);
    EXPECT_EQ(existing->Text(), bytes);
    EXPECT_TRUE(encoded->Succeeded()) << encoded->Error();
    EXPECT_EQ(encoded->Text(), "spaced");

    EXPECT_FALSE(missing->Succeeded());
    EXPECT_EQ(missing->Status(), 0);
    EXPECT_NE(missing->Error().find("absent.bin"), std::string::npos) << missing->Error();
    EXPECT_TRUE(missing->Bytes().empty());

    EXPECT_FALSE(directory->Succeeded());
    EXPECT_NE(directory->Error().find("names a folder"), std::string::npos) << directory->Error();
}

// The whole body goes through while no frame runs; the outcome waits in the main thread's queue
// (the request still not done when its frame begins) and that one frame delivers it.
TEST_F(WebRequestTest, TransferRunsWithoutFramesAndTheNextFrameDeliversIt) {
    // Declared before the server, whose handlers refer to it, so it is destroyed after the server.
    WebTest::WrittenAnswers answers{.body = std::string(256 * 1024, 'z')};
    LoopbackServer server([&](httplib::Server& s) { answers.Routes(s); });
    std::shared_ptr<WebRequest> request;
    // Starts as true so that the check below also fails if the callback never ran.
    bool doneWhenItsFrameBegan = true;
    // The callback is posted before the request is made, so it runs ahead of the outcome in the
    // same frame. It captures the variable by reference because the helper assigns the request
    // only after posting.
    ASSERT_TRUE(StepWithOutcomePostedWithin(answers, server.Root(), request,
                                            [&] { doneWhenItsFrameBegan = request->IsDone(); }));
    EXPECT_FALSE(doneWhenItsFrameBegan) << "results only change on the main thread";
    ASSERT_TRUE(request->IsDone());
    EXPECT_TRUE(request->Succeeded()) << request->Error();
    EXPECT_EQ(request->Bytes().size(), answers.body.size());
}

// Records in which frame each Update saw the request done, and where the awaiting routine resumed.
class Watcher : public Engine::Component {
public:
    // Must be set before the first frame, since Update reads it without checking for null.
    std::shared_ptr<WebRequest> request;
    std::vector<std::pair<int64_t, bool>> updates;
    // -1 means not yet resumed; the test steps frames until it is 0 or more.
    int64_t resumedFrame = -1;
    bool doneWhenResumed = false;

    // The copy lives in the coroutine's own frame and keeps the request alive while the routine is
    // suspended, whatever happens to the member meanwhile.
    Engine::Routine Await() {
        auto held = request;
        co_await held;
        resumedFrame = Engine::Time::FrameCount();
        doneWhenResumed = held->IsDone();
    }

protected:
    void Update() override { updates.emplace_back(Engine::Time::FrameCount(), request->IsDone()); }
};

TEST_F(WebRequestTest, CompletionResumesTheAwaitingRoutineInStepFourOfTheFrameThatDeliversIt) {
    LoopbackServer server(Routes);
    auto object = Engine::GameObject::Create("watcher");
    auto& watcher = object->AddComponent<Watcher>();
    // Assigned before Await is called, because the routine takes its copy from this member.
    watcher.request = WebRequest::Get(server.Url("/hello"));
    watcher.StartRoutine(watcher.Await());
    ASSERT_TRUE(StepUntil([&] { return watcher.resumedFrame >= 0; }));
    // One frame more, so that there can be an Update after the resuming one to compare with.
    Engine::FrameLoop::Step();

    EXPECT_TRUE(watcher.doneWhenResumed);
    EXPECT_TRUE(watcher.request->Succeeded());
    // Step 3 of the resuming frame still saw the request running; the next frame's saw it done.
    bool checked = false;
    // If the routine resumed in frame 7, the entries up to and including 7 must say false and
    // those from 8 on true.
    for (auto [frame, done] : watcher.updates) {
        if (frame < watcher.resumedFrame) {
            EXPECT_FALSE(done) << "frame " << frame;
        }
        if (frame == watcher.resumedFrame) {
            EXPECT_FALSE(done);
            // Without this flag the test would pass even if no Update had been recorded in the
            // resuming frame, the one that matters most.
            checked = true;
        }
        if (frame > watcher.resumedFrame) {
            EXPECT_TRUE(done) << "frame " << frame;
        }
    }
    EXPECT_TRUE(checked);
}

TEST_F(WebRequestTest, HundredConcurrentGetsAllFinish) {
    LoopbackServer server(Routes);
    std::vector<std::shared_ptr<WebRequest>> requests;
    // Each request may take 30 seconds and the wait below 60, so a slow one ends with its own
    // error rather than failing the wait without a reason.
    for (int i = 0; i < 100; ++i) requests.push_back(WebRequest::Get(server.Url("/n/" + std::to_string(i)), 30.0));
    ASSERT_TRUE(StepUntil(
        [&] {
            // One unfinished request is enough to keep stepping; requests are not expected to
            // finish in the order they were made.
            for (auto& r : requests)
                if (!r->IsDone()) return false;
            return true;
        },
        60));
    for (int i = 0; i < 100; ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(requests[i]->Succeeded()) << requests[i]->Error();
        EXPECT_EQ(requests[i]->Text(), "body-" + std::to_string(i));
    }
}

// A self-signed certificate that no trust store knows.
struct SelfSigned {
    // Member initialisers run before the constructor's body, so the key and the empty certificate
    // exist when it fills them in.
    EVP_PKEY* key = EVP_EC_gen("P-256");
    X509* cert = X509_new();
    SelfSigned() {
        ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
        // Valid from a minute ago until an hour from now, so a rejection cannot be put down to the
        // dates.
        X509_gmtime_adj(X509_getm_notBefore(cert), -60);
        X509_gmtime_adj(X509_getm_notAfter(cert), 3600);
        X509_set_pubkey(cert, key);
        X509_NAME* name = X509_get_subject_name(cert);
        // The name is the host the test connects to. The first -1 has OpenSSL measure the text,
        // and the second appends the entry at the end.
        X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1,
                                   -1, 0);
        // Issuer and subject being equal is what makes the certificate self-signed.
        X509_set_issuer_name(cert, name);
        // Signing comes last because the signature covers the fields set above; changing one
        // afterwards would invalidate it.
        X509_sign(cert, key, EVP_sha256());
    }
    // X509_set_pubkey takes its own reference to the key, so certificate and key are each released
    // here.
    ~SelfSigned() {
        X509_free(cert);
        EVP_PKEY_free(key);
    }
};

TEST_F(WebRequestTest, HttpsRejectsAnUntrustedCertificate) {
    SelfSigned identity;
    // Atomic because the handler counts on a server thread while the test reads it on its own.
    std::atomic<int> served{0};
    LoopbackServer server(
        [&](httplib::Server& s) {
            s.Get("/secret", [&](const httplib::Request&, httplib::Response& res) {
                ++served;
                res.set_content("secret", "text/plain");
            });
        },
        {.server = std::make_unique<httplib::SSLServer>(identity.cert, identity.key), .scheme = "https"});
    auto request = WebRequest::Get(server.Url("/secret"), 10.0);
    ASSERT_TRUE(Finish(request));
    EXPECT_FALSE(request->Succeeded());
    EXPECT_NE(request->Error().find("certificate"), std::string::npos) << request->Error();
    EXPECT_EQ(request->Text(), "");
    // The handler did not run, so the client broke off during the TLS handshake, before it sent
    // the request: neither the path nor any headers went to the unverified server.
    EXPECT_EQ(served.load(), 0);
}

}  // namespace
