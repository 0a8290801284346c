#include "persist/textformats.h"

#include <wx/colour.h>
#include <wx/convauto.h>
#include <wx/file.h>
#include <wx/log.h>
#include <wx/textfile.h>
#include <wx/tokenzr.h>

#include <algorithm>
#include <climits>
#include <utility>

#include "persist/function.h"

namespace
{

// Line n (1-based) of lines, or an empty line when the list is shorter.
const wxString& LineAt(const std::vector<wxString>& lines, size_t n)
{
    static const wxString empty;
    return n >= 1 && n <= lines.size() ? lines[n - 1] : empty;
}

const wxRealPoint kDefaultCalibration[2] = {wxRealPoint(10, 10), wxRealPoint(100, 100)};

// Adds one package's project-form lines.
void AddPackageLines(const DataPackage& package, std::vector<wxString>& lines)
{
    lines.push_back(package.name);
    lines.push_back(FormatNumber(package.dataType, 0));
    lines.push_back(FormatNumber(package.polygonType, 0));
    lines.push_back(FormatColour(package.groupColour));
    lines.push_back(FormatColour(package.markerColour));
    lines.push_back(FormatNumber(static_cast<double>(package.screenPoints.size()), 0));
    for (const wxRealPoint& point : package.screenPoints) lines.push_back(FormatPointLine(point, 10));
    lines.push_back(wxString());
}

}  // namespace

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

std::vector<wxString> FormatDataFile(const std::vector<DataPackage>& packages)
{
    size_t count = 1;
    for (const DataPackage& package : packages) count += 7 + package.screenPoints.size();
    std::vector<wxString> lines;
    lines.reserve(count);
    lines.push_back(FormatNumber(static_cast<double>(packages.size()), 0));
    for (const DataPackage& package : packages) AddPackageLines(package, lines);
    return lines;
}

std::vector<wxString> FormatExportFile(const std::vector<DataPackage>& packages, int decimals)
{
    size_t count = 0;
    for (const DataPackage& package : packages) count += 2 + package.realPoints.size();
    std::vector<wxString> lines;
    lines.reserve(count);
    for (const DataPackage& package : packages) {
        lines.push_back(package.name);
        for (const wxRealPoint& point : package.realPoints) lines.push_back(FormatPointLine(point, decimals));
        lines.push_back(wxString());
    }
    return lines;
}

std::vector<wxString> FormatCalibrationFile(const CalibrationSettings& settings)
{
    std::vector<wxString> lines;
    lines.reserve(6 + settings.calibScreen.size() + settings.calibReal.size());
    lines.push_back(FormatNumber(settings.angle, 0));
    lines.push_back(FormatNumber(settings.gridMode, 0));
    lines.push_back(FormatNumber(settings.decimals, 0));
    lines.push_back(FormatNumber(settings.packageShown, 0));
    lines.push_back(settings.xLog ? "1" : "0");
    lines.push_back(settings.yLog ? "1" : "0");
    for (const wxRealPoint& point : settings.calibScreen) lines.push_back(FormatPointLine(point, 10));
    for (const wxRealPoint& point : settings.calibReal) lines.push_back(FormatPointLine(point, 10));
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

std::vector<DataPackage> ParseDataFile(const std::vector<wxString>& lines)
{
    std::vector<DataPackage> packages;
    const size_t lineCount = lines.size();
    const long count = ReadCLong(LineAt(lines, 1));

    // g is the name line of the next package. Counts are compared with the lines that remain,
    // never used to size anything, so a count far beyond the file costs nothing.
    size_t g = 2;
    for (long i = 0; i < count && g <= lineCount; ++i) {
        DataPackage package;
        package.name = lines[g - 1];
        package.dataType = ParseIntLine(LineAt(lines, g + 1));
        package.polygonType = ParseIntLine(LineAt(lines, g + 2));
        package.groupColour = ParseColour(LineAt(lines, g + 3));
        package.markerColour = ParseColour(LineAt(lines, g + 4));
        const long points = ReadCLong(LineAt(lines, g + 5));

        const size_t first = g + 6;  // line of the first point
        const size_t present = first <= lineCount ? lineCount - first + 1 : 0;
        const size_t toRead = points > 0 ? std::min(static_cast<size_t>(points), present) : 0;
        package.screenPoints.reserve(toRead);
        for (size_t j = 0; j < toRead; ++j) package.screenPoints.push_back(ParsePointLine(lines[first + j - 1]));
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
    return packages;
}

void ApplyCalibrationFile(const std::vector<wxString>& lines, CalibrationSettings& settings)
{
    const size_t n = lines.size();
    if (n >= 1)
        settings.angle = static_cast<double>(ReadCLong(lines[0]));
    if (n >= 2)
        settings.gridMode = ParseIntLine(lines[1]);
    if (n >= 3)
        // Decimals beyond 0..10 would make every formatter print absurd numbers of digits.
        settings.decimals = std::clamp(ParseIntLine(lines[2]), 0, 10);
    if (n >= 4)
        settings.packageShown = ParseIntLine(lines[3]);
    if (n >= 5)
        settings.xLog = ReadCLong(lines[4]) == 1;
    if (n >= 6)
        settings.yLog = ReadCLong(lines[5]) == 1;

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

// --- Files ---

namespace
{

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

}  // namespace

bool ReadTextLines(const wxString& path, std::vector<wxString>& lines)
{
    lines.clear();
    wxTextFile file;
    if (!file.Open(path, wxConvAuto()))
        return false;
    const size_t count = file.GetLineCount();
    lines.reserve(count);
    for (size_t i = 0; i < count; ++i) lines.push_back(std::move(file.GetLine(i)));
    file.Close();
    return true;
}

std::vector<wxString> DecodeTextLines(const char* data, size_t size)
{
    if (data == nullptr || size == 0)
        return {};
    const wxString text(data, wxConvAuto(), size);
    // As wxTextFile, bytes that do not convert at all give no lines.
    if (text.empty())
        return {};
    return SplitLines(text);
}

namespace
{

// Writes through a temporary file beside path that replaces path only when complete.
class FileReplacement
{
public:
    explicit FileReplacement(const wxString& path) : m_ok(m_file.Open(path)) {}

    bool Write(const void* data, size_t size)
    {
        if (m_ok && size > 0)
            m_ok = m_file.Write(data, size);
        return m_ok;
    }

    void Fail() { m_ok = false; }

    // The new bytes on the disk first, then the rename; on failure the temporary file goes and
    // the target stays as it was.
    bool Commit()
    {
        if (m_ok)
            m_ok = m_file.Flush();
        if (m_ok)
            return m_file.Commit();
        if (m_file.IsOpened())
            m_file.Discard();
        return false;
    }

private:
    wxTempFile m_file;
    bool m_ok;
};

}  // namespace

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
            wxLogError("Cannot write \"%s\": its text has characters that UTF-8 cannot hold.", path);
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
