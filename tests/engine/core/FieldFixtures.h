/*
 * Lets tests reach component members by name. Each component class here hands out a static table,
 * built on the first call and shared by all instances, that pairs names with member pointers,
 * static variables or a getter and setter. Gauge has a second table for its operations. An
 * operation called by name or through one of Knob's signals adds a line to Gauge's calls, so a
 * test can check what ran, with which argument and in what order.
 */
#pragma once
// Component classes with a field of every kind, an event of each shape and typed operations, for
// the field table and scene loader tests and the scene loader's fuzz target.
#include "engine/core/FieldTable.h"

#include <fmt/format.h>

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace coretest {

using namespace engine;

struct Pic {
    int id = 0;
};

class Gauge : public Component {
public:
    // The name list in Fields() goes by position, so it must follow the order of these values: "1"
    // sets Slow.
    enum class Mode { Off, Slow, Fast };
    int hitCount = 0;
    float speed = 0.0f;
    bool armed = false;
    std::string label;
    Mode mode = Mode::Off;
    Vector3 offset;
    Color tint = Color::white();
    Quaternion tilt;
    std::shared_ptr<Pic> icon;
    GameObject* screen = nullptr;
    Ref<Transform> needle;
    std::array<Transform*, 3> marks{};
    std::vector<Ref<Gauge>> peers;
    // One variable for all gauges, so a test that sets it has to put it back or the next test sees
    // the change.
    static inline bool openFromGame = false;

    float limit() const { return limit_; }
    // Negative values become 0. Writing -4 and reading back 0 therefore shows that the table went
    // through this setter.
    void SetLimit(float v) { limit_ = v < 0 ? 0 : v; }

    std::vector<std::string> calls;
    bool sawScreenAtAwake = false;  // references are set before Awake
    void Awake() override { sawScreenAtAwake = screen != nullptr; }
    void Reset() { calls.push_back("Reset"); }
    void Select(int i) { calls.push_back("Select " + std::to_string(i)); }
    // fmt writes the shortest text, so 3.0f is logged as "Volume 3", where std::to_string would
    // give "Volume 3.000000".
    void Volume(float v) { calls.push_back("Volume " + fmt::format("{}", v)); }
    void Mute(bool b) { calls.push_back(std::string("Mute ") + (b ? "on" : "off")); }
    void Say(const std::string& s) { calls.push_back("Say " + s); }

    const OperationTable& Operations() const override {
        static const auto table = OperationTable::Of<Gauge>({
            {"Reset", &Gauge::Reset},
            {"Select", &Gauge::Select},
            {"Volume", &Gauge::Volume},
            {"Mute", &Gauge::Mute},
            {"Say", &Gauge::Say},
        });
        return table;
    }
    const FieldTable& Fields() const override {
        // The last argument links in the base class's table, which is how "enabled" is found on a
        // Gauge. The qualified call skips virtual dispatch; a plain Fields() would enter this
        // function again while the table is still being initialised.
        static const auto table = FieldTable::Of<Gauge>(
            {
                {"hitCount", &Gauge::hitCount},
                {"speed", &Gauge::speed},
                {"armed", &Gauge::armed},
                {"label", &Gauge::label},
                {"mode", &Gauge::mode, {"Off", "Slow", "Fast"}},
                {"offset", &Gauge::offset},
                {"tint", &Gauge::tint},
                {"tilt", &Gauge::tilt},
                {"icon", &Gauge::icon},
                {"screen", &Gauge::screen},
                {"needle", &Gauge::needle},
                {"marks", &Gauge::marks},
                {"peers", &Gauge::peers},
                {"openFromGame", &Gauge::openFromGame},
                {"limit", &Gauge::limit, &Gauge::SetLimit},
                FieldTable::Entry<Gauge>::ReadOnly("callCount",
                                                   [](const Gauge& g) { return static_cast<int>(g.calls.size()); }),
            },
            &Component::Fields());
        return table;
    }

private:
    float limit_ = 1.0f;
};

/// A widget-like event, as engine/ui's UiEvent.
template <typename... A>
struct Signal {
    using Listener = std::function<void(A...)>;
    std::vector<Listener> listeners;
    void AddListener(Listener l) { listeners.push_back(std::move(l)); }
    std::size_t listenerCount() const { return listeners.size(); }
    // The arguments are passed on without being moved, so a listener cannot use up a value that a
    // later one needs. Listeners run in the order they were added.
    void Invoke(A... a) {
        for (auto& l : listeners) l(a...);
    }
};

class Knob : public Component {
public:
    Signal<> onClick;
    Signal<float> onValueChanged;
    const FieldTable& Fields() const override {
        static const auto table =
            FieldTable::Of<Knob>({{"onClick", &Knob::onClick}, {"onValueChanged", &Knob::onValueChanged}});
        return table;
    }
};

/// The value kinds Gauge leaves out: two- and four-component vectors, rectangles, layout data.
class Frame : public Component {
public:
    Vector2 size;
    Vector4 margin;
    Rect area;
    RectData layout;
    static inline int frameCount = 0;
    const FieldTable& Fields() const override {
        static const auto table = FieldTable::Of<Frame>({{"size", &Frame::size},
                                                         {"margin", &Frame::margin},
                                                         {"area", &Frame::area},
                                                         {"layout", &Frame::layout},
                                                         {"frameCount", &Frame::frameCount}});
        return table;
    }
};

}  // namespace coretest
