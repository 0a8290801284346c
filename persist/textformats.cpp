#include "persist/textformats.h"

#include <wx/colour.h>
#include <wx/convauto.h>
#include <wx/file.h>
#include <wx/log.h>
#include <wx/textfile.h>
#include <wx/tokenzr.h>

#include <algorithm>
#include <cmath>
#include <charconv>
#include <climits>
#include <string>
#include <system_error>
#include <type_traits>
#include <utility>

#include "core/numbers.h"
#include "persist/replacefile.h"

namespace {

// Line n (1-based) of lines, or an empty line when the list is shorter.
const wxString& LineAt(const std::vector<wxString>& lines, size_t n)
{
    static const wxString empty;
    return n >= 1 && n <= lines.size() ? lines[n - 1] : empty;
}

const wxRealPoint kDefaultCalibration[2] = {wxRealPoint(10, 10), wxRealPoint(100, 100)};

// The layouts of the data file's two forms, written once for both ways of producing them: Out
// takes whole lines, Text(line), Number(value, decimals) and Point(point, decimals), each
// making one line.
template <typename Out> void EmitDataFile(const std::vector<DataPackage>& packages, Out& out)
{
    out.Number(static_cast<double>(packages.size()), 0);
    for (const DataPackage& package : packages) {
        out.Text(CleanPackageName(package.name));
        out.Number(ToInt(package.dataType), 0);
        out.Number(ToInt(package.polygonType), 0);
        out.Text(FormatColour(package.groupColour));
        out.Text(FormatColour(package.markerColour));
        out.Number(static_cast<double>(package.screenPoints.size()), 0);
        for (const wxRealPoint& point : package.screenPoints) out.Point(point, 10);
        out.Text(wxString());
    }
}

template <typename Out>
void EmitExportFile(const std::vector<DataPackage>& packages, int decimals, AxisScale xScale, AxisScale yScale,
                    Out& out)
{
    const bool dates = xScale == AxisScale::DateTime || yScale == AxisScale::DateTime;
    for (const DataPackage& package : packages) {
        out.Text(ExportPackageName(package.name));
        if (dates) {
            for (const wxRealPoint& point : package.realPoints)
                out.Text(FormatAxisValue(point.x, xScale, decimals) + '\t' +
                         FormatAxisValue(point.y, yScale, decimals));
        } else {
            for (const wxRealPoint& point : package.realPoints) out.Point(point, decimals);
        }
        out.Text(wxString());
    }
}

// Collects the lines as wxStrings.
class LineList
{
public:
    explicit LineList(std::vector<wxString>& lines) : m_lines(lines) { }
    void Text(const wxString& text) { m_lines.push_back(text); }
    void Number(double value, int decimals) { m_lines.push_back(FormatNumber(value, decimals)); }
    void Point(const wxRealPoint& point, int decimals) { m_lines.push_back(FormatPointLine(point, decimals)); }

private:
    std::vector<wxString>& m_lines;
};

} // namespace

// --- Values to lines ---

wxString FormatPointLine(const wxRealPoint& point, int decimals)
{
    wxString line = FormatNumber(point.x, decimals);
    line += '\t';
    line += FormatNumber(point.y, decimals);
    return line;
}

wxString FormatColour(const wxColour& colour)
{
    // Only a damaged file or a bug could leave a colour unset; it is shown and kept as black.
    return (colour.IsOk() ? colour : *wxBLACK).GetAsString(wxC2S_CSS_SYNTAX);
}

namespace {

bool IsControl(wxUint32 ch)
{
    return (ch < 0x20 && ch != '\t') || (ch >= 0x7f && ch <= 0x9f);
}

bool StartsFormula(wxUint32 ch)
{
    return ch == '=' || ch == '+' || ch == '-' || ch == '@' || ch == '\t';
}

} // namespace

wxString VisibleControls(const wxString& text)
{
    bool clean = true;
    for (wxString::const_iterator it = text.begin(); it != text.end() && clean; ++it)
        clean = !IsControl(static_cast<wxUint32>((*it).GetValue()));
    if (clean)
        return text;
    wxString result;
    result.reserve(text.length() + 16);
    for (wxString::const_iterator it = text.begin(); it != text.end(); ++it) {
        const wxUint32 ch = static_cast<wxUint32>((*it).GetValue());
        if (IsControl(ch))
            result += wxString::Format("\\u%04X", static_cast<unsigned>(ch));
        else
            result += *it;
    }
    return result;
}

wxString ExportPackageName(const wxString& name)
{
    const wxString visible = VisibleControls(CleanPackageName(name));
    for (wxString::const_iterator it = visible.begin(); it != visible.end(); ++it) {
        const wxUint32 ch = static_cast<wxUint32>((*it).GetValue());
        if (ch == ' ')
            continue;
        if (StartsFormula(ch))
            return "'" + visible;
        break;
    }
    return visible;
}

std::vector<wxString> FormatDataFile(const std::vector<DataPackage>& packages)
{
    size_t count = 1;
    for (const DataPackage& package : packages) count += 7 + package.screenPoints.size();
    std::vector<wxString> lines;
    lines.reserve(count);
    LineList out(lines);
    EmitDataFile(packages, out);
    return lines;
}

const char kNotUtf8[] = "its text has characters that UTF-8 cannot hold.";

std::vector<wxString> FormatExportFile(const std::vector<DataPackage>& packages, int decimals, AxisScale xScale,
                                       AxisScale yScale)
{
    size_t count = 0;
    for (const DataPackage& package : packages) count += 2 + package.realPoints.size();
    std::vector<wxString> lines;
    lines.reserve(count);
    LineList out(lines);
    EmitExportFile(packages, decimals, xScale, yScale, out);
    return lines;
}

std::vector<wxString> FormatCalibrationFile(const CalibrationSettings& settings)
{
    std::vector<wxString> lines;
    lines.reserve(6 + settings.calibScreen.size() + settings.calibReal.size());
    lines.push_back(FormatNumber(settings.angle, 0));
    lines.push_back(FormatNumber(ToInt(settings.gridMode), 0));
    lines.push_back(FormatNumber(settings.decimals, 0));
    lines.push_back(FormatNumber(ToInt(settings.packageShown), 0));
    lines.push_back(settings.xLog ? "1" : "0");
    lines.push_back(settings.yLog ? "1" : "0");
    std::vector<wxRealPoint> screen = settings.calibScreen, real = settings.calibReal;
    if (settings.axisKind)
        Calibration::NearestTwoPoint(settings.axisPoints, screen, real);
    for (const wxRealPoint& point : screen) lines.push_back(FormatPointLine(point, 10));
    for (const wxRealPoint& point : real) lines.push_back(FormatPointLine(point, 10));
    return lines;
}

// --- Lines to values ---

int ParseIntLine(const wxString& line)
{
    const long value = ReadCLong(line);
    return static_cast<int>(std::clamp<long>(value, INT_MIN, INT_MAX));
}

wxRealPoint ParsePointLine(const wxString& line)
{
    wxStringTokenizer tokens(line, " \t\r\n");
    wxRealPoint point(0, 0);
    if (tokens.HasMoreTokens())
        point.x = ReadCDouble(tokens.GetNextToken());
    if (tokens.HasMoreTokens())
        point.y = ReadCDouble(tokens.GetNextToken());
    return point;
}

wxColour ParseColour(const wxString& text)
{
    wxColour colour;
    if (!colour.Set(text) || !colour.IsOk())
        return *wxBLACK;
    return colour;
}

namespace {

// The lines of a list, for ParsePackages.
class ListedLines
{
public:
    explicit ListedLines(const std::vector<wxString>& lines) : m_lines(lines) { }
    size_t Count() const { return m_lines.size(); }
    const wxString& Text(size_t n) const { return LineAt(m_lines, n); }
    // Line n as a package name, no more than kMaxPackageNameLength characters of it.
    wxString Name(size_t n) const { return CleanPackageName(LineAt(m_lines, n)); }
    wxRealPoint Point(size_t n) const { return ParsePointLine(m_lines[n - 1]); }

private:
    const std::vector<wxString>& m_lines;
};

// The data file's packages from Lines: Count() lines, Text(n) line n (1-based) as text, empty
// past the end, Name(n) line n as CleanPackageName gives it (without making a string of more
// than its first characters) and Point(n) line n (present) read as ParsePointLine reads it.
// Lines are asked for in increasing order, each once. Empty, with the refusal logged, beyond
// kMaxDataPackages packages or kMaxDataPoints points.
template <typename Lines> bool ParsePackages(Lines& lines, std::vector<DataPackage>& packages)
{
    packages.clear();
    const size_t lineCount = lines.Count();
    const long count = ReadCLong(lines.Text(1));
    size_t pointsRead = 0;

    // g is the name line of the next package. Counts are compared with the lines that remain,
    // never used to size anything, so a count far beyond the file costs nothing.
    size_t g = 2;
    for (long i = 0; i < count && g <= lineCount; ++i) {
        if (packages.size() == kMaxDataPackages) {
            wxLogError("The data file holds more than %zu packages, more than Tolvek Digitizer reads.",
                       kMaxDataPackages);
            packages.clear();
            return false;
        }
        DataPackage package;
        package.name = lines.Name(g);
        package.dataType = static_cast<DataType>(ParseIntLine(lines.Text(g + 1)));
        package.polygonType = static_cast<PolygonType>(ParseIntLine(lines.Text(g + 2)));
        package.groupColour = ParseColour(lines.Text(g + 3));
        package.markerColour = ParseColour(lines.Text(g + 4));
        const long points = ReadCLong(lines.Text(g + 5));

        const size_t first = g + 6; // line of the first point
        const size_t present = first <= lineCount ? lineCount - first + 1 : 0;
        const size_t toRead = points > 0 ? std::min(static_cast<size_t>(points), present) : 0;
        // Checked before the points are allocated: the file's lines could hold any number.
        if (toRead > kMaxDataPoints - pointsRead) {
            wxLogError("The data file holds more than %zu points, more than Tolvek Digitizer reads.", kMaxDataPoints);
            packages.clear();
            return false;
        }
        pointsRead += toRead;
        package.screenPoints.reserve(toRead);
        for (size_t j = 0; j < toRead; ++j) package.screenPoints.push_back(lines.Point(first + j));
        package.realPoints = package.screenPoints;
        package.selectedRows.assign(1, static_cast<int>(package.screenPoints.size()) - 1);
        packages.push_back(std::move(package));

        // The empty line after the points is passed over unread. A point count beyond the
        // lines present moves past the end of the file, which ends the loop.
        if (points > 0 && static_cast<size_t>(points) > present)
            g = lineCount + 1;
        else
            g = first + toRead + 1;
    }
    return true;
}

} // namespace

std::vector<DataPackage> ParseDataFile(const std::vector<wxString>& lines)
{
    ListedLines source(lines);
    std::vector<DataPackage> packages;
    ParsePackages(source, packages);
    return packages;
}

void ApplyCalibrationFile(const std::vector<wxString>& lines, CalibrationSettings& settings)
{
    const size_t n = lines.size();
    if (n >= 1)
        settings.angle = static_cast<double>(ReadCLong(lines[0]));
    if (n >= 2)
        settings.gridMode = static_cast<GridMode>(ParseIntLine(lines[1]));
    if (n >= 3)
        // Decimals beyond 0..10 would make every formatter print absurd numbers of digits.
        settings.decimals = std::clamp(ParseIntLine(lines[2]), 0, 10);
    if (n >= 4)
        settings.packageShown = static_cast<PackageShown>(ParseIntLine(lines[3]));
    // The form knows linear and logarithmic axes and the two-point kind only.
    if (n >= 5) {
        settings.xLog = ReadCLong(lines[4]) == 1;
        settings.xDate = false;
    }
    if (n >= 6) {
        settings.yLog = ReadCLong(lines[5]) == 1;
        settings.yDate = false;
    }
    settings.axisKind = false;

    // A file saved during an unfinished calibration has six or eight lines, and its points do
    // not stand where a complete one has them: such a file gets the default calibration.
    settings.calibScreen.clear();
    settings.calibReal.clear();
    if (n >= 10) {
        settings.calibScreen.push_back(ParsePointLine(lines[6]));
        settings.calibScreen.push_back(ParsePointLine(lines[7]));
        settings.calibReal.push_back(ParsePointLine(lines[8]));
        settings.calibReal.push_back(ParsePointLine(lines[9]));
    } else {
        settings.calibScreen.assign(std::begin(kDefaultCalibration), std::end(kDefaultCalibration));
        settings.calibReal.assign(std::begin(kDefaultCalibration), std::end(kDefaultCalibration));
    }
}

// --- The settings beyond the calibration file ---

const char kCalibrationExtraEntry[] = "calibex.txt";

namespace {

const char kExtraHeader[] = "TolvekCalibration 1";

const char* ScaleName(AxisScale scale)
{
    return scale == AxisScale::DateTime ? "date" : scale == AxisScale::Logarithmic ? "logarithmic" : "linear";
}

bool ReadScale(const wxString& text, AxisScale& scale)
{
    if (text == "linear")
        scale = AxisScale::Linear;
    else if (text == "logarithmic")
        scale = AxisScale::Logarithmic;
    else if (text == "date")
        scale = AxisScale::DateTime;
    else
        return false;
    return true;
}

// A whole number in the "C" locale; false for anything else, so that a damaged value is seen.
bool ReadNumber(const wxString& text, double& value)
{
    return !text.empty() && text.ToCDouble(&value) && std::isfinite(value);
}

bool ReadPoint(const wxString& text, wxRealPoint& point)
{
    const int tab = text.Find('\t');
    return tab != wxNOT_FOUND && ReadNumber(text.Left(tab), point.x) && ReadNumber(text.Mid(tab + 1), point.y);
}

} // namespace

std::vector<wxString> FormatCalibrationExtra(const CalibrationSettings& settings)
{
    std::vector<wxString> lines;
    lines.push_back(kExtraHeader);
    lines.push_back(wxString("x-scale ") + ScaleName(settings.XScale()));
    lines.push_back(wxString("y-scale ") + ScaleName(settings.YScale()));
    lines.push_back(wxString("axes-grid ") + (settings.axesGrid ? "1" : "0"));
    lines.push_back(wxString("kind ") + (settings.axisKind ? "axis" : "two-point"));
    if (settings.axisKind) {
        const AxisPoints& p = settings.axisPoints;
        lines.push_back(wxString("points ") + (p.threePoints ? "3" : "4"));
        // Every digit, so that the calibration read back is the one written.
        auto point = [](const wxRealPoint& q) { return FormatExactNumber(q.x) + '\t' + FormatExactNumber(q.y); };
        lines.push_back("x1 " + point(p.x1));
        lines.push_back("x2 " + point(p.x2));
        lines.push_back("y1 " + point(p.y1));
        lines.push_back("y2 " + point(p.y2));
        lines.push_back("value-x1 " + FormatExactNumber(p.valueX1));
        lines.push_back("value-x2 " + FormatExactNumber(p.valueX2));
        lines.push_back("value-y1 " + FormatExactNumber(p.valueY1));
        lines.push_back("value-y2 " + FormatExactNumber(p.valueY2));
    }
    return lines;
}

bool ApplyCalibrationExtra(const std::vector<wxString>& lines, CalibrationSettings& settings, const wxSize& picture)
{
    if (lines.empty() || lines[0] != kExtraHeader)
        return false;
    CalibrationSettings next = settings;
    AxisScale xScale = next.XScale(), yScale = next.YScale();
    bool axis = false;
    int points = 0;
    AxisPoints p;
    // Each of the axis calibration's nine settings once.
    unsigned seen = 0;
    for (size_t i = 1; i < lines.size(); ++i) {
        const wxString& line = lines[i];
        if (line.empty())
            continue;
        const int blank = line.Find(' ');
        if (blank == wxNOT_FOUND)
            return false;
        const wxString name = line.Left(blank), value = line.Mid(blank + 1);
        const struct {
            const char* name;
            wxRealPoint* point;
            double* number;
        } fields[] = {{"x1", &p.x1, nullptr},
                      {"x2", &p.x2, nullptr},
                      {"y1", &p.y1, nullptr},
                      {"y2", &p.y2, nullptr},
                      {"value-x1", nullptr, &p.valueX1},
                      {"value-x2", nullptr, &p.valueX2},
                      {"value-y1", nullptr, &p.valueY1},
                      {"value-y2", nullptr, &p.valueY2}};
        bool known = false;
        for (size_t f = 0; f < std::size(fields) && !known; ++f) {
            if (name != fields[f].name)
                continue;
            known = true;
            if (!(fields[f].point ? ReadPoint(value, *fields[f].point) : ReadNumber(value, *fields[f].number)))
                return false;
            seen |= 1u << f;
        }
        if (known)
            continue;
        if (name == "x-scale") {
            if (!ReadScale(value, xScale))
                return false;
        } else if (name == "y-scale") {
            if (!ReadScale(value, yScale))
                return false;
        } else if (name == "axes-grid") {
            if (value != "0" && value != "1")
                return false;
            next.axesGrid = value == "1";
        } else if (name == "kind") {
            if (value != "axis" && value != "two-point")
                return false;
            axis = value == "axis";
        } else if (name == "points") {
            if (value != "3" && value != "4")
                return false;
            points = value == "3" ? 3 : 4;
        } else {
            return false;
        }
    }
    next.xLog = xScale == AxisScale::Logarithmic;
    next.xDate = xScale == AxisScale::DateTime;
    next.yLog = yScale == AxisScale::Logarithmic;
    next.yDate = yScale == AxisScale::DateTime;
    next.axisKind = axis;
    if (axis) {
        p.threePoints = points == 3;
        if (points == 0 || seen != 0xFFu || (p.threePoints && p.x1 != p.y1))
            return false;
        next.axisPoints = p;
        // The two points of calib.txt stand for it in the older form only.
        next.calibScreen.clear();
        next.calibReal.clear();
    }
    // The window's rule: for the two-point kind, the scales read here must suit calib.txt's points.
    if (CheckCalibration(next, picture) != CalibrationFault::None)
        return false;
    settings = next;
    return true;
}

bool HasCalibrationExtra(const CalibrationSettings& settings)
{
    return settings.xDate || settings.yDate || settings.axisKind || settings.axesGrid;
}

std::vector<wxString> FormatFullCalibrationFile(const CalibrationSettings& settings)
{
    std::vector<wxString> lines = FormatCalibrationFile(settings);
    if (!HasCalibrationExtra(settings))
        return lines;
    const std::vector<wxString> extra = FormatCalibrationExtra(settings);
    lines.insert(lines.end(), extra.begin(), extra.end());
    return lines;
}

CalibrationRead ApplyCalibrationLines(const std::vector<wxString>& lines, const std::vector<wxString>* extra,
                                      CalibrationSettings& settings, const wxSize& picture)
{
    CalibrationRead read;
    CalibrationSettings next = settings;
    ApplyCalibrationFile(lines, next);
    // The two points of an axis calibration's calib.txt are its nearest two-point form at ten
    // decimals, which need not keep the rule (a value of 1e-12 is 0 there): the extra settings
    // come first, and the old lines alone answer for themselves only without them.
    if (extra && ApplyCalibrationExtra(*extra, next, picture)) {
        settings = std::move(next);
        return read;
    }
    read.extraIgnored = extra != nullptr;
    read.refused = CheckCalibration(next, picture);
    if (read.refused == CalibrationFault::None)
        settings = std::move(next);
    return read;
}

CalibrationRead ApplyFullCalibrationFile(const std::vector<wxString>& lines, CalibrationSettings& settings,
                                         const wxSize& picture)
{
    if (lines.size() <= kCalibrationFileLines)
        return ApplyCalibrationLines(lines, nullptr, settings, picture);
    const std::vector<wxString> extra(lines.begin() + kCalibrationFileLines, lines.end());
    return ApplyCalibrationLines(lines, &extra, settings, picture);
}

// --- Files ---

namespace {

// Splits decoded text into lines as wxTextFile does: LF, CR LF and a lone CR each end a line;
// text after the last line end is a last line of its own.
std::vector<wxString> SplitLines(const wxString& text)
{
    std::vector<wxString> lines;
    wxString::const_iterator lineStart = text.begin();
    const wxString::const_iterator end = text.end();
    for (wxString::const_iterator p = lineStart; p != end; ++p) {
        const wxUniChar ch = *p;
        if (ch == '\n') {
            lines.emplace_back(lineStart, p);
            lineStart = p + 1;
        } else if (ch == '\r') {
            lines.emplace_back(lineStart, p);
            if (p + 1 != end && *(p + 1) == '\n')
                ++p;
            lineStart = p + 1;
        }
    }
    if (lineStart != end)
        lines.emplace_back(lineStart, end);
    return lines;
}

// Characters that UTF-8 cannot carry (surrogates, values past U+10FFFF) come out of the
// library's lenient decoding of damaged bytes ("\xF4\x96\x91\x99" is one). Encoding them again, to
// read a number, show a name or write the file, stops on a library assertion, which shows the
// user a dialog: they become U+FFFD, the replacement character, as soon as they are decoded.
void ReplaceUnencodable(wxString& text)
{
    for (wxString::iterator it = text.begin(); it != text.end(); ++it) {
        const wxUint32 value = static_cast<wxUint32>((*it).GetValue());
        if (value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
            *it = wxUniChar(0xFFFD);
    }
}

} // namespace

bool ReadTextLines(const wxString& path, std::vector<wxString>& lines)
{
    lines.clear();
    wxTextFile file;
    if (!file.Open(path, wxConvAuto()))
        return false;
    const size_t count = file.GetLineCount();
    lines.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        lines.push_back(std::move(file.GetLine(i)));
        ReplaceUnencodable(lines.back());
    }
    file.Close();
    return true;
}

CalibrationLinesRead ReadCalibrationLines(const wxString& path, size_t maxLines, std::vector<wxString>& lines)
{
    lines.clear();
    wxFile file;
    if (!file.Open(path))
        return CalibrationLinesRead::Unreadable;
    // A project of a few hundred kilobytes can unpack to hundreds of megabytes of line ends:
    // read whole, each line would cost a hundred bytes and more.
    const size_t budget = maxLines * 4096;
    std::string bytes;
    char block[4096];
    while (true) {
        const ssize_t got = file.Read(block, sizeof block);
        if (got == wxInvalidOffset)
            return CalibrationLinesRead::Unreadable;
        if (got == 0)
            break;
        if (bytes.size() + static_cast<size_t>(got) > budget)
            return CalibrationLinesRead::TooLong;
        bytes.append(block, static_cast<size_t>(got));
    }
    std::vector<wxString> decoded = DecodeTextLines(bytes.data(), bytes.size());
    if (decoded.size() > maxLines)
        return CalibrationLinesRead::TooLong;
    lines = std::move(decoded);
    return CalibrationLinesRead::Read;
}

std::vector<wxString> DecodeTextLines(const char* data, size_t size)
{
    if (data == nullptr || size == 0)
        return {};
    wxString text(data, wxConvAuto(), size);
    // As wxTextFile, bytes that do not convert at all give no lines.
    if (text.empty())
        return {};
    ReplaceUnencodable(text);
    return SplitLines(text);
}

namespace {

// Writes through a new version of path (ReplacingFile) that replaces the file only when
// complete: a symlink's file is replaced, a read-only file is refused. Every failure is logged
// once, when it happens or at the commit.
class FileReplacement
{
public:
    explicit FileReplacement(const wxString& path) : m_file(path) { }

    bool Write(const void* data, size_t size)
    {
        if (m_file.IsOk() && size > 0)
            m_file.Write(data, size);
        return m_file.IsOk();
    }

    // A failure the caller has logged already.
    void Fail()
    {
        m_logged = true;
        m_file.Fail("The file was not written.");
    }

    // The new bytes on the disk first, then the rename; on failure the temporary file goes and
    // the target stays as it was.
    bool Commit()
    {
        if (m_file.Commit())
            return true;
        if (!m_logged)
            wxLogError("%s", m_file.Error());
        return false;
    }

private:
    ReplacingFile m_file;
    bool m_logged = false;
};

} // namespace

bool WriteTextLines(const wxString& path, const std::vector<wxString>& lines)
{
    FileReplacement file(path);
    const wxString eol = wxTextFile::GetEOL();

    // The text goes out in blocks of about 64 KiB: few system calls, little memory.
    const size_t blockSize = 1 << 16;
    wxString block;
    block.reserve(blockSize + 256);
    auto writeBlock = [&]() {
        const wxScopedCharBuffer utf8 = block.utf8_str();
        if (utf8.length() == 0 && !block.empty()) {
            wxLogError("Cannot write \"%s\": %s", path, kNotUtf8);
            file.Fail();
            return false;
        }
        block.clear();
        return file.Write(utf8.data(), utf8.length());
    };
    for (const wxString& line : lines) {
        block += line;
        block += eol;
        if (block.length() >= blockSize && !writeBlock())
            return file.Commit();
    }
    if (!block.empty())
        writeBlock();
    return file.Commit();
}

bool WriteFileBytes(const wxString& path, const void* data, size_t size)
{
    FileReplacement file(path);
    file.Write(data, size);
    return file.Commit();
}

// --- Whole files without a list of lines ---

void AppendNumber(std::string& out, double value, int decimals)
{
    // to_chars with a precision rounds the exact binary value as printf does (ties to even,
    // "inf" alike), without a locale and several times faster. A NaN's sign means nothing, and
    // the NaN of 0/0 or log10 of a negative number has it set: "nan" always.
    if (std::isnan(value)) {
        out += "nan";
        return;
    }
    decimals = std::clamp(decimals, 0, 10);
    char buffer[400]; // the largest double has 309 integer digits
    const std::to_chars_result end =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    out.append(buffer, end.ptr);
}

namespace {

// Lines into a sink in UTF-8, each ended by the platform's line end, as WriteTextLines writes
// them, in blocks of about 64 KiB: few system calls, little memory.
class BlockWriter
{
public:
    explicit BlockWriter(const ExportSink& sink) : m_sink(sink), m_eol(wxString(wxTextFile::GetEOL()).utf8_str().data())
    {
        m_block.reserve(kBlockSize + 1024);
    }

    void Text(const wxString& text)
    {
        if (m_failed)
            return;
        if (!text.empty()) {
            const wxScopedCharBuffer utf8 = text.utf8_str();
            if (utf8.length() == 0) {
                m_notUtf8 = true;
                m_failed = true;
                return;
            }
            m_block.append(utf8.data(), utf8.length());
        }
        EndLine();
    }

    void Number(double value, int decimals)
    {
        if (m_failed)
            return;
        AppendNumber(m_block, value, decimals);
        EndLine();
    }

    void Point(const wxRealPoint& point, int decimals)
    {
        if (m_failed)
            return;
        AppendNumber(m_block, point.x, decimals);
        m_block += '\t';
        AppendNumber(m_block, point.y, decimals);
        EndLine();
    }

    // Hands on what is left: false when the sink stopped or a line was not UTF-8 (NotUtf8).
    bool Finish()
    {
        if (!m_failed && !m_block.empty())
            m_failed = !m_sink(m_block.data(), m_block.size());
        m_block.clear();
        return !m_failed;
    }
    bool NotUtf8() const { return m_notUtf8; }

private:
    static constexpr size_t kBlockSize = 1 << 16;

    void EndLine()
    {
        m_block += m_eol;
        if (m_block.size() >= kBlockSize) {
            // After a failed write nothing more is formatted.
            m_failed = !m_sink(m_block.data(), m_block.size());
            m_block.clear();
        }
    }

    const ExportSink& m_sink;
    const std::string m_eol;
    std::string m_block;
    bool m_failed = false;
    bool m_notUtf8 = false;
};

// --- Reading ---

bool IsDelimiter(wchar_t ch)
{
    return ch == ' ' || ch == '\t' || ch == '\r' || ch == '\n';
}

wxString MakeString(const char* begin, const char* end)
{
    return wxString::FromAscii(begin, end - begin);
}

wxString MakeString(const wchar_t* begin, const wchar_t* end)
{
    return wxString(begin, end - begin);
}

// A token of a point line read as ReadCDouble reads it. Most tokens are plain decimal numbers,
// which from_chars reads to the same correctly rounded double as strtod, many times faster;
// everything else (a sign from strtod's wider syntax, a suffix, a character beyond ASCII, a
// number out of range) goes to ReadCDouble itself.
template <typename CharT> double ReadToken(const CharT* begin, const CharT* end)
{
    const size_t length = static_cast<size_t>(end - begin);
    char narrow[48];
    const char* text = nullptr;
    if constexpr (std::is_same_v<CharT, char>) {
        text = begin; // plain ASCII without NUL, checked when the bytes came in
    } else if (length <= sizeof narrow) {
        bool plain = true;
        for (size_t i = 0; i < length && plain; ++i) {
            plain = begin[i] > 0 && begin[i] < 0x80;
            narrow[i] = static_cast<char>(begin[i]);
        }
        if (plain)
            text = narrow;
    }
    if (text != nullptr) {
        // from_chars knows no leading "+", no white space and reads "nan" and "inf" in its own
        // way: only a digit or a point, after an optional "-", is left to it.
        const char* digits = text + (length > 0 && text[0] == '-' ? 1 : 0);
        if (digits < text + length && ((*digits >= '0' && *digits <= '9') || *digits == '.')) {
            double value = 0;
            const std::from_chars_result read = std::from_chars(text, text + length, value);
            if (read.ec == std::errc() && read.ptr == text + length)
                return value;
        }
    }
    return ReadCDouble(MakeString(begin, end));
}

// The lines of decoded text, split as SplitLines splits them, for ParsePackages: a cursor moving
// forward through the text, so that no line is copied unless it is read as text.
template <typename CharT> class TextLines
{
public:
    TextLines(const CharT* begin, const CharT* end) : m_begin(begin), m_end(end), m_pos(begin)
    {
        for (const CharT* p = begin; p != end; ++p) {
            if (*p == '\n') {
                ++m_count;
            } else if (*p == '\r') {
                ++m_count;
                if (p + 1 != end && p[1] == '\n')
                    ++p;
            }
        }
        if (begin != end && end[-1] != '\n' && end[-1] != '\r')
            ++m_count;
    }

    size_t Count() const { return m_count; }

    wxString Text(size_t n)
    {
        if (n < 1 || n > m_count)
            return wxString();
        const Range line = Seek(n);
        return MakeString(line.begin, line.end);
    }

    // Line n as a package name: only its first kMaxPackageNameLength characters become a
    // string (one character a unit here: ASCII bytes or UTF-32 wchar_t).
    wxString Name(size_t n)
    {
        if (n < 1 || n > m_count)
            return wxString();
        const Range line = Seek(n);
        const size_t length = std::min(static_cast<size_t>(line.end - line.begin), kMaxPackageNameLength);
        return CleanPackageName(MakeString(line.begin, line.begin + length));
    }

    // As ParsePointLine: tokens split at blanks, tabs, CR and LF, runs counting as one.
    wxRealPoint Point(size_t n)
    {
        const Range line = Seek(n);
        wxRealPoint point(0, 0);
        const CharT* p = line.begin;
        double* coordinates[2] = {&point.x, &point.y};
        for (double* coordinate : coordinates) {
            while (p != line.end && IsDelimiter(*p)) ++p;
            if (p == line.end)
                break;
            const CharT* token = p;
            while (p != line.end && !IsDelimiter(*p)) ++p;
            *coordinate = ReadToken(token, p);
        }
        return point;
    }

private:
    struct Range {
        const CharT* begin;
        const CharT* end;
    };

    // Line n, 1 <= n <= Count(). Lines before the cursor are found again from the start.
    Range Seek(size_t n)
    {
        if (n < m_next) {
            m_pos = m_begin;
            m_next = 1;
        }
        for (;;) {
            const CharT* begin = m_pos;
            const CharT* end = begin;
            while (end != m_end && *end != '\n' && *end != '\r') ++end;
            m_pos = end;
            if (end != m_end)
                m_pos += *end == '\r' && end + 1 != m_end && end[1] == '\n' ? 2 : 1;
            if (m_next++ == n)
                return Range{begin, end};
        }
    }

    const CharT* m_begin;
    const CharT* m_end;
    const CharT* m_pos; // start of line m_next
    size_t m_next = 1;
    size_t m_count = 0;
};

// True when every byte is ASCII other than NUL: such bytes decode (BOM-less UTF-8) to the same
// characters, one each, and can be read in place.
bool IsPlainAscii(const char* data, size_t size)
{
    unsigned char all = 0;
    bool nul = false;
    for (size_t i = 0; i < size; ++i) {
        const unsigned char byte = static_cast<unsigned char>(data[i]);
        all |= byte;
        nul |= byte == 0;
    }
    return all < 0x80 && !nul;
}

enum class Parsed { Read, NotDecoded, Refused };

// Parses the bytes; NotDecoded when they do not decode, which the caller leaves to the file
// reader, Refused beyond the bounds (logged).
Parsed ParseBytes(const char* data, size_t size, std::vector<DataPackage>& packages)
{
    if (IsPlainAscii(data, size)) {
        TextLines<char> lines(data, data + size);
        return ParsePackages(lines, packages) ? Parsed::Read : Parsed::Refused;
    }
    // The same decoding as DecodeTextLines and the file reader.
    wxString text(data, wxConvAuto(), size);
    if (text.empty())
        return Parsed::NotDecoded;
    ReplaceUnencodable(text);
    const wchar_t* chars = text.wx_str();
    TextLines<wchar_t> lines(chars, chars + text.length());
    return ParsePackages(lines, packages) ? Parsed::Read : Parsed::Refused;
}

// The whole file at path; false, quietly, when it cannot be read whole at once (the file
// reader then reads it and tells why).
bool ReadWholeFile(const wxString& path, std::string& bytes)
{
    wxLogNull quiet;
    wxFile file;
    if (!file.Open(path, wxFile::read))
        return false;
    const wxFileOffset length = file.Length();
    if (length <= 0)
        return false;
    bytes.resize(static_cast<size_t>(length));
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t got = file.Read(&bytes[done], bytes.size() - done);
        if (got == wxInvalidOffset || got == 0)
            return false;
        done += static_cast<size_t>(got);
    }
    return true;
}

} // namespace

bool WriteDataFileText(const wxString& path, const std::vector<DataPackage>& packages)
{
    const size_t points = CountPoints(packages);
    if (!FitsDataFile(packages.size(), points)) {
        wxLogError("The project holds %zu packages and %zu points, more than a data file of Tolvek Digitizer "
                   "holds (%zu packages, %zu points); it was not written.",
                   packages.size(), points, kMaxDataPackages, kMaxDataPoints);
        return false;
    }
    FileReplacement file(path);
    const ExportSink sink = [&file](const char* data, size_t size) { return file.Write(data, size); };
    BlockWriter out(sink);
    EmitDataFile(packages, out);
    if (!out.Finish() && out.NotUtf8()) {
        wxLogError("Cannot write \"%s\": %s", path, kNotUtf8);
        file.Fail();
    }
    return file.Commit();
}

bool StreamExportFileText(const std::vector<DataPackage>& packages, int decimals, AxisScale xScale, AxisScale yScale,
                          const ExportSink& sink, wxString* error)
{
    BlockWriter out(sink);
    EmitExportFile(packages, decimals, xScale, yScale, out);
    if (out.Finish())
        return true;
    if (out.NotUtf8() && error)
        *error = kNotUtf8;
    return false;
}

std::vector<DataPackage> ParseDataFileBytes(const char* data, size_t size)
{
    std::vector<DataPackage> packages;
    if (data != nullptr && size > 0)
        ParseBytes(data, size, packages);
    return packages;
}

bool ReadDataFileText(const wxString& path, std::vector<DataPackage>& packages)
{
    packages.clear();
    {
        std::string bytes;
        if (ReadWholeFile(path, bytes)) {
            const Parsed parsed = ParseBytes(bytes.data(), bytes.size(), packages);
            if (parsed != Parsed::NotDecoded)
                return parsed == Parsed::Read;
        }
    }
    std::vector<wxString> lines;
    if (!ReadTextLines(path, lines))
        return false;
    ListedLines source(lines);
    return ParsePackages(source, packages);
}
