// Coroutines: every kind of wait, stopping with the object, nesting, errors.
#include "CoreFixture.h"

#include "engine/core/Coroutine.h"
#include "engine/core/SceneManager.h"

#include <stdexcept>

using namespace engine;

namespace {

// Progress goes into public members, often as the frame number at which a body got past a wait, so
// the tests can check the exact frame and not just the outcome.
class Runner : public Component {
public:
    Coroutine Frames(int n) {
        for (int i = 0; i < n; ++i) {
            frames.push_back(Time::frameCount());
            co_await NextFrame{};
        }
        done = true;
    }
    Coroutine UntilFlag() {
        co_await WaitUntil{[this] { return flag; }};
        untilAt = Time::frameCount();
        co_await WaitWhile{[this] { return flag; }};
        whileAt = Time::frameCount();
    }
    Coroutine Outer() {
        trace.push_back("outer begins");
        co_await Inner();
        trace.push_back("outer ends");
    }
    Coroutine Inner() {
        trace.push_back("inner begins");
        co_await WaitForSeconds{0.1f};
        trace.push_back("inner ends");
    }
    // Static and given its counter from outside, so the body never touches the component and the
    // count can still be read after the runner is destroyed.
    static Coroutine Counting(int* n) {
        for (;;) {
            ++*n;
            co_await NextFrame{};
        }
    }
    Coroutine Throws() {
        co_await NextFrame{};
        throw std::runtime_error("boom");
    }
    Coroutine Immediate() {
        trace.push_back("immediate");
        co_return;
    }
    struct Request {
        bool finished = false;
        bool isDone() const { return finished; }
    };
    // The pointer is taken by value: a coroutine keeps its parameters in its own frame, so the
    // request lives at least as long as the wait on it.
    Coroutine Fetch(std::shared_ptr<Request> req) {
        co_await req;
        fetchedAt = Time::frameCount();
    }
    Coroutine Load(std::shared_ptr<AsyncOperation> op) {
        co_await op;
        loadedAt = Time::frameCount();
    }

    std::vector<std::int64_t> frames;
    std::vector<std::string> trace;
    bool done = false, flag = false;
    std::int64_t untilAt = -1, whileAt = -1, loadedAt = -1, fetchedAt = -1;
};

// The World base is built before r, so the engine already exists when the object is created. r is
// a plain pointer and must not be used once its object is destroyed.
struct Coroutines : coretest::World {
    Runner* r = GameObject::Create("runner")->AddComponent<Runner>();
};

}  // namespace

TEST_F(Coroutines, RunAtOnceToTheFirstWaitThenOncePerFrame) {
    driver.RunFrame();
    r->StartCoroutine(r->Frames(3));
    EXPECT_EQ(r->frames, (std::vector<std::int64_t>{1}));  // the body up to the first co_await ran now
    // Frames 2 and 3 add an entry each; frame 4 resumes after the third wait, leaves the loop and
    // sets done.
    driver.RunFrames(3);
    EXPECT_EQ(r->frames, (std::vector<std::int64_t>{1, 2, 3}));
    EXPECT_TRUE(r->done);
}

TEST_F(Coroutines, ConditionsAreCheckedEachFrame) {
    r->StartCoroutine(r->UntilFlag());
    driver.RunFrames(5);
    EXPECT_EQ(r->untilAt, -1);
    r->flag = true;
    driver.RunFrame();
    // Five frames passed with the flag down, so the sixth is the first to see it up. The second
    // wait then holds through frames 7 and 8 and ends on 9.
    EXPECT_EQ(r->untilAt, 6);
    driver.RunFrames(2);
    EXPECT_EQ(r->whileAt, -1);
    r->flag = false;
    driver.RunFrame();
    EXPECT_EQ(r->whileAt, 9);
}

TEST_F(Coroutines, AwaitingACoroutineWaitsForItsEnd) {
    r->StartCoroutine(r->Outer());
    EXPECT_EQ(r->trace, (std::vector<std::string>{"outer begins", "inner begins"}));
    // The inner wait of 0.1 s is about six frames at 1/60 s; 0.2 s leaves room for rounding and
    // for the outer body to go on.
    driver.RunSeconds(0.2);
    EXPECT_EQ(r->trace, (std::vector<std::string>{"outer begins", "inner begins", "inner ends", "outer ends"}));
    CoroutineHandle h = r->StartCoroutine(r->Immediate());
    EXPECT_FALSE(h.running());  // finished without waiting
}

TEST_F(Coroutines, StopWithTheirObjectOnDestroyAndDeactivation) {
    auto h1 = r->StartCoroutine(r->Frames(100));
    driver.RunFrames(2);
    r->gameObject().SetActive(false);
    driver.RunFrames(2);
    // One entry from the start and one from each of the two active frames; the inactive frames add
    // none.
    EXPECT_EQ(r->frames.size(), 3u);
    EXPECT_FALSE(h1.running());
    r->gameObject().SetActive(true);
    driver.RunFrames(2);
    EXPECT_EQ(r->frames.size(), 3u);  // deactivation ended it for good

    int steps = 0;  // outside the component, which is gone after the frame
    r->StartCoroutine(Runner::Counting(&steps));
    Destroy(&r->gameObject());
    driver.RunFrames(3);
    // The one step is the part StartCoroutine ran itself. Destroy came before the next frame, so
    // no resume followed.
    EXPECT_EQ(steps, 1);
}

TEST_F(Coroutines, StopCoroutineAndStopAll) {
    auto h = r->StartCoroutine(r->Frames(100));
    r->StopCoroutine(h);
    EXPECT_FALSE(h.running());
    r->StartCoroutine(r->Frames(100));
    r->StopAllCoroutines();
    driver.RunFrames(3);
    EXPECT_EQ(r->frames.size(), 2u);  // each ran its first step only
}

TEST_F(Coroutines, AnExceptionEndsTheCoroutineWithAnError) {
    r->StartCoroutine(r->Throws());
    // The first frame resumes the body, which throws; the second shows that it is not resumed and
    // reported again.
    driver.RunFrames(2);
    EXPECT_EQ(log.Count(LogLevel::Error, "Coroutine of 'runner' stopped by an exception: boom"), 1u);
}

TEST_F(Coroutines, WaitForABackgroundSceneLoad) {
    SceneManager::RegisterScene("CoroutineScene", [] {});
    // A coroutine ends with its object, so the runner has to outlive the scene change for its wait
    // to finish.
    DontDestroyOnLoad(&r->gameObject());
    auto op = SceneManager::LoadSceneAsync("CoroutineScene");
    r->StartCoroutine(r->Load(op));
    driver.RunFrame();
    EXPECT_FLOAT_EQ(op->progress(), 0.9f);
    EXPECT_FALSE(op->isDone());
    driver.RunFrames(2);
    EXPECT_TRUE(op->isDone());
    // The load is still at 0.9 after frame 1 and is complete when the wait is checked in frame 2.
    EXPECT_EQ(r->loadedAt, 2);
    EXPECT_EQ(SceneManager::GetActiveScene().name, "CoroutineScene");
}

TEST_F(Coroutines, WaitForAnythingThatTellsWhenItIsDone) {
    auto req = std::make_shared<Runner::Request>();
    r->StartCoroutine(r->Fetch(req));
    driver.RunFrames(3);
    EXPECT_EQ(r->fetchedAt, -1);
    req->finished = true;
    driver.RunFrame();
    EXPECT_EQ(r->fetchedAt, 4);
}

TEST_F(Coroutines, OnAnInactiveObjectNothingStarts) {
    r->gameObject().SetActive(false);
    auto h = r->StartCoroutine(r->Frames(3));
    EXPECT_FALSE(h.running());
    // Not even the part before the first co_await ran, or there would be one entry.
    EXPECT_TRUE(r->frames.empty());
    EXPECT_EQ(log.CountAt(LogLevel::Warning), 1u);
}
