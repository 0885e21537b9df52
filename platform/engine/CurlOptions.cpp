#include "platform/engine/CurlOptions.h"

#include <string_view>

namespace Engine {

bool CurlOptions::GlobalInit() {
    // A function-local static: initialised once, and other threads wait for it.
    static const bool started = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    return started;
}

void CurlOptions::ApplySafety(CURL* easy) {
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https,file");
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, MaxRedirects);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
}

namespace {

// A redirect target for a message: printable characters only, at most 120 of them.
std::string Shown(std::string_view address) {
    std::string out;
    for (char c : address.substr(0, 120)) out += (static_cast<unsigned char>(c) > 0x20 && c != 0x7f) ? c : '?';
    if (address.size() > 120) out += "...";
    return out;
}

}  // namespace

std::string CurlOptions::DescribeFailure(CURL* easy, CURLcode code, const char* errorBuffer) {
    long redirects = 0;
    char* landed = nullptr;
    // After a refused redirect, the effective address is the one the server pointed at.
    if (code == CURLE_UNSUPPORTED_PROTOCOL && curl_easy_getinfo(easy, CURLINFO_REDIRECT_COUNT, &redirects) == CURLE_OK &&
        redirects > 0 && curl_easy_getinfo(easy, CURLINFO_EFFECTIVE_URL, &landed) == CURLE_OK && landed)
        return "the redirect to " + Shown(landed) +
               " was refused: redirects may lead to http:// or https:// addresses only";
    std::string text = curl_easy_strerror(code);
    if (errorBuffer && errorBuffer[0] != '\0') text += std::string(": ") + errorBuffer;
    return text;
}

}  // namespace Engine
