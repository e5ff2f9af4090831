/*
 * Carries a scenario from its name to its reported figures. Attach creates the scenario, spawns
 * the car at its start pose and hands both to a runner component. FixedUpdate then gives the
 * scenario one Step per physics step until it returns false or its time limit is reached. Either
 * way Finish collects the figures once, passes them to the run report and may ask the application
 * to quit. The step counter is the only clock of the simulation; real time is measured just for
 * the report.
 */
#include "game/proving/ScenarioRunner.h"

#include "engine/core/Application.h"
#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/core/RunReport.h"
#include "engine/core/Time.h"
#include "engine/physics/Rigidbody.h"
#include "game/proving/ProvingCar.h"
#include "game/proving/StateHash.h"
#include "game/proving/TestCar.h"
#include "vehicle/components/KzGravity.h"
#include "vehicle/components/KzVehicleBase.h"

#include <cmath>
#include <type_traits>
#include <variant>

namespace game {

ScenarioRunner* ScenarioRunner::Attach(const std::string& scenarioName, const Options& options) {
    std::unique_ptr<ProvingScenario> scenario = ProvingScenario::Create(scenarioName);
    // The name is checked before anything is spawned, so an unknown one leaves no car or runner
    // behind in the scene.
    if (!scenario) {
        std::string known;
        for (const std::string& n : ProvingScenario::Names()) known += (known.empty() ? "" : ", ") + n;
        engine::Debug::LogError("Unknown scenario \"" + scenarioName +
                                "\" for the scene ProvingGround (known: " + known + ")");
        engine::Application::Quit(2);
        return nullptr;
    }
    TestCar::Options car;
    car.keyboardInput = false;  // the scenario is the driver
    car.integrationSteps = options.integrationSteps;
    const ProvingGround::Pose start = scenario->StartPose();
    engine::GameObject* carObject = TestCar::Spawn(car, start.position, start.rotation);
    vehicle::KzGravity::ConfigureRigidbodies();

    engine::GameObject* go = engine::GameObject::Create("ScenarioRunner");
    return go->AddComponent<ScenarioRunner>(std::move(scenario), carObject, options);
}

ScenarioRunner::ScenarioRunner(std::unique_ptr<ProvingScenario> scenario, engine::GameObject* car,
                               const Options& options)
    : m_scenario(std::move(scenario)), m_car(car), m_driver(std::make_unique<ProvingCar>(car)), m_options(options) {}

ScenarioRunner::~ScenarioRunner() = default;

void ScenarioRunner::FixedUpdate() {
    if (m_finished) return;
    if (!m_driver->valid()) {
        engine::Debug::LogError("Scenario " + std::string(m_scenario->name()) + ": the test car is missing");
        m_finished = true;
        if (m_options.quitWhenDone) engine::Application::Quit(1);
        return;
    }
    // Real time counts from the first step, which keeps scene loading and spawning out of
    // wallSeconds.
    if (m_steps == 0) m_wallStart = std::chrono::steady_clock::now();
    const float dt = engine::Time::fixedDeltaTime();
    // Multiplying the step count in double avoids the rounding error that summing dt would build
    // up: with a dt of 0.02 s, step 500 gives 10 s.
    const float t = static_cast<float>(static_cast<double>(m_steps) * dt);
    // The limit is tested before the step, so a timed-out run does not drive the car again at this
    // t.
    if (t >= m_scenario->timeLimit()) {
        Finish(true);
        return;
    }
    const bool running = m_scenario->Step(*m_driver, t, dt);
    // Counted before Finish, so that simSeconds includes the step on which the scenario ended.
    ++m_steps;
    if (!running) Finish(false);
}

void ScenarioRunner::Finish(bool timedOut) {
    m_finished = true;
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - m_wallStart).count();
    // The order of these calls is the order figures() shows: the scenario's name, its own figures,
    // then the runner's.
    m_figures.clear();
    m_figures.emplace_back("scenario", std::string(m_scenario->name()));
    m_scenario->Report(m_figures);
    if (timedOut) m_figures.emplace_back("timedOut", true);
    m_figures.emplace_back("simSeconds", static_cast<double>(m_steps) * engine::Time::fixedDeltaTime());
    m_figures.emplace_back("wallSeconds", wall);
    m_figures.emplace_back("stateHash", StateHashOfScene());
    for (const auto& figure : m_figures) {
        // A plain name: clang 14 does not let a lambda capture a structured binding.
        const std::string& key = figure.first;
        std::visit(
            [&key](const auto& v) {
                // Raw holds finished JSON text and needs SetRaw; the other alternatives go to the
                // Set overload for their type. A new alternative in Figure must fit one of the two
                // branches.
                if constexpr (std::is_same_v<std::decay_t<decltype(v)>, engine::RunReport::Raw>)
                    engine::RunReport::SetRaw(key, v.json);
                else
                    engine::RunReport::Set(key, v);
            },
            figure.second);
    }
    // The exit code is 0 after a timeout too; only the timedOut figure tells the two endings
    // apart.
    if (m_options.quitWhenDone) engine::Application::Quit(0);
}

// Searches in report order. A matching key whose value is text or raw JSON does not end the
// search, which then runs out and gives NaN. Before Finish the list is empty, so every key gives
// NaN.
double ScenarioRunner::Number(const std::string& key) const {
    for (const auto& [k, value] : m_figures) {
        if (k != key) continue;
        if (const auto* d = std::get_if<double>(&value)) return *d;
        if (const auto* i = std::get_if<std::int64_t>(&value)) return static_cast<double>(*i);
        if (const auto* b = std::get_if<bool>(&value)) return *b ? 1.0 : 0.0;
    }
    return std::nan("");
}

std::string ScenarioRunner::StateHashOfScene() {
    // The digest depends on the order of the Add calls as well as the values. Reordering them, or
    // adding a field, changes the hash of an unchanged simulation, so hashes from before and after
    // such an edit cannot be compared.
    StateHash h;
    auto addVector = [&h](const engine::Vector3& v) {
        h.Add(v.x);
        h.Add(v.y);
        h.Add(v.z);
    };
    for (engine::Rigidbody* rb : engine::FindObjectsOfType<engine::Rigidbody>()) {
        addVector(rb->position());
        const engine::Quaternion q = rb->rotation();
        h.Add(q.x);
        h.Add(q.y);
        h.Add(q.z);
        h.Add(q.w);
        addVector(rb->velocity());
        addVector(rb->angularVelocity());
    }
    // The drivetrain: every block's integrated state, the wheels' spins and the bus.
    const vehicle::KzSolverTime clock{};
    for (vehicle::KzVehicleBase* v : engine::FindObjectsOfType<vehicle::KzVehicleBase>()) {
        for (vehicle::KzComponent* block : v->solver().components()) {
            vehicle::KzComponent::State s;
            block->GetState(s, clock);
            h.Add(s.L);
        }
        for (const auto& ws : v->wheelsState()) h.Add(ws.angularVelocity);
        for (const auto& channel : v->data.bus())
            for (int32_t slot : channel) h.Add(slot);
    }
    return h.hex();
}

}  // namespace game
