// The calibration file reader on any bytes: every file gives settings in their ranges and a
// calibration of two and two points, which a save writes and an open reads back unchanged, and
// with which the conversion runs.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include <wx/init.h>
#include <wx/log.h>

#include "core/conversion.h"
#include "core/numbers.h"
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
        const wxRealPoint r = ScreenToReal(p.x, p.y, settings.calibScreen, settings.calibReal, settings.xLog,
                                           settings.yLog);
        FormatNumber(r.x, settings.decimals);
        FormatNumber(r.y, settings.decimals);
    }

    const std::vector<wxString> written = FormatCalibrationFile(settings);
    std::string bytes;
    for (const wxString& line : written)
        bytes += line.utf8_string() + "\n";
    CalibrationSettings again;
    ApplyCalibrationFile(DecodeTextLines(bytes.data(), bytes.size()), again);
    if (FormatCalibrationFile(again) != written)
        __builtin_trap();

    // The same bytes as a calibration file with the settings beyond the old form after its ten
    // lines: an axis calibration it accepts converts, and is written and read back unchanged.
    CalibrationSettings full;
    if (ApplyFullCalibrationFile(lines, full).Read()) {
        if (full.axisKind && CheckAxisPoints(full.axisPoints, full.XScale(), full.YScale()) != CalibrationFault::None)
            __builtin_trap();
        const Calibration calibration = full.MakeCalibration();
        const wxRealPoint r = calibration.ToReal(10, 20);
        FormatAxisValue(r.x, full.XScale(), full.decimals);
        FormatAxisValue(r.y, full.YScale(), full.decimals);
        if (full.axisKind) {
            const std::vector<wxString> fullLines = FormatFullCalibrationFile(full);
            CalibrationSettings back;
            if (!ApplyFullCalibrationFile(fullLines, back).Read() || FormatFullCalibrationFile(back) != fullLines)
                __builtin_trap();
        }
    }
    return 0;
}
