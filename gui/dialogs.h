// Builder-style dialogs: each builds and lays out its controls in its constructor and has no
// handler of its own. Callers make them on the stack for one modal run.
#pragma once

#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/hyperlink.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/statline.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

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
