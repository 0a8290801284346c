// The calibration file reader on any bytes: every file gives settings in their ranges and a
// calibration of two and two points, which a save writes and an open reads back unchanged, and
// with which the conversion runs; what the checked reader takes converts to finite values.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include <wx/init.h>
#include <wx/log.h>

#include "core/conversion.h"
#include "core/numbers.h"
#include "core/rotation.h"
#include "persist/textformats.h"

#include "assert_trap.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static wxInitializer initializer;
    static const bool trapping = (TrapOnWxAssert(), true);
    (void)trapping;
    static wxLogNull quiet;

    const std::vector<wxString> lines = DecodeTextLines(reinterpret_cast<const char*>(data), size);
    CalibrationSettings settings;
    ApplyCalibrationFile(lines, settings);

    if (settings.decimals < 0 || settings.decimals > 10 || settings.calibScreen.size() != 2 ||
        settings.calibReal.size() != 2)
        __builtin_trap();

    // The values the canvas hands on: the angle to the spin control (clamped to its range
    // first, as the canvas does), the decimals to the number formatting, the points to the
    // conversion.
    if (!(settings.angle == settings.angle))
        __builtin_trap();
    volatile int angle = static_cast<int>(std::clamp(settings.angle, -360.0, 360.0));
    (void)angle;
    for (const wxRealPoint& p : settings.calibScreen) {
        const wxRealPoint r =
            ScreenToReal(p.x, p.y, settings.calibScreen, settings.calibReal, settings.xLog, settings.yLog);
        FormatNumber(r.x, settings.decimals);
        FormatNumber(r.y, settings.decimals);
    }

    const std::vector<wxString> written = FormatCalibrationFile(settings);
    std::string bytes;
    for (const wxString& line : written) bytes += line.utf8_string() + "\n";
    CalibrationSettings again;
    ApplyCalibrationFile(DecodeTextLines(bytes.data(), bytes.size()), again);
    if (FormatCalibrationFile(again) != written)
        __builtin_trap();

    // The same bytes as a calibration file with the settings beyond the old form after its ten
    // lines, read beside a picture whose size the first two bytes choose (or none): what it
    // accepts converts, to finite values everywhere on the picture as shown (or over the box
    // from (0, 0) to the calibration's points), and an axis calibration is written and read
    // back unchanged. What it refuses leaves the settings as they were.
    const wxSize picture = size >= 2 && data[0] % 2 ? wxSize(1 + data[0] * 4, 1 + data[1] * 4) : wxSize();
    CalibrationSettings full;
    const CalibrationRead read = ApplyFullCalibrationFile(lines, full, picture);
    if (read.refused != CalibrationFault::None && full != CalibrationSettings())
        __builtin_trap();
    if (read.refused == CalibrationFault::None) {
        if (CheckCalibration(full, picture) != CalibrationFault::None)
            __builtin_trap();
        const Calibration calibration = full.MakeCalibration();
        std::vector<wxRealPoint> places = full.axisKind ? full.axisPoints.Clicks() : full.calibScreen;
        places.push_back(wxRealPoint(0, 0));
        if (picture.x > 0) {
            const wxSize shown = ShownPictureSize(picture, full.angle);
            places = {wxRealPoint(0, 0), wxRealPoint(shown.x, shown.y), wxRealPoint(shown.x / 2.0, shown.y / 3.0),
                      wxRealPoint(shown.x, 0), wxRealPoint(0, shown.y)};
        }
        for (const wxRealPoint& place : places) {
            const wxRealPoint r = calibration.ToReal(place.x, place.y);
            if (!std::isfinite(r.x) || !std::isfinite(r.y))
                __builtin_trap();
            FormatAxisValue(r.x, full.XScale(), full.decimals);
            FormatAxisValue(r.y, full.YScale(), full.decimals);
        }
    }
    if (read.Read()) {
        if (full.axisKind) {
            const std::vector<wxString> fullLines = FormatFullCalibrationFile(full);
            CalibrationSettings back;
            if (!ApplyFullCalibrationFile(fullLines, back, picture).Read() ||
                FormatFullCalibrationFile(back) != fullLines)
                __builtin_trap();
        }
    }
    return 0;
}
