// Handlers of the side panel's controls and of the buttons beside the canvas.
#include "app/tolvekdigitizerframe.h"

#include "canvas/guipanel.h"

void TolvekDigitizerFrame::OnBitmapAngle(wxSpinEvent&) {}
void TolvekDigitizerFrame::OnShowGrid(wxCommandEvent&) {}
void TolvekDigitizerFrame::OnXAxesScale(wxCommandEvent&) {}
void TolvekDigitizerFrame::OnYAxesScale(wxCommandEvent&) {}
void TolvekDigitizerFrame::OnDecimal(wxSpinEvent&) {}
void TolvekDigitizerFrame::OnPackageShown(wxCommandEvent&) {}
void TolvekDigitizerFrame::OnCalibrationGridCellChanged(wxGridEvent&) {}
void TolvekDigitizerFrame::OnPackageSelected(wxCommandEvent&) {}
void TolvekDigitizerFrame::OnDataType(wxCommandEvent&) {}
void TolvekDigitizerFrame::OnGroupColour(wxCommandEvent&) {}
void TolvekDigitizerFrame::OnPolygonType(wxCommandEvent&) {}
void TolvekDigitizerFrame::OnMarkerColour(wxCommandEvent&) {}
void TolvekDigitizerFrame::OnDataGridRangeSelect(wxGridRangeSelectEvent&) {}
void TolvekDigitizerFrame::OnDataGridSelectCell(wxGridEvent&) {}
void TolvekDigitizerFrame::OnDataGridKeyDown(wxKeyEvent&) {}
void TolvekDigitizerFrame::OnZoomIn(wxCommandEvent&) {}
void TolvekDigitizerFrame::OnZoomOut(wxCommandEvent&) {}
void TolvekDigitizerFrame::OnPickMode(wxCommandEvent&) {}
