// Builder-style dialogs: each builds and lays out its controls in its constructor and has no
// handler of its own. Callers make them on the stack for one modal run.
#pragma once

#include <functional>
#include <map>
#include <set>

#include <wx/bitmap.h>
#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/grid.h>
#include <wx/radiobox.h>
#include <wx/hyperlink.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/statbmp.h>
#include <wx/statline.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/vlbox.h>

// The calibration guide shown before a new calibration.
class dlgCalibration : public wxDialog
{
protected:
    wxStaticBitmap* m_guideBitmap;
    wxStaticText* m_guideText;
    wxStaticLine* m_staticLine;
    wxStdDialogButtonSizer* m_buttonSizer;
    wxButton* m_okButton;
    wxButton* m_cancelButton;

public:
    dlgCalibration(wxWindow* parent, wxWindowID id = wxID_ANY, const wxString& title = wxEmptyString,
                   const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                   long style = wxCAPTION | wxSTAY_ON_TOP);
};

// The guide shown before an axis calibration: what to click, and whether three points do.
class dlgAxisCalibration : public wxDialog
{
protected:
    wxStaticText* m_guideText;
    wxStdDialogButtonSizer* m_buttonSizer;
    wxButton* m_okButton;
    wxButton* m_cancelButton;

public:
    // 0: four points (X1, X2 on the X axis, Y1, Y2 on the Y axis); 1: three (the origin first).
    wxRadioBox* m_pointsChoice;

    dlgAxisCalibration(wxWindow* parent, wxWindowID id = wxID_ANY, const wxString& title = "Axis Calibration",
                       const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                       long style = wxDEFAULT_DIALOG_STYLE);
};

// The values of the clicked axis points, X1, X2, Y1 and Y2, typed in a small table.
class dlgAxisValues : public wxDialog
{
protected:
    wxStaticText* m_guideText;
    wxStdDialogButtonSizer* m_buttonSizer;
    wxButton* m_okButton;
    wxButton* m_cancelButton;

public:
    // Rows X1, X2, Y1, Y2 (Y1 is the origin with three points); columns Screen X, Screen Y,
    // Value. Only the values are editable.
    wxGrid* m_valuesGrid;

    dlgAxisValues(wxWindow* parent, wxWindowID id = wxID_ANY, const wxString& title = "Axis Calibration Values",
                  const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                  long style = wxDEFAULT_DIALOG_STYLE);
    // The value texts as typed; a cell being edited is taken as it stands.
    wxString ValueText(int row);
};

// Asks for the name of a new data package.
class dlgNewGroup : public wxDialog
{
protected:
    wxStaticText* m_groupNameLabel;
    wxStaticLine* m_staticLine;
    wxStdDialogButtonSizer* m_buttonSizer;
    wxButton* m_okButton;
    wxButton* m_cancelButton;

public:
    wxTextCtrl* m_groupNameText;

    dlgNewGroup(wxWindow* parent, wxWindowID id = wxID_ANY, const wxString& title = "Create New Data Package",
                const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxSize(410, 107),
                long style = wxDEFAULT_DIALOG_STYLE);
};

// The about box.
class dlgAbout : public wxDialog
{
protected:
    wxStaticBitmap* m_iconBitmap;
    wxStaticText* m_titleText;
    wxStaticText* m_descriptionText;
    wxStaticText* m_noticeText;
    wxHyperlinkCtrl* m_webLink;
    wxStaticLine* m_staticLine;
    wxStdDialogButtonSizer* m_buttonSizer;
    wxButton* m_okButton;

public:
    dlgAbout(wxWindow* parent, wxWindowID id = wxID_ANY, const wxString& title = "About Me...",
             const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxSize(578, 306),
             long style = wxCAPTION | wxCLOSE_BOX);
};

// A list of pages, each a thumbnail with its label beside it. Only the rows in view are drawn, and
// a row's thumbnail is asked for the first time the row is drawn and kept once it comes: a
// document of hundreds of thousands of pages opens at once, and a thumbnail slow to make is made
// elsewhere while the list goes on.
class PageThumbnailList : public wxVListBox
{
public:
    // Asks for page i's thumbnail, at most ThumbnailSide() pixels on its longer side; the answer
    // comes with SetThumbnail, at once or later.
    using Requests = std::function<void(size_t)>;
    using Labels = std::function<wxString(size_t)>;

    PageThumbnailList(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                      const wxSize& size = wxDefaultSize);

    // Fills the list with count pages.
    void SetPages(size_t count, Requests requests, Labels labels);
    static int ThumbnailSide() { return 96; }
    // Page i's thumbnail, or when there is none (not ok), the few words shown in its place.
    void SetThumbnail(size_t i, const wxImage& thumbnail, const wxString& note = wxString());
    // Page i's request was dropped unanswered: it is asked for again when its row is drawn next.
    void ForgetRequest(size_t i);
    // How many thumbnails (or notes in their place) came so far.
    size_t ThumbnailsMade() const { return m_made.size(); }
    const wxString& Note(size_t i) const;

protected:
    void OnDrawItem(wxDC& dc, const wxRect& rect, size_t n) const override;
    wxCoord OnMeasureItem(size_t n) const override;

private:
    struct Made {
        wxBitmap bitmap;
        wxString note;
    };
    Requests m_requests;
    Labels m_labels;
    std::map<size_t, Made> m_made;
    mutable std::set<size_t> m_requested;
};

// Asks which page of a document of several pages becomes the picture, and for a PDF at which
// resolution it is rendered. The text under the controls shows the picture's size in pixels, or
// why the choice cannot be taken.
class dlgPicturePage : public wxDialog
{
protected:
    wxStaticText* m_resolutionLabel;
    wxStaticLine* m_staticLine;
    wxStdDialogButtonSizer* m_buttonSizer;
    wxButton* m_cancelButton;

    virtual void OnPageSelected(wxCommandEvent& event) { event.Skip(); }
    // A double click on a page.
    virtual void OnPageActivated(wxCommandEvent& event) { event.Skip(); }
    virtual void OnResolution(wxSpinEvent& event) { event.Skip(); }

public:
    // "Page", and for a TIFF of more pages than are listed, that it has more.
    wxStaticText* m_pageLabel;
    PageThumbnailList* m_pageList;
    // Dots per inch, 72 to 1200; hidden for a picture file whose pages have their own size.
    wxSpinCtrl* m_resolutionSpin;
    wxStaticText* m_sizeText;
    wxButton* m_okButton;

    dlgPicturePage(wxWindow* parent, wxWindowID id = wxID_ANY, const wxString& title = "Import Page",
                   const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxSize(420, 520),
                   long style = wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER);
    ~dlgPicturePage() override;
};
