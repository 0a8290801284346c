// Digitizing commands: Import Image, New Calibration, Add and Delete Package, Export Data.
#include "app/tolvekdigitizerframe.h"

#include "canvas/guipanel.h"

void TolvekDigitizerFrame::OnImportImage(wxCommandEvent&) {}
void TolvekDigitizerFrame::OnNewCalibration(wxCommandEvent&) {}
void TolvekDigitizerFrame::OnAddPackage(wxCommandEvent&) {}
void TolvekDigitizerFrame::OnDeletePackage(wxCommandEvent&) {}
void TolvekDigitizerFrame::OnExportData(wxCommandEvent&) {}
