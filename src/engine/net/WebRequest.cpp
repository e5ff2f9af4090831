/*
 * Fetches https links on one background thread that drives libcurl, and hands the results over on
 * the thread that calls DeliverFinished. Get checks the link, the network and the library, then
 * queues a Job; the worker gives it a curl handle, runs it beside the others, settles its outcome
 * and puts it on the finished list. WebRequestSystem empties that list at the start of each frame,
 * and a request shows its result only then. The worker holds the Job but never the request, so
 * dropping a request cancels its transfer.
 */
#include "engine/net/WebRequest.h"

#include "engine/core/Application.h"
#include "engine/core/Debug.h"
#include "engine/core/Engine.h"
#include "engine/core/Time.h"
#include "engine/net/Network.h"

#include <curl/curl.h>
#if defined(RB_LOAD_CURL_ON_FIRST_USE) && RB_LOAD_CURL_ON_FIRST_USE
#include <dlfcn.h>
#endif

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

namespace engine {

// Shared by the request and the worker, so either may let go first. owner is weak because a strong
// reference would keep an abandoned request alive and its destructor, which cancels the transfer,
// would not run.
struct WebRequest::Job {
    std::string url;
    WebRequestOptions options;
    std::filesystem::path caBundle;
    std::weak_ptr<WebRequest> owner;
    std::atomic<bool> cancel{false};
    // Written by the worker only, read on the main thread after the job was queued as finished.
    std::string body;
    // Only a running total for the limit check; the headers themselves are not kept.
    std::size_t headerBytes = 0;
    bool bodyTooLarge = false;
    bool headersTooLarge = false;
    Result result = Result::InProgress;
    std::string error;
    long responseCode = 0;
    // libcurl writes its message here while the transfer runs, so the buffer lives in the Job,
    // which outlasts the curl handle.
    char curlError[CURL_ERROR_SIZE] = {};
};

namespace {

using Job = WebRequest::Job;

// libcurl is opened with the first request, not when the program starts: most runs (headless
// tests, levels check, a level without a promotion server) fetch nothing, and loading libcurl
// with the TLS, Kerberos and LDAP libraries it needs is a large part of the program's start-up.
// Only the functions named here are used.
struct CurlApi {
    // The order of these fields matters: the linked build below fills the table by position. The
    // types come from curl's header, so calls through the table are checked like direct ones.
    decltype(&::curl_global_init) global_init = nullptr;
    decltype(&::curl_multi_init) multi_init = nullptr;
    decltype(&::curl_multi_cleanup) multi_cleanup = nullptr;
    decltype(&::curl_multi_add_handle) multi_add_handle = nullptr;
    decltype(&::curl_multi_remove_handle) multi_remove_handle = nullptr;
    decltype(&::curl_multi_perform) multi_perform = nullptr;
    decltype(&::curl_multi_info_read) multi_info_read = nullptr;
    decltype(&::curl_multi_poll) multi_poll = nullptr;
    decltype(&::curl_multi_wakeup) multi_wakeup = nullptr;
    decltype(&::curl_easy_init) easy_init = nullptr;
    decltype(&::curl_easy_cleanup) easy_cleanup = nullptr;
    decltype(&::curl_easy_setopt) easy_setopt = nullptr;
    decltype(&::curl_easy_getinfo) easy_getinfo = nullptr;
    decltype(&::curl_easy_strerror) easy_strerror = nullptr;
    std::string error;  ///< Why libcurl cannot be used ("" when it can)
};

#if !(defined(RB_LOAD_CURL_ON_FIRST_USE) && RB_LOAD_CURL_ON_FIRST_USE)
// Linked as usual (RB_LOAD_LIBS_ON_FIRST_USE off): the table holds the functions themselves.
const CurlApi& Curl() {
    // Runs once, even when several threads ask first at the same time. A failure is kept for the
    // rest of the run, and Get then fails each request with this error.
    static const CurlApi api = [] {
        CurlApi a{&::curl_global_init,      &::curl_multi_init,          &::curl_multi_cleanup,
                  &::curl_multi_add_handle, &::curl_multi_remove_handle, &::curl_multi_perform,
                  &::curl_multi_info_read,  &::curl_multi_poll,          &::curl_multi_wakeup,
                  &::curl_easy_init,        &::curl_easy_cleanup,        &::curl_easy_setopt,
                  &::curl_easy_getinfo,     &::curl_easy_strerror,       {}};
        if (a.global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) a.error = "libcurl did not start";
        if (!a.error.empty()) Debug::LogError("Web requests: {}", a.error);
        return a;
    }();
    return api;
}
#else
const CurlApi& Curl() {
    // Tried once per process: a library that could not be loaded is not looked for again, and the
    // stored error answers later requests.
    static const CurlApi api = [] {
        CurlApi a;
        // RTLD_NOW makes unresolved symbols fail here and not in the middle of a request;
        // RTLD_LOCAL keeps curl's symbols out of the lookup of libraries loaded later.
        void* lib = dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
        if (lib == nullptr) {
            const char* why = dlerror();
            a.error = std::string("libcurl cannot be loaded: ") + (why ? why : "unknown error");
            return a;
        }
        // Kept open for the life of the process.
        auto get = [&](auto& fn, const char* name) {
            fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(dlsym(lib, name));
            // Only the first missing name is kept, as one is enough to make the library unusable.
            if (fn == nullptr && a.error.empty()) a.error = std::string("libcurl has no ") + name;
        };
        get(a.global_init, "curl_global_init");
        get(a.multi_init, "curl_multi_init");
        get(a.multi_cleanup, "curl_multi_cleanup");
        get(a.multi_add_handle, "curl_multi_add_handle");
        get(a.multi_remove_handle, "curl_multi_remove_handle");
        get(a.multi_perform, "curl_multi_perform");
        get(a.multi_info_read, "curl_multi_info_read");
        get(a.multi_poll, "curl_multi_poll");
        get(a.multi_wakeup, "curl_multi_wakeup");
        get(a.easy_init, "curl_easy_init");
        get(a.easy_cleanup, "curl_easy_cleanup");
        get(a.easy_setopt, "curl_easy_setopt");
        get(a.easy_getinfo, "curl_easy_getinfo");
        get(a.easy_strerror, "curl_easy_strerror");
        // Called only when each name was found, since the pointer could be null otherwise.
        if (a.error.empty() && a.global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) a.error = "libcurl did not start";
        if (!a.error.empty()) Debug::LogError("Web requests: {}", a.error);
        return a;
    }();
    return api;
}
#endif

// Declared early because its body needs Worker, which is defined further down.
void PaceHeadlessFrame();

// Moves finished requests to the main thread at the start of each frame.
class WebRequestSystem final : public EngineSystem {
public:
    void BeginFrame() override {
        // Pacing comes first so that a request finishing during the wait is delivered in this same
        // frame.
        PaceHeadlessFrame();
        WebRequest::DeliverFinished();
    }
};

// Get copies the path into each Job, so a change affects later requests and not those already
// running.
std::filesystem::path& CaBundle() {
    static std::filesystem::path path;
    return path;
}

// Returning less than n makes curl abort the transfer, and the flag tells Conclude why. The limit
// itself is allowed: with a maximum of 1000 and 900 bytes held, a chunk of 100 is accepted and one
// of 101 stops the transfer.
size_t OnBody(char* data, size_t size, size_t count, void* user) {
    auto* job = static_cast<Job*>(user);
    const size_t n = size * count;
    if (job->body.size() + n > job->options.maxBodyBytes) {
        job->bodyTooLarge = true;
        return 0;  // curl stops with a write error
    }
    job->body.append(data, n);
    return n;
}

// curl calls this for the headers of redirect answers too, so the limit covers the whole chain and
// not just the last answer.
size_t OnHeader(char* /*data*/, size_t size, size_t count, void* user) {
    auto* job = static_cast<Job*>(user);
    const size_t n = size * count;
    job->headerBytes += n;
    if (job->headerBytes > job->options.maxHeaderBytes) {
        job->headersTooLarge = true;
        return 0;
    }
    return n;
}

// A nonzero return makes curl abort; this is how a cancel set on another thread reaches a running
// transfer.
int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<Job*>(user)->cancel.load() ? 1 : 0;
}

// The one worker: a curl multi handle driving every running request.
class Worker {
public:
    static Worker& Get() {
        static Worker w;
        return w;
    }

    void Submit(std::shared_ptr<Job> job) {
        {
            std::lock_guard lock(mutex_);
            incoming_.push_back(std::move(job));
            // Counted from submission, so a request the worker has not picked up yet already
            // counts as running.
            ++running_;
            // The thread starts with the first request, so a run that fetches nothing never has
            // one.
            if (!thread_.joinable()) thread_ = std::thread([this] { Run(); });
        }
        Wake();
    }

    // Ends the worker's poll early. Run clears multi_ under the same mutex before destroying the
    // handle, so the handle cannot vanish during this call. A null multi_ needs no wake-up: a
    // worker just starting looks at incoming_ before it first polls.
    void Wake() {
        std::lock_guard lock(mutex_);
        if (multi_) Curl().multi_wakeup(multi_);
    }

    std::vector<std::shared_ptr<Job>> TakeFinished() {
        std::lock_guard lock(mutex_);
        std::vector<std::shared_ptr<Job>> out(finished_.begin(), finished_.end());
        finished_.clear();
        return out;
    }

    std::size_t running() {
        std::lock_guard lock(mutex_);
        return running_;
    }

    /// Waits until a running request finishes or `most` has passed; at once when none runs.
    void WaitForOne(std::chrono::microseconds most) {
        std::unique_lock lock(mutex_);
        // A finished request that has not been collected also ends the wait, so the frame can
        // deliver it.
        if (running_ == 0 || !finished_.empty()) return;
        // The condition is checked again after each wake-up, as a condition variable may wake
        // without cause.
        finished_cv_.wait_for(lock, most, [this] { return running_ == 0 || !finished_.empty(); });
    }

    // Does not wait for transfers to complete: the loop leaves at its next check and drops what is
    // still active. The join has to happen before the mutex and the queues are destroyed.
    ~Worker() {
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
            if (multi_) Curl().multi_wakeup(multi_);
        }
        if (thread_.joinable()) thread_.join();
    }

private:
    Worker() = default;

    void Run() {
        const CurlApi& curl = Curl();
        CURLM* multi = curl.multi_init();
        {
            std::lock_guard lock(mutex_);
            multi_ = multi;
        }
        // Each pair keeps its Job alive while the curl handle holds raw pointers into it.
        std::vector<std::pair<CURL*, std::shared_ptr<Job>>> active;
        for (;;) {
            std::deque<std::shared_ptr<Job>> fresh;
            {
                std::lock_guard lock(mutex_);
                if (stop_) break;
                // Takes the whole queue at once, so the lock is not held while handles are set up.
                fresh.swap(incoming_);
            }
            for (auto& job : fresh) {
                CURL* easy = Configure(*job);
                if (!easy) {
                    job->result = WebRequest::Result::ConnectionError;
                    job->error = "could not set up the request";
                    // Even a request that never started goes through Done; otherwise it would
                    // count as running forever and its owner would hear nothing.
                    Done(job);
                    continue;
                }
                curl.multi_add_handle(multi, easy);
                active.emplace_back(easy, job);
            }
            int still = 0;
            // Moves each transfer on as far as it can go without blocking.
            curl.multi_perform(multi, &still);
            int left = 0;
            while (CURLMsg* msg = curl.multi_info_read(multi, &left)) {
                if (msg->msg != CURLMSG_DONE) continue;
                CURL* easy = msg->easy_handle;
                auto it = std::find_if(active.begin(), active.end(), [&](auto& a) { return a.first == easy; });
                if (it == active.end()) continue;
                // A copy, because the erase below drops the reference held in active.
                std::shared_ptr<Job> job = it->second;
                // Comes before the handle is removed and freed: the response code is read from the
                // handle, and msg is no longer valid once it is removed.
                Conclude(*job, easy, msg->data.result);
                curl.multi_remove_handle(multi, easy);
                curl.easy_cleanup(easy);
                active.erase(it);
                Done(job);
            }
            // Sleeps until a socket has something to do, Wake is called or 200 ms have passed.
            curl.multi_poll(multi, nullptr, 0, 200, nullptr);
        }
        // curl wants the easy handles removed and freed before the multi handle is cleaned up, so
        // this comes first.
        for (auto& [easy, job] : active) {
            curl.multi_remove_handle(multi, easy);
            curl.easy_cleanup(easy);
        }
        {
            std::lock_guard lock(mutex_);
            // Cleared under the lock before the cleanup, so Wake cannot use a handle that is being
            // destroyed.
            multi_ = nullptr;
        }
        curl.multi_cleanup(multi);
    }

    // The handle keeps raw pointers to the job for its callbacks and error buffer, so the job must
    // outlive it and must not move.
    static CURL* Configure(Job& job) {
        const CurlApi& curl = Curl();
        CURL* e = curl.easy_init();
        if (!e) return nullptr;
        const WebRequestOptions& o = job.options;
        curl.easy_setopt(e, CURLOPT_URL, job.url.c_str());
        curl.easy_setopt(e, CURLOPT_PROTOCOLS_STR, "https");
        // Holds redirects to https as well, so an answer pointing to an http: address fails
        // instead of being followed.
        curl.easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "https");
        curl.easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
        // Negative values become 0 because curl reads -1 as no limit. With 0 the first redirect
        // fails the request.
        curl.easy_setopt(e, CURLOPT_MAXREDIRS, static_cast<long>(std::max(o.maxRedirects, 0)));
        curl.easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, o.connectTimeoutMs);
        curl.easy_setopt(e, CURLOPT_TIMEOUT_MS, o.totalTimeoutMs);
        curl.easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
        curl.easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
        // Without a bundle of our own, curl keeps its default certificate store.
        if (!job.caBundle.empty()) curl.easy_setopt(e, CURLOPT_CAINFO, job.caBundle.c_str());
        // Keeps curl from using signals for its timeouts, which does not go well with several
        // threads.
        curl.easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
        // Stops early when the server announces too large a size; OnBody covers answers that
        // announce none.
        curl.easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(o.maxBodyBytes));
        curl.easy_setopt(e, CURLOPT_WRITEFUNCTION, OnBody);
        curl.easy_setopt(e, CURLOPT_WRITEDATA, &job);
        curl.easy_setopt(e, CURLOPT_HEADERFUNCTION, OnHeader);
        curl.easy_setopt(e, CURLOPT_HEADERDATA, &job);
        // curl calls the progress function only with this set to 0, and without it a cancel would
        // go unnoticed.
        curl.easy_setopt(e, CURLOPT_NOPROGRESS, 0L);
        curl.easy_setopt(e, CURLOPT_XFERINFOFUNCTION, OnProgress);
        curl.easy_setopt(e, CURLOPT_XFERINFODATA, &job);
        curl.easy_setopt(e, CURLOPT_ERRORBUFFER, job.curlError);
        curl.easy_setopt(e, CURLOPT_USERAGENT, "Ridgeback/0.1");
        return e;
    }

    // The order of the tests matters. A stop by OnBody, OnHeader or OnProgress reaches us as a
    // general curl error, so the flags are looked at before the code, or the real reason would be
    // lost. A cancel also wins over a transfer that completed just before it was noticed.
    static void Conclude(Job& job, CURL* easy, CURLcode code) {
        Curl().easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &job.responseCode);
        using R = WebRequest::Result;
        if (job.bodyTooLarge || code == CURLE_FILESIZE_EXCEEDED) {
            job.result = R::DataProcessingError;
            job.error = "the answer is larger than " + std::to_string(job.options.maxBodyBytes) + " bytes";
        } else if (job.headersTooLarge) {
            job.result = R::DataProcessingError;
            job.error = "the headers are larger than " + std::to_string(job.options.maxHeaderBytes) + " bytes";
        } else if (job.cancel) {
            job.result = R::ConnectionError;
            job.error = "aborted";
        } else if (code != CURLE_OK) {
            job.result = R::ConnectionError;
            // The buffer usually says more than the code does; when curl left it empty, the
            // general text for the code is used.
            job.error = job.curlError[0] ? job.curlError : Curl().easy_strerror(code);
        } else if (job.responseCode < 200 || job.responseCode >= 300) {
            // The transfer itself worked but the status is outside 200..299: 204 is a success, 404
            // gives "HTTP 404", and a 304 ends up here as well.
            job.result = R::ProtocolError;
            job.error = "HTTP " + std::to_string(job.responseCode);
        } else {
            job.result = R::Success;
        }
        // A failed request delivers no body, neither a partial download nor the text of an error
        // page.
        if (job.result != R::Success) job.body.clear();
    }

    // The last step for a job on the worker. Queueing it under the mutex makes the fields written
    // before visible to the thread that takes it, so the worker must not change the job
    // afterwards.
    void Done(const std::shared_ptr<Job>& job) {
        {
            std::lock_guard lock(mutex_);
            finished_.push_back(job);
            --running_;
        }
        finished_cv_.notify_all();
    }

    std::mutex mutex_;
    std::condition_variable finished_cv_;
    std::deque<std::shared_ptr<Job>> incoming_;
    std::deque<std::shared_ptr<Job>> finished_;
    std::size_t running_ = 0;
    bool stop_ = false;
    CURLM* multi_ = nullptr;
    std::thread thread_;
};

bool IsHttps(const std::string& url) {
    if (url.size() < 8) return false;
    std::string scheme = url.substr(0, 8);
    std::transform(scheme.begin(), scheme.end(), scheme.begin(), [](unsigned char c) { return std::tolower(c); });
    return scheme == "https://";
}

// A headless frame takes no real time, so hundreds of seconds of game time could pass while a
// request is still on the wire: a game waiting for an answer would give up long before a real
// one would. While a request runs, each headless frame lasts up to its own length in real time,
// as a window's frame does; with nothing in flight headless frames stay as fast as they are.
void PaceHeadlessFrame() {
    if (Application::isWindowed()) return;
    if (!Engine::CurrentOrNull()) return;
    // The upper bound keeps one long frame from stalling the loop: a delta of 0.25 s waits up to
    // 250000 microseconds, one of 0.5 s only about 333333.
    const double frame = std::clamp(static_cast<double>(Time::unscaledDeltaTime()), 0.0, 1.0 / 3.0);
    Worker::Get().WaitForOne(std::chrono::microseconds(static_cast<long long>(frame * 1e6)));
}

}  // namespace

const char* ToString(WebRequest::Result r) {
    switch (r) {
        case WebRequest::Result::InProgress: return "InProgress";
        case WebRequest::Result::Success: return "Success";
        case WebRequest::Result::ConnectionError: return "ConnectionError";
        case WebRequest::Result::ProtocolError: return "ProtocolError";
        case WebRequest::Result::DataProcessingError: return "DataProcessingError";
    }
    // Reached only by a value that is not one of the enumerators.
    return "?";
}

WebRequest::WebRequest(std::string url) : url_(std::move(url)) {}

WebRequest::~WebRequest() {
    // Only sets the flag. The worker still ends the job and queues it, and DeliverJob then finds
    // no owner and discards it.
    if (job_) job_->cancel = true;
}

void WebRequest::Finish(Result r, std::string error) {
    result_ = r;
    error_ = std::move(error);
    // Letting go of the job makes a later Abort do nothing.
    job_.reset();
}

void DeliverJob(const std::shared_ptr<WebRequest::Job>& job) {
    std::shared_ptr<WebRequest> req = job->owner.lock();
    // The request may have been dropped while its job was on the way, and a request already done
    // keeps its first result.
    if (!req || req->isDone()) return;
    req->responseCode_ = job->responseCode;
    req->body_ = std::move(job->body);
    req->Finish(job->result, job->error);
}

std::shared_ptr<WebRequest> WebRequest::Get(const std::string& url, const WebRequestOptions& options) {
    std::shared_ptr<WebRequest> req(new WebRequest(url));
    // Each early exit returns a request that is already finished with an error, not null, so
    // callers handle failures in one place.
    if (!IsHttps(url)) {
        req->Finish(Result::ConnectionError, "only https: links are fetched");
        return req;
    }
    if (!Network::IsReachable()) {
        req->Finish(Result::ConnectionError, "no network");
        return req;
    }
    // Comes after the cheaper checks because this call may load libcurl, which a refused link or a
    // missing network does not need.
    if (const CurlApi& curl = Curl(); !curl.error.empty()) {
        req->Finish(Result::ConnectionError, curl.error);
        return req;
    }
    // Without a current engine nothing calls DeliverFinished each frame, so the caller has to do
    // it.
    if (Engine* e = Engine::CurrentOrNull()) Install(*e);
    auto job = std::make_shared<Job>();
    job->url = url;
    job->options = options;
    job->caBundle = CaBundle();
    job->owner = req;
    req->job_ = job;
    // The job must be complete by now, as the worker may start on it at once.
    Worker::Get().Submit(job);
    return req;
}

void WebRequest::Install(Engine& engine) {
    // Installed at most once per engine, so Get can call this for each request.
    if (!engine.FindSystem<WebRequestSystem>()) engine.EmplaceSystem<WebRequestSystem>(-100);
}

// Does not finish the request here: the worker notices the flag, ends the transfer with "aborted",
// and the result arrives through DeliverFinished like any other. Wake spares it the rest of the
// poll.
void WebRequest::Abort() {
    if (job_) {
        job_->cancel = true;
        Worker::Get().Wake();
    }
}

void WebRequest::SetCaBundle(std::filesystem::path file) { CaBundle() = std::move(file); }
const std::filesystem::path& WebRequest::caBundle() { return CaBundle(); }

void WebRequest::DeliverFinished() {
    // The list was taken out under the lock, so the worker can go on queueing while these are
    // delivered.
    for (auto& job : Worker::Get().TakeFinished()) DeliverJob(job);
}

// Drops when the worker is done with a request, which can be before its result is delivered.
std::size_t WebRequest::runningCount() { return Worker::Get().running(); }

}  // namespace engine
