#pragma once
// Internal: the checks WebRequest::Get makes on what the caller hands it, before anything reaches
// the network thread. Each returns an empty string when the input is fine, else the message the
// request fails with (naming the input, so a log line shows what was wrong).

#include <curl/curl.h>
#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <string_view>

namespace Engine::detail {

struct WebAddress {
    // How the input appears in a message: control bytes as \xNN, long texts shortened.
    static std::string Quote(std::string_view text) {
        constexpr size_t MaxShown = 200;
        std::string out = "'";
        for (size_t i = 0; i < text.size() && i < MaxShown; ++i) {
            auto c = static_cast<unsigned char>(text[i]);
            if (c < 0x20 || c == 0x7f)
                out += fmt::format("\\x{:02x}", c);
            else
                out += static_cast<char>(c);
        }
        if (text.size() > MaxShown) out += "...";
        return out + "'";
    }

    // An absolute http://, https:// or file:// address that curl can parse.
    static std::string Check(std::string_view url) {
        if (url.empty()) return "The address is empty.";
        if (std::any_of(url.begin(), url.end(), [](char c) {
                auto u = static_cast<unsigned char>(c);
                return u <= 0x20 || u == 0x7f;
            }))
            return "The address " + Quote(url) + " contains a space or a control character.";
        auto schemeEnd = url.find("://");
        if (schemeEnd == std::string_view::npos || schemeEnd == 0)
            return "The address " + Quote(url) + " has no scheme; use http://, https:// or file://.";
        std::string scheme(url.substr(0, schemeEnd));
        std::transform(scheme.begin(), scheme.end(), scheme.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        if (scheme != "http" && scheme != "https" && scheme != "file")
            return "The address " + Quote(url) + " has the unsupported scheme " + Quote(scheme) +
                   "; use http, https or file.";

        std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> parsed(curl_url(), &curl_url_cleanup);
        if (!parsed) return "The address " + Quote(url) + " could not be parsed (out of memory).";
        std::string copy(url);
        if (CURLUcode rc = curl_url_set(parsed.get(), CURLUPART_URL, copy.c_str(), 0); rc != CURLUE_OK)
            return "The address " + Quote(url) + " is malformed: " + curl_url_strerror(rc) + ".";
        return {};
    }

    // The local path of a checked file:// address (percent-decoded), or "" for other schemes.
    static std::string LocalPath(const std::string& url) {
        std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> parsed(curl_url(), &curl_url_cleanup);
        if (!parsed || curl_url_set(parsed.get(), CURLUPART_URL, url.c_str(), 0) != CURLUE_OK) return {};
        char* scheme = nullptr;
        char* path = nullptr;
        std::string out;
        if (curl_url_get(parsed.get(), CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK && std::string_view(scheme) == "file" &&
            curl_url_get(parsed.get(), CURLUPART_PATH, &path, CURLU_URLDECODE) == CURLUE_OK)
            out = path;
        curl_free(scheme);
        curl_free(path);
        return out;
    }

    static std::string CheckTimeout(double seconds) {
        if (!std::isfinite(seconds) || seconds <= 0)
            return fmt::format("The timeout must be a positive number of seconds, not {}.", seconds);
        return {};
    }

    // "Name: value": a token name, and no line break or NUL anywhere (that would smuggle in
    // further header lines).
    static std::string CheckHeader(std::string_view header) {
        auto colon = header.find(':');
        bool ok = colon != std::string_view::npos && colon > 0;
        for (size_t i = 0; ok && i < colon; ++i) {
            auto c = static_cast<unsigned char>(header[i]);
            ok = std::isalnum(c) || std::string_view("!#$%&'*+-.^_`|~").find(static_cast<char>(c)) != std::string_view::npos;
        }
        ok = ok && header.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos;
        if (!ok) return "The request header " + Quote(header) + " is not one \"Name: value\" line.";
        return {};
    }

    // A checked timeout in whole milliseconds, at least 1, at most about 24 days.
    static long TimeoutMilliseconds(double seconds) {
        double ms = std::ceil(seconds * 1000.0);
        constexpr double Max = std::numeric_limits<int>::max();
        return static_cast<long>(std::clamp(ms, 1.0, Max));
    }
};

}  // namespace Engine::detail
