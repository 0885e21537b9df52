#pragma once
// A real static CDN for the end-to-end tests: nginx serving a folder on a free 127.0.0.1 port,
// with its own configuration, logs and temporary folders under `prefix`. Started as a child
// process (posix_spawn: this process runs a Java VM, so no fork) and stopped by its pid.

#include <sys/types.h>

#include <string>

namespace E2E {

class NginxCdn final {
public:
    // Throws std::runtime_error when nginx does not answer (its error log is under `prefix`).
    NginxCdn(const std::string& root, const std::string& prefix);
    ~NginxCdn();
    NginxCdn(const NginxCdn&) = delete;
    NginxCdn& operator=(const NginxCdn&) = delete;

    std::string BaseUrl() const { return "http://127.0.0.1:" + std::to_string(port_); }

private:
    pid_t pid_ = -1;
    int port_ = 0;
};

}  // namespace E2E
