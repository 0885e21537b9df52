#pragma once
// PublishTarget: the origin address that `gameres publish` and `gameres prune` write to, split
// into an address that may be shown and the credentials that must not be.
//
//   auto target = GameRes::PublishTarget::Parse("https://ci:secret@origin.example/cdn/",
//                                                GameRes::PublishCredentials::FromEnvironment());
//   target.Url("v2/GameRes.manifest.json")   // "https://origin.example/cdn/v2/GameRes.manifest.json"
//   target.Shown()                           // "https://origin.example/cdn": safe for logs
//
// Credentials in the address win over the environment's (TARMAC_PUBLISH_USER and
// TARMAC_PUBLISH_PASSWORD). Nothing this class returns for display, and no error it raises,
// contains the password. CheckTransport refuses to send a password in plain http to a host
// that is not a loopback address unless the caller allows it: on a shared network anybody on
// the path could read it and publish to every player.

#include <string>
#include <string_view>

namespace GameRes {

struct PublishCredentials {
    std::string user;
    std::string password;
    bool Empty() const { return user.empty() && password.empty(); }
    // TARMAC_PUBLISH_USER and TARMAC_PUBLISH_PASSWORD, either possibly unset.
    static PublishCredentials FromEnvironment();
};

class PublishTarget final {
public:
    // Throws std::runtime_error for anything but an absolute http:// or https:// address
    // without query or fragment, naming the address without its credentials. Percent-escapes in
    // the user and password are decoded.
    static PublishTarget Parse(std::string_view url, const PublishCredentials& fallback = {});

    // The address of `path` (a "/"-separated path below the base, possibly with a query).
    std::string Url(std::string_view path) const;
    // The base address without credentials and trailing "/".
    const std::string& Shown() const { return base_; }
    const PublishCredentials& Credentials() const { return credentials_; }
    bool IsHttps() const { return https_; }
    // 127.0.0.0/8, ::1 or "localhost".
    bool IsLoopback() const { return loopback_; }

    // Throws std::runtime_error when a password would cross a network in plain http and
    // `allowInsecureHttp` is false.
    void CheckTransport(bool allowInsecureHttp) const;

private:
    std::string base_;
    PublishCredentials credentials_;
    bool https_ = false;
    bool loopback_ = false;
};

}  // namespace GameRes
