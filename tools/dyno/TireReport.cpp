/*
 * Samples a tire's friction curve at one fixed load and presents the result in several forms. The
 * constructor does all the evaluation through At: first the three characteristic points, then
 * evenly spaced samples from zero slip to beyond the limit point. The output methods only format
 * those stored samples, but read the tire's type afresh through a reference. The tire must
 * therefore outlive the report and stay unchanged while it is in use.
 */
#include "TireReport.h"

#include "Chart.h"
#include "vehicle/settings/SettingsReader.h"
#include "TextFormat.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace vehicle::dyno {

namespace {

constexpr Rgb kCurve{33, 102, 172};
constexpr Rgb kAdherent{27, 158, 119};
constexpr Rgb kPeak{217, 95, 2};
constexpr Rgb kLimit{117, 112, 179};

}  // namespace

// At reads m_tire and m_load, so both have to be set before the body runs.
TireReport::TireReport(const KzTireFriction& tire, float load) : m_tire(tire), m_load(load) {
    KzTireFriction::ContactPatch cp;
    cp.load = load;
    const KzTireFriction::CurveBase& curve = tire.curve();
    m_adherent = At(curve.GetAdherentSlip(cp));
    m_peak = At(curve.GetPeakSlip(cp));
    m_limit = At(curve.GetLimitSlip(cp));
    // Leaves room to show the curve past the limit: a limit of 1 m/s ends at 3, a limit of 10 at
    // 15. The two rules meet at 4 m/s.
    const float end = std::max(m_limit.slip * 1.5f, m_limit.slip + 2.0f);
    const int count = static_cast<int>(std::ceil(end / kStep));
    // Includes both ends, so an end of 3 m/s takes 60 steps and gives 61 samples. Multiplying i by
    // the step avoids the rounding drift of repeated addition.
    for (int i = 0; i <= count; ++i) m_curve.push_back(At(i * kStep));
}

TireReport::Sample TireReport::At(float slip) const {
    KzTireFriction::ContactPatch cp;
    cp.load = m_load;
    // The slip goes into the second component of the contact patch and is also passed on its own
    // below; the two must agree.
    cp.slip = {0.0f, slip};
    const float force = m_tire.curve().EvaluateForce(slip, cp);
    // A zero load gives coefficient 0 instead of a division by zero. At 4000 N, a force of 4400 N
    // gives 1.1.
    return {slip, force, m_load != 0.0f ? force / m_load : 0.0f};
}

void TireReport::PrintText(std::ostream& out) const {
    out << "Tire friction curve: " << SettingsReader::TireTypeName(m_tire.type) << Format(", load %.0f N\n", m_load);
    auto line = [&](const char* name, const Sample& s) {
        out << "  " << name
            << Format("slip %5.2f m/s   force %8.1f N   coefficient %.3f\n", s.slip, s.force, s.coefficient);
    };
    line("adherent  ", m_adherent);
    line("peak      ", m_peak);
    line("limit     ", m_limit);
    out << "\n  slip m/s    force N   coefficient\n";
    for (const Sample& s : m_curve) out << Format("  %8.2f   %8.1f   %11.4f\n", s.slip, s.force, s.coefficient);
}

void TireReport::PrintCsv(std::ostream& out) const {
    out << "slip,force,coefficient\n";
    // Two decimals are enough for the slip column because the step is 0.05.
    for (const Sample& s : m_curve) out << Format("%.2f,%.3f,%.5f\n", s.slip, s.force, s.coefficient);
}

// Values are stored unrounded, unlike in the text and CSV forms, so a non-finite figure can still
// be detected in the result.
nlohmann::json TireReport::ToJson() const {
    auto point = [](const Sample& s) {
        return nlohmann::json{{"slip", s.slip}, {"force", s.force}, {"coefficient", s.coefficient}};
    };
    nlohmann::json j;
    j["type"] = SettingsReader::TireTypeName(m_tire.type);
    j["load"] = m_load;
    j["points"] = {{"adherent", point(m_adherent)}, {"peak", point(m_peak)}, {"limit", point(m_limit)}};
    nlohmann::json curve = nlohmann::json::array();
    for (const Sample& s : m_curve) curve.push_back(point(s));
    j["curve"] = std::move(curve);
    return j;
}

PlotCanvas TireReport::Plot() const {
    Chart chart(std::string("Tire friction: ") + SettingsReader::TireTypeName(m_tire.type) +
                    Format(", load %.0f N", m_load),
                "Slip speed (m/s)", "Friction force (N)");
    std::vector<Chart::Point> points;
    for (const Sample& s : m_curve) points.push_back({s.slip, s.force});
    chart.AddSeries("Friction force (N)", kCurve, Chart::Axis::Left, std::move(points));
    chart.AddMarker(Format("Adherent %.2f m/s, %.0f N", m_adherent.slip, m_adherent.force), kAdherent,
                    Chart::Axis::Left, {m_adherent.slip, m_adherent.force});
    chart.AddMarker(Format("Peak %.2f m/s, %.0f N", m_peak.slip, m_peak.force), kPeak, Chart::Axis::Left,
                    {m_peak.slip, m_peak.force});
    chart.AddMarker(Format("Limit %.2f m/s, %.0f N", m_limit.slip, m_limit.force), kLimit, Chart::Axis::Left,
                    {m_limit.slip, m_limit.force});
    return chart.Render(1200, 720);
}

}  // namespace vehicle::dyno
