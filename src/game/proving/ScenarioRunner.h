#pragma once
// ScenarioRunner: runs one ProvingScenario on a test car of the proving ground, one driver step
// per physics step, and reports its figures when it ends: the scenario's own, plus simSeconds
// (simulated time), wallSeconds (real time the run took) and stateHash (a digest of the final
// positions, rotations and velocities of every rigid body and the drivetrain state of every
// vehicle; equal runs give equal hashes bit for bit). The figures go to engine::RunReport and,
// unless told otherwise, the run then quits.

#include "engine/core/Component.h"
#include "game/proving/ProvingScenario.h"

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace engine {
class GameObject;
}

namespace game {

class ProvingCar;

class ScenarioRunner : public engine::Component {
public:
    struct Options {
        int integrationSteps = 1;  ///< Drivetrain sub-steps of the test car, ≥ 1
        bool quitWhenDone = true;  ///< Application::Quit when the scenario ends
    };

    /// Spawns the scenario's car and a runner for it in the current scene. An unknown name logs
    /// an error naming the known scenarios, asks the run to quit with exit code 2 and returns null.
    static ScenarioRunner* Attach(const std::string& scenarioName, const Options& options);
    static ScenarioRunner* Attach(const std::string& scenarioName) { return Attach(scenarioName, Options{}); }

    ScenarioRunner(std::unique_ptr<ProvingScenario> scenario, engine::GameObject* car, const Options& options);
    ~ScenarioRunner() override;

    void FixedUpdate() override;

    bool finished() const { return m_finished; }
    const ProvingScenario& scenario() const { return *m_scenario; }
    engine::GameObject* car() const { return m_car; }
    /// Every figure of the finished run, in report order.
    const std::vector<ProvingScenario::Figure>& figures() const { return m_figures; }
    /// A figure as a number (bools as 0/1); NaN when there is no such number.
    double Number(const std::string& key) const;

    /// The digest of every rigid body and vehicle of the loaded scenes, as 16 hex digits.
    static std::string StateHashOfScene();

private:
    void Finish(bool timedOut);

    std::unique_ptr<ProvingScenario> m_scenario;
    engine::GameObject* m_car = nullptr;
    std::unique_ptr<ProvingCar> m_driver;
    Options m_options;
    std::int64_t m_steps = 0;
    bool m_finished = false;
    std::chrono::steady_clock::time_point m_wallStart;
    std::vector<ProvingScenario::Figure> m_figures;
};

}  // namespace game
