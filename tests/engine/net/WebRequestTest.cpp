// Web requests against a local HTTPS server with a CA made for this test: what loads, and every
// way an answer can misbehave failing closed within its limit.
#include "engine/net/WebRequest.h"

#include "../../support/HttpsTestServer.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/net/Network.h"
#include "engine/platform/HeadlessDriver.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <thread>

using engine::WebRequest;
using R = engine::WebRequest::Result;

namespace {

// Network::SetOverride and WebRequest::SetCaBundle are static settings that outlive a fixture
// object, so SetUp sets both before each test and TearDown puts them back even when the test body
// stops at a failed ASSERT.
class Web : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(rbtest::TestCertificates::Get().ok) << "openssl could not make the test certificates";
        engine::Network::SetOverride(true);
        WebRequest::SetCaBundle(rbtest::TestCertificates::Get().caFile);
        // The process id keeps test processes running side by side apart; tests within one process
        // share the directory and write the same file again.
        root = std::filesystem::path(::testing::TempDir()) / ("rb-web-" + std::to_string(getpid()));
        std::filesystem::create_directories(root / "ad");
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the file before a server can read it.
        std::ofstream(root / "ad/AdMatris.json") << R"({"ads":["0,1"]})";
    }
    void TearDown() override {
        engine::Network::Reset();
        WebRequest::SetCaBundle({});
    }
    /// Runs frames until the request is done (a generous wall-clock valve, not a measure).
    bool Await(const std::shared_ptr<WebRequest>& req) {
        // 12000 rounds of 5 ms sleep give at least 60 s before giving up. The second isDone()
        // check skips the sleep once a frame has finished the request.
        for (int i = 0; i < 12000 && !req->isDone(); ++i) {
            driver.RunFrame();
            if (!req->isDone()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return req->isDone();
    }

    std::filesystem::path root;
    // Must stay declared before driver, which is built from a reference to it and is destroyed
    // first.
    engine::Engine engine;
    engine::HeadlessDriver driver{engine};
};

class Fetcher : public engine::Component {
public:
    std::string url, got;
    bool finished = false;
    void Start() override { StartCoroutine(Fetch()); }
    engine::Coroutine Fetch() {
        auto req = WebRequest::Get(url);
        // The request lives in the coroutine's frame, so this reference keeps it alive while the
        // coroutine is suspended.
        co_await req;
        got = req->text();
        // Set last, so a test that sees finished can already read got.
        finished = true;
    }
};

TEST_F(Web, ACoroutineAwaitsTheAnswerOnTheMainThread) {
    rbtest::HttpsTestServer server("ok", root);
    ASSERT_TRUE(server.running());
    auto* f = engine::GameObject::Create("Fetcher")->AddComponent<Fetcher>();
    // Set before the first RunFrame, because Start passes url on to the request.
    f->url = server.Url("/ad/AdMatris.json");
    for (int i = 0; i < 12000 && !f->finished; ++i) {
        driver.RunFrame();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_TRUE(f->finished);
    EXPECT_EQ(f->got, R"({"ads":["0,1"]})");

    // An answer did arrive here, so the result is ProtocolError with its status code, not
    // ConnectionError.
    auto missing = WebRequest::Get(server.Url("/nothing-here"));
    ASSERT_TRUE(Await(missing));
    EXPECT_EQ(missing->result(), R::ProtocolError);
    EXPECT_EQ(missing->responseCode(), 404);
}

TEST_F(Web, MisbehavingServersFailClosedWithinTheirLimits) {
    const auto& certs = rbtest::TestCertificates::Get();
    engine::WebRequestOptions limits;
    limits.totalTimeoutMs = 2000;
    // 1u << 20 is 1,048,576 bytes, far below the 100 MB that the "big" row announces.
    limits.maxBodyBytes = 1u << 20;
    struct Row {
        const char* mode;
        const rbtest::CertificatePair* certs;
        R expected;
    };
    const Row rows[] = {
        {"drip", nullptr, R::ConnectionError},         // one byte a second: the total timeout
        {"forever", nullptr, R::DataProcessingError},  // endless body: the byte cap
        {"big", nullptr, R::DataProcessingError},      // 100 MB announced: refused at once
        {"big-unannounced", nullptr, R::DataProcessingError},
        {"huge-headers", nullptr, R::DataProcessingError},  // endless headers: the header cap
        {"redirect-file", nullptr, R::ConnectionError},     // https only, redirects too
        {"redirect-http", nullptr, R::ConnectionError},
        {"redirect-loop", nullptr, R::ConnectionError},  // the redirect limit
        {"ok", &certs.otherCa, R::ConnectionError},      // a certificate of a CA nobody trusts
        {"ok", &certs.wrongName, R::ConnectionError},    // a certificate for another host
    };
    for (const Row& r : rows) {
        // Each row gets its own server, and req, declared later, is released before the server
        // goes.
        rbtest::HttpsTestServer server(r.mode, root, r.certs);
        ASSERT_TRUE(server.running()) << r.mode;
        auto req = WebRequest::Get(server.Url("/ad/AdMatris.json"), limits);
        ASSERT_TRUE(Await(req)) << r.mode;
        EXPECT_EQ(req->result(), r.expected) << r.mode << ": " << req->error();
        // Bytes received before the failure, as in "drip", must not show up as text.
        EXPECT_TRUE(req->text().empty()) << r.mode;
        EXPECT_FALSE(req->error().empty()) << r.mode;
    }
}

TEST_F(Web, RefusedLinksAndNoNetworkFailAtOnceAndADroppedRequestStops) {
    for (const char* url : {"http://127.0.0.1/ad/AdMatris.json", "file:///etc/passwd", "ftp://x/y", ""}) {
        auto req = WebRequest::Get(url);
        // No frame has run since Get, so a refused link has to be done when Get returns.
        EXPECT_TRUE(req->isDone()) << url;
        EXPECT_EQ(req->result(), R::ConnectionError) << url;
    }
    engine::Network::SetOverride(false);
    auto offline = WebRequest::Get("https://127.0.0.1:9/");
    EXPECT_EQ(offline->result(), R::ConnectionError);
    // The text matters: a failed connection would give ConnectionError as well.
    EXPECT_EQ(offline->error(), "no network");
    // Needed again for the request below, which must really start.
    engine::Network::SetOverride(true);

    rbtest::HttpsTestServer server("drip", root);
    ASSERT_TRUE(server.running());
    // Sent with the default options, not the 2 s limit of the test above.
    auto req = WebRequest::Get(server.Url("/slow"));
    req.reset();  // nobody waits for it any more
    // Runs no frames, so the count has to fall without the main loop's help.
    for (int i = 0; i < 12000 && WebRequest::runningCount() > 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(WebRequest::runningCount(), 0u);
}

}  // namespace
