#include "tests/support/LoopbackServer.h"

#include <sys/socket.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <stdexcept>

namespace TestSupport {

LoopbackServer::LoopbackServer(const Routes& routes, LoopbackSetup setup)
    : server_(setup.server ? std::move(setup.server) : std::make_unique<httplib::Server>()),
      address_(std::move(setup.address)),
      scheme_(std::move(setup.scheme)) {
    if (address_.rfind("127.", 0) != 0)
        throw std::runtime_error("a test server binds a loopback address, not " + address_);
    if (routes) routes(*server_);
    server_->set_keep_alive_max_count(1);
    Bind();
    thread_ = std::thread([this] { server_->listen_after_bind(); });
    WaitUntilRunning(setup.startSeconds);
}

LoopbackServer::~LoopbackServer() { StopAndJoin(); }

std::string LoopbackServer::Root() const { return scheme_ + "://" + address_ + ":" + std::to_string(port_); }

void LoopbackServer::Serve(const std::string& path, std::string body, int status, std::string type) {
    server_->Get(path, [this, body = std::move(body), status, type = std::move(type)](const httplib::Request&,
                                                                                      httplib::Response& res) {
        ++hits_;
        res.status = status;
        res.set_content(body, type);
    });
}

void LoopbackServer::Bind() {
    server_->set_socket_options([this](int fd) {
        httplib::default_socket_options(fd);
        listening_ = fd;
    });
    errno = 0;
    port_ = server_->bind_to_any_port(address_);
    if (port_ <= 0) {
        const int error = errno;
        throw std::runtime_error("cannot bind a free port on " + address_ +
                                 (error != 0 ? std::string(": ") + std::strerror(error) : std::string()));
    }
    // The library listens with a backlog of 5; a burst of connections would then wait for SYN
    // retries. Listening again on Linux just raises the backlog.
    if (::listen(listening_, 256) != 0) {
        const int error = errno;
        StopAndJoin();
        throw std::runtime_error("cannot listen on " + Root() + ": " + std::strerror(error));
    }
}

void LoopbackServer::WaitUntilRunning(double seconds) {
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    while (!server_->is_running()) {
        if (Clock::now() >= deadline) {
            StopAndJoin();
            throw std::runtime_error("the loopback server on " + Root() + " did not start within " +
                                     std::to_string(seconds) + " s");
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

void LoopbackServer::StopAndJoin() {
    // Stopping a server that is not running yet does nothing, and its thread would then serve
    // for ever: shutting the listening socket down ends its accept loop whenever it starts.
    if (!server_->is_running() && listening_ >= 0) ::shutdown(listening_, SHUT_RDWR);
    server_->stop();
    if (thread_.joinable()) thread_.join();
}

}  // namespace TestSupport
