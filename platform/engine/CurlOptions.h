#pragma once
// CurlOptions: the one set of safety options every libcurl transfer of the code base starts from
// (the engine's web requests and the package manager's downloads alike), so the two can never
// drift apart.
//
//   if (!Engine::CurlOptions::GlobalInit()) ...;   // once per process, any thread
//   CURL* easy = curl_easy_init();
//   Engine::CurlOptions::ApplySafety(easy);        // then the transfer's own options
//
// The set: no signals (transfers run on worker threads); http, https and file:// addresses only;
// redirects followed, at most MaxRedirects, and only to http or https, so a server can never send
// a request onto local files or another protocol; https verifies the peer's certificate and host
// name. Call ApplySafety again after curl_easy_reset, which clears every option.

#include <curl/curl.h>

namespace Engine {

class CurlOptions final {
public:
    // Redirects one transfer follows before it fails. A CDN or web server that redirects at all
    // does so once or twice (to an edge, to https); five leaves room for that and keeps a
    // redirect loop or a hostile chain short.
    static constexpr long MaxRedirects = 5;

    // curl_global_init, once per process (thread-safe). False when libcurl could not start; every
    // later call gives the same answer.
    static bool GlobalInit();

    // Sets the options above on `easy`.
    static void ApplySafety(CURL* easy);
};

}  // namespace Engine
