// WebRequest lifetime on the network thread: timeouts while frames go on, cancellation when the
// last owner lets go, abandoned routines, and shutting the thread down.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/engine/GameObject.h"
#include "platform/engine/Routine.h"
#include "platform/engine/Time.h"
#include "tests/engine/web/WebTestSupport.h"

namespace {

using Engine::WebRequest;
using TestSupport::StepUntil;
using TestSupport::LoopbackServer;

class WebRequestCancelTest : public WebTest::WebFixture {};

// A server that sends an endless body slowly and notes when the client hangs up.
struct SlowStream {
    std::atomic<int> started{0};
    std::atomic<int> hungUp{0};
    std::atomic<int> served{0};

    void Routes(httplib::Server& server) {
        server.Get("/stream", [this](const httplib::Request&, httplib::Response& res) {
            res.set_chunked_content_provider(
                "application/octet-stream",
                [this](size_t, httplib::DataSink& sink) {
                    ++started;
                    std::string chunk(4096, 'x');
                    if (!sink.write(chunk.data(), chunk.size())) return false;
                    std::this_thread::sleep_for(std::chrono::milliseconds(5));
                    return true;
                },
                [this](bool success) {
                    if (!success) ++hungUp;
                });
        });
        server.Get("/hello", [this](const httplib::Request&, httplib::Response& res) {
            ++served;
            res.set_content("hi", "text/plain");
        });
    }
};

// A socket that takes connections into its backlog and never answers them.
class SilentServer {
public:
    SilentServer() {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(fd_, 16) != 0)
            throw std::runtime_error("cannot listen on a loopback port");
        socklen_t length = sizeof address;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
    }
    ~SilentServer() { ::close(fd_); }
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/never"; }

private:
    int fd_ = -1;
    int port_ = 0;
};

double SecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The transfer library counts a timeout in whole milliseconds; when it looks often (bytes
// arriving, a request added) it may end a request up to one millisecond before its time.
constexpr double TimeoutGrain = 0.001;

// Each request's own timeout ends it: never before its time, and a request given a longer one is
// still waiting when the shorter one has failed (to the library's millisecond). (No upper bound in
// seconds: how late a timeout is seen depends on the machine's load.)
TEST_F(WebRequestCancelTest, TimeoutAgainstASilentServerFailsAfterItsOwnTimeWhileFramesStep) {
    SilentServer silent;
    const int64_t framesBefore = Engine::Time::FrameCount();
    const auto start = std::chrono::steady_clock::now();
    auto request = WebRequest::Get(silent.Url(), 1.0);
    auto longer = WebRequest::Get(silent.Url(), 4.0);
    ASSERT_TRUE(Finish(request, 20));
    const double elapsed = SecondsSince(start);
    const int64_t frames = Engine::Time::FrameCount() - framesBefore;

    EXPECT_GE(elapsed, 1.0 - TimeoutGrain);
    // Seen late under load, the shorter timeout may come after the longer one's own time: the
    // longer request is then done by right. Before its time it must still be waiting.
    EXPECT_TRUE(!longer->IsDone() || SecondsSince(start) >= 4.0 - TimeoutGrain)
        << "the request ended by another's timeout, after " << elapsed << " s";
    EXPECT_GT(frames, 100) << "frames must keep stepping while the request waits";
    EXPECT_FALSE(request->Succeeded());
    EXPECT_TRUE(request->IsTimeout());
    EXPECT_EQ(request->Status(), 0);
    EXPECT_NE(request->Error(), "");

    ASSERT_TRUE(Finish(longer, 20));
    EXPECT_GE(SecondsSince(start), 4.0 - TimeoutGrain);
    EXPECT_TRUE(longer->IsTimeout());
}

TEST_F(WebRequestCancelTest, TimeoutBoundsTheWholeRequestEvenWhileBytesKeepComing) {
    SlowStream stream;
    LoopbackServer server([&](httplib::Server& s) { stream.Routes(s); });
    const auto start = std::chrono::steady_clock::now();
    auto request = WebRequest::Get(server.Url("/stream"), 0.5);
    auto longer = WebRequest::Get(server.Url("/stream"), 3.0);
    ASSERT_TRUE(Finish(request, 20)) << "an endless body ends only by the timeout";
    EXPECT_GE(SecondsSince(start), 0.5 - TimeoutGrain);
    EXPECT_TRUE(!longer->IsDone() || SecondsSince(start) >= 3.0 - TimeoutGrain) << "the request ended by another's timeout";
    EXPECT_TRUE(request->IsTimeout());
    EXPECT_FALSE(request->Succeeded());
    EXPECT_EQ(request->Status(), 200) << "the status line had arrived";
    EXPECT_FALSE(request->Bytes().empty());
    EXPECT_TRUE(WaitFor([&] { return stream.hungUp.load() == 1; }, 5));

    ASSERT_TRUE(Finish(longer, 20));
    EXPECT_GE(SecondsSince(start), 3.0 - TimeoutGrain);
    EXPECT_TRUE(longer->IsTimeout());
    EXPECT_TRUE(WaitFor([&] { return stream.hungUp.load() == 2; }, 5));
}

TEST_F(WebRequestCancelTest, ReleasingTheLastOwnerCancelsOnTheNetworkThreadWithoutFrames) {
    SlowStream stream;
    LoopbackServer server([&](httplib::Server& s) { stream.Routes(s); });
    auto request = WebRequest::Get(server.Url("/stream"));
    ASSERT_TRUE(WaitFor([&] { return stream.started.load() >= 3; })) << "the body never started";
    EXPECT_FALSE(request->IsDone());

    std::weak_ptr<WebRequest> watch = request;
    request.reset();
    EXPECT_TRUE(watch.expired());
    // No frame is stepped: the network thread alone drops the transfer and its connection.
    EXPECT_TRUE(WaitFor([&] { return stream.hungUp.load() == 1; }, 5)) << "the server never saw the connection close";

    // Nothing arrives later, and the thread goes on serving new requests.
    Engine::FrameLoop::Step(5);
    auto next = WebRequest::Get(server.Url("/hello"));
    ASSERT_TRUE(Finish(next));
    EXPECT_TRUE(next->Succeeded()) << next->Error();
}

// Released at the start of the frame whose queue already holds its outcome: nothing is delivered.
TEST_F(WebRequestCancelTest, OutcomeOfARequestReleasedAfterItWasPostedIsDropped) {
    WebTest::WrittenAnswers answers{.body = "hi"};
    LoopbackServer server([&](httplib::Server& s) { answers.Routes(s); });
    bool delivered = false;
    std::shared_ptr<WebRequest> request;
    ASSERT_TRUE(StepWithOutcomePostedWithin(answers, server.Root(), request, [&] {
        EXPECT_FALSE(request->IsDone());
        request->OnCompleted([&] { delivered = true; });
        request.reset();
    }));
    Engine::FrameLoop::Step(3);  // nothing posted later finds an owner either
    EXPECT_FALSE(delivered);
}

class Waiter : public Engine::Component {
public:
    std::string url;
    bool* resumed = nullptr;  // outlives the component, which is freed at the end of its frame

    Engine::Routine Download() {
        auto request = WebRequest::Get(url);
        co_await request;
        *resumed = true;
    }
};

TEST_F(WebRequestCancelTest, DestroyingTheComponentOfAWaitingRoutineCancelsItsRequest) {
    SlowStream stream;
    LoopbackServer server([&](httplib::Server& s) { stream.Routes(s); });
    auto object = Engine::GameObject::Create("downloader");
    auto& waiter = object->AddComponent<Waiter>();
    bool resumed = false;
    waiter.url = server.Url("/stream");
    waiter.resumed = &resumed;
    waiter.StartRoutine(waiter.Download());
    ASSERT_TRUE(StepUntil([&] { return stream.started.load() >= 3; }));

    Engine::GameObject::Destroy(*object);  // the routine's frame, and the request in it, go at frame end
    EXPECT_TRUE(StepUntil([&] { return stream.hungUp.load() == 1; }, 5));
    EXPECT_FALSE(resumed);
}

TEST_F(WebRequestCancelTest, ShutdownFailsRunningRequestsAndTheNextGetStartsTheThreadAgain) {
    SlowStream stream;
    LoopbackServer server([&](httplib::Server& s) { stream.Routes(s); });
    auto running = WebRequest::Get(server.Url("/stream"));
    ASSERT_TRUE(WaitFor([&] { return stream.started.load() >= 1; }));
    WebRequest::Shutdown();
    WebRequest::Shutdown();  // a second call finds nothing to stop
    ASSERT_TRUE(Finish(running, 5));
    EXPECT_FALSE(running->Succeeded());
    EXPECT_NE(running->Error().find("aborted"), std::string::npos) << running->Error();
    EXPECT_TRUE(WaitFor([&] { return stream.hungUp.load() == 1; }, 5));

    auto again = WebRequest::Get(server.Url("/hello"));
    ASSERT_TRUE(Finish(again));
    EXPECT_TRUE(again->Succeeded()) << again->Error();
    EXPECT_EQ(again->Text(), "hi");
}

TEST_F(WebRequestCancelTest, RequestsReleasedFromAnotherThreadWhileOthersRun) {
    SlowStream stream;
    LoopbackServer server([&](httplib::Server& s) { stream.Routes(s); });
    std::vector<std::shared_ptr<WebRequest>> streams;
    for (int i = 0; i < 8; ++i) streams.push_back(WebRequest::Get(server.Url("/stream")));
    auto quick = WebRequest::Get(server.Url("/hello"));
    ASSERT_TRUE(WaitFor([&] { return stream.started.load() >= 8; }));
    // Owners may let go on any thread; the cancel still goes through the network thread's queue.
    std::thread releaser([moved = std::move(streams)]() mutable { moved.clear(); });
    releaser.join();
    ASSERT_TRUE(Finish(quick));
    EXPECT_TRUE(quick->Succeeded()) << quick->Error();
    EXPECT_TRUE(WaitFor([&] { return stream.hungUp.load() == 8; }, 5)) << stream.hungUp.load();
}

}  // namespace

namespace {

// The child half of ExitWithRequestsRunningIsClean: started by it as a separate process, it
// leaves requests running and exits. Skipped in a normal run.
std::vector<std::shared_ptr<WebRequest>>* leftAtExit = nullptr;  // still referenced: not a leak

TEST(WebRequestExitChild, ExitsWhileRequestsRun) {
    const char* url = std::getenv("TARMAC_WEB_EXIT_URL");
    if (!url) GTEST_SKIP() << "runs only as the child of ExitWithRequestsRunningIsClean";
    Engine::MainThread::MarkCurrent();
    static std::vector<std::shared_ptr<WebRequest>> releasedAtExit;  // freed before the thread stops
    leftAtExit = new std::vector<std::shared_ptr<WebRequest>>();     // still owned when it stops
    for (int i = 0; i < 3; ++i) {
        releasedAtExit.push_back(WebRequest::Get(url));
        leftAtExit->push_back(WebRequest::Get(url));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    std::exit(0);
}

TEST_F(WebRequestCancelTest, ExitWithRequestsRunningIsClean) {
    SlowStream stream;
    LoopbackServer server([&](httplib::Server& s) { stream.Routes(s); });
    std::string variable = "TARMAC_WEB_EXIT_URL=" + server.Url("/stream");
    std::vector<char*> environment;
    for (char** e = environ; *e; ++e) environment.push_back(*e);
    environment.push_back(variable.data());
    environment.push_back(nullptr);
    std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    std::string filter = "--gtest_filter=WebRequestExitChild.*";
    char* arguments[] = {self.data(), filter.data(), nullptr};
    pid_t child = 0;
    ASSERT_EQ(::posix_spawn(&child, self.c_str(), nullptr, nullptr, arguments, environment.data()), 0);

    int status = 0;
    bool exited = WaitFor([&] { return ::waitpid(child, &status, WNOHANG) == child; }, 30);
    if (!exited) {
        ::kill(child, SIGKILL);
        ::waitpid(child, &status, 0);
    }
    ASSERT_TRUE(exited) << "the child hung at exit";
    ASSERT_TRUE(WIFEXITED(status)) << "status " << status;
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_GE(stream.started.load(), 6);
    EXPECT_TRUE(WaitFor([&] { return stream.hungUp.load() == 6; }, 5)) << stream.hungUp.load();
}

}  // namespace
