/*
 * Drives a real main window through the digitizer's menu commands, tools, lists and grids, and
 * checks the document, the controls and the written files afterwards. Modal dialogs are answered
 * by expectation objects handed to wxTEST_DIALOG, which act in place of the user and copy what the
 * dialog showed into a struct owned by the test. The fixture's helpers wrap this into single steps
 * such as adding or deleting a package, and read names back from both the document and the list
 * control so the two can be compared. Where a test needs points without clicking, it writes them
 * straight into the document's state. The last test runs the whole path in the order a user must
 * follow: picture, calibration, package, picks, export.
 */
#include <wx/ffile.h>
#include <wx/image.h>

#include <string>
#include <vector>

#include "gui/dialogs.h"
#include "guitest.h"
#include "testfiles.h"

namespace {

// What the new package dialog showed, and how it was made.
struct SeenNewGroup {
    wxString proposed;
    wxString title;
    wxWindow* parent = nullptr;
    long style = 0;
};

// Answers the new package dialog: records the proposal, leaves it or types a name, ends with id.
class ExpectNewGroup : public wxExpectModalBase<dlgNewGroup, ExpectNewGroup>
{
public:
    // Typed is a pointer so that typing an empty name differs from leaving the proposal alone: a
    // pointer to "" sets m_type and clears the field, while nullptr leaves it untouched. The text
    // is copied, but seen is kept by address and must outlive the expectation.
    ExpectNewGroup(SeenNewGroup& seen, int id, const wxString* typed = nullptr)
        : m_seen(&seen), m_id(id), m_typed(typed ? *typed : wxString()), m_type(typed != nullptr)
    { }

protected:
    // The override is const, so the results go out through the m_seen pointer instead of into
    // members.
    int OnInvoked(dlgNewGroup* dlg) const override
    {
        m_seen->proposed = dlg->m_groupNameText->GetValue();
        m_seen->title = dlg->GetTitle();
        m_seen->parent = dlg->GetParent();
        m_seen->style = dlg->GetWindowStyleFlag();
        // The proposal was read above, before this overwrites it, so a test can type its own name
        // and still check what was offered.
        if (m_type)
            dlg->m_groupNameText->SetValue(m_typed);
        // The returned id becomes the result of ShowModal, so wxID_CANCEL here takes the same path
        // as a user pressing Cancel.
        return m_id;
    }

private:
    SeenNewGroup* m_seen;
    int m_id;
    wxString m_typed;
    bool m_type;
};

struct SeenMessage {
    wxString message;
    wxString caption;
    long style = 0;
};

// Answers a message box with id and records what it showed.
class ExpectMessage : public wxExpectModalBase<wxMessageDialog, ExpectMessage>
{
public:
    // As with ExpectNewGroup, seen must live until the dialog has been answered.
    ExpectMessage(SeenMessage& seen, int id) : m_seen(&seen), m_id(id) { }

protected:
    int OnInvoked(wxMessageDialog* dlg) const override
    {
        m_seen->message = dlg->GetMessage();
        m_seen->caption = dlg->GetCaption();
        m_seen->style = dlg->GetMessageDialogStyle();
        return m_id;
    }

private:
    SeenMessage* m_seen;
    int m_id;
};

class Digitizer : public FrameTest
{
protected:
    // Looks the item up by its menu and label, so a renamed label yields wxNOT_FOUND and the
    // command is not sent to the intended handler.
    int MenuId(const char* item) const { return FrameTestAccess::menubar(*frame)->FindMenuItem("&Digitizer", item); }
    void Command(const char* item) { SendMenu(frame, MenuId(item)); }

    // Add Package, answered with the proposal or with typed; returns what the dialog proposed.
    wxString AddPackage(const wxString* typed = nullptr, int answer = wxID_OK)
    {
        SeenNewGroup seen;
        wxTEST_DIALOG(Command("Add Package"), ExpectNewGroup(seen, answer, typed));
        return seen.proposed;
    }
    // Needs a selected row in the package list. With none the command asks nothing, and the
    // expected message box would be reported as missing.
    void DeleteSelected(int answer = wxID_OK)
    {
        SeenMessage seen;
        wxTEST_DIALOG(Command("Delete Package"), ExpectMessage(seen, answer));
    }
    // Reads the names from the list control, while PackageNames reads them from the document;
    // comparing the two shows whether the window kept up with the data.
    std::vector<wxString> ListItems() const
    {
        std::vector<wxString> items;
        for (unsigned i = 0; i < frame->m_packageList->GetCount(); ++i)
            items.push_back(frame->m_packageList->GetString(i));
        return items;
    }
    std::vector<wxString> PackageNames() const
    {
        std::vector<wxString> names;
        for (const DataPackage& package : TestState(Doc()).packages) names.push_back(package.name);
        return names;
    }
    // SetCellValue changes the text without sending an event, so the cell-changed event is built
    // and processed by hand. Without it the window would not be told of the edit.
    void EditCalibrationCell(int row, int col, const wxString& text)
    {
        wxGrid* grid = FrameTestAccess::calibrationGrid(*frame);
        grid->SetCellValue(row, col, text);
        wxGridEvent event(grid->GetId(), wxEVT_GRID_CELL_CHANGED, grid, row, col);
        grid->GetEventHandler()->ProcessEvent(event);
    }
    // Paints the image white before adding a 5 by 5 blue square at (10, 10), since a new wxImage
    // starts out black. The save is checked with EXPECT because ASSERT cannot be used in a
    // function that returns a value.
    wxString MakePicture(const wxString& name, wxBitmapType type)
    {
        wxImage picture(400, 300);
        picture.SetRGB(wxRect(0, 0, 400, 300), 255, 255, 255);
        picture.SetRGB(wxRect(10, 10, 5, 5), 0, 0, 255);
        const wxString path = dir.File(name);
        EXPECT_TRUE(picture.SaveFile(path, type));
        return path;
    }

    TempDir dir;
};

TEST_F(Digitizer, ImportImageAsksForAPictureAndLoadsIt)
{
    // A named object, not a temporary, so that the caption, wildcard and style it recorded can be
    // read after the command has returned.
    ExpectFileDialog answer(MakePicture("chart.png", wxBITMAP_TYPE_PNG));
    wxTEST_DIALOG(Command("Import Image"), answer);
    EXPECT_EQ(answer.caption, "Open Image File");
    EXPECT_EQ(answer.wildcard, "Image Files|*.png;*.bmp;*.gif;*.jpeg;*.jpg;*.tif;*.tiff;*.webp;*.pdf");
    // The window name "filedlg" is passed, but wxGTK names every file dialog "filedialog".
    EXPECT_TRUE(answer.style & wxFD_OPEN);
    EXPECT_FALSE(answer.style & wxFD_SAVE);
    // Fatal, because the size of an invalid image means nothing.
    ASSERT_TRUE(Doc().Picture().IsOk());
    EXPECT_EQ(Doc().Picture().GetSize(), wxSize(400, 300));
}

// Goes in through the toolbar tool's id, where the test above uses the menu, so both ways to the
// command are exercised.
TEST_F(Digitizer, ImportImageTakesAnyFormatTheLoaderKnows)
{
    // A name typed into the dialog need not match the wildcard.
    wxTEST_DIALOG(SendMenu(frame, FrameTestAccess::toolImportImage(*frame)->GetId()),
                  ExpectFileDialog(MakePicture("chart.tif", wxBITMAP_TYPE_TIFF)));
    EXPECT_TRUE(Doc().Picture().IsOk());
}

TEST_F(Digitizer, ImportImageCancelledChangesNothing)
{
    wxTEST_DIALOG(Command("Import Image"), ExpectFileDialog(wxEmptyString, wxID_CANCEL));
    EXPECT_FALSE(Doc().Picture().IsOk());
}

TEST_F(Digitizer, NewCalibrationReleasesPickModeAndStartsWaiting)
{
    struct Case {
        int answer;
        bool pickModeAfter; // the canvas's, which the button shows
        bool calibrating;
    };
    // Both cases run on the same window, Cancel first. Cancel must leave pick mode on and no
    // calibration pending, which is also the state the OK case starts from.
    for (const Case& c : {Case{wxID_CANCEL, true, false}, Case{wxID_OK, false, true}}) {
        SCOPED_TRACE(c.answer);
        wxToggleButton* button = FrameTestAccess::pickModeButton(*frame);
        // Setting the button's value sends no event, so the canvas tool has to be set separately
        // for the two to agree before the command runs.
        button->SetValue(true);
        canvas->SetTool(ToolKind::Pick);
        wxTEST_DIALOG(Command("New Calibration"), wxExpectDismissableModal<dlgCalibration>(c.answer));
        EXPECT_EQ(button->GetValue(), c.pickModeAfter);
        EXPECT_EQ(canvas->IsPickMode(), c.pickModeAfter);
        EXPECT_EQ(Doc().IsCalibrating(), c.calibrating);
    }
}

TEST_F(Digitizer, AddPackageProposesANameAndShowsTheNewPackage)
{
    SeenNewGroup seen;
    wxTEST_DIALOG(Command("Add Package"), ExpectNewGroup(seen, wxID_OK));
    EXPECT_EQ(seen.proposed, "Package-1");
    EXPECT_EQ(seen.title, "Create New Data Package");
    EXPECT_EQ(seen.parent, frame);
    // Masks the style first, so the dialog may carry further flags and still pass.
    EXPECT_EQ(seen.style & wxDEFAULT_DIALOG_STYLE, wxDEFAULT_DIALOG_STYLE);

    // Fatal, because the checks below index packages[0].
    ASSERT_EQ(PackageNames(), std::vector<wxString>{"Package-1"});
    EXPECT_EQ(ListItems(), PackageNames());
    EXPECT_EQ(TestState(Doc()).selectedPackage, 0);
    EXPECT_EQ(frame->m_packageList->GetSelection(), 0);
    EXPECT_EQ(frame->m_groupColourButton->GetBackgroundColour(), TestState(Doc()).packages[0].groupColour);
    EXPECT_EQ(frame->m_markerColourButton->GetBackgroundColour(), TestState(Doc()).packages[0].markerColour);
    EXPECT_EQ(frame->m_dataTypeChoice->GetStringSelection(), "Line");

    // A second package is selected in its turn; the data grid empties for it.
    frame->m_dataGrid->AppendRows(2);
    EXPECT_EQ(AddPackage(), "Package-2");
    EXPECT_EQ(frame->m_packageList->GetSelection(), 1);
    EXPECT_EQ(TestState(Doc()).selectedPackage, 1);
    EXPECT_EQ(frame->m_dataGrid->GetNumberRows(), 0);
}

TEST_F(Digitizer, AddPackageTakesAnyNameAndCancelAddsNothing)
{
    // Passing the address of an empty string types an empty name over the proposal; passing
    // nothing would accept the proposal instead.
    const wxString empty;
    const wxString repeated = "Package-1";
    AddPackage();
    AddPackage(&empty);
    AddPackage(&repeated);
    const wxString ignored = "ignored";
    AddPackage(&ignored, wxID_CANCEL);
    const std::vector<wxString> expected = {"Package-1", "", "Package-1"};
    EXPECT_EQ(PackageNames(), expected);
    EXPECT_EQ(ListItems(), expected);
    // Three packages were added, so index 2 is the last of them: the cancelled fourth dialog
    // neither added a row nor moved the selection.
    EXPECT_EQ(frame->m_packageList->GetSelection(), 2);
}

TEST_F(Digitizer, ProposalsFillTheGaps)
{
    const wxString one = "Package-1", three = "Package-3", lower = "package-1";
    AddPackage(&one);
    AddPackage(&three);
    // With 1 and 3 taken, the lowest free number is offered, not one past the highest.
    EXPECT_EQ(AddPackage(), "Package-2");

    // Deleting Package-1 frees its name again.
    frame->m_packageList->SetSelection(0);
    // The line above moves the selection in the control without sending an event, so the deletion
    // has to follow the list's own selection. The document last selected the package added just
    // before, Package-2.
    DeleteSelected();
    EXPECT_EQ(AddPackage(&lower), "Package-1");
    // A name that differs only in case does not take it.
    EXPECT_EQ(AddPackage(), "Package-1");
    EXPECT_EQ(ListItems(), PackageNames());
}

TEST_F(Digitizer, DeletePackageAsksWithTheListItemsText)
{
    const wxString first = "first", second = "second";
    AddPackage(&first);
    AddPackage(&second);
    // Screen and real points are given the same length, one entry in both, so that the package has
    // a single row to show in the grid.
    TestState(Doc()).packages[1].screenPoints = {wxRealPoint(1, 2)};
    TestState(Doc()).packages[1].realPoints = {wxRealPoint(1, 2)};
    frame->ShowPackageData(1);
    // Moves the choice off its first entry, so that its return to "Line" after the deletion is a
    // visible change.
    frame->m_dataTypeChoice->SetSelection(1);

    // The question names the list item; Cancel changes nothing.
    frame->m_packageList->SetString(1, "shown name");
    // The list text was changed in the control alone while the document still says "second", so
    // the message shows which of the two the question is built from.
    SeenMessage seen;
    wxTEST_DIALOG(Command("Delete Package"), ExpectMessage(seen, wxID_CANCEL));
    EXPECT_EQ(seen.message, "Are you sure to delete shown name?");
    EXPECT_EQ(seen.caption, "Tolvek Digitizer");
    EXPECT_EQ(seen.style & (wxOK | wxCANCEL | wxICON_QUESTION), wxOK | wxCANCEL | wxICON_QUESTION);
    EXPECT_EQ(TestState(Doc()).packages.size(), 2u);
    // The one row shown before the question is still there after Cancel.
    EXPECT_EQ(frame->m_dataGrid->GetNumberRows(), 1);

    DeleteSelected();
    EXPECT_EQ(PackageNames(), std::vector<wxString>{"first"});
    EXPECT_EQ(ListItems(), std::vector<wxString>{"first"});
    // After a deletion no neighbour is selected in its place: the document holds -1, the list
    // wxNOT_FOUND, and the controls fall back to their defaults.
    EXPECT_EQ(TestState(Doc()).selectedPackage, -1);
    EXPECT_EQ(frame->m_packageList->GetSelection(), wxNOT_FOUND);
    EXPECT_EQ(frame->m_dataTypeChoice->GetStringSelection(), "Line");
    EXPECT_EQ(frame->m_polygonTypeChoice->GetStringSelection(), "Open");
    EXPECT_EQ(frame->m_groupColourButton->GetBackgroundColour(), *wxWHITE);
    EXPECT_EQ(frame->m_markerColourButton->GetBackgroundColour(), *wxWHITE);
    EXPECT_EQ(frame->m_dataGrid->GetNumberRows(), 0);

    // Nothing selected in the list: no question (a dialog would fail the test), no change.
    Command("Delete Package");
    EXPECT_EQ(TestState(Doc()).packages.size(), 1u);
}

TEST_F(Digitizer, ExportWithoutPackagesShowsNoDialog)
{
    // The stray-dialog hook fails the test if a dialog appears.
    Command("Export Data");
    SendMenu(frame, FrameTestAccess::toolExportData(*frame)->GetId());
}

TEST_F(Digitizer, ExportAsksForAFileAndWritesTheRealPoints)
{
    AddPackage();
    TestState(Doc()).packages[0].screenPoints = {wxRealPoint(0, 0), wxRealPoint(1, 1)};
    TestState(Doc()).packages[0].realPoints = {wxRealPoint(1, 2.5), wxRealPoint(3.25, -4)};
    const wxString path = dir.File("export.txt");
    {
        // Leaves 3000 bytes in the target, far more than the export writes, so a file that was
        // overwritten without being truncated would show a tail of x. The enclosing block closes
        // the file before the export opens it.
        wxFFile old(path, "wb");
        old.Write(std::string(3000, 'x'));
    }
    ExpectFileDialog answer(path);
    wxTEST_DIALOG(Command("Export Data"), answer);
    EXPECT_EQ(answer.caption, "Save data file");
    EXPECT_EQ(answer.wildcard,
              "text files (*.txt)|*.txt|CSV (*.csv)|*.csv|Wide CSV, one column per package (*.csv)|*.csv");
    EXPECT_EQ(answer.style & (wxFD_SAVE | wxFD_OVERWRITE_PROMPT), wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
    // The package name stands on its own line, then come tab-separated pairs with two decimals, so
    // (3.25, -4) becomes "3.25" and "-4.00", and a blank line ends the package.
    EXPECT_EQ(ReadBytes(path), "Package-1\n1.00\t2.50\n3.25\t-4.00\n\n");

    // Cancelled: the file stays as it is.
    TestState(Doc()).packages[0].realPoints[0] = wxRealPoint(9, 9);
    wxTEST_DIALOG(Command("Export Data"), ExpectFileDialog(wxEmptyString, wxID_CANCEL));
    // The first point was changed to (9, 9) beforehand, so a write despite Cancel would show up as
    // "9.00" in place of "1.00".
    EXPECT_EQ(ReadBytes(path), "Package-1\n1.00\t2.50\n3.25\t-4.00\n\n");
}

// A name typed without an extension gets ".txt"; a name with one is written as typed.
TEST_F(Digitizer, ExportAddsTheTextExtensionOnlyToANameWithout)
{
    AddPackage();
    TestState(Doc()).packages[0].screenPoints = {wxRealPoint(0, 0)};
    TestState(Doc()).packages[0].realPoints = {wxRealPoint(1, 2.5)};
    const struct {
        const char* typed;
        const char* written;
    } cases[] = {{"numbers", "numbers.txt"}, {"table.csv", "table.csv"}, {"data.txt", "data.txt"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        // The type list left at its first entry, text files, whatever the name's extension.
        wxTEST_DIALOG(Command("Export Data"), ExpectFileDialog(dir.File(c.typed), wxID_OK, 0));
        // The contents are the tab form even for table.csv, because the chosen type decides the
        // format and the extension does not.
        EXPECT_EQ(ReadBytes(dir.File(c.written)), "Package-1\n1.00\t2.50\n\n");
    }
    // Also rules out a stray file under the bare name and a doubled extension.
    EXPECT_FALSE(wxFileExists(dir.File("numbers")));
    EXPECT_FALSE(wxFileExists(dir.File("table.csv.txt")));
}

// From picture to exported numbers, through the commands and controls a user works with.
TEST_F(Digitizer, ImportCalibrateAddPickAndExport)
{
    wxTEST_DIALOG(Command("Import Image"), ExpectFileDialog(MakePicture("chart.png", wxBITMAP_TYPE_PNG)));
    ASSERT_TRUE(canvas->GetBitmap().IsOk());

    // Calibrate: image (50, 250) is real (0, 0), image (350, 50) is real (30, 100).
    SeenMessage valid;
    // The clicks belong inside the macro because the second message box comes up while they are
    // being handled. The expectations are met in the order given: first the calibration dialog,
    // then the verdict on the two points.
    wxTEST_DIALOG(
        {
            Command("New Calibration");
            MoveTo(50, 250);
            Release();
            MoveTo(350, 50);
            Release();
        },
        wxExpectDismissableModal<dlgCalibration>(wxID_OK), ExpectMessage(valid, wxID_OK));
    EXPECT_TRUE(valid.message.StartsWith("Two selected calibration points are VALID."));
    EXPECT_EQ(valid.caption, "TolvekDigitizer");
    // Rows are the calibration points in the order clicked; columns 2 and 3 take the real x and y.
    // Row 0 becomes (0, 0) and row 1 becomes (30, 100).
    EditCalibrationCell(0, 2, "0");
    EditCalibrationCell(0, 3, "0");
    EditCalibrationCell(1, 2, "30");
    EditCalibrationCell(1, 3, "100");

    AddPackage();
    wxToggleButton* pickMode = FrameTestAccess::pickModeButton(*frame);
    pickMode->SetValue(true);
    // SetValue alone does not notify the window, so the toggle event is sent as a click would send
    // it.
    SendCommand(pickMode, wxEVT_COMMAND_TOGGLEBUTTON_CLICKED, -1, true);
    ASSERT_TRUE(canvas->IsPickMode());
    MoveTo(50, 250);
    Release();
    MoveTo(200, 150);
    Release();
    MoveTo(350, 100);
    Release();
    // Fatal, so that a lost click is reported here and not as a puzzling difference in the
    // exported text.
    ASSERT_EQ(TestState(Doc()).packages[0].screenPoints.size(), 3u);

    const wxString path = dir.File("curve.txt");
    wxTEST_DIALOG(Command("Export Data"), ExpectFileDialog(path));
    // 300 pixels span 30 in x, or 0.1 a pixel, and 200 pixels span 100 in y, or 0.5 a pixel
    // counted upwards. The pick at (200, 150) gives x = 150 * 0.1 = 15 and y = (250 - 150) * 0.5 =
    // 50; the one at (350, 100) gives 30 and 75.
    EXPECT_EQ(ReadBytes(path), "Package-1\n0.00\t0.00\n15.00\t50.00\n30.00\t75.00\n\n");
}

} // namespace
