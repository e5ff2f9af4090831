/*
 * Samples an engine's full-throttle behaviour and presents it as text, CSV, JSON or a chart. The
 * constructor does the calculation once, storing the characteristic figures and a table of evenly
 * spaced samples, and the output methods read those, so the formats agree with each other. ToJson
 * and Plot also go back to the engine's settings for values that the figures do not hold.
 */
#include "EngineReport.h"

#include "Chart.h"
#include "vehicle/settings/SettingsReader.h"
#include "TextFormat.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace vehicle::dyno {

namespace {

// A marker takes the colour of the curve it sits on; the grey is for the reference lines, which
// belong to no curve.
constexpr Rgb kTorque{33, 102, 172};
constexpr Rgb kFriction{214, 96, 77};
constexpr Rgb kPower{27, 158, 119};
constexpr Rgb kMarks{120, 120, 130};

}  // namespace

EngineReport::EngineReport(const KzCEngine& engine) : m_engine(engine) {
    engine.GetEngineSpecifications(m_figures);
    const KzCEngine::Settings& s = *engine.settings;
    // The table reaches the higher of the limit speed and the set maximum, rounded up to a whole
    // step so that the end is still covered: with a step of 100, 7250 would become 7300.
    const float end = std::ceil(std::max(m_figures.limitRpm, s.maxRpm) / kStep) * kStep;
    for (int i = 0; i * kStep <= end; ++i) {
        // Computed from the index instead of by adding up steps, so rounding errors do not build
        // up along the curve.
        const float rpm = i * kStep;
        m_curve.push_back({rpm, engine.CalculateTorque(rpm, 1.0f), engine.GetFrictionTorque(rpm),
                           engine.CalculatePowerInKw(rpm) + 0.0f});  // + 0 turns −0 into 0
    }
}

void EngineReport::PrintText(std::ostream& out) const {
    // The figures are taken as the engine reported them and not searched for in the samples, so a
    // peak may lie between two rows of the table. A negative stall speed means that there is none
    // and is printed as such.
    const KzCEngine::EngineSpecs& s = m_figures;
    out << "Engine figures\n"
        << "  idle speed        "
        << Format("%6.0f rpm   net torque %.1f N·m, friction %.1f N·m", s.idleRpm, s.maxTorqueAtIdle,
                  s.frictionTorqueAtIdle)
        << "\n"
        << "  peak torque       "
        << Format("%6.1f N·m at %.0f rpm (friction %.1f N·m)", s.maxTorqueAtPeak, s.peakRpm, s.frictionTorqueAtPeak)
        << "\n"
        << "  peak power        "
        << Format("%6.1f kW (%.1f hp) at %.0f rpm", s.maxPowerInKw, s.maxPowerInHp, s.maxPowerRpm) << "\n"
        << "  limit speed       " << Format("%6.0f rpm   friction %.1f N·m", s.limitRpm, s.frictionTorqueAtLimit)
        << "\n"
        << "  stall speed       "
        << (s.stallRpm < 0.0f
                ? std::string("  none")
                : Format("%6.0f rpm   friction %.1f N·m when stalled", s.stallRpm, s.frictionTorqueAtStall))
        << "\n"
        << "  malformed torque    " << (s.malformedTorque ? "YES: the net torque falls below 0 above idle" : "no")
        << "\n"
        << "  malformed raw power " << (s.malformedRawPower ? "YES: the gross torque rises again after the peak" : "no")
        << "\n\n"
        << "Full-throttle curve\n"
        << "     rpm   torque N·m   friction N·m   power kW\n";
    for (const Sample& p : m_curve)
        out << Format("  %6.0f   %10.2f   ", p.rpm, p.torque) << Format("%12.2f   %8.2f\n", p.friction, p.power);
}

// Torque, friction and power get four decimals, against two in the text table; the column order
// must follow the header line.
void EngineReport::PrintCsv(std::ostream& out) const {
    out << "rpm,torque,friction,power\n";
    for (const Sample& p : m_curve)
        out << Format("%.0f,%.4f,", p.rpm, p.torque) << Format("%.4f,%.4f\n", p.friction, p.power);
}

nlohmann::json EngineReport::ToJson() const {
    const KzCEngine::EngineSpecs& s = m_figures;
    // `e` holds what was configured and `s` what the engine worked out from it. Both have an idle
    // and a peak speed, so the two groups are kept in separate objects.
    const KzCEngine::Settings& e = *m_engine.settings;
    nlohmann::json j;
    j["settings"] = {
        {"idleRpm", e.idleRpm},
        {"peakRpm", e.peakRpm},
        {"maxRpm", e.maxRpm},
        {"idleRpmTorque", e.idleRpmTorque},
        {"peakRpmTorque", e.peakRpmTorque},
        {"idleRpmCurveBias", e.idleRpmCurveBias},
        {"peakRpmCurveBias", e.peakRpmCurveBias},
        {"inertia", e.inertia},
        {"frictionTorque", e.frictionTorque},
        {"rotationalFriction", e.rotationalFriction},
        {"viscousFriction", e.viscousFriction},
        {"rpmLimiter", e.rpmLimiter},
        {"rpmLimiterMax", e.rpmLimiterMax},
        {"rpmLimiterCutoffTime", e.rpmLimiterCutoffTime},
        {"idleControl", SettingsReader::IdleControlName(e.idleControl)},
        {"canStall", e.canStall},
        {"stallBias", e.stallBias},
        {"stalledFrictionTorque", e.stalledFrictionTorque},
        {"starterMotorBias", e.starterMotorBias},
    };
    // Values go out unchanged: a missing stall speed stays a negative number here, where PrintText
    // writes "none".
    j["figures"] = {
        {"idleRpm", s.idleRpm},
        {"maxTorqueAtIdle", s.maxTorqueAtIdle},
        {"frictionTorqueAtIdle", s.frictionTorqueAtIdle},
        {"peakRpm", s.peakRpm},
        {"maxTorqueAtPeak", s.maxTorqueAtPeak},
        {"frictionTorqueAtPeak", s.frictionTorqueAtPeak},
        {"maxPowerRpm", s.maxPowerRpm},
        {"maxPowerInKw", s.maxPowerInKw},
        {"maxPowerInHp", s.maxPowerInHp},
        {"limitRpm", s.limitRpm},
        {"frictionTorqueAtLimit", s.frictionTorqueAtLimit},
        {"stallRpm", s.stallRpm},
        {"frictionTorqueAtStall", s.frictionTorqueAtStall},
        {"malformedTorque", s.malformedTorque},
        {"malformedRawPower", s.malformedRawPower},
    };
    // Created explicitly as an array, because a default json value is null and would stay null if
    // there were no samples.
    nlohmann::json curve = nlohmann::json::array();
    for (const Sample& p : m_curve)
        curve.push_back({{"rpm", p.rpm}, {"torque", p.torque}, {"friction", p.friction}, {"power", p.power}});
    j["curve"] = std::move(curve);
    return j;
}

PlotCanvas EngineReport::Plot() const {
    const KzCEngine::EngineSpecs& s = m_figures;
    Chart chart("Engine full-throttle curves", "Engine speed (rpm)", "Torque (N·m)", "Power (kW)");
    std::vector<Chart::Point> torque, friction, power;
    // The samples are split into one point list per curve, as the chart takes each series
    // separately; all three share the same engine speeds.
    for (const Sample& p : m_curve) {
        torque.push_back({p.rpm, p.torque});
        friction.push_back({p.rpm, p.friction});
        power.push_back({p.rpm, p.power});
    }
    // Net torque and friction share the left axis, so their heights compare directly. Power has
    // another unit and gets the right axis, whose scale the chart fits to the same grid.
    chart.AddSeries("Net torque (N·m)", kTorque, Chart::Axis::Left, std::move(torque));
    chart.AddSeries("Friction (N·m)", kFriction, Chart::Axis::Left, std::move(friction));
    chart.AddSeries("Power (kW)", kPower, Chart::Axis::Right, std::move(power));
    chart.AddVerticalLine("Idle", s.idleRpm, kMarks);
    // The maximum comes from the settings, while the idle line uses the calculated figures.
    chart.AddVerticalLine("Max", m_engine.settings->maxRpm, kMarks);
    // Text and position are built from the same two figures, so the label cannot disagree with the
    // point it marks.
    chart.AddMarker(Format("%.0f N·m at %.0f rpm", s.maxTorqueAtPeak, s.peakRpm), kTorque, Chart::Axis::Left,
                    {s.peakRpm, s.maxTorqueAtPeak});
    // The axis has to be the one used by the power curve, otherwise the kilowatts would be placed
    // on the torque scale.
    chart.AddMarker(Format("%.0f kW (%.0f hp) at %.0f rpm", s.maxPowerInKw, s.maxPowerInHp, s.maxPowerRpm), kPower,
                    Chart::Axis::Right, {s.maxPowerRpm, s.maxPowerInKw});
    chart.AddMarker(Format("%.0f N·m at idle", s.maxTorqueAtIdle), kTorque, Chart::Axis::Left,
                    {s.idleRpm, s.maxTorqueAtIdle});
    return chart.Render(1200, 720);
}

}  // namespace vehicle::dyno
