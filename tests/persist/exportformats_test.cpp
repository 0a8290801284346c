/*
 * Puts packages with awkward names and values through the tab, CSV, wide and copy forms and checks
 * the text that comes out. The helpers in the first half build packages, settings and export
 * choices, and call ExportText with one form each, so a test states just its input and the
 * expected text. CSV files are also read back by Python's csv module, which gives a judgement
 * independent of the C++ code; RowsByPython and RowOf meet in a shared hex form for that
 * comparison. Files go into a scratch folder made by each test that needs one. The last test
 * writes a large table in a child process and reads the file back in the parent.
 */
#include "persist/exportformats.h"

#include <gtest/gtest.h>
#include <wx/filefn.h>
#include <wx/log.h>

#include <wx/textfile.h>

#include <algorithm>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "core/datetime.h"
#include "core/numbers.h"
#include "persist/scratch.h"
#include "persist/textformats.h"
#include "testfiles.h"

namespace {

// Gives the package equally long screen and real point lists. The screen points are copied from
// the member, not from the parameter, because the parameter has been moved from by then.
DataPackage Package(const wxString& name, std::vector<wxRealPoint> real)
{
    DataPackage package;
    package.name = name;
    package.realPoints = std::move(real);
    package.screenPoints = package.realPoints;
    return package;
}

// Splits so that an end separator counts: "a,," gives "a" and two empty pieces, while an empty
// text gives no pieces. Text that ends with a line end therefore yields an empty last piece, which
// callers counting rows remove first.
std::vector<std::string> Split(const std::string& text, char separator)
{
    std::vector<std::string> pieces;
    std::string piece;
    std::istringstream in(text);
    while (std::getline(in, piece, separator)) pieces.push_back(piece);
    // std::getline reports no piece after a final separator, so the empty one is added by hand.
    // Without it a row whose last cell is empty would come out a cell short.
    if (!text.empty() && text.back() == separator)
        pieces.push_back(std::string());
    return pieces;
}

// Writes two lower-case digits a byte, the same form as Python's bytes.hex(), so "-2" becomes
// "2d32".
std::string Hex(const std::string& text)
{
    static const char digits[] = "0123456789abcdef";
    std::string out;
    // The bytes are taken as unsigned char because a signed one from a UTF-8 sequence would be
    // negative and give an index outside the digits.
    for (unsigned char ch : text) {
        out += digits[ch >> 4];
        out += digits[ch & 15];
    }
    return out;
}

// The rows of a CSV file as Python's csv module reads them, each cell as hex of its UTF-8 (so
// that any text comes back through a plain line), cells joined by blanks.
std::vector<std::string> RowsByPython(const std::string& path)
{
    scratch::Folder folder;
    const std::string script = folder / "read.py";
    const std::string out = folder / "rows.txt";
    // With newline='' the csv module sees the line ends as they are in the file, and with
    // strict=True it raises an error on malformed quoting. Such an error ends the script with a
    // non-zero status, which the check on the command reports.
    scratch::WriteBytes(script,
                        "import csv, sys\n"
                        "with open(sys.argv[1], newline='', encoding='utf-8') as f, open(sys.argv[2], 'w') as o:\n"
                        "    for row in csv.reader(f, strict=True):\n"
                        "        o.write(' '.join(c.encode('utf-8').hex() for c in row) + '\\n')\n");
    // The paths stand in single quotes for the shell, so they must not hold a single quote
    // themselves.
    const std::string command = "/usr/bin/python3 '" + script + "' '" + path + "' '" + out + "'";
    // A fatal assertion can't be used in a function that returns a value, so a failed run is
    // recorded here and the function goes on with whatever rows it finds.
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    std::vector<std::string> rows = Split(scratch::ReadBytes(out), '\n');
    // The script ends each row with a line end, which Split turns into one empty piece too many.
    if (!rows.empty() && rows.back().empty())
        rows.pop_back();
    return rows;
}

// Builds the line RowsByPython gives for these cells: "x" and "y" become "78 79". A blank is put
// in once the row holds text, so the first cell must not be empty.
std::string RowOf(std::initializer_list<std::string> cells)
{
    std::string row;
    for (const std::string& cell : cells) row += (row.empty() ? "" : " ") + Hex(cell);
    return row;
}

// Packages with names a CSV must quote, values of every size, and an empty package.
std::vector<DataPackage> AwkwardPackages()
{
    std::vector<DataPackage> packages;
    // A third needs sixteen digits to read back exactly, and the last point takes exponents near
    // both ends of the range of a double.
    packages.push_back(Package("plain", {{0.1, 0.2}, {1.0 / 3, -2.0 / 3}, {1e-300, 1e300}}));
    // The comma makes the name need quotes. Negative zero has a sign that must survive, and 5e-324
    // is the smallest positive double.
    packages.push_back(Package("a, b", {{0.00127, 123456789.125}, {-0.0, 5e-324}}));
    packages.push_back(Package("say \"hi\"", {{2.5, 7}}));
    packages.push_back(Package(" padded ", {{1e21, 1e-7}}));
    packages.push_back(Package(wxString::FromUTF8("Größe µm"), {{3, 4}}));
    // A package without points gives no CSV row, yet the tab form still has its name and its
    // closing blank line, so the two forms differ in their counts here.
    packages.push_back(Package("empty", {}));
    return packages;
}

ExportChoice Choice(ExportFormat format, const WideColumns& columns = WideColumns(), int package = -1)
{
    ExportChoice choice;
    choice.format = format;
    choice.columns = columns;
    choice.package = package;
    return choice;
}

CalibrationSettings Dates(bool x, bool y)
{
    CalibrationSettings settings;
    settings.xDate = x;
    settings.yDate = y;
    return settings;
}

CalibrationSettings Decimals(int decimals)
{
    CalibrationSettings settings;
    settings.decimals = decimals;
    return settings;
}

// For exports that must succeed: an error message fails the calling test, though the text is
// returned all the same.
std::string Text(const std::vector<DataPackage>& packages, ExportFormat format,
                 const CalibrationSettings& settings = CalibrationSettings())
{
    wxString error;
    const std::string text = ExportText(packages, settings, Choice(format), &error);
    EXPECT_TRUE(error.empty()) << error;
    return text;
}

// Leaves the error to the caller, because some tests expect the columns to be refused.
std::string Wide(const std::vector<DataPackage>& packages, const CalibrationSettings& settings,
                 const WideColumns& columns, wxString* error)
{
    return ExportText(packages, settings, Choice(ExportFormat::Wide, columns), error);
}

// The package is put in a list of its own, so its index is 0 whatever place it had in the caller's
// list.
std::string Copy(const DataPackage& package, const CalibrationSettings& settings = CalibrationSettings())
{
    return ExportText({package}, settings, Choice(ExportFormat::Copy, WideColumns(), 0), nullptr);
}

} // namespace

TEST(ShortestNumber, ReadsBackAsTheSameDoubleWithTheFewestDigits)
{
    struct Case {
        double value;
        const char* text;
    };
    // Negative zero compares equal to zero, so for that case the text comparison is what proves
    // the sign is kept; the strtod check alone would pass without it.
    const Case cases[] = {{0.1, "0.1"},       {0.00127, "0.00127"}, {1.0 / 3, "0.3333333333333333"},
                          {-2.5, "-2.5"},     {100, "100"},         {1e-300, "1e-300"},
                          {5e-324, "5e-324"}, {-0.0, "-0"},         {123456789.125, "123456789.125"}};
    for (const Case& c : cases) {
        const std::string text = ShortestNumber(c.value);
        EXPECT_EQ(text, c.text);
        EXPECT_EQ(std::strtod(text.c_str(), nullptr), c.value) << text;
    }
}

TEST(CsvExport, PythonReadsTheSameNamesAndValuesAsTheTabExportHolds)
{
    const std::vector<DataPackage> packages = AwkwardPackages();
    scratch::Folder folder;
    const std::string path = folder / "out.csv";
    // The CSV is written and read by Python once, and the same rows are then held against the tab
    // form at three settings.
    ASSERT_TRUE(WriteExport(path, packages, CalibrationSettings(), Choice(ExportFormat::Csv)));
    const std::vector<std::string> rows = RowsByPython(path);

    // The tab export at every Decimal setting gives the same names and the CSV values rounded.
    for (int decimals : {0, 2, 10}) {
        const std::vector<wxString> tab = FormatExportFile(packages, decimals, AxisScale::Linear, AxisScale::Linear);
        ASSERT_FALSE(rows.empty());
        EXPECT_EQ(rows[0], RowOf({"package", "x", "y"}));
        // The two forms are walked side by side with an index each: the CSV has a heading row to
        // step over, the tab form has none.
        size_t row = 1, line = 0;
        for (const DataPackage& package : packages) {
            ASSERT_LT(line, tab.size());
            const std::string name = tab[line++].utf8_string();
            for (const wxRealPoint& point : package.realPoints) {
                ASSERT_LT(row, rows.size());
                const std::vector<std::string> cells = Split(rows[row++], ' ');
                ASSERT_EQ(cells.size(), 3u);
                std::string text[3];
                // Turns the hex back into bytes two digits at a time: "2d" is 45, the minus sign.
                for (int i = 0; i < 3; ++i)
                    for (size_t k = 0; k + 1 < cells[i].size(); k += 2)
                        text[i] += static_cast<char>(std::stoi(cells[i].substr(k, 2), nullptr, 16));
                EXPECT_EQ(text[0], name);
                const double x = std::strtod(text[1].c_str(), nullptr);
                const double y = std::strtod(text[2].c_str(), nullptr);
                // Exact equality is meant: the CSV carries enough digits to give back the same
                // double, so a tolerance would hide a lost digit.
                EXPECT_EQ(x, point.x) << text[1];
                EXPECT_EQ(y, point.y) << text[2];
                // The expected tab line is made from the numbers read out of the CSV, not from the
                // points, which ties the two files to each other.
                const wxString tabLine = FormatNumber(x, decimals) + "\t" + FormatNumber(y, decimals);
                EXPECT_EQ(tab[line++], tabLine);
            }
            // A blank line closes each package, the empty one included, which takes just its name
            // and this line.
            EXPECT_EQ(tab[line++], wxString());
        }
        // No CSV row may be left over: the packages hold eight points, so both sides are nine with
        // the heading.
        EXPECT_EQ(row, rows.size());
    }
}

// On a Date/Time axis the CSV forms and Copy Data write ISO 8601 dates and times in UTC, which
// read back to the same second and millisecond.
TEST(CsvExport, DateAxesAreWrittenAsDatesThatReadBack)
{
    double t0 = 0, t1 = 0;
    ASSERT_TRUE(ParseDateTime("2024-03-05 14:30:15.250", t0));
    ASSERT_TRUE(ParseDateTime("2024-03-06", t1));
    const std::vector<DataPackage> packages = {Package("a", {{t0, 1.5}, {t1, 2.5}})};
    const std::string csv = Text(packages, ExportFormat::Csv, Dates(true, false));
    // The Y values stay plain numbers because just the X axis is set to dates. The second time was
    // given as a date alone and comes out as midnight.
    EXPECT_EQ(csv, "package,x,y\r\na,2024-03-05 14:30:15.250,1.5\r\na,2024-03-06 00:00:00.000,2.5\r\n");
    double back = 0;
    // Takes the second line and its second cell. The carriage return hangs on the last cell of a
    // line, so it does not get into the date.
    ASSERT_TRUE(ParseDateTime(Split(Split(csv, '\n')[1], ',')[1], back));
    EXPECT_EQ(back, t0);
    CalibrationSettings settings;
    settings.xDate = true;
    WideColumns columns;
    columns.xPackage = 0;
    wxString error;
    EXPECT_EQ(Wide(packages, settings, columns, &error),
              "x,a\r\n2024-03-05 14:30:15.250,1.5\r\n2024-03-06 00:00:00.000,2.5\r\n")
        << error;
    // Copied text has tabs between cells and bare line feeds, where the CSV forms have commas and
    // CRLF.
    EXPECT_EQ(Copy(packages[0], Dates(true, false)),
              "x\ty\n2024-03-05 14:30:15.250\t1.5\n2024-03-06 00:00:00.000\t2.5\n");
}

TEST(CsvExport, QuotesOnlyWhereNeeded)
{
    EXPECT_EQ(CsvField("plain"), "plain");
    EXPECT_EQ(CsvField("a, b"), "\"a, b\"");
    // A quote inside the name is doubled and the whole field is put in quotes, so two quotes in
    // the name become six in the field.
    EXPECT_EQ(CsvField("say \"hi\""), "\"say \"\"hi\"\"\"");
    EXPECT_EQ(CsvField(" padded"), "\" padded\"");
    EXPECT_EQ(CsvField("two\nlines"), "two lines"); // a name is one line, as in every file
}

TEST(CsvExport, DecimalCommaLocaleChangesNothing)
{
    const std::vector<DataPackage> packages = AwkwardPackages();
    const std::string inC = Text(packages, ExportFormat::Csv);
    const std::string copyInC = Copy(packages[0]);
    // The name is copied into a string because a later setlocale call may overwrite the text its
    // pointer leads to.
    const std::string previous = std::setlocale(LC_ALL, nullptr);
    ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr) << "locales-all provides de_DE";
    // Proves that the C library now writes a decimal comma; without that the comparisons below
    // would pass while testing nothing.
    ASSERT_STREQ(std::localeconv()->decimal_point, ",");
    const std::string inGerman = Text(packages, ExportFormat::Csv);
    const std::string copyInGerman = Copy(packages[0]);
    // The locale belongs to the whole process, so it is put back before the comparisons and the
    // tests that follow.
    std::setlocale(LC_ALL, previous.c_str());
    EXPECT_EQ(inGerman, inC);
    EXPECT_EQ(copyInGerman, copyInC);
    // Two texts can be equal and both wrong, so one row is also checked for its decimal points.
    EXPECT_NE(inC.find("0.00127,123456789.125\r\n"), std::string::npos) << inC;
}

TEST(WideExport, InterpolatesInEachAxisScale)
{
    // Each curve is a straight line in its axis scales, so linear interpolation there gives the
    // curve's own value at any X between its points.
    struct Case {
        const char* what;
        bool xLog, yLog;
        double (*curve)(double);
        std::vector<double> pointXs;
    };
    // Taking logarithms shows the straight lines: for "log y" log10(y) is 0.5 x, and for "log log"
    // log10(y) is log10(5) + 2 log10(x). Interpolating such curves on the raw values would miss
    // them between the points.
    const Case cases[] = {
        {"linear", false, false, [](double x) { return 2 * x + 1; }, {0, 1.5, 4, 10}},
        {"log x", true, false, [](double x) { return 3 * std::log10(x) - 1; }, {1, 10, 100, 1000}},
        {"log y", false, true, [](double x) { return std::pow(10.0, 0.5 * x); }, {0, 2, 3, 8}},
        {"log log", true, true, [](double x) { return 5 * x * x; }, {0.01, 0.1, 7, 100}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<wxRealPoint> points, reversed;
        for (double x : c.pointXs) points.push_back({x, c.curve(x)});
        reversed.assign(points.rbegin(), points.rend()); // the order of the picks does not matter
        std::vector<DataPackage> packages = {Package("curve", points), Package("back", reversed)};
        CalibrationSettings settings;
        settings.xLog = c.xLog;
        settings.yLog = c.yLog;
        const double from = c.pointXs.front(), to = c.pointXs.back();
        WideColumns columns;
        // With -1 the X values come from the range and step below instead of from a package. For
        // the linear case these are -2.5 to 12.5 in steps of 1.25.
        columns.xPackage = -1;
        columns.from = from - (to - from) / 4; // starts outside the points
        columns.to = to + (to - from) / 4;
        columns.step = (to - from) / 8;
        wxString error;
        const std::string csv = Wide(packages, settings, columns, &error);
        ASSERT_TRUE(error.empty()) << error;
        std::vector<std::string> rows = Split(csv, '\n');
        if (rows.back().empty())
            rows.pop_back();
        ASSERT_EQ(rows[0], "x,curve,back\r");
        // The range is one and a half times the span, which is twelve steps and so thirteen X
        // values, beside the heading.
        ASSERT_EQ(rows.size(), 1u + 13u); // from -2 to 10 steps of an eighth of the span
        int inside = 0;
        for (size_t r = 1; r < rows.size(); ++r) {
            // Cuts off the carriage return that splitting at line feeds leaves; it would otherwise
            // stick to the last cell and keep it from being empty.
            const std::string row = rows[r].substr(0, rows[r].size() - 1);
            const std::vector<std::string> cells = Split(row, ',');
            ASSERT_EQ(cells.size(), 3u) << row;
            const double x = std::strtod(cells[0].c_str(), nullptr);
            // Each X must be the start plus a whole number of steps, to the last bit. Adding the
            // step again and again would gather rounding errors and fail here.
            EXPECT_EQ(x, columns.from + columns.step * (r - 1));
            // Outside the points both cells must be empty, as nothing is extrapolated. The bounds
            // have a slack of 1e-12 of their size, so a row that rounding puts just past an end is
            // not required to be empty.
            if (x < from - 1e-12 * std::abs(from) || x > to + 1e-12 * std::abs(to) || (c.xLog && x <= 0)) {
                EXPECT_EQ(cells[1], "") << row;
                EXPECT_EQ(cells[2], "") << row;
                continue;
            }
            if (cells[1].empty()) // the last step can land a hair beyond the end
                continue;
            ++inside;
            for (int k = 1; k <= 2; ++k) {
                const double y = std::strtod(cells[k].c_str(), nullptr);
                // The absolute part of the tolerance serves values near zero, where the relative
                // part shrinks to almost nothing.
                EXPECT_NEAR(y, c.curve(x), 1e-12 * std::abs(c.curve(x)) + 1e-12) << row;
            }
        }
        // Eight steps from the first point to the last make nine rows, and one may be lost to
        // rounding at the end. The count keeps the skipping above from letting a mostly empty
        // table pass.
        EXPECT_GE(inside, 8);
    }
}

TEST(WideExport, TakesOnePackagesXValuesAndLeavesOthersEmptyOutsideTheirs)
{
    // The second package gives the X values with its points out of order and X = 3 twice. Rows
    // keep that order, and each 3 keeps its own Y. For the first package 3 lies halfway between 2
    // and 4, giving 30, while 5 and 1 lie outside and leave the cell empty.
    std::vector<DataPackage> packages = {Package("short", {{2, 20}, {4, 40}}),
                                         Package("pick", {{5, 1}, {1, 2}, {3, 3}, {3, 4}})};
    WideColumns columns;
    columns.xPackage = 1;
    wxString error;
    const std::string csv = Wide(packages, CalibrationSettings(), columns, &error);
    EXPECT_TRUE(error.empty());
    EXPECT_EQ(csv, "x,short,pick\r\n"
                   "5,,1\r\n"
                   "1,,2\r\n"
                   "3,30,3\r\n"
                   "3,30,4\r\n");
}

TEST(WideExport, RefusesColumnsThatGiveNoRows)
{
    const std::vector<DataPackage> packages = {Package("a", {{1, 1}, {2, 2}})};
    struct Case {
        const char* what;
        WideColumns columns;
    };
    // The fields are the package that gives X, then start, end and step. Index 3 fails because
    // there is one package. Later checks pick entries 1 and 5 of this table by position, so new
    // cases belong at its end.
    const Case cases[] = {
        {"no such package", {3, 0, 0, 1}},      {"zero step", {-1, 0, 1, 0}},
        {"negative step", {-1, 0, 1, -1}},      {"reversed range", {-1, 2, 1, 0.5}},
        {"infinite end", {-1, 0, INFINITY, 1}}, {"too many rows", {-1, 0, 1, 1e-9}},
    };
    for (const Case& c : cases) {
        // A fresh error for each case, so that a message from the case before can't make this one
        // pass.
        wxString error;
        EXPECT_EQ(Wide(packages, CalibrationSettings(), c.columns, &error), "") << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
    }
    // The message gives the size asked for.
    wxString error;
    // A range of 1 in steps of 1e-9 has a thousand million steps and, with the row at its start,
    // one row more.
    EXPECT_FALSE(CheckWideColumns(packages, cases[5].columns, nullptr, &error));
    EXPECT_EQ(error, "The X range gives 1000000001 rows, more than the 10000000 a wide export may have. "
                     "Choose a larger step or a shorter range.");
    scratch::Folder folder;
    // Silences log messages from the refused export while this object lives.
    wxLogNull quiet;
    EXPECT_FALSE(
        WriteExport(folder / "w.csv", packages, CalibrationSettings(), Choice(ExportFormat::Wide, cases[1].columns)));
    // A refusal must not leave an empty or partial file behind.
    EXPECT_FALSE(wxFileExists(folder / "w.csv"));
}

TEST(CopyData, SelectedRowsInRowOrderOrTheWholePackage)
{
    DataPackage package = Package("p", {{0.1, 1}, {0.2, 2}, {0.3, 3}, {0.4, 4}});
    EXPECT_EQ(Copy(package), "x\ty\n0.1\t1\n0.2\t2\n0.3\t3\n0.4\t4\n");
    package.selectedRows = {3, 1, 3, 9, -1};
    // Rows count from 0, so 1 and 3 are the points at 0.2 and 0.4. They come in row order whatever
    // the order of selection, the second 3 adds nothing, and 9 and -1 are passed over because the
    // package has four rows.
    EXPECT_EQ(Copy(package), "x\ty\n0.2\t2\n0.4\t4\n");
    // An empty package still gives the heading line.
    EXPECT_EQ(Copy(Package("none", {})), "x\ty\n");
}

TEST(TabExport, WriteExportKeepsTheTabFormByteForByte)
{
    const std::vector<DataPackage> packages = AwkwardPackages();
    scratch::Folder folder;
    // Writes the list of lines made by FormatExportFile as the reference; the file from
    // WriteExport must match it in each byte, line ends included.
    ASSERT_TRUE(
        WriteTextLines(folder / "lines.txt", FormatExportFile(packages, 3, AxisScale::Linear, AxisScale::Linear)));
    ASSERT_TRUE(WriteExport(folder / "tab.txt", packages, Decimals(3), Choice(ExportFormat::Tab)));
    EXPECT_EQ(scratch::ReadBytes(folder / "tab.txt"), scratch::ReadBytes(folder / "lines.txt"));
}

// A package name is read by a person or a spreadsheet in every export: one that a spreadsheet
// would take for a formula gets an apostrophe in front (as the OWASP advice on CSV has it), and
// NUL, ESC and the other control characters are written as visible escapes. Only names change:
// a value of -1.5 stays a number. The same name is written alike in the tab form, the CSV and
// the wide CSV (as Python's csv module reads it).
TEST(ExportNames, FormulasAndControlCharactersAreNeutralisedInEveryForm)
{
    struct Case {
        wxString name;
        std::string written; // the name as every form holds it, UTF-8
    };
    // The name with a NUL is given its length, 10, because a C string would end at the NUL. The
    // "csi" name is split into two literals because the 2 after \x9b would be read as another hex
    // digit. An apostrophe goes in front even when blanks precede the equals sign, but an equals
    // sign further inside the name is left alone.
    const Case cases[] = {
        {"=1+1", "'=1+1"},
        {"+1+cmd|' /C calc'!A0", "'+1+cmd|' /C calc'!A0"},
        {"-1.5", "'-1.5"},
        {"@SUM(A1:A9)", "'@SUM(A1:A9)"},
        {"\tindented", "'\tindented"},
        {"\r=cr first", "' =cr first"}, // the CR is a blank, as every name's line separators are
        {"  =after blanks", "'  =after blanks"},
        {"a=b-c", "a=b-c"},
        {"plain, with comma", "plain, with comma"},
        {"esc\x1b[31mred\x1b[0m", "esc\\u001B[31mred\\u001B[0m"},
        {wxString("nul\0inside", 10), "nul\\u0000inside"},
        {"\x1b]0;title\x07", "\\u001B]0;title\\u0007"},
        {"=\x1b", "'=\\u001B"},
        {wxString::FromUTF8("csi\xc2\x9b"
                            "2J del\x7f"),
         "csi\\u009B2J del\\u007F"},
        {wxString::FromUTF8("Größe \\ µm"), "Größe \\ µm"},
    };
    std::vector<DataPackage> packages;
    // The packages share one point with negative values, which shows that a leading minus gets an
    // apostrophe in a name and not in a number.
    for (const Case& c : cases) packages.push_back(Package(c.name, {{-1.5, -2}}));

    scratch::Folder folder;
    ASSERT_TRUE(WriteExport(folder / "long.csv", packages, CalibrationSettings(), Choice(ExportFormat::Csv)));
    WideColumns columns;
    columns.xPackage = 0;
    ASSERT_TRUE(WriteExport(folder / "wide.csv", packages, CalibrationSettings(), Choice(ExportFormat::Wide, columns)));
    ASSERT_TRUE(WriteExport(folder / "tab.txt", packages, Decimals(1), Choice(ExportFormat::Tab)));
    const std::vector<std::string> longRows = RowsByPython(folder / "long.csv");
    const std::vector<std::string> wideRows = RowsByPython(folder / "wide.csv");
    const std::vector<std::string> tabLines = Split(scratch::ReadBytes(folder / "tab.txt"), '\n');
    const std::vector<wxString> tabForm = FormatExportFile(packages, 1, AxisScale::Linear, AxisScale::Linear);
    ASSERT_EQ(longRows.size(), 1 + std::size(cases));
    ASSERT_EQ(wideRows.size(), 2u);
    // A package takes three lines here: name, point and blank. That is why the checks below look
    // at 3 * i and 3 * i + 1. The empty piece after the last line end makes the list longer than
    // three times the cases.
    ASSERT_GE(tabLines.size(), 3 * std::size(cases));
    const std::vector<std::string> header = Split(wideRows[0], ' ');
    ASSERT_EQ(header.size(), 1 + std::size(cases));
    // The wide table has a single row: the X of the first package, then -2 once for each package.
    std::string numbers = Hex("-1.5");
    for (size_t i = 0; i < std::size(cases); ++i) numbers += " " + Hex("-2");
    EXPECT_EQ(wideRows[1], numbers);
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.written);
        EXPECT_EQ(ExportPackageName(c.name).utf8_string(), c.written);
        EXPECT_EQ(longRows[1 + i], RowOf({c.written, "-1.5", "-2"}));
        EXPECT_EQ(header[1 + i], Hex(c.written));
        EXPECT_EQ(tabLines[3 * i], c.written);
        EXPECT_EQ(tabLines[3 * i + 1], "-1.5\t-2.0");
        EXPECT_EQ(tabForm[3 * i].utf8_string(), c.written);
    }
    // Looks at the raw bytes of the files too, so that an ESC or NUL is found wherever it stands
    // and not just in the name cells.
    for (const std::string& text : {scratch::ReadBytes(folder / "long.csv"), scratch::ReadBytes(folder / "wide.csv"),
                                    scratch::ReadBytes(folder / "tab.txt")}) {
        EXPECT_EQ(text.find('\x1b'), std::string::npos);
        EXPECT_EQ(text.find('\0'), std::string::npos);
    }
}

// A NaN comes out of the calibration with its sign bit set or not (0/0 sets it, log10 of a
// negative number too); every export form writes "nan" for both, and "inf" and "-inf".
TEST(ExportNumbers, NanAndInfinityAreWrittenAlikeInEveryForm)
{
    const double minusNan = std::copysign(NAN, -1.0);
    // A NaN is unequal to everything, itself included, so the sign bit is the one thing that can
    // confirm the setup.
    ASSERT_TRUE(std::signbit(minusNan));
    const std::vector<DataPackage> packages = {
        Package("p", {{minusNan, INFINITY}, {-INFINITY, minusNan}, {std::fabs(minusNan), 1}})};
    WideColumns ownX;
    ownX.xPackage = 0;
    CalibrationSettings dates;
    dates.xDate = dates.yDate = true;
    scratch::Folder folder;
    const std::string eol = wxString(wxTextFile::GetEOL()).utf8_string();
    // Decimals are left at their default here, which has to agree with the 2 passed in tabLines,
    // as both results are held against the same text.
    auto tabFile = [&](AxisScale scale) {
        CalibrationSettings settings = Dates(scale == AxisScale::DateTime, scale == AxisScale::DateTime);
        EXPECT_TRUE(WriteExport(folder / "tab.txt", packages, settings, Choice(ExportFormat::Tab)));
        return scratch::ReadBytes(folder / "tab.txt");
    };
    auto tabLines = [&](AxisScale scale) {
        std::string text;
        for (const wxString& line : FormatExportFile(packages, 2, scale, scale)) text += line.utf8_string() + "\n";
        return text;
    };
    wxString error;
    struct Form {
        const char* what;
        std::string written, expected;
    };
    const std::string tab = "p\nnan\tinf\n-inf\tnan\nnan\t1.00\n\n";
    // The value 1 on a date axis is one second after the start of 1970. The tab form writes its
    // seconds with the two decimals asked for, the CSV forms with three.
    const std::string tabDates = "p\nnan\tinf\n-inf\tnan\nnan\t1970-01-01 00:00:01.00\n\n";
    const std::string csv = "package,x,y\r\np,nan,inf\r\np,-inf,nan\r\np,nan,1\r\n";
    // The wide form differs in one place: a Y that is NaN leaves its cell empty, so the second row
    // is "-inf,". As an X value, NaN is written out.
    const Form forms[] = {
        {"tab lines", tabLines(AxisScale::Linear), tab},
        {"tab file", tabFile(AxisScale::Linear), tab},
        {"tab lines, dates", tabLines(AxisScale::DateTime), tabDates},
        {"tab file, dates", tabFile(AxisScale::DateTime), tabDates},
        {"csv", Text(packages, ExportFormat::Csv), csv},
        {"csv, dates", Text(packages, ExportFormat::Csv, Dates(true, true)),
         "package,x,y\r\np,nan,inf\r\np,-inf,nan\r\np,nan,1970-01-01 00:00:01.000\r\n"},
        {"wide", Wide(packages, CalibrationSettings(), ownX, &error), "x,p\r\nnan,inf\r\n-inf,\r\nnan,1\r\n"},
        {"wide, dates", Wide(packages, dates, ownX, &error),
         "x,p\r\nnan,inf\r\n-inf,\r\nnan,1970-01-01 00:00:01.000\r\n"},
        {"copy data", Copy(packages[0]), "x\ty\nnan\tinf\n-inf\tnan\nnan\t1\n"},
        {"shortest", ShortestNumber(minusNan) + " " + ShortestNumber(-INFINITY), "nan -inf"},
        {"fixed", (FormatNumber(minusNan, 3) + " " + FormatNumber(-INFINITY, 0)).utf8_string(), "nan -inf"},
    };
    for (const Form& form : forms) {
        std::string written = form.written;
        // Turns the platform's line ends into bare line feeds before comparing; where they are
        // line feeds already the loop does not run.
        for (size_t at = 0; eol != "\n" && (at = written.find(eol, at)) != std::string::npos;)
            written.replace(at, eol.size(), "\n");
        EXPECT_EQ(written, form.expected) << form.what;
    }
    EXPECT_TRUE(error.empty()) << error;
}

// The wide form of a long range over many packages is many times the project: it goes into the
// file as it is made. Written in a child process whose address space is held to 64 MB more
// than it has, for a table of some 150 MB: holding it whole fails.
TEST(WideExport, ALongRangeIsStreamedIntoTheFileWithoutHoldingTheTable)
{
    std::vector<DataPackage> packages;
    for (int k = 0; k < 8; ++k) {
        std::vector<wxRealPoint> points;
        // The points span X from 0 to 1, the same as the range exported below, and dividing by 3
        // gives values with many digits, which makes the rows long.
        for (int i = 0; i <= 100; ++i) points.push_back({i * 0.01, std::sin(i + k) / 3});
        packages.push_back(Package(wxString::Format("curve %d", k), points));
    }
    WideColumns columns;
    columns.xPackage = -1;
    columns.from = 0;
    columns.to = 1;
    columns.step = 1.0 / 999999; // a million rows
    scratch::Folder folder;
    const std::string path = folder / "wide.csv";
    // The packages and columns are built before the call, so the limit bears on the export itself.
    // The result comes back as an exit code, while the file stays on disk for the checks below.
    const int code = RunInLittleRoom(size_t(64) << 20, [&] {
        wxLogNull quiet;
        return WriteExport(path, packages, CalibrationSettings(), Choice(ExportFormat::Wide, columns)) ? 0 : 1;
    });
    ASSERT_EQ(code, 0) << "1: not written, " << kOutOfMemory << ": out of memory";

    // The file is the whole table: its rows, and the same first and last rows as the text made
    // in memory for the first and last X values.
    std::FILE* file = std::fopen(path.c_str(), "rb");
    ASSERT_NE(file, nullptr);
    size_t lines = 0, bytes = 0;
    std::string head, tail;
    char buffer[1 << 16];
    // Reads in pieces of 64 KiB, keeping just the start, the end and the counts, so the check does
    // not hold the table either.
    for (size_t got; (got = std::fread(buffer, 1, sizeof buffer, file)) > 0;) {
        if (head.size() < 4096)
            head.append(buffer, std::min<size_t>(got, 4096));
        // Keeps up to 4096 bytes from before the newest piece, so the last row is whole even if it
        // is split between two reads or the final read is very short.
        tail = tail.substr(tail.size() > 4096 ? tail.size() - 4096 : 0) + std::string(buffer, got);
        lines += static_cast<size_t>(std::count(buffer, buffer + got, '\n'));
        bytes += got;
    }
    std::fclose(file);
    EXPECT_EQ(lines, 1u + 1000000u);
    EXPECT_GT(bytes, 150u << 20);
    wxString error;
    WideColumns first = columns, last = columns;
    // Start and end are both 0 now, which leaves the heading and one row.
    first.to = 0;
    // Uses the start plus 999999 steps instead of the end of the range, since rounding could make
    // those two differ in the last digit and so in the text.
    last.from = last.to = columns.from + columns.step * 999999;
    const std::string firstRows = Wide(packages, CalibrationSettings(), first, &error);
    const std::string lastRows = Wide(packages, CalibrationSettings(), last, &error);
    EXPECT_EQ(head.substr(0, firstRows.size()), firstRows);
    // Drops the heading, which stands at the top of this small table but not near the end of the
    // file.
    const std::string lastRow = lastRows.substr(lastRows.find('\n') + 1);
    EXPECT_EQ(tail.substr(tail.size() - lastRow.size()), lastRow);
}
