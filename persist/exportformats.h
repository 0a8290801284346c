// Every export of the program's numbers, free of any window: Export Data's three forms and the
// text Copy Data puts on the clipboard, as the window and tolvek-batch write them, to a file or
// a stream. They all go through StreamExport, which takes the project's settings whole, so that
// the axis scales (a Date/Time axis's dates) and the Decimal setting are never left out.
//
// The tab form is FormatExportFile's (persist/textformats.h), at the Decimal setting. The CSV
// forms and Copy Data write every real value in its shortest round-trip form: the fewest
// significant digits that read back as the same double, "." as the decimal point whatever the
// locale (std::to_chars). On a Date/Time axis every form writes ISO 8601 dates and times in UTC:
// the tab form at the Decimal setting's places of a second, the others to the millisecond.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include <wx/string.h>

#include "core/datapackage.h"
#include "core/settings.h"
#include "persist/textformats.h"

// Tab: the program's own form (a name line, point lines, an empty line per package). Csv: the
// long CSV form, a header row "package,x,y" and a row per point of every package, in package
// and point order. Wide: the wide CSV form, one column per package (WideColumns). Copy: Copy
// Data's text, one package's selected rows. The CSV forms end rows with CR LF, Copy with LF,
// the tab form with the platform's line end (as every text file of the program).
enum class ExportFormat { Tab, Csv, Wide, Copy };

// Where the wide form takes its X values from: the real X values of one package (in its order),
// or from, from + step, ... up to to (both ends included, to within a millionth of a step).
struct WideColumns {
    int xPackage = 0; // a package index, or -1 for the stepped range
    double from = 0.0;
    double to = 0.0;
    double step = 1.0;
};

// The most rows a stepped range may give; a range beyond it is refused. The rows are written
// as they are made, never held all at once, so what this bounds is the time and the file's
// size, not the memory.
constexpr size_t kMaxWideRows = 10000000;

// Appends the shortest round-trip form of value to out ("inf", "-inf", and "nan" for every NaN
// whatever its sign bit).
void AppendShortest(std::string& out, double value);
std::string ShortestNumber(double value);

// name as a CSV field (RFC 4180) of ExportPackageName's form (no control characters, an
// apostrophe before what a spreadsheet would take for a formula): quoted, with its quotes
// doubled, when it holds a comma, a quote, a line break or a blank at either end; as it is
// otherwise.
std::string CsvField(const wxString& name);

// The Y of package at real X value x, linear between its two neighbouring points in X (the
// points taken in X order), in log10 on a logarithmic axis; NaN when x lies outside the
// package's X values (or it has none). At a point's own X, that point's Y.
double InterpolateY(const DataPackage& package, double x, bool xLog, bool yLog);

// Whether columns give the wide form its rows, and how many (*rows): false with *error set for
// no such package, a step that is not positive, a range reversed or not finite, or one of more
// than kMaxWideRows rows (the message gives the count).
bool CheckWideColumns(const std::vector<DataPackage>& packages, const WideColumns& columns, size_t* rows,
                      wxString* error);

// What an export writes besides the packages and the settings.
struct ExportChoice {
    ExportFormat format = ExportFormat::Tab;
    // The wide form's rows: a header row "x" and each package's name, then one row per X value:
    // the X and each package's Y at it (InterpolateY with the settings' axis scales; the X
    // package gives its own points' Y), an empty cell where a package has no Y.
    WideColumns columns;
    // Copy Data's package: a header line "x<TAB>y", then the package's selected rows (in row
    // order, each row once; rows it does not have are skipped), or all its points when none is
    // selected.
    int package = -1;
};

// The one route of every export: the bytes of choice's form for packages (real points) under
// settings (both axis scales, dates included, and the Decimal setting for the tab form), handed
// to sink as they are made, in pieces of at most about 64 KiB and a row. Whatever the number of
// rows, what is held is one piece (and for the wide form each package's points in X order).
// False when the wide columns are refused (CheckWideColumns), Copy's package is not one of
// packages, or a name holds characters UTF-8 cannot hold (*error says why, and nothing more
// reached sink), or when sink stopped it (*error left as it was).
bool StreamExport(const std::vector<DataPackage>& packages, const CalibrationSettings& settings,
                  const ExportChoice& choice, const ExportSink& sink, wxString* error);
// StreamExport's bytes as one string, for what is known to be small (the clipboard's text);
// empty with *error set when it is refused.
std::string ExportText(const std::vector<DataPackage>& packages, const CalibrationSettings& settings,
                       const ExportChoice& choice, wxString* error);
// StreamExport into the file at path, replaced whole (ReplacingFile) once every byte is
// written. False, with the reason logged (wxLogError), when the file could not be written or the
// export was refused; the file is then left as it was.
bool WriteExport(const wxString& path, const std::vector<DataPackage>& packages, const CalibrationSettings& settings,
                 const ExportChoice& choice);
