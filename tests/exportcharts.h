// Small projects for the export tests, one for every kind of axis scale (linear, logarithmic and
// Date/Time, on X and on Y), shared by the display-free tests and the window's: a 100 x 100
// picture calibrated through its corners, and two packages of picked points whose real values
// are round in every scale (a quarter of the way along a log axis from 1 to 10000 is 10). And
// the tab export of the tests that check its bytes on linear axes.
#pragma once

#include <string>
#include <vector>

#include <wx/image.h>

#include "core/datapackage.h"
#include "core/settings.h"
#include "persist/exportformats.h"

namespace exportcharts {

constexpr double kMarch5th2024 = 1709596800; // 2024-03-05 00:00:00 UTC, in seconds
constexpr double kDay = 86400;

struct Chart {
    const char* name;
    CalibrationSettings settings;
    std::vector<DataPackage> packages; // picture positions only, as a project stores them
};

inline std::vector<Chart> Charts()
{
    struct Kind {
        const char* name;
        bool xLog, yLog, xDate, yDate;
        wxRealPoint real0, real1; // the values at the bottom left and top right corners
    };
    const Kind kinds[] = {
        {"linear", false, false, false, false, {0, 0}, {100, 10}},
        {"log-x", true, false, false, false, {1, 0}, {10000, 10}},
        {"log-y", false, true, false, false, {0, 1}, {100, 10000}},
        {"date-x", false, false, true, false, {kMarch5th2024, 0}, {kMarch5th2024 + 4 * kDay, 10}},
        {"date-y", false, false, false, true, {0, kMarch5th2024}, {100, kMarch5th2024 + 100 * kDay}},
    };
    std::vector<Chart> charts;
    for (const Kind& kind : kinds) {
        Chart chart;
        chart.name = kind.name;
        CalibrationSettings& s = chart.settings;
        s.decimals = 3;
        s.xLog = kind.xLog;
        s.yLog = kind.yLog;
        s.xDate = kind.xDate;
        s.yDate = kind.yDate;
        s.calibScreen = {wxRealPoint(0, 100), wxRealPoint(100, 0)};
        s.calibReal = {kind.real0, kind.real1};
        chart.packages.resize(2);
        chart.packages[0].name = "a";
        chart.packages[0].screenPoints = {{25, 75}, {50, 50}, {75, 25}};
        chart.packages[1].name = "b, two"; // a CSV quotes it
        chart.packages[1].screenPoints = {{10, 80}, {60, 30}};
        for (DataPackage& package : chart.packages) {
            package.groupColour = *wxRED;
            package.markerColour = *wxBLUE;
            package.realPoints = package.screenPoints;
        }
        charts.push_back(std::move(chart));
    }
    return charts;
}

inline wxImage Picture()
{
    wxImage picture(100, 100);
    picture.SetRGB(wxRect(0, 0, 100, 100), 255, 255, 255);
    return picture;
}

// Export Data's tab form of packages at decimals on linear axes, into the file at path.
inline bool WriteTabExport(const wxString& path, const std::vector<DataPackage>& packages, int decimals)
{
    CalibrationSettings settings;
    settings.decimals = decimals;
    return WriteExport(path, packages, settings, ExportChoice());
}

} // namespace exportcharts
