#pragma once
// A headless world with physics and the proving ground, and a helper that runs one scenario to
// its end in this process.

#include "engine/core/Application.h"
#include "engine/core/CommandLine.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/RunReport.h"
#include "engine/physics/Physics.h"
#include "engine/platform/HeadlessDriver.h"
#include "game/proving/ProvingGround.h"
#include "game/proving/ScenarioRunner.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace game::testing {

class ProvingWorld {
public:
    /// frameTime 0.1 s runs five physics steps per frame.
    explicit ProvingWorld(double frameTime = 0.1) : m_driver(m_engine, frameTime) {
        engine::Physics::Install(m_engine);
        engine::RunReport::Clear();
        engine::CommandLine::Clear();
        RegisterProvingScenes();
    }

    engine::Engine& engine() { return m_engine; }
    engine::HeadlessDriver& driver() { return m_driver; }

    /// Builds the site and runs the scenario until it quits; the runner (with its figures) or
    /// null when it did not finish.
    ScenarioRunner* RunScenario(const std::string& name, int integrationSteps = 1) {
        ProvingGround::BuildSite();
        ScenarioRunner::Options options;
        options.integrationSteps = integrationSteps;
        ScenarioRunner* runner = ScenarioRunner::Attach(name, options);
        if (!runner) return nullptr;
        m_driver.RunUntilQuit(20000);
        return runner->finished() ? runner : nullptr;
    }

private:
    engine::Engine m_engine;
    engine::HeadlessDriver m_driver;
};

}  // namespace game::testing
