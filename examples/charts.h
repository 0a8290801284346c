// The sample charts of examples/: their axes, their data and where on the picture each value lies.
// Shared by the chart generator (which draws them) and the sample project maker (which picks on
// them), so both agree on every pixel.
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

#include <wx/gdicmn.h>
#include <wx/string.h>

namespace examples {

struct Axis {
    wxString title;
    double min;
    double max;
    bool log;     // logarithmic: ticks at every decade, min and max are powers of ten
    double step;  // linear tick spacing in chart units
    int decimals; // digits after the point in the tick labels
};

struct Chart {
    wxString name; // file name without extension
    wxString title;
    Axis x;
    Axis y;
    bool line;                     // points joined by a line (otherwise markers only)
    double angle;                  // degrees the finished picture is turned by, as a crooked scan would be
    std::vector<wxRealPoint> data; // the true data, exactly as plotted
};

// Every chart is a picture of this size with its plot area at the same place, so that the tick
// marks fall on whole pixels: a position p on the picture means the middle of pixel p.
constexpr int kWidth = 800;
constexpr int kHeight = 600;
constexpr int kLeft = 100;   // pixel column of the x axis minimum
constexpr int kRight = 760;  // pixel column of the x axis maximum
constexpr int kTop = 60;     // pixel row of the y axis maximum
constexpr int kBottom = 510; // pixel row of the y axis minimum

inline double Fraction(const Axis& axis, double value)
{
    if (axis.log)
        return (std::log10(value) - std::log10(axis.min)) / (std::log10(axis.max) - std::log10(axis.min));
    return (value - axis.min) / (axis.max - axis.min);
}

// Position of a chart value on the unturned picture, in pixels.
inline wxRealPoint ToPixel(const Chart& chart, const wxRealPoint& value)
{
    return wxRealPoint(kLeft + Fraction(chart.x, value.x) * (kRight - kLeft),
                       kBottom - Fraction(chart.y, value.y) * (kBottom - kTop));
}

inline double Round(double value, int decimals)
{
    const double scale = std::pow(10.0, decimals);
    return std::round(value * scale) / scale;
}

// Rounds to `digits` significant digits, the way a table of measured values would show them.
inline double RoundSignificant(double value, int digits)
{
    return Round(value, digits - 1 - static_cast<int>(std::floor(std::log10(std::fabs(value)))));
}

// A small fixed pseudo-random sequence (SplitMix64), so the scatter data and the scan's grain come
// out the same on every machine and every run, whatever the C library's rand() does.
class Sequence
{
public:
    explicit Sequence(uint64_t seed) : m_state(seed) { }
    // Uniform in [0, 1).
    double Next()
    {
        uint64_t z = (m_state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        z ^= z >> 31;
        return (z >> 11) * (1.0 / 9007199254740992.0);
    }

private:
    uint64_t m_state;
};

inline std::vector<Chart> AllCharts()
{
    std::vector<Chart> charts;

    // Newton's cooling: a cup of tea in a room at 20 degrees.
    Chart cooling{"line-chart",
                  "Cooling of a cup of tea",
                  {"Time (min)", 0, 30, false, 5, 0},
                  {L"Temperature (\u00B0C)", 0, 100, false, 20, 0},
                  true,
                  0,
                  {}};
    for (int t = 0; t <= 30; t += 3) cooling.data.push_back(wxRealPoint(t, Round(20 + 70 * std::exp(-t / 12.0), 1)));
    charts.push_back(cooling);

    // Logistic growth of a culture, on a logarithmic count axis.
    Chart growth{"log-chart",
                 "Growth of a bacterial culture",
                 {"Time (h)", 0, 24, false, 4, 0},
                 {"Cells per mL", 10, 1e6, true, 0, 0},
                 true,
                 0,
                 {}};
    for (int h = 0; h <= 24; h += 2) {
        const double capacity = 5e5, start = 20, rate = 0.7;
        growth.data.push_back(
            wxRealPoint(h, RoundSignificant(capacity / (1 + (capacity / start - 1) * std::exp(-rate * h)), 3)));
    }
    charts.push_back(growth);

    // Height against mass of 25 people: markers only.
    Chart scatter{"scatter-chart",
                  "Height and mass",
                  {"Height (cm)", 150, 200, false, 10, 0},
                  {"Mass (kg)", 40, 100, false, 10, 0},
                  false,
                  0,
                  {}};
    Sequence random(2026);
    for (int i = 0; i < 25; ++i) {
        const double height = 155 + 40 * random.Next();
        const double mass = 0.9 * (height - 100) + 16 * (random.Next() - 0.5);
        scatter.data.push_back(wxRealPoint(Round(height, 1), Round(mass, 1)));
    }
    charts.push_back(scatter);

    // A lamp's current against its voltage, printed and scanned 3 degrees crooked.
    Chart lamp{"rotated-scan",
               "Current through a lamp",
               {"Voltage (V)", 0, 12, false, 2, 0},
               {"Current (mA)", 0, 250, false, 50, 0},
               true,
               3,
               {}};
    for (int v = 0; v <= 12; ++v) lamp.data.push_back(wxRealPoint(v, Round(70 * std::sqrt(static_cast<double>(v)), 1)));
    charts.push_back(lamp);

    return charts;
}

} // namespace examples
