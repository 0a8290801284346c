// Export Data's three forms and Copy Data, from the window, compared with what tolvek-batch
// gives for the same project saved by the window.
#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/ffile.h>
#include <wx/uiaction.h>

#include <sys/wait.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "app/widecolumnsdialog.h"
#include "exportcharts.h"
#include "guitest.h"
#include "persist/exportformats.h"
#include "testfiles.h"

namespace {

// Answers the wide form's dialog: a package's X values (package >= 0) or the range typed.
class ExpectWideColumns : public wxExpectModalBase<WideColumnsDialog, ExpectWideColumns>
{
public:
    // The package is an index counted from 0. A negative value selects the range, whose three
    // fields are kept as text so that tests can type something that is not a number.
    ExpectWideColumns(int package, const char* from = "", const char* to = "", const char* step = "")
        : m_package(package), m_from(from), m_to(to), m_step(step)
    { }

protected:
    int OnInvoked(WideColumnsDialog* dlg) const override
    {
        if (m_package >= 0) {
            dlg->m_fromPackage->SetValue(true);
            dlg->m_packageChoice->SetSelection(m_package);
        } else {
            dlg->m_fromRange->SetValue(true);
            dlg->m_fromText->SetValue(m_from);
            dlg->m_toText->SetValue(m_to);
            dlg->m_stepText->SetValue(m_step);
        }
        return wxID_OK;
    }

private:
    int m_package;
    wxString m_from, m_to, m_step;
};

// Accepts a message box and hands its text back through the pointer, which must stay valid until
// the box has been answered.
class ExpectError : public wxExpectModalBase<wxMessageDialog, ExpectError>
{
public:
    explicit ExpectError(wxString& message) : m_message(&message) { }

protected:
    int OnInvoked(wxMessageDialog* dlg) const override
    {
        *m_message = dlg->GetMessage();
        return wxID_OK;
    }

private:
    wxString* m_message;
};

// Runs the batch program through the shell and returns the bytes it wrote to standard output.
// DISPLAY is removed from its environment, so it has to work without an X display. The arguments
// are pasted in as they are, so callers put single quotes around paths themselves.
std::string Batch(const std::string& args)
{
    TempDir dir;
    const std::string out = dir.File("out").utf8_string();
    const std::string command = "env -u DISPLAY '" TOLVEK_BATCH "' " + args + " >'" + out + "'";
    const int status = std::system(command.c_str());
    // WIFEXITED is tested first because the exit status means something only if the process ended
    // normally. A failure is recorded without stopping, as this function returns a value.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << command;
    return ReadBytes(out);
}

// Gives an empty string when the clipboard cannot be opened, holds no Unicode text or fails to
// deliver it, so an empty result does not tell these cases apart.
std::string ClipboardText()
{
    wxClipboardLocker locker;
    wxTextDataObject data;
    if (!locker || !wxTheClipboard->IsSupported(wxDF_UNICODETEXT) || !wxTheClipboard->GetData(data))
        return std::string();
    return data.GetText().utf8_string();
}

// Returns void because ASSERT needs it. A failure leaves this helper only; the calling test
// carries on.
void SetClipboardText(const wxString& text)
{
    wxClipboardLocker locker;
    ASSERT_TRUE(!!locker);
    // The clipboard takes ownership of the data object, so it must not be deleted here.
    wxTheClipboard->SetData(new wxTextDataObject(text));
}

// Gives the tests a window with two calibrated packages loaded and the same project saved to disk,
// so that the batch program can be run on what the window shows.
class Export : public FrameTest
{
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        // Two curves on a logarithmic Y axis, one with a name a CSV must quote.
        CalibrationSettings settings;
        // The Y calibration runs from 0.001 to 10, four decades over 260 pixels or 65 pixels a
        // decade. The first point of package 0, at pixel y 270, is 10 pixels up and comes to about
        // 0.0014, which two decimals print as "0.00".
        settings.yLog = true;
        settings.decimals = 2;
        settings.calibScreen = {wxRealPoint(20, 280), wxRealPoint(380, 20)};
        settings.calibReal = {wxRealPoint(0, 0.001), wxRealPoint(10, 10)};
        std::vector<DataPackage> packages(2);
        packages[0].name = "low, wide";
        packages[1].name = "high";
        // The fractional steps give real values with many digits, so a form that rounds differs
        // visibly from one that does not.
        for (int i = 0; i < 12; ++i) {
            packages[0].screenPoints.push_back({25 + 30.5 * i, 270 - 7.25 * i});
            packages[1].screenPoints.push_back({100.0 + 17 * i, 150 - 11.5 * i});
        }
        // Real points get the pixel values to match the screen points in number. The smallest
        // pixel coordinate is 23.5, so the "0.00" a test below finds in the tab export can come
        // only from values worked out anew from the calibration.
        for (DataPackage& package : packages) {
            package.groupColour = *wxRED;
            package.markerColour = *wxBLUE;
            package.realPoints = package.screenPoints;
        }
        wxImage picture(400, 300);
        picture.SetRGB(wxRect(0, 0, 400, 300), 255, 255, 255);
        frame->GetDocument().Load(std::move(packages), settings, picture, "chart.png");
        Pump();
        project = dir.File("chart.tdp");
        // The batch comparisons read this file. A fatal failure in SetUp keeps the test body from
        // running without it.
        ASSERT_TRUE(frame->WriteProjectArchive(project));
    }
    void Command(const char* menu, const char* item)
    {
        SendMenu(frame, FrameTestAccess::menubar(*frame)->FindMenuItem(menu, item));
    }
    // Ctrl+C typed on the keyboard while window has the focus; waits until the clipboard holds
    // something else than before, or half a second has passed.
    std::string TypeCtrlC(wxWindow* window, const std::string& before)
    {
        // The simulator types into whatever has the focus, so the focus change is pumped through
        // before the key is sent.
        window->SetFocus();
        Pump();
        wxUIActionSimulator keys;
        keys.Char('c', wxMOD_CONTROL);
        const wxLongLong deadline = wxGetLocalTimeMillis() + 500;
        std::string now = ClipboardText();
        // Yielding lets the window handle the key between looks at the clipboard. Where nothing is
        // copied the loop runs for the full half second and the old text is returned.
        while (now == before && wxGetLocalTimeMillis() < deadline) {
            wxYield();
            wxMilliSleep(5);
            now = ClipboardText();
        }
        return now;
    }

    TempDir dir;
    wxString project;
};

} // namespace

TEST_F(Export, EachTypeOfTheListWritesWhatTheBatchExportWrites)
{
    const std::string p = "'" + project.utf8_string() + "'";
    // The tab form at Decimal 2 turns the small values on the log axis into "0.00"; the CSV
    // forms keep every digit.
    struct Case {
        // The index in the file dialog's type list: 0 is the tab form, 1 the long CSV and 2 the
        // wide CSV. It also settles the extension added to a name typed without one.
        int type;
        const char* typed;
        const char* written;
        const char* batchArgs;
        // Null for the types that ask no further question after the file dialog.
        ExpectWideColumns* wide;
    };
    // The dialog counts packages from 0 and the batch option from 1, so index 1 here pairs with
    // "--x-package 2" below.
    ExpectWideColumns fromHigh(1), stepped(-1, "0", "10", "0.5");
    const Case cases[] = {
        {0, "tab", "tab.txt", "", nullptr},
        {1, "long", "long.csv", "--format csv", nullptr},
        {2, "byhigh", "byhigh.csv", "--format wide --x-package 2", &fromHigh},
        {2, "stepped.csv", "stepped.csv", "--format wide --x-range 0:10:0.5", &stepped},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.written);
        ExpectFileDialog file(dir.File(c.typed), wxID_OK, c.type);
        if (c.wide) {
            // The file dialog comes first and the columns dialog second, and the expectations must
            // be listed in that order.
            wxTEST_DIALOG(Command("&Digitizer", "Export Data"), file, *c.wide);
        } else {
            wxTEST_DIALOG(Command("&Digitizer", "Export Data"), file);
        }
        EXPECT_EQ(file.wildcard,
                  "text files (*.txt)|*.txt|CSV (*.csv)|*.csv|Wide CSV, one column per package (*.csv)|*.csv");
        const std::string written = ReadBytes(dir.File(c.written));
        // Keeps two empty or nearly empty outputs from passing as equal.
        EXPECT_GT(written.size(), 100u);
        EXPECT_EQ(written, Batch("export " + p + " " + c.batchArgs));
    }
    // The tab form ends its lines with a line feed and the CSV with carriage return and line feed,
    // hence the different endings searched for.
    EXPECT_NE(ReadBytes(dir.File("tab.txt")).find("0.00\n"), std::string::npos);
    EXPECT_EQ(ReadBytes(dir.File("long.csv")).find("0.00\r\n"), std::string::npos);
}

// On every kind of axis scale, each type of the list and Copy Data give the export function's
// bytes for the document's packages and settings, and the batch export of the project the
// window saved gives the same (dates on a Date/Time axis, in every form).
TEST_F(Export, EveryTypeAndCopyDataOnEveryScaleGiveTheExportFunctionsBytes)
{
    struct Type {
        int type;
        const char* file;
        const char* batchArgs;
        // Counted from 0. The first wide case passes no --x-package to the batch, which must then
        // fall back to the first package, index 0.
        int xPackage; // the wide form's, or -1
    };
    const Type types[] = {
        {0, "tab.txt", "", -1},
        {1, "long.csv", "--format csv", -1},
        {2, "by-a.csv", "--format wide", 0},
        {2, "by-b.csv", "--format wide --x-package 2", 1},
    };
    for (const exportcharts::Chart& chart : exportcharts::Charts()) {
        SCOPED_TRACE(chart.name);
        frame->GetDocument().Load(chart.packages, chart.settings, exportcharts::Picture(), "chart.png");
        Pump();
        const Document& doc = frame->GetDocument();
        const wxString saved = dir.File(wxString(chart.name) + ".tdp");
        ASSERT_TRUE(frame->WriteProjectArchive(saved));
        // The sample dates lie in 2024, so the text "2024-" must appear in the output exactly when
        // one of the axes is a date axis.
        const bool dates = chart.settings.xDate || chart.settings.yDate;
        for (const Type& t : types) {
            SCOPED_TRACE(t.file);
            ExportChoice choice;
            choice.format = t.type == 0 ? ExportFormat::Tab : t.type == 1 ? ExportFormat::Csv : ExportFormat::Wide;
            choice.columns.xPackage = t.xPackage;
            wxString error;
            const std::string expected = ExportText(doc.Packages(), doc.Settings(), choice, &error);
            // Fatal, since there would be no expected text to compare the window and the batch
            // with.
            ASSERT_TRUE(error.empty()) << error;
            EXPECT_EQ(expected.find("2024-") != std::string::npos, dates) << expected;

            ExpectFileDialog file(dir.File(t.file), wxID_OK, t.type);
            // Built for the other types too, with -1 for the package, but passed on just for the
            // wide type.
            ExpectWideColumns wide(t.xPackage);
            if (t.type == 2) {
                wxTEST_DIALOG(Command("&Digitizer", "Export Data"), file, wide);
            } else {
                wxTEST_DIALOG(Command("&Digitizer", "Export Data"), file);
            }
            EXPECT_EQ(ReadBytes(dir.File(t.file)), expected) << "Export Data";
            EXPECT_EQ(Batch("export '" + saved.utf8_string() + "' " + t.batchArgs), expected) << "tolvek-batch";
        }

        // Copy Data of the whole second package (no rows selected) and of two of its rows.
        for (const std::vector<int>& rows : {std::vector<int>{}, std::vector<int>{1, 0}}) {
            frame->GetDocument().SelectPackage(1);
            frame->GetDocument().SetSelectedPoints(1, rows);
            Pump();
            ExportChoice copy;
            copy.format = ExportFormat::Copy;
            copy.package = 1;
            const std::string expected = ExportText(doc.Packages(), doc.Settings(), copy, nullptr);
            EXPECT_EQ(expected.find("2024-") != std::string::npos, dates) << expected;
            // Overwrites what an earlier pass copied, so a command that copies nothing cannot pass
            // on leftover text.
            SetClipboardText("before");
            Command("&Edit", "Copy Data");
            EXPECT_EQ(ClipboardText(), expected) << "Copy Data";
        }
    }
}

TEST_F(Export, AWideRangeThatGivesNoRowsIsRefusedWithAMessage)
{
    // A step of zero, a start that is not a number, and a range with too many rows: from 0 to 1 in
    // steps of 1e-9 is 1000000000 steps and so 1000000001 rows with both ends counted.
    ExpectWideColumns zeroStep(-1, "0", "10", "0"), unreadable(-1, "zero", "10", "1"), tooLong(-1, "0", "1", "1e-9");
    for (ExpectWideColumns* answer : {&zeroStep, &unreadable, &tooLong}) {
        wxString message;
        // Three dialogs in turn: the file is chosen, the range typed, and then the refusal
        // appears.
        wxTEST_DIALOG(Command("&Digitizer", "Export Data"), ExpectFileDialog(dir.File("w.csv"), wxID_OK, 2), *answer,
                      ExpectError(message));
        EXPECT_FALSE(message.empty());
        if (answer == &tooLong) {
            EXPECT_TRUE(message.StartsWith("The X range gives 1000000001 rows")) << message;
        }
        // The refusal comes before the file is created. The loop uses the same name throughout, so
        // nothing may be left behind for the next range.
        EXPECT_FALSE(wxFileExists(dir.File("w.csv")));
    }
}

TEST_F(Export, CopyDataPutsTheSelectedRowsOrTheWholePackageOnTheClipboard)
{
    const std::vector<DataPackage>& packages = frame->GetDocument().Packages();
    // Builds the expected text from the document's real points: a header line, then a
    // tab-separated pair for each row given, in the order given.
    auto expected = [&](int package, const std::vector<int>& rows) {
        std::string text = "x\ty\n";
        for (int row : rows)
            text += ShortestNumber(packages[package].realPoints[row].x) + "\t" +
                    ShortestNumber(packages[package].realPoints[row].y) + "\n";
        return text;
    };
    frame->GetDocument().SelectPackage(1);
    frame->GetDocument().SetSelectedPoints(1, {7, 2, 3});
    Pump();
    Command("&Edit", "Copy Data");
    // The rows were selected as 7, 2, 3 but are expected as 2, 3, 7: the copy follows the order of
    // the data, not that of the selection.
    EXPECT_EQ(ClipboardText(), expected(1, {2, 3, 7}));

    frame->GetDocument().SelectPackage(0);
    // An empty selection stands for the whole package, here its 12 points.
    frame->GetDocument().SetSelectedPoints(0, {});
    Pump();
    Command("&Edit", "Copy Data");
    EXPECT_EQ(ClipboardText(), expected(0, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));

    // Ctrl+C copies where the focus is in the data grid or on the canvas, and nowhere else.
    struct Place {
        wxWindow* window;
        bool copies;
    };
    // The focus goes to the grid's inner window, which is the one that receives the keys, and not
    // to the wxGrid around it.
    const Place places[] = {{frame->m_dataGrid->GetGridWindow(), true}, {canvas, true}, {frame->m_packageList, false}};
    for (const Place& place : places) {
        // Puts the marker back before each place, since the one before may have left the same data
        // that is expected here.
        SetClipboardText("before");
        EXPECT_EQ(TypeCtrlC(place.window, "before"),
                  place.copies ? expected(0, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}) : "before");
    }
}

// Names a spreadsheet would run as formulas, or that hold terminal escapes, come out of every
// type of the list neutralised, as the batch writes them.
TEST_F(Export, NamesThatAreFormulasOrHoldEscapesAreNeutralisedInEveryType)
{
    // A copy, because the document's own packages are read-only here; the renamed ones go back in
    // through Load.
    std::vector<DataPackage> packages = frame->GetDocument().Packages();
    packages[0].name = "=1+1";
    packages[1].name = "@cmd\x1b[2J";
    frame->GetDocument().Load(std::move(packages), frame->GetDocument().Settings(), frame->GetDocument().Picture(),
                              "chart.png");
    Pump();
    // The X values come from package 0, so the wide form is written with both renamed packages
    // still in it.
    ExpectWideColumns fromFirst(0);
    const struct {
        int type;
        const char* file;
    } types[] = {{0, "tab.txt"}, {1, "long.csv"}, {2, "wide.csv"}};
    for (const auto& t : types) {
        SCOPED_TRACE(t.file);
        ExpectFileDialog file(dir.File(t.file), wxID_OK, t.type);
        if (t.type == 2) {
            wxTEST_DIALOG(Command("&Digitizer", "Export Data"), file, fromFirst);
        } else {
            wxTEST_DIALOG(Command("&Digitizer", "Export Data"), file);
        }
        const std::string written = ReadBytes(dir.File(t.file));
        // A leading apostrophe makes a spreadsheet take the cell as text, so "=1+1" is written as
        // "'=1+1".
        EXPECT_NE(written.find("'=1+1"), std::string::npos) << written;
        EXPECT_NE(written.find("'@cmd\\u001B[2J"), std::string::npos) << written;
        // The raw byte must be gone as well, not merely accompanied by its spelled-out form.
        EXPECT_EQ(written.find('\x1b'), std::string::npos);
    }
}
