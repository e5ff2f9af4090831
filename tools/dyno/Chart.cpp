/*
 * Collects curves, marked points and reference lines in data units and draws them as one picture.
 * The Add methods only store their arguments; Render derives the axis ranges from the curves, maps
 * data to pixels and paints from back to front. Marker labels are placed before the legend, so
 * that its corner can be chosen to avoid them, but are painted after it. Markers and reference
 * lines do not widen the axes. Render changes no member, so one chart can be drawn at several
 * sizes.
 */
#include "Chart.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

namespace vehicle::dyno {

namespace {
constexpr Rgb kBackground{255, 255, 255};
constexpr Rgb kPlotBackground{250, 250, 252};
constexpr Rgb kInk{40, 40, 48};
constexpr Rgb kGrid{210, 212, 220};
constexpr Rgb kSoftInk{110, 110, 120};
constexpr int kScale = 2;  // font pixels per glyph pixel
}  // namespace

Chart::Chart(std::string title, std::string xLabel, std::string leftLabel, std::string rightLabel)
    : m_title(std::move(title)), m_xLabel(std::move(xLabel)), m_leftLabel(std::move(leftLabel)),
      m_rightLabel(std::move(rightLabel)) {}

void Chart::AddSeries(std::string label, Rgb colour, Axis axis, std::vector<Point> points) {
    m_series.push_back({std::move(label), colour, axis, std::move(points)});
}

void Chart::AddMarker(std::string label, Rgb colour, Axis axis, Point at) {
    m_markers.push_back({std::move(label), colour, axis, at});
}

void Chart::AddVerticalLine(std::string label, float x, Rgb colour) {
    m_vlines.push_back({std::move(label), x, colour});
}

// Picks the smallest step of 1, 2, 2.5, 5 or 10 times a power of ten that is at least the raw
// step. For 0 to 8000 with 10 ticks the raw step is 800 and the power 100, so the step becomes
// 1000.
Chart::Range Chart::NiceRange(float lo, float hi, int ticks) {
    // A flat range such as 3 to 3 becomes 3 to 4, as log10 below needs a positive width.
    if (!(hi > lo)) hi = lo + 1.0f;
    const float raw = (hi - lo) / static_cast<float>(ticks);
    const float mag = std::pow(10.0f, std::floor(std::log10(raw)));
    float step = mag;
    for (float f : {1.0f, 2.0f, 2.5f, 5.0f, 10.0f})
        if (f * mag >= raw) {
            step = f * mag;
            break;
        }
    // Both ends move outwards to multiples of the step, so zero is a grid line whenever it lies in
    // the range: -130 with a step of 50 starts at -150.
    return {std::floor(lo / step) * step, std::ceil(hi / step) * step, step};
}

std::string Chart::FormatTick(float v, float step) {
    char buf[32];
    if (step >= 1.0f)
        std::snprintf(buf, sizeof buf, "%.0f", v);
    else if (step >= 0.1f)
        std::snprintf(buf, sizeof buf, "%.1f", v);
    else
        std::snprintf(buf, sizeof buf, "%.2f", v);
    return buf;
}

PlotCanvas Chart::Render(int width, int height) const {
    PlotCanvas canvas(width, height, kBackground);
    // Only a series brings up the right axis; a marker assigned to it does not.
    const bool hasRight =
        std::any_of(m_series.begin(), m_series.end(), [](const Series& s) { return s.axis == Axis::Right; });

    // Data ranges.
    float xlo = std::numeric_limits<float>::max(), xhi = -xlo;
    float yl[2] = {0.0f, 0.0f}, yr[2] = {0.0f, 0.0f};  // both value axes start at zero
    for (const Series& s : m_series)
        for (const Point& p : s.points) {
            xlo = std::min(xlo, p.x);
            xhi = std::max(xhi, p.x);
            float* r = s.axis == Axis::Left ? yl : yr;
            r[0] = std::min(r[0], p.y);
            r[1] = std::max(r[1], p.y);
        }
    const Range xr = NiceRange(xlo, xhi, 10);
    // Far below zero (an engine past its maximum speed) the curves leave the plot, which keeps
    // the interesting part large.
    yl[0] = std::max(yl[0], -0.3f * yl[1]);
    // With a peak of 200 the axis starts no lower than -60 before rounding, and the clip rectangle
    // cuts off what lies beneath.
    yr[0] = std::max(yr[0], -0.3f * yr[1]);
    // The 8 % headroom keeps the highest point off the top edge. A peak of 400 gives 432, a raw
    // step of 54 and so an axis up to 500 in steps of 100.
    const Range ly = NiceRange(yl[0], yl[1] * 1.08f, 8);
    // The right axis shares the left axis's grid lines and its zero line: as many steps below
    // and above zero, of its own nice size.
    const int lines = static_cast<int>(std::lround((ly.hi - ly.lo) / ly.step));
    const int below = static_cast<int>(std::lround(-ly.lo / ly.step));
    Range ry;
    // At least one step above zero is required, since the next line divides by that number.
    if (hasRight && lines > below) {
        // `need` is the smallest right-hand step that fits the curve both above and below zero.
        // With 6 steps, 1 of them below, and values from -30 to 100, it is max(102 / 5, 30 / 1) =
        // 30, which rounds to 50 and gives -50 to 250.
        float need = yr[1] * 1.02f / static_cast<float>(lines - below);
        if (below > 0) need = std::max(need, -yr[0] / static_cast<float>(below));
        // Asking for a single tick makes NiceRange round the step itself. The 1e-6 floor covers a
        // right-hand series that is zero throughout.
        const float step = NiceRange(0.0f, std::max(need, 1e-6f), 1).step;
        ry = {-step * below, step * (lines - below), step};
    }

    // Plot area.
    const int th = PlotCanvas::TextHeight(kScale);
    // The margin holds the turned axis label and tick labels of up to five characters; the right
    // side allows for four.
    const int left = 40 + th + PlotCanvas::TextWidth("00000", kScale);
    const int right = width - (hasRight ? 40 + th + PlotCanvas::TextWidth("0000", kScale) : 30);
    const int top = 30 + th * 2 + 16;
    const int bottom = height - (40 + th * 2 + 10);
    canvas.FillRect(left, top, right, bottom, kPlotBackground);

    auto X = [&](float x) { return left + (x - xr.lo) / (xr.hi - xr.lo) * (right - left); };
    // Pixel rows grow downwards, so values are subtracted from the bottom edge.
    auto Y = [&](float y, Axis a) {
        const Range& r = a == Axis::Left ? ly : ry;
        return bottom - (y - r.lo) / (r.hi - r.lo) * (bottom - top);
    };

    // Grid and ticks.
    for (float x = xr.lo; x <= xr.hi + xr.step * 0.01f; x += xr.step) {
        // The loop runs a hundredth of a step past the end, so rounding in the repeated additions
        // does not drop the last tick.
        const float px = X(x);
        canvas.DashedLine(px, top, px, bottom, kGrid);
        canvas.Line(px, bottom, px, bottom + 5, 1.0f, kInk);
        const std::string t = FormatTick(x, xr.step);
        canvas.Text(static_cast<int>(px) - PlotCanvas::TextWidth(t, kScale) / 2, bottom + 10, t, kScale, kInk);
    }
    for (int i = 0; i <= lines; ++i) {
        // Lines are placed by index and not by value, so one grid line serves both axes; `ry` was
        // built with the same number of steps for this.
        const float py = bottom - static_cast<float>(i) / lines * (bottom - top);
        canvas.DashedLine(left, py, right, py, kGrid);
        canvas.Line(left - 5, py, left, py, 1.0f, kInk);
        const std::string t = FormatTick(ly.lo + ly.step * i, ly.step);
        canvas.Text(left - 10 - PlotCanvas::TextWidth(t, kScale), static_cast<int>(py) - th / 2, t, kScale, kInk);
        if (hasRight) {
            canvas.Line(right, py, right + 5, py, 1.0f, kInk);
            const std::string r = FormatTick(ry.lo + ry.step * i, ry.step);
            canvas.Text(right + 10, static_cast<int>(py) - th / 2, r, kScale, kInk);
        }
    }
    // Frame.
    canvas.Line(left, top, left, bottom, 2.0f, kInk);
    canvas.Line(left, bottom, right, bottom, 2.0f, kInk);
    if (hasRight) canvas.Line(right, top, right, bottom, 2.0f, kInk);

    // Vertical reference lines.
    for (const VLine& v : m_vlines) {
        // The clip rectangle is not set yet, so a line outside the x range has to be skipped here
        // or it would cross the margins.
        if (v.x < xr.lo || v.x > xr.hi) continue;
        const float px = X(v.x);
        canvas.DashedLine(px, top, px, bottom, v.colour, 8.0f, 5.0f);
        canvas.Text(static_cast<int>(px) + 5, top + 6, v.label, kScale, v.colour);
    }

    // Series, clipped to the plot.
    canvas.SetClip(left, top, right, bottom);
    // Segments join each point to the one before it, so a series with fewer than two points shows
    // only in the legend.
    for (const Series& s : m_series)
        for (size_t i = 1; i < s.points.size(); ++i)
            canvas.Line(X(s.points[i - 1].x), Y(s.points[i - 1].y, s.axis), X(s.points[i].x), Y(s.points[i].y, s.axis),
                        3.0f, s.colour);
    // The title and axis labels lie outside the plot and would be cut off if the clip stayed.
    canvas.ResetClip();

    // Marker labels beside their points, kept inside the plot.
    struct Box {
        int x0, y0, x1, y1;
        bool Contains(float x, float y) const { return x >= x0 && x <= x1 && y >= y0 && y <= y1; }
        bool Overlaps(const Box& o) const { return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1; }
    };
    // One box per marker in the same order, because the drawing loop at the end looks them up by
    // index.
    std::vector<Box> labels;
    for (const Marker& m : m_markers) {
        const float px = X(m.at.x), py = Y(m.at.y, m.axis);
        const int tw = PlotCanvas::TextWidth(m.label, kScale);
        int tx = static_cast<int>(px) + 12;
        // A label normally sits up and to the right of its point; it flips to the left at the
        // right edge, and below the point near the top.
        if (tx + tw > right - 4) tx = static_cast<int>(px) - 12 - tw;
        int ty = static_cast<int>(py) - th - 10;
        if (ty < top + 4) ty = static_cast<int>(py) + 10;
        labels.push_back({tx - 3, ty - 3, tx + tw + 3, ty + th + 3});
    }

    // Legend: in the corner of the plot that hides the fewest curve points and no label.
    int legendWidth = 0;
    for (const Series& s : m_series) legendWidth = std::max(legendWidth, PlotCanvas::TextWidth(s.label, kScale));
    // The 60 pixels are a margin of 10, a line sample of 30, a gap of 10 and a right margin of 10.
    const int lw = legendWidth + 60, lh = static_cast<int>(m_series.size()) * (th + 10) + 10;
    const Box corners[] = {
        {right - 10 - lw, top + 10, right - 10, top + 10 + lh},
        {left + 10, top + 10, left + 10 + lw, top + 10 + lh},
        {right - 10 - lw, bottom - 10 - lh, right - 10, bottom - 10},
        {left + 10, bottom - 10 - lh, left + 10 + lw, bottom - 10},
    };
    const Box* legend = &corners[0];
    int best = std::numeric_limits<int>::max();
    for (const Box& c : corners) {
        // Each hidden curve point costs 1, and each label, reference line tag or marker 1000. A
        // corner over 40 curve points therefore beats an empty one that covers a label.
        int score = 0;
        for (const Series& s : m_series)
            for (const Point& p : s.points) score += c.Contains(X(p.x), Y(p.y, s.axis)) ? 1 : 0;
        for (const Box& l : labels) score += c.Overlaps(l) ? 1000 : 0;
        for (const VLine& v : m_vlines) {
            const int vx = static_cast<int>(X(v.x));
            const Box tag{vx, top, vx + 10 + PlotCanvas::TextWidth(v.label, kScale), top + 10 + th};
            score += c.Overlaps(tag) ? 1000 : 0;
        }
        for (const Marker& m : m_markers) score += c.Contains(X(m.at.x), Y(m.at.y, m.axis)) ? 1000 : 0;
        // The strict comparison keeps the earlier corner on a tie, so the upper right is
        // preferred.
        if (score < best) {
            best = score;
            legend = &c;
        }
    }
    // The legend is filled opaque over the curves, hence the search for the emptiest corner.
    canvas.FillRect(legend->x0, legend->y0, legend->x1, legend->y1, kBackground);
    canvas.Line(legend->x0, legend->y0, legend->x1, legend->y0, 1.0f, kSoftInk);
    canvas.Line(legend->x0, legend->y1, legend->x1, legend->y1, 1.0f, kSoftInk);
    canvas.Line(legend->x0, legend->y0, legend->x0, legend->y1, 1.0f, kSoftInk);
    canvas.Line(legend->x1, legend->y0, legend->x1, legend->y1, 1.0f, kSoftInk);
    int y = legend->y0 + 10;
    for (const Series& s : m_series) {
        canvas.Line(legend->x0 + 10, y + th / 2.0f, legend->x0 + 40, y + th / 2.0f, 3.0f, s.colour);
        canvas.Text(legend->x0 + 50, y, s.label, kScale, kInk);
        y += th + 10;
    }

    // Markers and their labels on top.
    for (size_t i = 0; i < m_markers.size(); ++i) {
        const Marker& m = m_markers[i];
        const float px = X(m.at.x), py = Y(m.at.y, m.axis);
        // The larger dark disc beneath leaves a rim of 2 pixels around the coloured one.
        canvas.Disc(px, py, 7.0f, kInk);
        canvas.Disc(px, py, 5.0f, m.colour);
        const Box& b = labels[i];
        canvas.FillRect(b.x0, b.y0, b.x1, b.y1, kBackground);
        canvas.Text(b.x0 + 3, b.y0 + 3, m.label, kScale, kInk);
    }

    // Title and axis labels.
    canvas.Text(left, 20, m_title, kScale + 1, kInk);
    canvas.Text((left + right - PlotCanvas::TextWidth(m_xLabel, kScale)) / 2, height - 20 - th, m_xLabel, kScale, kInk);
    // The text runs upwards from its start, so half its width is added to the middle of the plot
    // to centre it.
    canvas.TextUp(20, (top + bottom + PlotCanvas::TextWidth(m_leftLabel, kScale)) / 2, m_leftLabel, kScale, kInk);
    if (hasRight)
        canvas.TextUp(width - 20 - th, (top + bottom + PlotCanvas::TextWidth(m_rightLabel, kScale)) / 2, m_rightLabel,
                      kScale, kInk);
    return canvas;
}

}  // namespace vehicle::dyno
