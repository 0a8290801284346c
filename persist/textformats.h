// The project's text formats (data file, calibration file, export form), as lines in and values
// out, free of any window, and the file access they go through.
//
// The format functions never touch a file: the Format* functions turn values into the lines of
// a file, the Parse*/Apply* functions turn lines (as ReadTextLines or DecodeTextLines give them)
// into values. Every parser accepts any list of lines: lines it addresses past the end read as
// empty lines, counts are never trusted beyond the lines present, and nothing is allocated for
// what the lines do not hold.
#pragma once

#include <wx/gdicmn.h>
#include <wx/string.h>

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "core/calibration.h"
#include "core/databounds.h"
#include "core/datapackage.h"
#include "core/packagenames.h"
#include "core/settings.h"

// --- Bounds ---
// The bounds of a data file (core/databounds.h) and CleanPackageName (core/packagenames.h) are
// the core's, so that the document keeps to them without this layer.

// --- Values to lines ---

// The project form of the data file: the package count, then per package its name, data type,
// polygon type, two colours, point count, the screen points at 10 decimals and an empty line.
std::vector<wxString> FormatDataFile(const std::vector<DataPackage>& packages);
// The export form (Export Data's tab form): per package its name (ExportPackageName), its real
// points at `decimals` decimals, an empty line. A date axis's values are written as
// FormatAxisValue shows them (ISO 8601, UTC); the program writes it through StreamExport
// (persist/exportformats.h), which takes the scales from the project's settings.
std::vector<wxString> FormatExportFile(const std::vector<DataPackage>& packages, int decimals, AxisScale xScale,
                                       AxisScale yScale);
// The calibration file: angle, grid mode, decimals, package shown, the two axis flags ("1" or
// "0"), then every calibration screen point and every real point at 10 decimals. An axis
// calibration is written as its nearest two-point form (Calibration::NearestTwoPoint), so
// that a reader of this form alone gets near values.
std::vector<wxString> FormatCalibrationFile(const CalibrationSettings& settings);

// The settings beyond the calibration file's, as the project's entry "calibex.txt" and the end
// of a calibration file hold them: the first line "TolvekCalibration 1" (the form's version),
// then one setting a line, a name, a blank and the value: "x-scale linear|logarithmic|date",
// "y-scale ...", "axes-grid 0|1", "kind two-point|axis", and for the axis kind "points 3|4",
// "x1", "x2", "y1", "y2" (image points, x, a tab and y) and "value-x1" ... "value-y2", with
// every digit they need to read back exactly (seconds on a date axis).
extern const char kCalibrationExtraEntry[]; // "calibex.txt"
// Whether settings hold anything beyond the calibration file's form; a project (or calibration
// file) without such settings is written exactly as before, without the extra lines.
bool HasCalibrationExtra(const CalibrationSettings& settings);
std::vector<wxString> FormatCalibrationExtra(const CalibrationSettings& settings);
// Applies such lines to settings, all or nothing: false, with settings left as they were, when
// the first line is not the header of this form's version, a line is not a setting of it, a
// value does not read, or the calibration they make with the settings does not keep
// CheckCalibration over picture (the picture's own size, 0 x 0 without one).
bool ApplyCalibrationExtra(const std::vector<wxString>& lines, CalibrationSettings& settings,
                           const wxSize& picture = wxSize());

// What reading a calibration came to.
struct CalibrationRead {
    // The fault of the old lines' calibration, which stood alone: nothing was applied.
    CalibrationFault refused = CalibrationFault::None;
    // The extra lines were damaged, foreign or refused (ApplyCalibrationExtra).
    bool extraIgnored = false;
    bool Read() const { return refused == CalibrationFault::None && !extraIgnored; }
};
// The lines of calib.txt's form and, when extra is given, the extra settings' lines, applied to
// settings as every reader of a project or calibration file takes them: the extra lines over
// the old ones when ApplyCalibrationExtra takes them (with picture); otherwise the old lines
// alone when their calibration keeps CheckCalibration over picture, and nothing at all when it
// does not.
CalibrationRead ApplyCalibrationLines(const std::vector<wxString>& lines, const std::vector<wxString>* extra,
                                      CalibrationSettings& settings, const wxSize& picture);
// A calibration file as the Digitizer's calibration file commands write it: FormatCalibrationFile
// followed by FormatCalibrationExtra when HasCalibrationExtra, which a reader of the old form
// passes over. Reading one is ApplyCalibrationLines of its first ten lines and of the lines
// after them, when there are any.
std::vector<wxString> FormatFullCalibrationFile(const CalibrationSettings& settings);
CalibrationRead ApplyFullCalibrationFile(const std::vector<wxString>& lines, CalibrationSettings& settings,
                                         const wxSize& picture = wxSize());

// A point line: x, a tab and y, each at `decimals` decimals.
wxString FormatPointLine(const wxRealPoint& point, int decimals);
// A colour as CSS text, "rgb(r, g, b)"; a colour that is not valid is written as black.
wxString FormatColour(const wxColour& colour);

// text with every control character but the tab (C0, DEL and C1: NUL, ESC, CSI, ...) written as
// "\u" and its four hex digits in capitals ("\u001B"), so that no terminal escape sequence and
// no NUL passes through to a terminal or an exported file. Backslashes stay as they are.
wxString VisibleControls(const wxString& text);
// name as the exports write it, for a person or a spreadsheet to read rather than for the program
// to read back (the data file keeps names as they are): CleanPackageName's one line, its control
// characters made visible (VisibleControls), and an apostrophe put in front when, past any
// leading blanks, it begins with "=", "+", "-", "@" or a tab, which a spreadsheet would take
// for the start of a formula (a CR, the other such start, is a blank by then). The tab form's
// name lines and the CSV forms' name cells.
wxString ExportPackageName(const wxString& name);

// --- Lines to values ---

// The packages of a data file in the project form. Every package's realPoints holds a copy of
// its screenPoints (the caller converts them with its calibration) and its selectedRows the
// index of its last point, -1 when it has none. A package whose name line is missing is not
// created, nor is a point whose line is missing. Names are read as CleanPackageName gives them.
// A file with more than kMaxDataPackages packages or kMaxDataPoints points is refused: the
// result is empty and the refusal is logged (wxLogError).
std::vector<DataPackage> ParseDataFile(const std::vector<wxString>& lines);
// Applies the lines of a calibration file to settings: each of the six settings lines that is
// present replaces its value (decimals clamped to 0..10); the four point lines replace both
// calibration lists when all four are there, otherwise the calibration becomes the default one,
// (10, 10) and (100, 100) in both lists, so the conversion always has two points to work with.
// The calibration is taken as it is: the readers of files hold it to CheckCalibration
// (ApplyCalibrationLines).
void ApplyCalibrationFile(const std::vector<wxString>& lines, CalibrationSettings& settings);

// (x, y) of a point line: tokens split at blanks, tabs, CR and LF, runs counting as one, each
// read by the atof rule; a missing token reads as 0, further tokens are ignored.
wxRealPoint ParsePointLine(const wxString& line);
// A colour from its text (CSS, HTML "#rrggbb" or a colour name); black when it does not parse.
wxColour ParseColour(const wxString& text);
// An integer line by the atol rule, brought into the range of int.
int ParseIntLine(const wxString& line);

// --- Files ---

// The lines of a text file, read through wxTextFile with wxConvAuto (a byte-order mark is
// honoured, text that is not UTF-8 goes through the library's single-byte fallback); LF, CR LF
// and CR end lines. False, with the library's message logged, when the file cannot be read.
bool ReadTextLines(const wxString& path, std::vector<wxString>& lines);
// The same decoding and line splitting applied to bytes in memory, for tests and fuzzers.
std::vector<wxString> DecodeTextLines(const char* data, size_t size);

// The most lines each calibration form has: calib.txt's ten (FormatCalibrationFile), the extra
// settings' fourteen (FormatCalibrationExtra of an axis calibration); a calibration file holds
// both.
constexpr size_t kCalibrationFileLines = 10;
constexpr size_t kCalibrationExtraLines = 14;
enum class CalibrationLinesRead { Read, Unreadable, TooLong };
// The lines of a calibration file or entry, decoded as ReadTextLines decodes them, in memory
// bounded by its form: TooLong, with lines empty, when the file holds more than maxLines lines
// or more bytes than so many lines can take (4 KiB a line, enough for the longest line of the
// form in UTF-32), which is seen without reading the file further. Unreadable, with the
// library's message logged, when the file cannot be read.
CalibrationLinesRead ReadCalibrationLines(const wxString& path, size_t maxLines, std::vector<wxString>& lines);

// Replaces the file at path whole with lines, each ended by the platform's line end, in UTF-8
// without a byte-order mark. The text goes to a temporary file beside the target, which is
// renamed over it only when every byte has been written; on failure the old file is left as it
// was, the library's message is logged and the result is false.
bool WriteTextLines(const wxString& path, const std::vector<wxString>& lines);
// The same for raw bytes.
bool WriteFileBytes(const wxString& path, const void* data, size_t size);

// --- Whole files without a list of lines ---
// A million points make a list of lines cost several times what the file itself does, so the
// canvas reads and writes its data files through these. Each gives exactly what the line-list
// path gives: the same bytes written, the same packages read, the same messages.

// WriteTextLines(path, FormatDataFile(packages)), byte for byte. Packages beyond the bounds
// (FitsDataFile) are refused: false, with the refusal logged (wxLogError) and the file at path
// left as it was, since the readers would refuse what it wrote.
bool WriteDataFileText(const wxString& path, const std::vector<DataPackage>& packages);
// Takes text a piece at a time, each piece at most about 64 KiB and a line; false stops the
// writing.
using ExportSink = std::function<bool(const char* data, size_t size)>;
// What a writer says of text that holds characters UTF-8 cannot hold, after "Cannot write
// \"PATH\": ".
extern const char kNotUtf8[]; // "its text has characters that UTF-8 cannot hold."
// The bytes WriteTextLines writes for FormatExportFile(packages, decimals, xScale, yScale),
// handed to sink as they are made. False when sink stopped, or when a line holds characters
// UTF-8 cannot hold (*error is then kNotUtf8, and nothing of that line or after it reached sink).
bool StreamExportFileText(const std::vector<DataPackage>& packages, int decimals, AxisScale xScale, AxisScale yScale,
                          const ExportSink& sink, wxString* error);
// ParseDataFile(DecodeTextLines(data, size)), for any bytes.
std::vector<DataPackage> ParseDataFileBytes(const char* data, size_t size);
// ReadTextLines(path, lines) followed by ParseDataFile(lines): false, with the library's message
// logged, when the file cannot be read, and false with ParseDataFile's message when it is
// refused beyond the bounds; packages is then empty.
bool ReadDataFileText(const wxString& path, std::vector<DataPackage>& packages);

// Appends FormatNumber(value, decimals) to out as UTF-8 (it is plain ASCII): "nan" for every
// NaN, whatever its sign bit, "inf" and "-inf".
void AppendNumber(std::string& out, double value, int decimals);
