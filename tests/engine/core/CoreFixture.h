#pragma once
// A small world for core tests: an Engine, a headless driver at 1/60 s, and a log capture.
#include "engine/core/Debug.h"
#include "engine/core/Engine.h"
#include "engine/core/Time.h"
#include "engine/platform/HeadlessDriver.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace coretest {

struct World : ::testing::Test {
    std::vector<std::string> calls;  // before the engine: components may write here until it ends
    engine::LogCapture log;
    engine::Engine engine;
    engine::HeadlessDriver driver{engine};
};

/// Appends "<id>.<hook>" to a shared list for every hook.
class Recorder : public engine::Component {
public:
    Recorder(std::vector<std::string>& out, std::string id) : out_(out), id_(std::move(id)) {}
    void Awake() override { Rec("Awake"); }
    void OnEnable() override { Rec("OnEnable"); }
    void Start() override { Rec("Start"); }
    void FixedUpdate() override { Rec("FixedUpdate"); }
    void Update() override { Rec("Update"); }
    void LateUpdate() override { Rec("LateUpdate"); }
    void OnDisable() override { Rec("OnDisable"); }
    void OnDestroy() override { Rec("OnDestroy"); }

protected:
    void Rec(const char* hook) { out_.push_back(id_ + "." + hook); }
    std::vector<std::string>& out_;
    std::string id_;
};

inline std::vector<std::string> Only(const std::vector<std::string>& all, const std::string& hook) {
    std::vector<std::string> out;
    for (const auto& s : all)
        if (s.size() >= hook.size() && s.compare(s.size() - hook.size(), hook.size(), hook) == 0) out.push_back(s);
    return out;
}

}  // namespace coretest
