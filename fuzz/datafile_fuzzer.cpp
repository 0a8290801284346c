// The data file readers on any bytes: decoding, line splitting and the project form's parsers must
// take every file without reading past its lines or allocating for counts the file does not hold,
// and what they read must come back unchanged when written and read again, as a save and an
// open of the project do.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include <wx/init.h>
#include <wx/log.h>

#include "core/conversion.h"
#include "core/numbers.h"
#include "persist/textformats.h"

#include "assert_trap.h"

namespace {

std::string Bytes(const std::vector<wxString>& lines)
{
    std::string bytes;
    for (const wxString& line : lines) {
        bytes += line.utf8_string();
        bytes += '\n';
    }
    return bytes;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static wxInitializer initializer;
    static const bool trapping = (TrapOnWxAssert(), true);
    (void)trapping;
    static wxLogNull quiet;

    const std::vector<wxString> lines = DecodeTextLines(reinterpret_cast<const char*>(data), size);
    const std::vector<DataPackage> packages = ParseDataFile(lines);

    // No package and no point for which the file holds no line.
    std::size_t points = 0;
    for (const DataPackage& p : packages) {
        points += p.screenPoints.size();
        if (p.realPoints.size() != p.screenPoints.size() || p.selectedRows.size() != 1 ||
            p.selectedRows[0] != int(p.screenPoints.size()) - 1)
            __builtin_trap();
    }
    if (packages.size() + points > lines.size())
        __builtin_trap();

    // The conversion of every point, as the canvas does after reading.
    const std::vector<wxRealPoint> screen{wxRealPoint(10, 10), wxRealPoint(100, 100)};
    const std::vector<wxRealPoint> real{wxRealPoint(1, 1), wxRealPoint(1000, 0.001)};
    for (const DataPackage& p : packages)
        for (const wxRealPoint& s : p.screenPoints) ScreenToReal(s.x, s.y, screen, real, true, true);

    // The canvas reads data files through the fast reader, which must read every file exactly
    // as the line-list path does.
    const std::vector<DataPackage> fast = ParseDataFileBytes(reinterpret_cast<const char*>(data), size);
    if (FormatDataFile(fast) != FormatDataFile(packages))
        __builtin_trap();
    for (std::size_t i = 0; i < fast.size(); ++i)
        if (fast[i].name != packages[i].name || fast[i].selectedRows != packages[i].selectedRows ||
            fast[i].realPoints.size() != packages[i].realPoints.size())
            __builtin_trap();

    // And the fast writer's numbers are FormatNumber's, for any double and any decimals.
    if (size >= 9) {
        double value;
        std::memcpy(&value, data, sizeof value);
        const int decimals = data[8] % 11;
        std::string fastText;
        AppendNumber(fastText, value, decimals);
        if (fastText != FormatNumber(value, decimals).utf8_string())
            __builtin_trap();
    }

    // Written and read back (through bytes, as a save and an open do), the packages stay the same.
    const std::vector<wxString> written = FormatDataFile(packages);
    const std::string bytes = Bytes(written);
    const std::vector<DataPackage> again = ParseDataFile(DecodeTextLines(bytes.data(), bytes.size()));
    if (FormatDataFile(again) != written)
        __builtin_trap();
    return 0;
}
