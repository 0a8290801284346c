// Project commands: New, Open, Save, Save As, and the archive they write.
#include "app/tolvekdigitizerframe.h"

#include "canvas/guipanel.h"

void TolvekDigitizerFrame::OnNewProject(wxCommandEvent&)
{
    ResetProject();
    m_canvas->Refresh();
}

void TolvekDigitizerFrame::OnOpenProject(wxCommandEvent&) {}
void TolvekDigitizerFrame::OnSaveProject(wxCommandEvent&) {}
void TolvekDigitizerFrame::OnSaveProjectAs(wxCommandEvent&) {}

bool TolvekDigitizerFrame::WriteProjectArchive(const wxString&)
{
    return false;
}
