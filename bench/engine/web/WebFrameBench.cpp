// Main-thread cost of one frame step while eight downloads run in the background (a loopback
// server sends large bodies slowly), beside an empty frame step measured in the same run. The
// network work belongs to its own thread, so the two should cost about the same.
// Run: build/<preset>/bench/engine/web/bench_web_frame

#include <benchmark/benchmark.h>
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/engine/FrameLoop.h"
#include "platform/engine/WebRequest.h"
#include "platform/engine/World.h"

namespace {

constexpr size_t ChunkSize = 16 * 1024;
constexpr size_t BodySize = 8 * 1024 * 1024;  // 512 chunks, about 2.5 s each at the pace below
constexpr int Downloads = 8;

// Serves /large: BodySize bytes in chunks, a short pause between them.
class SlowLargeServer {
public:
    SlowLargeServer() {
        server_.Get("/large", [](const httplib::Request&, httplib::Response& res) {
            res.set_content_provider(BodySize, "application/octet-stream", [](size_t offset, size_t, httplib::DataSink& sink) {
                static const std::string chunk(ChunkSize, 'b');
                size_t length = std::min(ChunkSize, BodySize - offset);
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
                return sink.write(chunk.data(), length);
            });
        });
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~SlowLargeServer() {
        server_.stop();
        thread_.join();
    }
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/large"; }

private:
    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
};

void BM_EmptyFrameStep(benchmark::State& state) {
    Engine::World::Reset();
    for (auto _ : state) Engine::FrameLoop::Step();
    Engine::World::Reset();
}
BENCHMARK(BM_EmptyFrameStep)->MinTime(2.0);

void BM_FrameStepWith8Downloads(benchmark::State& state) {
    Engine::World::Reset();
    SlowLargeServer server;
    std::vector<std::shared_ptr<Engine::WebRequest>> requests;
    for (int i = 0; i < Downloads; ++i) requests.push_back(Engine::WebRequest::Get(server.Url()));
    int64_t finished = 0;
    int64_t received = 0;
    for (auto _ : state) {
        Engine::FrameLoop::Step();
        // A finished download is replaced at once, so eight always run; its bytes are counted.
        for (auto& request : requests) {
            if (!request->IsDone()) continue;
            ++finished;
            received += static_cast<int64_t>(request->Bytes().size());
            request = Engine::WebRequest::Get(server.Url());
        }
    }
    state.counters["finished"] = static_cast<double>(finished);
    state.counters["MiB_received"] = static_cast<double>(received) / (1024.0 * 1024.0);
    requests.clear();
    Engine::WebRequest::Shutdown();
    Engine::World::Reset();
}
BENCHMARK(BM_FrameStepWith8Downloads)->MinTime(5.0);

// Keeps the per-iteration times so the ratio can be printed after the runs.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            real[run.benchmark_name()] = run.GetAdjustedRealTime();
            cpu[run.benchmark_name()] = run.GetAdjustedCPUTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> real;
    std::map<std::string, double> cpu;
};

}  // namespace

int main(int argc, char** argv) {
    std::signal(SIGPIPE, SIG_IGN);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const std::string empty = "BM_EmptyFrameStep/min_time:2.000";
    const std::string loaded = "BM_FrameStepWith8Downloads/min_time:5.000";
    if (reporter.real.count(empty) && reporter.real.count(loaded)) {
        std::printf("frame step, 8 downloads vs empty: real %.1f ns vs %.1f ns (ratio %.2f), main-thread cpu %.1f ns vs "
                    "%.1f ns (ratio %.2f); budget 1 ms = 1000000 ns\n",
                    reporter.real[loaded], reporter.real[empty], reporter.real[loaded] / reporter.real[empty],
                    reporter.cpu[loaded], reporter.cpu[empty], reporter.cpu[loaded] / reporter.cpu[empty]);
    }
    benchmark::Shutdown();
    return 0;
}
