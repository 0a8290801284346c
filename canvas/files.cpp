// The canvas's text files and picture entry: data, calibration, image.
#include <wx/filefn.h>
#include <wx/log.h>
#include <wx/utils.h>

#include <utility>

#include "canvas/guipanel.h"
#include "persist/project.h"
#include "persist/textformats.h"

bool GUIPanel::WriteDataFile(const wxString& path)
{
    wxBusyCursor busy;  // a million points take a noticeable moment
    return WriteDataFileText(path, m_doc->Packages());
}

bool GUIPanel::WriteCalibrationFile(const wxString& path)
{
    return WriteTextLines(path, FormatFullCalibrationFile(m_doc->Settings()));
}

bool GUIPanel::SaveImage(const wxString& path)
{
    const wxImage& picture = m_doc->Picture();
    return !picture.IsOk() || SavePicturePng(picture, path);
}

void GUIPanel::ReadCalibrationFile(const wxString& path)
{
    if (!wxFileExists(path))
        return;
    std::vector<wxString> lines;
    const CalibrationLinesRead lineRead = ReadCalibrationLines(path, kCalibrationFileLines + kCalibrationExtraLines, lines);
    if (lineRead == CalibrationLinesRead::TooLong)
        wxLogWarning("\"%s\" is longer than a calibration file can be and was not read.", path);
    if (lineRead != CalibrationLinesRead::Read)
        return;
    // Settings lines missing from a short file keep the current values; the points are always
    // replaced (by the file's, or by the default calibration).
    CalibrationSettings settings = m_doc->Settings();
    const wxImage& picture = m_doc->Picture();
    const CalibrationRead read =
        ApplyFullCalibrationFile(lines, settings, picture.IsOk() ? picture.GetSize() : wxSize());
    if (read.refused != CalibrationFault::None) {
        wxLogWarning("The calibration in \"%s\" was not read. %s", path, DescribeCalibrationFault(read.refused));
        return;
    }
    if (read.extraIgnored)
        wxLogWarning("The lines after the calibration in \"%s\" are damaged or not of this program and were "
                     "ignored.",
                     path);
    m_doc->ApplySettings(settings);
}

void GUIPanel::ReadDataFile(const wxString& path)
{
    if (!wxFileExists(path))
        return;
    wxBusyCursor busy;
    std::vector<DataPackage> packages;
    if (!ReadDataFileText(path, packages))
        return;
    m_doc->ReplacePackages(std::move(packages));
}
