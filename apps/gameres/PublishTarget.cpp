#include "apps/gameres/PublishTarget.h"

#include <arpa/inet.h>
#include <curl/curl.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <stdexcept>

namespace GameRes {

namespace {

using UrlHandle = std::unique_ptr<CURLU, decltype(&curl_url_cleanup)>;

// One part of a parsed address, or "" when it has none.
std::string Part(CURLU* url, CURLUPart part, unsigned flags = 0) {
    char* text = nullptr;
    if (curl_url_get(url, part, &text, flags) != CURLUE_OK) return {};
    std::string out = text ? text : "";
    curl_free(text);
    return out;
}

bool IsLoopbackHost(std::string host) {
    std::transform(host.begin(), host.end(), host.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (host == "localhost" || host == "[::1]") return true;
    in_addr address{};
    return inet_pton(AF_INET, host.c_str(), &address) == 1 && (ntohl(address.s_addr) >> 24) == 127;
}

// How an address that failed to parse is named: in full only when it cannot hold a password.
std::string Named(std::string_view url) {
    if (url.find('@') != std::string_view::npos) return "the publishing address (not shown: it holds credentials)";
    return "\"" + std::string(url) + "\"";
}

}  // namespace

PublishCredentials PublishCredentials::FromEnvironment() {
    PublishCredentials out;
    if (const char* user = std::getenv("TARMAC_PUBLISH_USER")) out.user = user;
    if (const char* password = std::getenv("TARMAC_PUBLISH_PASSWORD")) out.password = password;
    return out;
}

PublishTarget PublishTarget::Parse(std::string_view url, const PublishCredentials& fallback) {
    // A NUL would end the text curl sees, and a space or control byte has no place in an address.
    if (std::any_of(url.begin(), url.end(), [](char c) { return static_cast<unsigned char>(c) <= 0x20 || c == 0x7f; }))
        throw std::runtime_error("the publishing address contains a space or a control character");
    UrlHandle parsed(curl_url(), &curl_url_cleanup);
    if (!parsed) throw std::runtime_error("out of memory parsing the publishing address");
    const std::string copy(url);
    if (curl_url_set(parsed.get(), CURLUPART_URL, copy.c_str(), 0) != CURLUE_OK)
        throw std::runtime_error(Named(url) + " is not an absolute http:// or https:// address");
    PublishTarget target;
    const std::string scheme = Part(parsed.get(), CURLUPART_SCHEME);
    if (scheme != "http" && scheme != "https")
        throw std::runtime_error(Named(url) + " is not an http:// or https:// address");
    target.https_ = scheme == "https";
    const std::string host = Part(parsed.get(), CURLUPART_HOST);
    std::string port = Part(parsed.get(), CURLUPART_PORT);
    std::string path = Part(parsed.get(), CURLUPART_PATH);
    while (!path.empty() && path.back() == '/') path.pop_back();
    target.base_ = scheme + "://" + host + (port.empty() ? "" : ":" + port) + path;
    if (!Part(parsed.get(), CURLUPART_QUERY).empty() || !Part(parsed.get(), CURLUPART_FRAGMENT).empty())
        throw std::runtime_error("the publishing address " + target.base_ + " must not have a query or fragment");
    target.loopback_ = IsLoopbackHost(host);
    target.credentials_.user = Part(parsed.get(), CURLUPART_USER, CURLU_URLDECODE);
    target.credentials_.password = Part(parsed.get(), CURLUPART_PASSWORD, CURLU_URLDECODE);
    if (target.credentials_.Empty()) target.credentials_ = fallback;
    return target;
}

std::string PublishTarget::Url(std::string_view path) const { return base_ + "/" + std::string(path); }

void PublishTarget::CheckTransport(bool allowInsecureHttp) const {
    if (https_ || loopback_ || credentials_.Empty() || allowInsecureHttp) return;
    throw std::runtime_error("refusing to send the publishing password in plain http to " + base_ +
                             ": anyone on the way could read it; use https, or --allow-insecure-http on a "
                             "network you trust");
}

}  // namespace GameRes
