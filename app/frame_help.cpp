// Help menu: How To and About.
#include "app/tolvekdigitizerframe.h"

void TolvekDigitizerFrame::OnHowTo(wxCommandEvent&) {}
void TolvekDigitizerFrame::OnAbout(wxCommandEvent&) {}
