#pragma once
// EngineReport: an engine's figures (idle, peaks, limits) and its full-throttle curves, as text, JSON, CSV or a
// chart.

#include "PlotCanvas.h"

#include "vehicle/sim/KzCEngine.h"

#include <nlohmann/json.hpp>

#include <ostream>
#include <vector>

namespace vehicle::dyno {

class EngineReport {
public:
    struct Sample {
        float rpm;
        float torque;    ///< Net full-throttle torque (N·m)
        float friction;  ///< Internal friction (N·m)
        float power;     ///< Net full-throttle power (kW)
    };

    static constexpr float kStep = 100.0f;  ///< Curve step (rpm)

    explicit EngineReport(const KzCEngine& engine);

    const KzCEngine::EngineSpecs& figures() const { return m_figures; }
    const std::vector<Sample>& curve() const { return m_curve; }

    void PrintText(std::ostream& out) const;
    void PrintCsv(std::ostream& out) const;
    nlohmann::json ToJson() const;
    PlotCanvas Plot() const;

private:
    const KzCEngine& m_engine;
    KzCEngine::EngineSpecs m_figures;
    std::vector<Sample> m_curve;
};

}  // namespace vehicle::dyno
