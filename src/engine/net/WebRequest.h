#pragma once
// Web requests: GET over HTTPS on libcurl, run on one worker thread; results reach the main
// thread at the start of a frame (the WebRequests system), so game code reads a finished request
// like any other state. A coroutine can wait for one:
//
//   auto req = engine::WebRequest::Get("https://promo.example:8443/ad/AdMatris.json");
//   co_await req;                                   // done in a later frame
//   if (req->result() == engine::WebRequest::Result::Success) Use(req->text());
//
// Every request is bounded: a connect and a total timeout, a cap on the body and on the headers
// enforced while they arrive, a redirect limit. Only https: is fetched (redirects too), with the
// peer's certificate and host name checked. Without network (engine::Network) a request fails at
// once. Dropping the last shared_ptr aborts a running request.

#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>

namespace engine {

struct WebRequestOptions {
    long connectTimeoutMs = 5000;            ///< Until the TLS connection stands (ms)
    long totalTimeoutMs = 15000;             ///< The whole request, redirects included (ms)
    std::size_t maxBodyBytes = 4u << 20;     ///< Body bytes; more fails the request
    std::size_t maxHeaderBytes = 32u << 10;  ///< Header bytes of all responses together
    int maxRedirects = 3;                    ///< Redirects followed (https: only)
};

class WebRequest {
public:
    enum class Result {
        InProgress,
        Success,             ///< A 2xx answer, body within the cap
        ConnectionError,     ///< No network, refused link, DNS, TLS, timeout, bad redirect …
        ProtocolError,       ///< The server answered with an HTTP error status
        DataProcessingError  ///< The answer exceeded a size cap
    };

    /// Starts a GET. Never null; a link that is not https: fails at once.
    static std::shared_ptr<WebRequest> Get(const std::string& url, const WebRequestOptions& options = {});

    ~WebRequest();
    WebRequest(const WebRequest&) = delete;
    WebRequest& operator=(const WebRequest&) = delete;

    bool isDone() const { return result_ != Result::InProgress; }
    Result result() const { return result_; }
    /// What went wrong, for the log ("" on success).
    const std::string& error() const { return error_; }
    long responseCode() const { return responseCode_; }
    /// The body (bytes; text for a catalogue).
    const std::string& text() const { return body_; }
    const std::string& url() const { return url_; }
    /// Stops a running request; it finishes as a ConnectionError "aborted".
    void Abort();

    /// Certificates to trust instead of the system's (tests point this at their own CA; empty =
    /// the system's store).
    static void SetCaBundle(std::filesystem::path file);
    static const std::filesystem::path& caBundle();
    /// Hands finished requests to their objects; the WebRequests system calls it each frame.
    static void DeliverFinished();
    /// Adds the system that does so to the engine (the first request adds it too, when missing).
    static void Install(class Engine& engine);
    /// Requests still running on the worker (for tests and the shutdown).
    static std::size_t runningCount();

    struct Job;  // the worker's side

private:
    explicit WebRequest(std::string url);
    void Finish(Result r, std::string error);
    friend void DeliverJob(const std::shared_ptr<Job>& job);

    std::string url_;
    Result result_ = Result::InProgress;
    std::string error_;
    long responseCode_ = 0;
    std::string body_;
    std::shared_ptr<Job> job_;
};

/// Human-readable name of a result ("Success", "ConnectionError" …).
const char* ToString(WebRequest::Result r);

}  // namespace engine
