/*
 * Builds the calibration, new-group and about dialogs directly and checks their texts, fonts,
 * colours, sizes and button ids, without running them modally. Each test makes its dialog through
 * a probe subclass that opens up the controls, then compares the finished layout with fixed values
 * or with the place of other controls. Nothing is clicked: the Enter behaviour is judged from the
 * default item, the focus and the field's style. The dialogs live on the stack, so they go when
 * their test ends and pass no state on.
 */
#include <wx/settings.h>

#include "gui/dialogs.h"
#include "guitest.h"

namespace {

// The dialogs keep their controls to themselves; the probes let the tests read them.
struct CalibrationProbe : dlgCalibration {
    using dlgCalibration::dlgCalibration;
    using dlgCalibration::m_cancelButton;
    using dlgCalibration::m_guideBitmap;
    using dlgCalibration::m_guideText;
    using dlgCalibration::m_okButton;
};

struct NewGroupProbe : dlgNewGroup {
    using dlgNewGroup::dlgNewGroup;
    using dlgNewGroup::m_groupNameLabel;
};

// No button is published here, so the tests look up OK by its window id or through
// GetDefaultItem().
struct AboutProbe : dlgAbout {
    using dlgAbout::dlgAbout;
    using dlgAbout::m_descriptionText;
    using dlgAbout::m_iconBitmap;
    using dlgAbout::m_noticeText;
    using dlgAbout::m_titleText;
    using dlgAbout::m_webLink;
};

// Wrapping turns the blank at each break into a line end; this undoes that for comparing texts.
wxString Unwrapped(wxString text)
{
    // Line ends that belong to the text become blanks as well, so both sides of a comparison must
    // pass through here.
    text.Replace("\n", " ");
    return text;
}

const char kInstructions[] =
    "To calibrate the coordinate: \n"
    "1. Make sure the imported image is on correctly horizontal position.\n"
    "2. Select 2 points (X1,Y1) and (X2,Y2) that have different X values and Y values as like as above sample "
    "picture. \n"
    "\n"
    "Click OK to continue...";

TEST(CalibrationDialog, ShowsTheGuideAndTheWrappedInstructions)
{
    CalibrationProbe dlg(nullptr, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, wxCAPTION | wxSTAY_ON_TOP);

    EXPECT_EQ(dlg.m_guideBitmap->GetBitmap().GetSize(), wxSize(496, 277));
    EXPECT_EQ(dlg.m_guideBitmap->GetSize(), wxSize(496, 277));

    const wxString label = dlg.m_guideText->GetLabel();
    // Both texts lose their line ends, so this checks the words and leaves the breaks to the
    // checks below.
    EXPECT_EQ(Unwrapped(label), Unwrapped(kInstructions));
    wxClientDC dc(dlg.m_guideText);
    dc.SetFont(dlg.m_guideText->GetFont());
    // The '\0' turns off wxSplit's escape character, so a backslash would stay plain text. No line
    // may be wider than 470 pixels, which keeps the text narrower than the 496-pixel picture.
    for (const wxString& line : wxSplit(label, '\n', '\0')) EXPECT_LE(dc.GetTextExtent(line).x, 470) << line;
    // The source text has 4 line ends of its own, so a fifth can only come from wrapping.
    EXPECT_GT(label.Freq('\n'), 4) << "the long third line is wrapped";

    const wxFont font = dlg.m_guideText->GetFont();
    EXPECT_EQ(font.GetWeight(), wxFONTWEIGHT_BOLD);
    EXPECT_EQ(font.GetStyle(), wxFONTSTYLE_NORMAL);
    EXPECT_EQ(font.GetPointSize(), wxNORMAL_FONT->GetPointSize());
    EXPECT_EQ(dlg.m_guideText->GetForegroundColour(), wxColour(13, 13, 210));

    EXPECT_EQ(dlg.m_okButton->GetId(), wxID_OK);
    EXPECT_EQ(dlg.m_okButton->GetLabel(), wxGetStockLabel(wxID_OK));
    EXPECT_EQ(dlg.m_cancelButton->GetId(), wxID_CANCEL);
}

TEST(CalibrationDialog, HasNoCloseBoxAndFitsItsContents)
{
    const long style = wxCAPTION | wxSTAY_ON_TOP;
    CalibrationProbe dlg(nullptr, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, style);
    // The style is passed without wxCLOSE_BOX, and this shows that the constructor does not add
    // it.
    EXPECT_EQ(dlg.GetWindowStyleFlag() & wxCLOSE_BOX, 0);
    EXPECT_TRUE(dlg.HasFlag(wxSTAY_ON_TOP));

    // Picture, text and buttons decide the size: the client area is what the sizer needs.
    EXPECT_EQ(dlg.GetClientSize(), dlg.GetSizer()->GetMinSize());
    // The picture is 496 by 277, which sets a lower bound in both directions; the height must also
    // hold the text and still leave room below it.
    EXPECT_GE(dlg.GetClientSize().x, 496);
    EXPECT_GT(dlg.GetClientSize().y, 277 + dlg.m_guideText->GetSize().y);
    const wxRect text = dlg.m_guideText->GetRect();
    const wxRect ok = dlg.m_okButton->GetRect();
    // GetBottom() is the last row inside a rectangle: one with top 0 and height 277 gives 276. A
    // text directly under the picture therefore passes.
    EXPECT_GE(text.GetTop(), dlg.m_guideBitmap->GetRect().GetBottom());
    EXPECT_GT(ok.GetTop(), text.GetBottom());
    EXPECT_LE(ok.GetBottom(), dlg.GetClientSize().y);
}

TEST(NewGroupDialog, KeepsTheSizeItsCallerGives)
{
    NewGroupProbe dlg(nullptr, wxID_ANY, "Create New Data Package", wxDefaultPosition, wxSize(410, 107),
                      wxDEFAULT_DIALOG_STYLE);
    EXPECT_EQ(dlg.GetTitle(), "Create New Data Package");
    // GetSize() counts the whole window, so a sizer that fitted the dialog to its contents would
    // show up here.
    EXPECT_EQ(dlg.GetSize(), wxSize(410, 107));
    EXPECT_TRUE(dlg.HasFlag(wxCLOSE_BOX));

    EXPECT_EQ(dlg.m_groupNameLabel->GetLabel(), "Group Name          ");
    EXPECT_EQ(dlg.m_groupNameText->GetValue(), "Package");
    // Asked for 300 pixels; the fixed dialog width may take some of that back, never more.
    EXPECT_EQ(dlg.m_groupNameText->GetMinSize().x, 300);
    EXPECT_LE(dlg.m_groupNameText->GetRect().GetRight(), dlg.GetClientSize().x);
    EXPECT_FALSE(dlg.m_groupNameText->IsMultiLine());
    EXPECT_NE(dlg.FindWindow(wxID_OK), nullptr);
    EXPECT_NE(dlg.FindWindow(wxID_CANCEL), nullptr);

    // Label and field share one row, the buttons sit below it.
    const wxRect label = dlg.m_groupNameLabel->GetRect();
    const wxRect field = dlg.m_groupNameText->GetRect();
    EXPECT_LT(label.GetRight(), field.GetLeft());
    EXPECT_GT(dlg.FindWindow(wxID_OK)->GetRect().GetTop(), field.GetBottom());
}

TEST(AboutDialog, ShowsTitleDescriptionNoticeAndLink)
{
    AboutProbe dlg(nullptr, wxID_ANY, "About Me...", wxDefaultPosition, wxSize(578, 306), wxCAPTION | wxCLOSE_BOX);
    EXPECT_EQ(dlg.GetSize(), wxSize(578, 306));
    EXPECT_TRUE(dlg.HasFlag(wxCLOSE_BOX));
    EXPECT_EQ(dlg.m_iconBitmap->GetBitmap().GetSize(), wxSize(48, 48));

    EXPECT_EQ(dlg.m_titleText->GetLabel(), "Tolvek Digitizer 1.0");
    const wxFont title = dlg.m_titleText->GetFont();
    EXPECT_EQ(title.GetPointSize(), 14);
    EXPECT_EQ(title.GetWeight(), wxFONTWEIGHT_BOLD);
    EXPECT_TRUE(title.GetUnderlined());
    EXPECT_EQ(dlg.m_titleText->GetForegroundColour(), wxColour(72, 35, 248));
    EXPECT_EQ(dlg.m_titleText->GetBackgroundColour(), wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE));

    // Unwrapped first, so the checks hold wherever the width puts the breaks.
    const wxString description = Unwrapped(dlg.m_descriptionText->GetLabel());
    const wxString first = "Tolvek Digitizer is a free software built to help everybody who needs to convert existing "
                           "chart or graph to become digit or number to be used for further calculation.  ";
    EXPECT_TRUE(description.StartsWith(first)) << description;
    EXPECT_TRUE(description.Contains("wxWidgets"));
    EXPECT_EQ(dlg.m_descriptionText->GetFont().GetFaceName(), "Century Schoolbook");
    EXPECT_TRUE(dlg.m_descriptionText->HasFlag(wxALIGN_CENTRE_HORIZONTAL));

    const wxArrayString notice = wxSplit(dlg.m_noticeText->GetLabel(), '\n', '\0');
    // Fatal, because the lines below index both entries.
    ASSERT_EQ(notice.size(), 2u);
    EXPECT_TRUE(notice[0].Contains("MIT licence"));
    EXPECT_TRUE(notice[0].Contains("2026"));
    EXPECT_TRUE(notice[0].Contains("The Tolvek Digitizer developers"));
    EXPECT_EQ(notice[1], "tolvek-digitizer@example.org");
    EXPECT_EQ(dlg.m_noticeText->GetBackgroundColour(), wxColour(157, 149, 196));
    EXPECT_EQ(dlg.m_noticeText->GetFont(), dlg.m_descriptionText->GetFont());

    EXPECT_EQ(dlg.m_webLink->GetLabel(), "www.example.org/tolvek-digitizer");
    EXPECT_EQ(dlg.m_webLink->GetURL(), "https://www.example.org/tolvek-digitizer");

    EXPECT_NE(dlg.FindWindow(wxID_OK), nullptr);
    // FindWindow() gives null for an id that no child has, so this shows there is no Cancel
    // button.
    EXPECT_EQ(dlg.FindWindow(wxID_CANCEL), nullptr);
}

} // namespace

namespace {

// Enter confirms a dialog: OK is the default button, the name field hands Enter on to it, and
// the calibration guide opens with OK focused (a focused Cancel button would take the Enter).
TEST(Dialogs, EnterConfirms)
{
    CalibrationProbe calibration(nullptr);
    ASSERT_NE(calibration.GetDefaultItem(), nullptr);
    EXPECT_EQ(calibration.GetDefaultItem()->GetId(), wxID_OK);
    // Show() and not ShowModal(), which would block in a loop of its own. Focus needs a window on
    // screen, so pending events are let through before it is read.
    calibration.Show();
    Pump();
    wxYield();
    EXPECT_EQ(wxWindow::FindFocus(), calibration.m_okButton);
    calibration.Hide();

    NewGroupProbe newGroup(nullptr);
    ASSERT_NE(newGroup.GetDefaultItem(), nullptr);
    EXPECT_EQ(newGroup.GetDefaultItem()->GetId(), wxID_OK);
    // With this style the field would receive Enter as an event of its own, and the default button
    // would not be pressed.
    EXPECT_FALSE(newGroup.m_groupNameText->HasFlag(wxTE_PROCESS_ENTER));

    AboutProbe about(nullptr);
    ASSERT_NE(about.GetDefaultItem(), nullptr);
    EXPECT_EQ(about.GetDefaultItem()->GetId(), wxID_OK);
}

} // namespace
