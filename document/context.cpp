/*
 * Ties the document to what is built on it and carries files into and out of it. A read goes into
 * local values first and reaches the document in one call at the end, so a file that fails to
 * parse leaves the project untouched. A write takes its data from the document and passes the
 * writer's result back. The extraction session is built on both the document and its turned
 * picture, which exist from construction on.
 */
#include "document/context.h"

#include <wx/filefn.h>
#include <wx/log.h>

#include <utility>

#include "persist/project.h"
#include "persist/textformats.h"

ProjectContext::ProjectContext() : m_doc(new Document), m_turned(new TurnedPicture(*m_doc))
{ }

// Members go in reverse order of declaration: the session, the turned picture, then the document
// both refer to.
ProjectContext::~ProjectContext() = default;

ExtractionSession& ProjectContext::Extraction()
{
    if (!m_extraction)
        m_extraction.reset(new ExtractionSession(*m_doc, *m_turned));
    return *m_extraction;
}

void ProjectContext::ForgetProjectFile()
{
    projectPath.clear();
    projectStamp = FileStamp();
    refusedPath.clear();
    refusedEntries.clear();
}

bool ProjectContext::LoadPicture(const wxString& path)
{
    // A refused or failed picture has been reported; the document keeps what it has.
    wxImage loaded;
    if (!LoadPictureFile(path, loaded))
        return false;
    m_doc->SetPicture(std::move(loaded), path);
    return true;
}

bool ProjectContext::WriteDataFile(const wxString& path) const
{
    return WriteDataFileText(path, m_doc->Packages());
}

bool ProjectContext::WriteCalibrationFile(const wxString& path) const
{
    return WriteTextLines(path, FormatFullCalibrationFile(m_doc->Settings()));
}

bool ProjectContext::SavePicture(const wxString& path) const
{
    const wxImage& picture = m_doc->Picture();
    return !picture.IsOk() || SavePicturePng(picture, path);
}

void ProjectContext::ReadCalibrationFile(const wxString& path)
{
    if (!wxFileExists(path))
        return;
    std::vector<wxString> lines;
    const CalibrationLinesRead lineRead =
        ReadCalibrationLines(path, kCalibrationFileLines + kCalibrationExtraLines, lines);
    if (lineRead == CalibrationLinesRead::TooLong)
        wxLogWarning("\"%s\" is longer than a calibration file can be and was not read.", path);
    if (lineRead != CalibrationLinesRead::Read)
        return;
    // Settings lines missing from a short file keep the current values; the points are always
    // replaced (by the file's, or by the default calibration).
    CalibrationSettings settings = m_doc->Settings();
    // Without a picture the size handed over is wxSize(), 0 by 0.
    const wxImage& picture = m_doc->Picture();
    const CalibrationRead read =
        ApplyFullCalibrationFile(lines, settings, picture.IsOk() ? picture.GetSize() : wxSize());
    // settings is a local copy, so a refusal here leaves the document's own settings as they were,
    // whatever the parser has already filled in.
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

void ProjectContext::ReadDataFile(const wxString& path)
{
    if (!wxFileExists(path))
        return;
    std::vector<DataPackage> packages;
    if (!ReadDataFileText(path, packages))
        return;
    // The document can still refuse too many packages or points; it logs that itself and keeps its
    // own packages.
    m_doc->ReplacePackages(std::move(packages));
}
