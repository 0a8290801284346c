// The canvas's text files and picture entry: data, calibration, export, image.
#include <wx/filefn.h>
#include <wx/mstream.h>
#include <wx/utils.h>

#include <algorithm>
#include <utility>

#include "app/tolvekdigitizerframe.h"
#include "canvas/guipanel.h"
#include "persist/textformats.h"

bool GUIPanel::WriteDataFile(const wxString& path, bool project)
{
    wxBusyCursor busy;  // a million points take a noticeable moment
    return project ? WriteDataFileText(path, m_packages) : WriteExportFileText(path, m_packages, m_decimals);
}

CalibrationSettings GUIPanel::GetCalibrationSettings() const
{
    CalibrationSettings settings;
    settings.angle = m_angle;
    settings.gridMode = static_cast<GridMode>(m_gridMode);
    settings.decimals = m_decimals;
    settings.packageShown = static_cast<PackageShown>(m_packageShown);
    settings.xLog = m_xLog;
    settings.yLog = m_yLog;
    settings.calibScreen = m_calibScreen;
    settings.calibReal = m_calibReal;
    return settings;
}

bool GUIPanel::WriteCalibrationFile(const wxString& path)
{
    return WriteTextLines(path, FormatCalibrationFile(GetCalibrationSettings()));
}

bool GUIPanel::SaveImage(const wxString& path)
{
    if (!m_image.IsOk())
        return true;
    // Without the mask, so that white stays opaque white in the file. The PNG is made in memory
    // and then replaces the file whole, as the text files do.
    wxMemoryOutputStream png;
    m_image.SetMask(false);
    const bool encoded = m_image.SaveFile(png, wxBITMAP_TYPE_PNG);
    m_image.SetMask(true);
    m_image.SetMaskColour(255, 255, 255);
    if (!encoded)
        return false;
    const wxStreamBuffer* buffer = png.GetOutputStreamBuffer();
    return WriteFileBytes(path, buffer->GetBufferStart(), png.GetLength());
}

void GUIPanel::ReadCalibrationFile(const wxString& path)
{
    if (!wxFileExists(path))
        return;
    std::vector<wxString> lines;
    if (!ReadTextLines(path, lines))
        return;

    // Settings lines missing from a short file keep the current values; the points are always
    // replaced (by the file's, or by the default calibration).
    CalibrationSettings settings = GetCalibrationSettings();
    ApplyCalibrationFile(lines, settings);
    m_angle = settings.angle;
    m_gridMode = settings.gridMode;
    m_decimals = settings.decimals;
    m_packageShown = settings.packageShown;
    m_xLog = settings.xLog;
    m_yLog = settings.yLog;
    m_calibScreen = settings.calibScreen;
    m_calibReal = settings.calibReal;

    TolvekDigitizerFrame* frame = GetMainFrame();
    if (frame) {
        // The controls show what the canvas holds; values that no item stands for (only a
        // damaged file has them) show the item that draws the same: no grid, no package.
        frame->m_bitmapAngleSpin->SetValue(static_cast<int>(std::clamp(m_angle, -360.0, 360.0)));
        frame->m_showGridChoice->SetSelection(m_gridMode >= 0 && m_gridMode <= 3 ? m_gridMode : 3);
        frame->m_decimalSpin->SetValue(m_decimals);
        frame->m_gridDecimals = m_decimals;
        frame->m_packageShownChoice->SetSelection(m_packageShown >= 0 && m_packageShown <= 2 ? m_packageShown : 2);
        frame->m_xAxesScaleChoice->SetSelection(m_xLog ? 1 : 0);
        frame->m_yAxesScaleChoice->SetSelection(m_yLog ? 1 : 0);
        frame->RefreshCalibrationGrid();
    }
    Refresh();
}

void GUIPanel::ReadDataFile(const wxString& path)
{
    if (!wxFileExists(path))
        return;
    wxBusyCursor busy;
    std::vector<DataPackage> packages;
    if (!ReadDataFileText(path, packages))
        return;
    m_packages = std::move(packages);

    TolvekDigitizerFrame* frame = GetMainFrame();
    if (frame) {
        wxArrayString names;
        names.reserve(m_packages.size());
        for (const DataPackage& package : m_packages) names.push_back(package.name);
        frame->m_packageList->Clear();
        if (!names.empty())
            frame->m_packageList->Append(names);
    }
    if (!m_packages.empty()) {
        m_selectedPackage = 0;
        if (frame) {
            frame->ShowPackageSettings(0);
            frame->m_packageList->SetSelection(0);
        }
        RecalculateRealPoints();
    }
    // The grid reports this selection back as it reports a user's, so the selected package's
    // point selection becomes its last point. An empty grid has nothing to select.
    if (frame && frame->m_dataGrid->GetNumberRows() > 0)
        frame->m_dataGrid->SelectRow(frame->m_dataGrid->GetNumberRows() - 1);
    Refresh();
}
