#pragma once
// TireReport: a tire friction curve under a load with its adherent, peak and limit points, as
// text, JSON, CSV or a chart.

#include "PlotCanvas.h"

#include "vehicle/sim/KzTireFriction.h"

#include <nlohmann/json.hpp>

#include <ostream>
#include <vector>

namespace vehicle::dyno {

class TireReport {
public:
    struct Sample {
        float slip;         ///< Slip speed (m/s)
        float force;        ///< Friction force (N)
        float coefficient;  ///< force / load
    };

    static constexpr float kStep = 0.05f;  ///< Curve step (m/s)

    TireReport(const KzTireFriction& tire, float load);

    const Sample& adherent() const { return m_adherent; }
    const Sample& peak() const { return m_peak; }
    const Sample& limit() const { return m_limit; }
    const std::vector<Sample>& curve() const { return m_curve; }

    void PrintText(std::ostream& out) const;
    void PrintCsv(std::ostream& out) const;
    nlohmann::json ToJson() const;
    PlotCanvas Plot() const;

private:
    Sample At(float slip) const;

    const KzTireFriction& m_tire;
    float m_load;
    Sample m_adherent{}, m_peak{}, m_limit{};
    std::vector<Sample> m_curve;
};

}  // namespace vehicle::dyno
