// The forms Export Data writes besides the project's tab form, and the text Copy Data puts on the
// clipboard, free of any window.
//
// The tab form stays what FormatExportFile / WriteExportFileText give, at the Decimal setting.
// The CSV forms and Copy Data write every real value in its shortest round-trip form: the fewest
// significant digits that read back as the same double, "." as the decimal point whatever the
// locale (std::to_chars).
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include <wx/string.h>

#include "core/datapackage.h"
#include "core/settings.h"

enum class ExportFormat { Tab, Csv, Wide };

// Where the wide form takes its X values from: the real X values of one package (in its order),
// or from, from + step, ... up to to (both ends included, to within a millionth of a step).
struct WideColumns {
    int xPackage = 0;  // a package index, or -1 for the stepped range
    double from = 0.0;
    double to = 0.0;
    double step = 1.0;
};

// The most rows a stepped range may give; a range beyond it is refused. The rows are written
// as they are made, never held all at once, so what this bounds is the time and the file's
// size, not the memory.
constexpr size_t kMaxWideRows = 10000000;

// Takes the text of an export a piece at a time, each piece at most about 64 KiB and a row;
// false stops the export.
using ExportSink = std::function<bool(const char* data, size_t size)>;

// Appends the shortest round-trip form of value to out ("inf", "-inf", and "nan" for every NaN
// whatever its sign bit).
void AppendShortest(std::string& out, double value);
std::string ShortestNumber(double value);

// name as a CSV field (RFC 4180) of ExportPackageName's form (no control characters, an
// apostrophe before what a spreadsheet would take for a formula): quoted, with its quotes
// doubled, when it holds a comma, a quote, a line break or a blank at either end; as it is
// otherwise.
std::string CsvField(const wxString& name);

// The long CSV form: a header row "package,x,y", then one row per point of every package, in
// package and point order; rows end with CR LF.
// On a Date/Time axis (xDate, yDate) the values are ISO 8601 dates and times in UTC to the
// millisecond instead of numbers.
std::string FormatCsvExport(const std::vector<DataPackage>& packages, bool xDate = false, bool yDate = false);

// The Y of package at real X value x, linear between its two neighbouring points in X (the
// points taken in X order), in log10 on a logarithmic axis; NaN when x lies outside the
// package's X values (or it has none). At a point's own X, that point's Y.
double InterpolateY(const DataPackage& package, double x, bool xLog, bool yLog);

// Whether columns give the wide form its rows, and how many (*rows): false with *error set for
// no such package, a step that is not positive, a range reversed or not finite, or one of more
// than kMaxWideRows rows (the message gives the count).
bool CheckWideColumns(const std::vector<DataPackage>& packages, const WideColumns& columns, size_t* rows,
                      wxString* error);

// The wide CSV form: a header row "x" and each package's name, then one row per X value: the X
// and each package's Y at it (InterpolateY with the settings' axis scales; the X package of
// columns gives its own points' Y), an empty cell where a package has no Y. Rows end with CR LF.
// Handed to sink as it is made: whatever the number of rows, what is held is one piece and each
// package's points in X order. False when CheckWideColumns refuses columns (*error says why,
// and sink is never called) or sink stopped it.
bool StreamWideCsvExport(const std::vector<DataPackage>& packages, const CalibrationSettings& settings,
                         const WideColumns& columns, const ExportSink& sink, wxString* error);
// The same text whole, for what is known to be small; empty with *error set when columns are
// refused.
std::string FormatWideCsvExport(const std::vector<DataPackage>& packages, const CalibrationSettings& settings,
                                const WideColumns& columns, wxString* error);

// Copy Data's text: a header line "x<TAB>y", then the package's selected rows (in row order,
// each row once; rows it does not have are skipped), or all its points when none is selected;
// lines end with LF.
std::string FormatCopyData(const DataPackage& package, bool xDate = false, bool yDate = false);

// Writes packages to path in the form asked: Tab through WriteExportFileText at decimals, the
// CSV form through WriteFileBytes, the wide form streamed into the file's replacement. False,
// with the reason logged (wxLogError), when the file could not be written or the wide columns
// were refused (the file then left as it was).
bool WriteExport(const wxString& path, const std::vector<DataPackage>& packages, const CalibrationSettings& settings,
                 ExportFormat format, int decimals, const WideColumns& columns = WideColumns());
