// Listener lists changed while they run, as a modal window does when a click rebuilds it.
#include "engine/ui/UiEvent.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace engine {
namespace {

TEST(UiEvent, ListenersChangedDuringACallTakeEffectFromTheNextCall) {
    UiEvent<> onClick;
    std::vector<std::string> calls;
    onClick.AddListener([&] {
        calls.push_back("first");
        // Rebuild: drop every handler (this one too) and add the new one.
        onClick.RemoveAllListeners();
        onClick.AddListener([&] { calls.push_back("new"); });
    });
    onClick.AddListener([&] { calls.push_back("second"); });  // removed by the first: not called
    onClick.Invoke();
    EXPECT_EQ(calls, std::vector<std::string>{"first"});
    onClick.Invoke();
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "new"}));
    EXPECT_EQ(onClick.listenerCount(), 1u);
}

TEST(UiEvent, RemoveListenerTakesOutOneHandler) {
    UiEvent<float> onValueChanged;
    float sum = 0;
    auto a = onValueChanged.AddListener([&](float v) { sum += v; });
    onValueChanged.AddListener([&](float v) { sum += 10 * v; });
    onValueChanged.RemoveListener(a);
    onValueChanged.RemoveListener(12345);  // unknown: nothing happens
    onValueChanged.Invoke(1.0f);
    EXPECT_EQ(sum, 10.0f);
}

}  // namespace
}  // namespace engine
