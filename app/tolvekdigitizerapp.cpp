#include "app/tolvekdigitizerapp.h"

#include <wx/image.h>

#include "app/tolvekdigitizerframe.h"

bool TolvekDigitizerApp::OnInit()
{
    wxInitAllImageHandlers();
    TolvekDigitizerFrame* frame = new TolvekDigitizerFrame(nullptr);
    frame->Show(true);
    return true;
}
