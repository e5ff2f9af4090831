#pragma once
// Chart: a line chart with a left and an optional right value axis, grid, tick labels, a legend
// and marked characteristic points, drawn onto a PlotCanvas.

#include "PlotCanvas.h"

#include <string>
#include <vector>

namespace vehicle::dyno {

class Chart {
public:
    enum class Axis { Left, Right };

    struct Point {
        float x, y;
    };

    Chart(std::string title, std::string xLabel, std::string leftLabel, std::string rightLabel = {});

    void AddSeries(std::string label, Rgb colour, Axis axis, std::vector<Point> points);
    /// A marked point with a short label placed beside it.
    void AddMarker(std::string label, Rgb colour, Axis axis, Point at);
    /// A dashed vertical line across the plot (idle speed, limits).
    void AddVerticalLine(std::string label, float x, Rgb colour);

    /// Renders onto a new canvas of the given size.
    PlotCanvas Render(int width, int height) const;

private:
    struct Series {
        std::string label;
        Rgb colour;
        Axis axis;
        std::vector<Point> points;
    };
    struct Marker {
        std::string label;
        Rgb colour;
        Axis axis;
        Point at;
    };
    struct VLine {
        std::string label;
        float x;
        Rgb colour;
    };
    struct Range {
        float lo = 0.0f, hi = 1.0f, step = 0.2f;
    };
    /// A rounded range covering lo..hi with about `ticks` steps of 1, 2 or 5 × 10^n.
    static Range NiceRange(float lo, float hi, int ticks);
    static std::string FormatTick(float v, float step);

    std::string m_title, m_xLabel, m_leftLabel, m_rightLabel;
    std::vector<Series> m_series;
    std::vector<Marker> m_markers;
    std::vector<VLine> m_vlines;
};

}  // namespace vehicle::dyno
