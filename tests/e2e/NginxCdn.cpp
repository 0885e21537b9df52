/*
 * Picks a loopback port, writes a one-server nginx configuration for it, spawns nginx and polls
 * until the port accepts a connection. `pid_` stays -1 until then, so it both drives the retry
 * loop and marks success. A constructor that throws runs no destructor, so each failed attempt
 * reaps its own child, and the destructor only meets a pid that has answered.
 */
#include "tests/e2e/NginxCdn.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <thread>
#include <vector>

extern char** environ;

namespace E2E {

namespace {

// Binding to port 0 lets the kernel choose an unused port, which getsockname reads back. The
// socket is closed before returning so nginx can bind the port, which means the number is not
// reserved.
int FreePort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    const bool ok = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0;
    ::close(fd);
    if (!ok) throw std::runtime_error("no free port on 127.0.0.1");
    return ntohs(address.sin_port);
}

// A completed connect only shows that something listens on the port; no HTTP request is sent.
bool Answers(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port));
    const bool connected = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return connected;
}

}  // namespace

NginxCdn::NginxCdn(const std::string& root, const std::string& prefix) {
    namespace fs = std::filesystem;
    // nginx does not create the folder of its error log, so it has to exist before the start.
    fs::create_directories(fs::path(prefix) / "logs");
    // A port taken between FreePort and nginx's bind makes nginx exit; another port is tried.
    for (int attempt = 0; attempt < 5 && pid_ < 0; ++attempt) {
        port_ = FreePort();
        const std::string conf = prefix + "/nginx.conf";
        // The temporary stream closes at the end of this statement, so the file is complete before
        // nginx reads it. "daemon off" keeps the master as the spawned child, so the pid from
        // posix_spawn is the one to wait for and signal.
        std::ofstream(conf, std::ios::trunc)
            << (::geteuid() == 0 ? "user root;\n" : "") << "daemon off;\nmaster_process on;\nworker_processes 1;\n"
            << "error_log " << prefix << "/logs/error.log;\npid " << prefix << "/nginx.pid;\n"
            << "events { worker_connections 256; }\n"
            << "http {\n  access_log off;\n  sendfile on;\n"
            << "  client_body_temp_path " << prefix << "/body;\n  proxy_temp_path " << prefix << "/proxy;\n"
            << "  fastcgi_temp_path " << prefix << "/fastcgi;\n  uwsgi_temp_path " << prefix << "/uwsgi;\n"
            << "  scgi_temp_path " << prefix << "/scgi;\n"
            << "  server {\n    listen 127.0.0.1:" << port_ << ";\n    root " << root << ";\n  }\n}\n";
        std::vector<std::string> args{"/usr/sbin/nginx", "-p", prefix, "-c", conf};
        std::vector<char*> argv;
        // The pointers refer into the strings of `args`, which must not change or go away before
        // the spawn.
        for (auto& arg : args) argv.push_back(arg.data());
        argv.push_back(nullptr);
        pid_t pid = -1;
        if (::posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
            throw std::runtime_error("nginx could not be started");
        // Up to 200 polls 25 ms apart give each attempt about 5 seconds.
        for (int i = 0; i < 200; ++i) {
            int status = 0;
            // Exit is checked before the port, because another program holding the port would
            // answer too.
            if (::waitpid(pid, &status, WNOHANG) == pid) {
                pid = -1;  // it exited: most likely the port was taken
                break;
            }
            if (Answers(port_)) {
                pid_ = pid;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
        }
        // Still running but never answered: it is killed and reaped before the next port is tried.
        // A child that exited has set `pid` to -1 and skips this.
        if (pid_ < 0 && pid > 0) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
    }
    if (pid_ < 0) throw std::runtime_error("nginx did not start (see " + prefix + "/logs/error.log)");
}

NginxCdn::~NginxCdn() {
    ::kill(pid_, SIGTERM);  // fast shutdown: the master stops its worker
    ::waitpid(pid_, nullptr, 0);
}

}  // namespace E2E
