#include "gui/dialogs.h"

#include "resources/resources.h"

// TODO(dialogs): the controls of the three dialogs.
dlgCalibration::dlgCalibration(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos,
                               const wxSize& size, long style)
    : wxDialog(parent, id, title, pos, size, style)
{
    m_buttonSizer = new wxStdDialogButtonSizer();
    m_okButton = new wxButton(this, wxID_OK);
    m_buttonSizer->AddButton(m_okButton);
    m_cancelButton = new wxButton(this, wxID_CANCEL);
    m_buttonSizer->AddButton(m_cancelButton);
    m_buttonSizer->Realize();
    wxBoxSizer* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(m_buttonSizer, 1, wxALIGN_CENTER_HORIZONTAL | wxTOP | wxBOTTOM, 5);
    SetSizer(sizer);
    Layout();
    sizer->Fit(this);
    Centre(wxBOTH);
}

dlgNewGroup::dlgNewGroup(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos,
                         const wxSize& size, long style)
    : wxDialog(parent, id, title, pos, size, style)
{
    wxBoxSizer* sizer = new wxBoxSizer(wxVERTICAL);
    m_groupNameText = new wxTextCtrl(this, wxID_ANY, "Package", wxDefaultPosition, wxSize(300, -1), 0);
    sizer->Add(m_groupNameText, 0, wxALL, 5);
    m_buttonSizer = new wxStdDialogButtonSizer();
    m_okButton = new wxButton(this, wxID_OK);
    m_buttonSizer->AddButton(m_okButton);
    m_cancelButton = new wxButton(this, wxID_CANCEL);
    m_buttonSizer->AddButton(m_cancelButton);
    m_buttonSizer->Realize();
    sizer->Add(m_buttonSizer, 0, wxEXPAND | wxBOTTOM, 5);
    SetSizer(sizer);
    Layout();
    Centre(wxBOTH);
}

dlgAbout::dlgAbout(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos, const wxSize& size,
                   long style)
    : wxDialog(parent, id, title, pos, size, style)
{
    wxBoxSizer* sizer = new wxBoxSizer(wxVERTICAL);
    m_buttonSizer = new wxStdDialogButtonSizer();
    m_okButton = new wxButton(this, wxID_OK);
    m_buttonSizer->AddButton(m_okButton);
    m_buttonSizer->Realize();
    sizer->Add(m_buttonSizer, 0, wxALIGN_CENTER_HORIZONTAL | wxBOTTOM, 5);
    SetSizer(sizer);
    Layout();
    Centre(wxBOTH);
}
