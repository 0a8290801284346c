/*
 * Builds the program's small dialogs, creating and laying out their controls and centring them in
 * the constructors, and draws a list of page thumbnails on demand. The dialogs keep the user's
 * input in their controls and act on none of it. In the list, painting drives the work: drawing a
 * row that has no result asks for its thumbnail once, and the answer is stored and repaints the
 * row. The results that came and the requests still open are shared by the list's methods and
 * decide whether a page is asked for. The page dialog holds such a list and passes its events to
 * virtual handlers.
 */
#include "gui/dialogs.h"

#include <wx/dc.h>
#include <wx/font.h>
#include <wx/settings.h>

#include "gui/maker.h"
#include "resources/resources.h"

namespace {

// The instructions under the calibration guide; the blanks at the ends of the first and third
// lines are part of the text as it has always been shown.
const char kCalibrationInstructions[] =
    "To calibrate the coordinate: \n"
    "1. Make sure the imported image is on correctly horizontal position.\n"
    "2. Select 2 points (X1,Y1) and (X2,Y2) that have different X values and Y values as like as above "
    "sample picture. \n"
    "\n"
    "Click OK to continue...";

// The pieces join with nothing between them, so each must carry its own blank at the end. The text
// has no line breaks of its own; dlgAbout wraps it.
const char kDescription[] =
    "Tolvek Digitizer is a free software built to help everybody who needs to convert existing chart or "
    "graph to become digit or number to be used for further calculation.  "
    "It is written in C++ with the wxWidgets 3.2 library, built with GCC and CMake, and its user guide is "
    "compiled with the Free Pascal CHM compiler.";

} // namespace

// The controls are child windows of the dialog and wxWidgets deletes them with it, so the member
// pointers are never deleted here. The same holds for the other dialogs below.
dlgCalibration::dlgCalibration(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos,
                               const wxSize& size, long style)
    : wxDialog(parent, id, title, pos, size, style)
{
    SetSizeHints(wxDefaultSize, wxDefaultSize);
    wxBoxSizer* sizer = new wxBoxSizer(wxVERTICAL);

    m_guideBitmap =
        new wxStaticBitmap(this, wxID_ANY, LoadResourceBitmap("BMP1"), wxDefaultPosition, wxSize(496, 277), 0);
    sizer->Add(m_guideBitmap, 0, wxEXPAND | wxTOP | wxBOTTOM, 5);

    m_guideText = new wxStaticText(this, wxID_ANY, kCalibrationInstructions, wxDefaultPosition, wxDefaultSize, 0);
    // The font first, so that the text is wrapped at 470 pixels of the bold text it shows.
    m_guideText->SetFont(wxFont(wxNORMAL_FONT->GetPointSize(), wxFONTFAMILY_DEFAULT, wxFONTSTYLE_NORMAL,
                                wxFONTWEIGHT_BOLD, false, wxEmptyString));
    m_guideText->SetForegroundColour(wxColour(13, 13, 210));
    m_guideText->Wrap(470);
    sizer->Add(m_guideText, 0, wxALL, 10);

    m_staticLine = new wxStaticLine(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxLI_HORIZONTAL);
    // The flags name no side, so the border of 5 takes no room: a wxSizer applies a border only to
    // the sides given by wxALL, wxTOP and the like.
    sizer->Add(m_staticLine, 0, wxEXPAND, 5);

    m_buttonSizer = new wxStdDialogButtonSizer();
    m_okButton = new wxButton(this, wxID_OK);
    m_okButton->SetDefault(); // Enter confirms, also from the text field
    m_buttonSizer->AddButton(m_okButton);
    m_cancelButton = new wxButton(this, wxID_CANCEL);
    m_buttonSizer->AddButton(m_cancelButton);
    // Realize puts the buttons in the platform's own order and spacing, whatever the order they
    // were added in. It has to follow the last AddButton.
    m_buttonSizer->Realize();
    sizer->Add(m_buttonSizer, 1, wxALIGN_CENTER_HORIZONTAL | wxTOP | wxBOTTOM, 5);

    // Hands the sizer, and the sizers nested in it, to the dialog, which deletes them.
    SetSizer(sizer);
    Layout();
    // Only this dialog takes the size of its contents: the picture, the text and the buttons.
    sizer->Fit(this);
    // Centred only after Fit, since the position depends on the final size.
    Centre(wxBOTH);
    // GTK puts Cancel first in the tab order; the guide opens with OK focused so Enter goes on.
    m_okButton->SetFocus();
}

dlgAxisCalibration::dlgAxisCalibration(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos,
                                       const wxSize& size, long style)
    : wxDialog(parent, id, title, pos, size, style)
{
    wxBoxSizer* sizer = new wxBoxSizer(wxVERTICAL);
    m_guideText = new wxStaticText(
        this, wxID_ANY,
        "Calibrate from points on the chart's own axes; the picture may be turned or sheared.\n"
        "Four points: click X1 and X2 on the X axis (or on a grid line along it), far apart, then Y1 and Y2 "
        "on the Y axis (or on a grid line along it).\n"
        "Three points: click the origin, where the axes meet, then X2 on the X axis, then Y2 on the Y axis.\n"
        "Then type the value of each point. Cancel in the table of values, or Undo, gives the new "
        "calibration up: the calibration in force stays until the new one is complete.",
        wxDefaultPosition, wxDefaultSize, 0);
    m_guideText->Wrap(460);
    sizer->Add(m_guideText, 0, wxALL, 10);
    // The order of the choices is the meaning of the selection: 0 is four points, 1 is three.
    // Swapping them would swap what a reader of m_pointsChoice gets.
    const wxString choices[] = {"Four points: X1, X2 on the X axis, Y1, Y2 on the Y axis",
                                "Three points: the origin, X2 on the X axis, Y2 on the Y axis"};
    // The 2 is the number of entries in choices and has to change with it. One column with
    // wxRA_SPECIFY_COLS puts the choices under each other.
    m_pointsChoice =
        new wxRadioBox(this, wxID_ANY, "Points", wxDefaultPosition, wxDefaultSize, 2, choices, 1, wxRA_SPECIFY_COLS);
    sizer->Add(m_pointsChoice, 0, wxEXPAND | wxLEFT | wxRIGHT, 10);
    m_buttonSizer = new wxStdDialogButtonSizer();
    m_okButton = new wxButton(this, wxID_OK);
    m_okButton->SetDefault();
    m_buttonSizer->AddButton(m_okButton);
    m_cancelButton = new wxButton(this, wxID_CANCEL);
    m_buttonSizer->AddButton(m_cancelButton);
    m_buttonSizer->Realize();
    sizer->Add(m_buttonSizer, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 10);
    // Sets the sizer, sizes the dialog to its contents and makes that the smallest size, so the
    // text has to be wrapped before: unwrapped, its long lines would set the width.
    SetSizerAndFit(sizer);
    Centre(wxBOTH);
    m_okButton->SetFocus();
}

dlgAxisValues::dlgAxisValues(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos,
                             const wxSize& size, long style)
    : wxDialog(parent, id, title, pos, size, style)
{
    wxBoxSizer* sizer = new wxBoxSizer(wxVERTICAL);
    m_guideText = new wxStaticText(this, wxID_ANY,
                                   "Type the value of each point on its axis (a date axis takes dates such as "
                                   "2024-03-05 or 2024-03-05 14:30, in UTC).",
                                   wxDefaultPosition, wxDefaultSize, 0);
    m_guideText->Wrap(360);
    sizer->Add(m_guideText, 0, wxALL, 10);
    m_valuesGrid = new wxGrid(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxBORDER_SUNKEN);
    // The cells have to exist before the labels, colours and read-only marks below can be set on
    // them. They start empty.
    m_valuesGrid->CreateGrid(4, 3, wxGrid::wxGridSelectCells);
    const char* columns[] = {"Screen X", "Screen Y", "Value"};
    for (int col = 0; col < 3; ++col) {
        m_valuesGrid->SetColLabelValue(col, columns[col]);
        // The columns come to 75 + 75 + 170 = 320 pixels, and with the row labels of 50 the table
        // is about 370 wide, close to the 360 at which the guide text wraps.
        m_valuesGrid->SetColSize(col, col == 2 ? 170 : 75);
    }
    const char* rows[] = {"X1", "X2", "Y1", "Y2"};
    for (int row = 0; row < 4; ++row) {
        m_valuesGrid->SetRowLabelValue(row, rows[row]);
        // Only columns 0 and 1, the screen position, are locked and grey; column 2 stays editable
        // and is green to show where to type.
        for (int col = 0; col < 2; ++col) {
            m_valuesGrid->SetReadOnly(row, col);
            m_valuesGrid->SetCellBackgroundColour(row, col, *wxLIGHT_GREY);
        }
        m_valuesGrid->SetCellBackgroundColour(row, 2, *wxGREEN);
    }
    m_valuesGrid->SetRowLabelSize(50);
    m_valuesGrid->EnableDragGridSize(false);
    sizer->Add(m_valuesGrid, 0, wxEXPAND | wxLEFT | wxRIGHT, 10);
    m_buttonSizer = new wxStdDialogButtonSizer();
    m_okButton = new wxButton(this, wxID_OK);
    m_okButton->SetDefault();
    m_buttonSizer->AddButton(m_okButton);
    m_cancelButton = new wxButton(this, wxID_CANCEL);
    m_buttonSizer->AddButton(m_cancelButton);
    m_buttonSizer->Realize();
    sizer->Add(m_buttonSizer, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 10);
    SetSizerAndFit(sizer);
    Centre(wxBOTH);
}

// Takes a row from 0 to 3, in the order X1, X2, Y1, Y2, and returns the text of its value column
// unparsed, so an untouched cell gives an empty string.
wxString dlgAxisValues::ValueText(int row)
{
    // A cell's editor holds its text apart from the table until editing ends. Without this, a
    // value typed last and confirmed while its editor is still open would be read as the old one.
    // Saving leaves the editor open, so calls for several rows in turn are fine.
    if (m_valuesGrid->IsCellEditControlShown())
        m_valuesGrid->SaveEditControlValue();
    return m_valuesGrid->GetCellValue(row, 2);
}

dlgNewGroup::dlgNewGroup(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos, const wxSize& size,
                         long style)
    : wxDialog(parent, id, title, pos, size, style)
{
    SetSizeHints(wxDefaultSize, wxDefaultSize);
    wxBoxSizer* sizer = new wxBoxSizer(wxVERTICAL);

    wxBoxSizer* row = new wxBoxSizer(wxHORIZONTAL);
    m_groupNameLabel = new wxStaticText(this, wxID_ANY, "Group Name          ", wxDefaultPosition, wxDefaultSize, 0);
    m_groupNameLabel->Wrap(-1);
    row->Add(m_groupNameLabel, 0, wxALL | wxALIGN_CENTER_VERTICAL, 5);
    m_groupNameText = new wxTextCtrl(this, wxID_ANY, "Package", wxDefaultPosition, wxSize(300, -1), 0);
    // The length a data file keeps of a name.
    m_groupNameText->SetMaxLength(1000);
    row->Add(m_groupNameText, 0, wxALL, 5);
    sizer->Add(row, 0, wxEXPAND, 5);

    // An empty stretch that takes the spare height, which keeps the line and the buttons at the
    // bottom of the dialog's fixed size.
    sizer->Add(0, 0, 1, wxEXPAND, 5);

    m_staticLine = new wxStaticLine(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxLI_HORIZONTAL);
    sizer->Add(m_staticLine, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 5);

    m_buttonSizer = new wxStdDialogButtonSizer();
    m_okButton = new wxButton(this, wxID_OK);
    m_okButton->SetDefault(); // Enter confirms, also from the text field
    m_buttonSizer->AddButton(m_okButton);
    m_cancelButton = new wxButton(this, wxID_CANCEL);
    m_buttonSizer->AddButton(m_cancelButton);
    m_buttonSizer->Realize();
    sizer->Add(m_buttonSizer, 0, wxEXPAND | wxBOTTOM, 5);

    SetSizer(sizer);
    // Keeps the size the caller passes (410 x 107), whatever the contents would need.
    Layout();
    Centre(wxBOTH);
}

// Like dlgNewGroup, keeps the size it is given instead of fitting its contents. Longer texts
// therefore need a larger default size in the header, or the lower controls run out of room.
dlgAbout::dlgAbout(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos, const wxSize& size,
                   long style)
    : wxDialog(parent, id, title, pos, size, style)
{
    SetSizeHints(wxDefaultSize, wxDefaultSize);
    wxBoxSizer* sizer = new wxBoxSizer(wxVERTICAL);

    m_iconBitmap = new wxStaticBitmap(this, wxID_ANY, LoadResourceBitmap("aaaa"), wxDefaultPosition, wxDefaultSize, 0);
    sizer->Add(m_iconBitmap, 0, wxALL | wxALIGN_CENTER_HORIZONTAL, 5);

    m_titleText =
        new wxStaticText(this, wxID_ANY, "Tolvek Digitizer 1.0", wxDefaultPosition, wxDefaultSize, wxALIGN_CENTRE);
    // A width of -1 means no wrapping, so unlike Wrap(500) below it does not matter that the font
    // is set afterwards.
    m_titleText->Wrap(-1);
    m_titleText->SetFont(wxFont(14, wxFONTFAMILY_DEFAULT, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_BOLD, true, wxEmptyString));
    m_titleText->SetForegroundColour(wxColour(72, 35, 248));
    m_titleText->SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE));
    sizer->Add(m_titleText, 0, wxALIGN_CENTER_HORIZONTAL | wxBOTTOM, 5);

    const wxFont textFont(wxNORMAL_FONT->GetPointSize(), wxFONTFAMILY_DEFAULT, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL,
                          false, "Century Schoolbook");

    m_descriptionText =
        new wxStaticText(this, wxID_ANY, kDescription, wxDefaultPosition, wxDefaultSize, wxALIGN_CENTRE);
    m_descriptionText->SetFont(textFont);
    // The lines are broken by measuring the text in its current font, so textFont has to be set
    // first. 500 pixels leave a margin within the default width of 578.
    m_descriptionText->Wrap(500);
    sizer->Add(m_descriptionText, 0, wxALL | wxALIGN_CENTER_HORIZONTAL, 5);

    const wxString notice = wxString::Format("Free software under the MIT licence, (c) %s %s\n%s", maker::kYear,
                                             maker::kName, maker::kEmail);
    m_noticeText =
        new wxStaticText(this, wxID_ANY, notice, wxDefaultPosition, wxDefaultSize, wxALIGN_CENTRE | wxBORDER_THEME);
    m_noticeText->Wrap(-1);
    m_noticeText->SetFont(textFont);
    m_noticeText->SetBackgroundColour(wxColour(157, 149, 196));
    sizer->Add(m_noticeText, 0, wxALL | wxALIGN_CENTER_HORIZONTAL, 5);

    // The two strings differ in use: the first is the text shown, the second is what a click
    // opens.
    m_webLink = new wxHyperlinkCtrl(this, wxID_ANY, maker::kWebAddress, maker::kWebUrl, wxDefaultPosition,
                                    wxDefaultSize, wxHL_DEFAULT_STYLE);
    sizer->Add(m_webLink, 0, wxALIGN_CENTER_HORIZONTAL | wxLEFT | wxRIGHT | wxBOTTOM, 5);

    m_staticLine = new wxStaticLine(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxLI_HORIZONTAL);
    sizer->Add(m_staticLine, 0, wxEXPAND | wxTOP | wxBOTTOM, 5);

    m_buttonSizer = new wxStdDialogButtonSizer();
    // The only button. With no Cancel in the dialog, wxWidgets lets Escape and the close box act
    // as OK.
    m_okButton = new wxButton(this, wxID_OK);
    m_okButton->SetDefault(); // Enter confirms, also from the text field
    m_buttonSizer->AddButton(m_okButton);
    m_buttonSizer->Realize();
    sizer->Add(m_buttonSizer, 0, wxALIGN_CENTER_VERTICAL | wxALIGN_CENTER_HORIZONTAL | wxBOTTOM, 5);

    SetSizer(sizer);
    Layout();
    Centre(wxBOTH);
}

PageThumbnailList::PageThumbnailList(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size)
    : wxVListBox(parent, id, pos, size, wxBORDER_THEME)
{ }

// Starts the list afresh and may be called again for another document. Results and open requests
// are kept by page index alone, so both are dropped here, and an answer given later has to belong
// to the pages now set. Either function may be empty: no thumbnails are then asked for, or the
// rows are labelled "Page 1", "Page 2" and so on.
void PageThumbnailList::SetPages(size_t count, Requests requests, Labels labels)
{
    m_requests = std::move(requests);
    m_labels = std::move(labels);
    m_made.clear();
    m_requested.clear();
    SetItemCount(count);
    Refresh();
}

// Stores the answer for page i, replacing an earlier one, and closes its request. An image that is
// not ok is stored too, as an empty bitmap with the note, so the page counts as made and is not
// asked for again until SetPages. The index is not checked against the number of pages.
void PageThumbnailList::SetThumbnail(size_t i, const wxImage& thumbnail, const wxString& note)
{
    m_made[i] = Made{thumbnail.IsOk() ? wxBitmap(thumbnail) : wxBitmap(), note};
    m_requested.erase(i);
    RefreshRow(i);
}

// Leaves the row unpainted, so the new request waits for the next paint. A page that already has
// its result is not asked for again, since OnDrawItem looks at m_made first.
void PageThumbnailList::ForgetRequest(size_t i)
{
    m_requested.erase(i);
}

const wxString& PageThumbnailList::Note(size_t i) const
{
    // The function returns a reference, so the empty answer has to outlive the call. A reference
    // to a stored note holds until SetPages clears the results.
    static const wxString none;
    const auto found = m_made.find(i);
    return found == m_made.end() ? none : found->second.note;
}

wxCoord PageThumbnailList::OnMeasureItem(size_t) const
{
    // 96 + 8 = 104 pixels for each row: the thumbnail's square and the 4 pixels OnDrawItem leaves
    // above and below it.
    return ThumbnailSide() + 8;
}

void PageThumbnailList::OnDrawItem(wxDC& dc, const wxRect& rect, size_t n) const
{
    const auto found = m_made.find(n);
    // The page is marked as requested before the call, so that repaints while the answer is
    // awaited do not ask again, and an answer given within the call can clear the mark. In that
    // case found still says there is no result: this pass draws only the label, and the repaint
    // from SetThumbnail shows the picture.
    if (found == m_made.end() && m_requests && m_requested.insert(n).second)
        m_requests(n);
    const int side = ThumbnailSide();
    const wxRect box(rect.x + 4, rect.y + 4, side, side);
    const wxColour text =
        wxSystemSettings::GetColour(IsSelected(n) ? wxSYS_COLOUR_HIGHLIGHTTEXT : wxSYS_COLOUR_LISTBOXTEXT);
    dc.SetTextForeground(text);
    // A page still waiting for its answer matches neither branch, and its square stays empty.
    if (found != m_made.end() && found->second.bitmap.IsOk()) {
        const wxBitmap& bitmap = found->second.bitmap;
        // Centred without scaling. For a row at (0, 104) the square starts at (4, 108), and a
        // bitmap of 96 x 64 is drawn at (4, 124), 16 pixels lower.
        dc.DrawBitmap(bitmap, box.x + (side - bitmap.GetWidth()) / 2, box.y + (side - bitmap.GetHeight()) / 2);
    } else if (found != m_made.end() && !found->second.note.empty()) {
        dc.DrawLabel(found->second.note, box, wxALIGN_CENTER);
    }
    const wxString label = m_labels ? m_labels(n) : wxString::Format("Page %zu", n + 1);
    // GetRight is the last pixel inside the square. With a row from 0 of width 300 that is 99, so
    // the label starts at 111 and is 300 - 96 - 16 = 188 wide, ending just inside the row.
    dc.DrawLabel(label, wxRect(box.GetRight() + 12, rect.y, rect.width - side - 16, rect.height),
                 wxALIGN_LEFT | wxALIGN_CENTER_VERTICAL);
}

dlgPicturePage::dlgPicturePage(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos,
                               const wxSize& size, long style)
    : wxDialog(parent, id, title, pos, size, style)
{
    SetSizeHints(wxSize(320, 360), wxDefaultSize);
    wxBoxSizer* sizer = new wxBoxSizer(wxVERTICAL);

    m_pageLabel = new wxStaticText(this, wxID_ANY, "Page", wxDefaultPosition, wxDefaultSize, 0);
    sizer->Add(m_pageLabel, 0, wxLEFT | wxRIGHT | wxTOP, 10);
    m_pageList = new PageThumbnailList(this, wxID_ANY);
    // The one item with a share of the spare height, so enlarging the dialog shows more pages.
    sizer->Add(m_pageList, 1, wxEXPAND | wxALL, 10);

    wxBoxSizer* row = new wxBoxSizer(wxHORIZONTAL);
    m_resolutionLabel = new wxStaticText(this, wxID_ANY, "Resolution (dpi)", wxDefaultPosition, wxDefaultSize, 0);
    row->Add(m_resolutionLabel, 0, wxALL | wxALIGN_CENTER_VERTICAL, 5);
    m_resolutionSpin =
        new wxSpinCtrl(this, wxID_ANY, "300", wxDefaultPosition, wxSize(110, -1), wxSP_ARROW_KEYS, 72, 1200, 300);
    row->Add(m_resolutionSpin, 0, wxALL, 5);
    sizer->Add(row, 0, wxLEFT | wxRIGHT, 5);

    m_sizeText = new wxStaticText(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxSize(-1, 48), 0);
    sizer->Add(m_sizeText, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 10);

    m_staticLine = new wxStaticLine(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxLI_HORIZONTAL);
    sizer->Add(m_staticLine, 0, wxEXPAND | wxLEFT | wxRIGHT, 5);

    m_buttonSizer = new wxStdDialogButtonSizer();
    m_okButton = new wxButton(this, wxID_OK);
    m_okButton->SetDefault();
    m_buttonSizer->AddButton(m_okButton);
    m_cancelButton = new wxButton(this, wxID_CANCEL);
    m_buttonSizer->AddButton(m_cancelButton);
    m_buttonSizer->Realize();
    sizer->Add(m_buttonSizer, 0, wxEXPAND | wxTOP | wxBOTTOM, 5);

    SetSizer(sizer);
    Layout();
    Centre(wxBOTH);

    // The handlers are virtual, so a derived class only overrides them and connects nothing
    // itself. The last argument makes the dialog, not the control, the object they are called on.
    m_pageList->Connect(wxEVT_LISTBOX, wxCommandEventHandler(dlgPicturePage::OnPageSelected), nullptr, this);
    m_pageList->Connect(wxEVT_LISTBOX_DCLICK, wxCommandEventHandler(dlgPicturePage::OnPageActivated), nullptr, this);
    m_resolutionSpin->Connect(wxEVT_SPINCTRL, wxSpinEventHandler(dlgPicturePage::OnResolution), nullptr, this);
}

dlgPicturePage::~dlgPicturePage()
{
    // The controls outlive this destructor, as the base class deletes them later; an event they
    // sent in between would reach a dialog already partly destroyed. Each call has to repeat the
    // event type, handler and object of its Connect, or nothing is removed.
    m_pageList->Disconnect(wxEVT_LISTBOX, wxCommandEventHandler(dlgPicturePage::OnPageSelected), nullptr, this);
    m_pageList->Disconnect(wxEVT_LISTBOX_DCLICK, wxCommandEventHandler(dlgPicturePage::OnPageActivated), nullptr, this);
    m_resolutionSpin->Disconnect(wxEVT_SPINCTRL, wxSpinEventHandler(dlgPicturePage::OnResolution), nullptr, this);
}
