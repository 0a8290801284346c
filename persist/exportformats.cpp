#include "persist/exportformats.h"

#include "core/datetime.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <utility>

#include <wx/log.h>

#include "persist/replacefile.h"
#include "persist/textformats.h"

namespace {

const char kCrLf[] = "\r\n";

// A package's points with a finite X, in X order (points of equal X keep their order).
std::vector<wxRealPoint> PointsInXOrder(const DataPackage& package)
{
    std::vector<wxRealPoint> points;
    points.reserve(package.realPoints.size());
    for (const wxRealPoint& point : package.realPoints)
        if (std::isfinite(point.x))
            points.push_back(point);
    std::stable_sort(points.begin(), points.end(),
                     [](const wxRealPoint& a, const wxRealPoint& b) { return a.x < b.x; });
    return points;
}

double AxisValue(double value, bool log)
{
    return log ? std::log10(value) : value;
}

// InterpolateY over points already in X order. *first, when given, is where the search for x
// starts, and becomes where it ended: for X values that only grow, each search starts where the
// one before ended.
double InterpolateSorted(const std::vector<wxRealPoint>& points, double x, bool xLog, bool yLog,
                         size_t* first = nullptr)
{
    if (points.empty() || !(x >= points.front().x) || !(x <= points.back().x))
        return NAN;
    const auto start = points.begin() + (first ? std::min(*first, points.size() - 1) : 0);
    const auto after =
        std::lower_bound(start, points.end(), x, [](const wxRealPoint& p, double value) { return p.x < value; });
    if (first)
        *first = static_cast<size_t>(after - points.begin());
    if (after->x == x)
        return after->y;
    const wxRealPoint& p0 = *(after - 1);
    const wxRealPoint& p1 = *after;
    const double t = (AxisValue(x, xLog) - AxisValue(p0.x, xLog)) / (AxisValue(p1.x, xLog) - AxisValue(p0.x, xLog));
    const double y0 = AxisValue(p0.y, yLog);
    const double y = y0 + t * (AxisValue(p1.y, yLog) - y0);
    return yLog ? std::pow(10.0, y) : y;
}

}  // namespace

void AppendShortest(std::string& out, double value)
{
    // to_chars keeps a NaN's sign bit ("-nan"), which means nothing and which 0/0 sets.
    if (std::isnan(value)) {
        out += "nan";
        return;
    }
    char buffer[64];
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
    const wxString clean = ExportPackageName(name);
    const wxScopedCharBuffer utf8 = clean.utf8_str();
    const std::string text(utf8.data(), utf8.length());
    const bool quote = text.find_first_of(",\"\r\n") != std::string::npos ||
                       (!text.empty() && (text.front() == ' ' || text.back() == ' ' || text.front() == '\t' ||
                                          text.back() == '\t'));
    if (!quote)
        return text;
    std::string field = "\"";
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

double InterpolateY(const DataPackage& package, double x, bool xLog, bool yLog)
{
    return InterpolateSorted(PointsInXOrder(package), x, xLog, yLog);
}

bool CheckWideColumns(const std::vector<DataPackage>& packages, const WideColumns& columns, size_t* rows,
                      wxString* error)
{
    auto refuse = [error](const wxString& reason) {
        if (error)
            *error = reason;
        return false;
    };
    if (columns.xPackage >= 0) {
        if (!IsPackageIndex(columns.xPackage, packages))
            return refuse("There is no package to take the X values from.");
        if (rows)
            *rows = packages[columns.xPackage].realPoints.size();
        return true;
    }
    if (!std::isfinite(columns.from) || !std::isfinite(columns.to) || !std::isfinite(columns.step) ||
        !(columns.step > 0))
        return refuse("The X step must be a positive number, and the range finite.");
    if (columns.to < columns.from)
        return refuse("The end of the X range lies before its start.");
    const double count = std::floor((columns.to - columns.from) / columns.step + 1e-6) + 1;
    if (!(count <= static_cast<double>(kMaxWideRows)))
        return refuse(wxString::Format("The X range gives %.0f rows, more than the %zu a wide export may have. "
                                       "Choose a larger step or a shorter range.",
                                       count, kMaxWideRows));
    if (rows)
        *rows = static_cast<size_t>(count);
    return true;
}

bool StreamWideCsvExport(const std::vector<DataPackage>& packages, const CalibrationSettings& settings,
                         const WideColumns& columns, const ExportSink& sink, wxString* error)
{
    size_t rows = 0;
    if (!CheckWideColumns(packages, columns, &rows, error))
        return false;

    // The text goes out in pieces of about 64 KiB: the rows are never all held at once.
    constexpr size_t kPiece = 1 << 16;
    std::string out;
    out.reserve(kPiece + 4096);
    auto handOn = [&]() {
        const bool ok = sink(out.data(), out.size());
        out.clear();
        return ok;
    };

    out = "x";
    std::vector<std::vector<wxRealPoint>> sorted(packages.size());
    for (size_t i = 0; i < packages.size(); ++i) {
        out += ',';
        out += CsvField(packages[i].name);
        if (static_cast<int>(i) != columns.xPackage)
            sorted[i] = PointsInXOrder(packages[i]);
        if (out.size() >= kPiece && !handOn())
            return false;
    }
    out += kCrLf;
    // A stepped range's X values only grow, so each package's search goes on from the last.
    const bool growing = columns.xPackage < 0;
    std::vector<size_t> cursor(packages.size(), 0);
    for (size_t row = 0; row < rows; ++row) {
        const double x = growing ? columns.from + columns.step * row : packages[columns.xPackage].realPoints[row].x;
        AppendValue(out, x, settings.xDate);
        for (size_t i = 0; i < packages.size(); ++i) {
            out += ',';
            const double y = static_cast<int>(i) == columns.xPackage
                                 ? packages[i].realPoints[row].y
                                 : InterpolateSorted(sorted[i], x, settings.xLog, settings.yLog,
                                                     growing ? &cursor[i] : nullptr);
            if (!std::isnan(y))
                AppendValue(out, y, settings.yDate);
            if (out.size() >= kPiece && !handOn())
                return false;
        }
        out += kCrLf;
    }
    return out.empty() || handOn();
}

std::string FormatWideCsvExport(const std::vector<DataPackage>& packages, const CalibrationSettings& settings,
                                const WideColumns& columns, wxString* error)
{
    std::string text;
    StreamWideCsvExport(
        packages, settings, columns,
        [&text](const char* data, size_t size) {
            text.append(data, size);
            return true;
        },
        error);
    return text;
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
    switch (format) {
    case ExportFormat::Tab:
        return WriteExportFileText(path, packages, decimals);
    case ExportFormat::Csv: {
        const std::string text = FormatCsvExport(packages, settings.xDate, settings.yDate);
        return WriteFileBytes(path, text.data(), text.size());
    }
    case ExportFormat::Wide:
        break;
    }
    // The wide form can be many times the project's size: straight into the file, piece by piece.
    wxString error;
    if (!CheckWideColumns(packages, columns, nullptr, &error)) {
        wxLogError("%s", error);
        return false;
    }
    ReplacingFile file(path);
    StreamWideCsvExport(packages, settings, columns,
                        [&file](const char* data, size_t size) { return file.Write(data, size); }, nullptr);
    if (file.Commit())
        return true;
    wxLogError("%s", file.Error());
    return false;
}
