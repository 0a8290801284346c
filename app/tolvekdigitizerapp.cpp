#include "app/tolvekdigitizerapp.h"

#include <new>

#include <wx/image.h>
#include <wx/msgdlg.h>
#include <wx/stdpaths.h>

#include "app/tolvekdigitizerframe.h"
#include "persist/staging.h"

bool TolvekDigitizerApp::OnInit()
{
    RemoveStagingLeftovers(wxStandardPaths::Get().GetTempDir());
    wxInitAllImageHandlers();
    TolvekDigitizerFrame* frame = new TolvekDigitizerFrame(nullptr);
    frame->Show(true);
    return true;
}

bool ReportOutOfMemory()
{
    try {
        throw;
    } catch (const std::bad_alloc&) {
        wxMessageBox("There is not enough memory for this. The project stays as it was.", "Tolvek Digitizer",
                     wxOK | wxICON_ERROR);
        return true;
    } catch (...) {
        return false;
    }
}

bool TolvekDigitizerApp::OnExceptionInMainLoop()
{
    return ReportOutOfMemory() || wxApp::OnExceptionInMainLoop();
}
