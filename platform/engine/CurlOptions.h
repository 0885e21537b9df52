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
//
// DescribeFailure turns a failed transfer into the text the logs show; a redirect that the set
// refused says so, with the address it pointed at (curl alone only says that the protocol is "not
// supported", which reads like a fault of the build rather than a server sending us elsewhere).

#include <curl/curl.h>

#include <string>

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

    // The reason a transfer of `easy` ended with `code` (not CURLE_OK): curl's description of the
    // code, then the error buffer's detail when it has one (`errorBuffer` may be null). A redirect
    // refused by the protocol rule reads "the redirect to <address> was refused: ...".
    static std::string DescribeFailure(CURL* easy, CURLcode code, const char* errorBuffer);
};

}  // namespace Engine
