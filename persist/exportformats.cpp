/*
 * Turns packages of points into text: a long CSV with a row per point, a wide CSV with a column
 * per package over shared X values, and a tab-separated table for copying. The wide form first
 * settles its X values, then sorts the packages it must interpolate once, and looks up a Y for
 * each cell. A refused X range comes back as an error text, which WriteExport logs instead of
 * writing a file. WriteExport chooses the format, but leaves the tab format to another writer.
 */
#include "persist/exportformats.h"

#include "core/datetime.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <utility>

#include <wx/log.h>

#include "persist/textformats.h"

namespace {

const char kCrLf[] = "\r\n";

// A package's points with a finite X, in X order (points of equal X keep their order).
std::vector<wxRealPoint> PointsInXOrder(const DataPackage& package)
{
    std::vector<wxRealPoint> points;
    points.reserve(package.realPoints.size());
    // A NaN would break the ordering that the sort and the later binary search rely on. Y is not
    // checked, so a NaN there can reach the result.
    for (const wxRealPoint& point : package.realPoints)
        if (std::isfinite(point.x))
            points.push_back(point);
    // Stability decides which of several equal X values counts: (2, 5), (1, 3), (2, 7) becomes (1,
    // 3), (2, 5), (2, 7), and a lookup at 2 finds 5, the earlier point.
    std::stable_sort(points.begin(), points.end(),
                     [](const wxRealPoint& a, const wxRealPoint& b) { return a.x < b.x; });
    return points;
}

double AxisValue(double value, bool log)
{
    return log ? std::log10(value) : value;
}

// InterpolateY over points already in X order.
double InterpolateSorted(const std::vector<wxRealPoint>& points, double x, bool xLog, bool yLog)
{
    // There is no extrapolation. The negated comparisons also catch a NaN x, and past this test
    // the search below cannot return the end.
    if (points.empty() || !(x >= points.front().x) || !(x <= points.back().x))
        return NAN;
    const auto after = std::lower_bound(points.begin(), points.end(), x,
                                        [](const wxRealPoint& p, double value) { return p.x < value; });
    // An exact hit keeps the stored Y free of rounding through logarithms. It also covers x at the
    // first point, so the step back to after - 1 stays inside the vector.
    if (after->x == x)
        return after->y;
    const wxRealPoint& p0 = *(after - 1);
    const wxRealPoint& p1 = *after;
    // The fraction is measured on the axis scale. Between (1, 10) and (100, 30) with a logarithmic
    // X, x = 10 gives t = (1 - 0) / (2 - 0) = 0.5 and so Y = 20; a linear X would give about 11.8.
    const double t = (AxisValue(x, xLog) - AxisValue(p0.x, xLog)) / (AxisValue(p1.x, xLog) - AxisValue(p0.x, xLog));
    const double y0 = AxisValue(p0.y, yLog);
    const double y = y0 + t * (AxisValue(p1.y, yLog) - y0);
    return yLog ? std::pow(10.0, y) : y;
}

}  // namespace

void AppendShortest(std::string& out, double value)
{
    char buffer[64];
    // Gives the shortest text that reads back as the same double. It ignores the locale, so a
    // decimal comma cannot split a CSV field. The buffer exceeds the longest such text, so the
    // error code needs no check.
    const std::to_chars_result end = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, end.ptr);
}

// A value of an axis: a date and time on a Date/Time axis, else the shortest number.
void AppendValue(std::string& out, double value, bool date)
{
    if (date)
        out += FormatDateTime(value, 3).utf8_string();
    else
        AppendShortest(out, value);
}

std::string ShortestNumber(double value)
{
    std::string out;
    AppendShortest(out, value);
    return out;
}

std::string CsvField(const wxString& name)
{
    const wxString clean = CleanPackageName(name);
    const wxScopedCharBuffer utf8 = clean.utf8_str();
    const std::string text(utf8.data(), utf8.length());
    // Blanks at either end are quoted as well, because some readers trim them from a bare field.
    const bool quote = text.find_first_of(",\"\r\n") != std::string::npos ||
                       (!text.empty() && (text.front() == ' ' || text.back() == ' ' || text.front() == '\t' ||
                                          text.back() == '\t'));
    if (!quote)
        return text;
    std::string field = "\"";
    // A quote inside the field is doubled, so 5" pipe becomes "5"" pipe". Going byte by byte works
    // because UTF-8 never uses the quote's byte within a longer character.
    for (char ch : text) {
        if (ch == '"')
            field += '"';
        field += ch;
    }
    field += '"';
    return field;
}

std::string FormatCsvExport(const std::vector<DataPackage>& packages, bool xDate, bool yDate)
{
    // One allocation for the whole text: a row is the name and two numbers of at most 24
    // characters each, with their separators.
    size_t size = 16;
    std::vector<std::string> names;
    names.reserve(packages.size());
    for (const DataPackage& package : packages) {
        names.push_back(CsvField(package.name));
        // 52 is two numbers of 24, two commas and the two-character line end. It is only a
        // reservation; longer text still fits by reallocating.
        size += package.realPoints.size() * (names.back().size() + 52);
    }
    std::string out;
    out.reserve(size);
    out += "package,x,y";
    out += kCrLf;
    for (size_t k = 0; k < packages.size(); ++k) {
        const DataPackage& package = packages[k];
        const std::string& name = names[k];
        for (const wxRealPoint& point : package.realPoints) {
            out += name;
            out += ',';
            AppendValue(out, point.x, xDate);
            out += ',';
            AppendValue(out, point.y, yDate);
            out += kCrLf;
        }
    }
    return out;
}

// Sorts the package anew on each call, so for many X values sort once and use InterpolateSorted,
// as the wide export does.
double InterpolateY(const DataPackage& package, double x, bool xLog, bool yLog)
{
    return InterpolateSorted(PointsInXOrder(package), x, xLog, yLog);
}

std::vector<double> WideXValues(const std::vector<DataPackage>& packages, const WideColumns& columns,
                                wxString* error)
{
    auto refuse = [error](const wxString& reason) {
        if (error)
            *error = reason;
        return std::vector<double>();
    };
    std::vector<double> values;
    // The package's own X values keep their order and number, so row i is point i;
    // FormatWideCsvExport depends on this. A package without points gives an empty result without
    // an error.
    if (columns.xPackage >= 0) {
        if (!IsPackageIndex(columns.xPackage, packages))
            return refuse("There is no package to take the X values from.");
        for (const wxRealPoint& point : packages[columns.xPackage].realPoints) values.push_back(point.x);
        return values;
    }
    if (!std::isfinite(columns.from) || !std::isfinite(columns.to) || !std::isfinite(columns.step) ||
        !(columns.step > 0))
        return refuse("The X step must be a positive number, and the range finite.");
    if (columns.to < columns.from)
        return refuse("The end of the X range lies before its start.");
    // The small tolerance keeps the last row when division falls just short: 0 to 0.3 by 0.1 gives
    // 2.9999999999999996, which still counts as 3, so 4 rows.
    const double count = std::floor((columns.to - columns.from) / columns.step + 1e-6) + 1;
    // Compared as a double before the cast, so a count that overflowed to infinity is refused too.
    if (!(count <= static_cast<double>(kMaxWideRows)))
        return refuse(wxString::Format("The X range gives more than %zu rows.", kMaxWideRows));
    values.reserve(static_cast<size_t>(count));
    for (size_t i = 0; i < static_cast<size_t>(count); ++i) values.push_back(columns.from + columns.step * i);
    return values;
}

std::string FormatWideCsvExport(const std::vector<DataPackage>& packages, const CalibrationSettings& settings,
                                const WideColumns& columns, wxString* error)
{
    // A local text reveals a failure even when the caller passes no error pointer.
    wxString reason;
    const std::vector<double> xs = WideXValues(packages, columns, &reason);
    if (!reason.empty()) {
        if (error)
            *error = reason;
        return std::string();
    }

    std::string out = "x";
    std::vector<std::vector<wxRealPoint>> sorted(packages.size());
    for (size_t i = 0; i < packages.size(); ++i) {
        out += ',';
        out += CsvField(packages[i].name);
        if (static_cast<int>(i) != columns.xPackage)
            sorted[i] = PointsInXOrder(packages[i]);
    }
    out += kCrLf;
    for (size_t row = 0; row < xs.size(); ++row) {
        AppendValue(out, xs[row], settings.xDate);
        for (size_t i = 0; i < packages.size(); ++i) {
            out += ',';
            // The X package is read by row, not looked up, so points sharing an X each keep their
            // own Y.
            const double y = static_cast<int>(i) == columns.xPackage
                                 ? packages[i].realPoints[row].y
                                 : InterpolateSorted(sorted[i], xs[row], settings.xLog, settings.yLog);
            // A NaN leaves the cell empty, but its comma is already written, so later columns stay
            // aligned.
            if (!std::isnan(y))
                AppendValue(out, y, settings.yDate);
        }
        out += kCrLf;
    }
    return out;
}

std::string FormatCopyData(const DataPackage& package, bool xDate, bool yDate)
{
    std::vector<int> rows;
    const int count = static_cast<int>(package.realPoints.size());
    for (int row : package.selectedRows)
        if (row >= 0 && row < count)
            rows.push_back(row);
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    // Without a valid selected row the whole package is copied. With 5 points, a selection of 4,
    // 1, 4, 9 copies rows 1 and 4.
    if (rows.empty())
        for (int row = 0; row < count; ++row) rows.push_back(row);

    std::string out = "x\ty\n";
    for (int row : rows) {
        AppendValue(out, package.realPoints[row].x, xDate);
        out += '\t';
        AppendValue(out, package.realPoints[row].y, yDate);
        out += '\n';
    }
    return out;
}

bool WriteExport(const wxString& path, const std::vector<DataPackage>& packages, const CalibrationSettings& settings,
                 ExportFormat format, int decimals, const WideColumns& columns)
{
    std::string text;
    switch (format) {
    case ExportFormat::Tab:
        // Only this format uses decimals; the others write shortest numbers.
        return WriteExportFileText(path, packages, decimals);
    case ExportFormat::Csv:
        text = FormatCsvExport(packages, settings.xDate, settings.yDate);
        break;
    case ExportFormat::Wide: {
        wxString error;
        text = FormatWideCsvExport(packages, settings, columns, &error);
        // Returning here leaves any existing file at the path untouched.
        if (!error.empty()) {
            wxLogError("%s", error);
            return false;
        }
        break;
    }
    }
    return WriteFileBytes(path, text.data(), text.size());
}
