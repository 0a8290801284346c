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

// A value of an axis in the CSV forms and Copy Data: a date and time to the millisecond on a
// Date/Time axis, else the shortest number.
void AppendValue(std::string& out, double value, bool date)
{
    if (date)
        out += FormatDateTime(value, 3).utf8_string();
    else
        AppendShortest(out, value);
}

// Text made a row at a time and handed to the sink in pieces of about 64 KiB, so that the rows
// are never all held at once.
class Pieces
{
public:
    explicit Pieces(const ExportSink& sink) : m_sink(sink) { text.reserve(kPiece + 4096); }
    std::string text;
    // After a row: hands the text on once it is a piece; false when the sink stopped.
    bool RowDone() { return text.size() < kPiece || HandOn(); }
    bool Finish() { return text.empty() || HandOn(); }

private:
    static constexpr size_t kPiece = 1 << 16;
    bool HandOn()
    {
        const bool ok = m_sink(text.data(), text.size());
        text.clear();
        return ok;
    }
    const ExportSink& m_sink;
};

bool StreamCsv(const std::vector<DataPackage>& packages, const CalibrationSettings& settings, const ExportSink& sink)
{
    Pieces out(sink);
    out.text = "package,x,y";
    out.text += kCrLf;
    for (const DataPackage& package : packages) {
        const std::string name = CsvField(package.name);
        for (const wxRealPoint& point : package.realPoints) {
            out.text += name;
            out.text += ',';
            AppendValue(out.text, point.x, settings.xDate);
            out.text += ',';
            AppendValue(out.text, point.y, settings.yDate);
            out.text += kCrLf;
            if (!out.RowDone())
                return false;
        }
    }
    return out.Finish();
}

// The wide form, once CheckWideColumns has given its rows.
bool StreamWide(const std::vector<DataPackage>& packages, const CalibrationSettings& settings,
                const WideColumns& columns, size_t rows, const ExportSink& sink)
{
    Pieces out(sink);
    out.text = "x";
    std::vector<std::vector<wxRealPoint>> sorted(packages.size());
    for (size_t i = 0; i < packages.size(); ++i) {
        out.text += ',';
        out.text += CsvField(packages[i].name);
        if (static_cast<int>(i) != columns.xPackage)
            sorted[i] = PointsInXOrder(packages[i]);
        if (!out.RowDone())
            return false;
    }
    out.text += kCrLf;
    // A stepped range's X values only grow, so each package's search goes on from the last.
    const bool growing = columns.xPackage < 0;
    std::vector<size_t> cursor(packages.size(), 0);
    for (size_t row = 0; row < rows; ++row) {
        const double x = growing ? columns.from + columns.step * row : packages[columns.xPackage].realPoints[row].x;
        AppendValue(out.text, x, settings.xDate);
        for (size_t i = 0; i < packages.size(); ++i) {
            out.text += ',';
            const double y =
                static_cast<int>(i) == columns.xPackage
                    ? packages[i].realPoints[row].y
                    : InterpolateSorted(sorted[i], x, settings.xLog, settings.yLog, growing ? &cursor[i] : nullptr);
            if (!std::isnan(y))
                AppendValue(out.text, y, settings.yDate);
            if (!out.RowDone())
                return false;
        }
        out.text += kCrLf;
    }
    return out.Finish();
}

bool StreamCopy(const DataPackage& package, const CalibrationSettings& settings, const ExportSink& sink)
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

    Pieces out(sink);
    out.text = "x\ty\n";
    for (int row : rows) {
        AppendValue(out.text, package.realPoints[row].x, settings.xDate);
        out.text += '\t';
        AppendValue(out.text, package.realPoints[row].y, settings.yDate);
        out.text += '\n';
        if (!out.RowDone())
            return false;
    }
    return out.Finish();
}

} // namespace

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
    const bool quote =
        text.find_first_of(",\"\r\n") != std::string::npos ||
        (!text.empty() && (text.front() == ' ' || text.back() == ' ' || text.front() == '\t' || text.back() == '\t'));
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

// Sorts the package anew on each call, so for many X values sort once and use InterpolateSorted,
// as the wide export does.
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

bool StreamExport(const std::vector<DataPackage>& packages, const CalibrationSettings& settings,
                  const ExportChoice& choice, const ExportSink& sink, wxString* error)
{
    switch (choice.format) {
    case ExportFormat::Tab:
        return StreamExportFileText(packages, settings.decimals, settings.XScale(), settings.YScale(), sink, error);
    case ExportFormat::Csv:
        return StreamCsv(packages, settings, sink);
    case ExportFormat::Wide: {
        size_t rows = 0;
        return CheckWideColumns(packages, choice.columns, &rows, error) &&
               StreamWide(packages, settings, choice.columns, rows, sink);
    }
    case ExportFormat::Copy:
        if (IsPackageIndex(choice.package, packages))
            return StreamCopy(packages[choice.package], settings, sink);
        break;
    }
    if (error)
        *error = "There is no package to copy.";
    return false;
}

std::string ExportText(const std::vector<DataPackage>& packages, const CalibrationSettings& settings,
                       const ExportChoice& choice, wxString* error)
{
    std::string text;
    const auto append = [&text](const char* data, size_t size) {
        text.append(data, size);
        return true;
    };
    if (!StreamExport(packages, settings, choice, append, error))
        text.clear();
    return text;
}

bool WriteExport(const wxString& path, const std::vector<DataPackage>& packages, const CalibrationSettings& settings,
                 const ExportChoice& choice)
{
    // A refused wide range leaves no trace, not even a file begun.
    wxString error;
    if (choice.format == ExportFormat::Wide && !CheckWideColumns(packages, choice.columns, nullptr, &error)) {
        wxLogError("%s", error);
        return false;
    }
    ReplacingFile file(path);
    const auto write = [&file](const char* data, size_t size) { return file.Write(data, size); };
    if (!StreamExport(packages, settings, choice, write, &error) && !error.empty())
        file.Fail("Cannot write \"" + path + "\": " + error);
    if (file.Commit())
        return true;
    wxLogError("%s", file.Error());
    return false;
}
