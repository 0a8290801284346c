// The benchmark's own inputs: pictures, packages and projects, made afresh in every run.
#pragma once

#include <vector>

#include <wx/image.h>
#include <wx/string.h>

#include "core/datapackage.h"

class TolvekDigitizerFrame;
class GUIPanel;

// A chart-like picture of width x height: a light background with noise in every channel (so
// that PNG cannot squeeze it to nothing), dark grid lines and a few curves.
wxImage MakeChartPicture(int width, int height, unsigned seed);

// count packages of pointsEach points each, named "Package-<n>", alternating Line and Points,
// every third closed, points as random walks inside the box [0, boxWidth) x [0, boxHeight)
// (image pixels). realPoints are copies of screenPoints (callers recompute them).
std::vector<DataPackage> MakePackages(int count, int pointsEach, double boxWidth, double boxHeight, unsigned seed);

// Puts packages into the canvas as if read from a file: package list, first package selected,
// real points recomputed, the data grid refilled.
void InstallPackages(TolvekDigitizerFrame& frame, const std::vector<DataPackage>& packages);

// The steps of Open Project after its file dialog: unpack into a fresh folder below workDir,
// reset, calibration, picture, packages, repaint; the project path becomes archive.
void OpenProjectFile(TolvekDigitizerFrame& frame, const wxString& archive, const wxString& workDir);

// Save Project to the frame's project path (set to archive first), without a dialog.
void SaveProjectFile(TolvekDigitizerFrame& frame, const wxString& archive);

// Current and peak resident set of this process, in bytes (Linux /proc/self/status).
long long ResidentBytes();
long long PeakResidentBytes();
// Starts a new peak measurement (Linux clear_refs 5); false when the kernel does not allow it.
bool ResetPeakResident();

// Lets pending events, CallAfter and idle handlers run.
void PumpEvents();
