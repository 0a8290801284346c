// The open project and everything that belongs to it rather than to a window: the document, the
// picture as shown (turned by the Bitmap Angle), the automatic extraction's session, and what is
// known of the project file (its path, its stamp, the entries an open could not read). The main
// window owns one and hands it to every view (the canvas, the grids, the extraction panel); the
// views keep only how they show it. Nothing here needs a display, so tolvek-batch and the tests
// can hold one too.
#pragma once

#include <memory>
#include <vector>

#include <wx/image.h>
#include <wx/string.h>

#include "document/document.h"
#include "document/extraction.h"
#include "document/turnedpicture.h"
#include "core/filestamp.h"

class ProjectContext
{
public:
    ProjectContext();
    ~ProjectContext();
    ProjectContext(const ProjectContext&) = delete;
    ProjectContext& operator=(const ProjectContext&) = delete;

    Document& Doc() { return *m_doc; }
    const Document& Doc() const { return *m_doc; }
    const TurnedPicture& Turned() const { return *m_turned; }
    // Made at the first call, and from then on a listener of the document after those that
    // listened before: the window asks for it once its own views listen, so that the session
    // has reset itself for a new picture before its views show it.
    ExtractionSession& Extraction();

    // --- The project file ---
    // The project file the window shows, empty for a project not yet saved.
    wxString projectPath;
    // The project file as it was when opened or last saved here, to notice a save from elsewhere.
    FileStamp projectStamp;
    // The file an open read incompletely, and the entries it could not take (ProjectFiles::refused).
    wxString refusedPath;
    std::vector<wxString> refusedEntries;
    // No project file: a new project's state of the above.
    void ForgetProjectFile();

    // --- Files read into and written from the document ---
    // The picture file at path becomes the document's picture (one undoable step); false when it
    // was refused or could not be read (the reason has been logged).
    bool LoadPicture(const wxString& path);
    // The writers replace the file at path whole; false (the old file left as it was and the
    // library's message logged) when it cannot be written.
    // The packages in the project form ("data.txt").
    bool WriteDataFile(const wxString& path) const;
    // The view settings and the calibration ("calib.txt").
    bool WriteCalibrationFile(const wxString& path) const;
    // The picture as loaded, as PNG without its mask; without a picture nothing is written and
    // the result is true.
    bool SavePicture(const wxString& path) const;
    // The readers do nothing when no file is at path; each read is one step of the history.
    // The calibration file sets the view settings and the calibration.
    void ReadCalibrationFile(const wxString& path);
    // Replaces the packages with the file's, recomputes their real points with the current
    // calibration and selects the first package at its last point.
    void ReadDataFile(const wxString& path);

private:
    std::unique_ptr<Document> m_doc;
    std::unique_ptr<TurnedPicture> m_turned;
    std::unique_ptr<ExtractionSession> m_extraction;
};
