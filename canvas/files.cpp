// The canvas's text files and picture entry: data, calibration, export, image.
#include "canvas/guipanel.h"

#include "app/tolvekdigitizerframe.h"

void GUIPanel::WriteDataFile(const wxString&, bool) {}
void GUIPanel::WriteCalibrationFile(const wxString&) {}
void GUIPanel::SaveImage(const wxString&) {}
void GUIPanel::ReadCalibrationFile(const wxString&) {}
void GUIPanel::ReadDataFile(const wxString&) {}
