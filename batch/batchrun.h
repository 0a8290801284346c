// What tolvek-batch does, free of any window: a project's export, and a template project's
// calibration applied to many pictures of the same layout. The command line (batch/main.cpp)
// only reads its arguments and calls these.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include <wx/gdicmn.h>
#include <wx/string.h>

#include "persist/exportformats.h"
#include "persist/project.h"

// Why a project read with entries refused (ProjectFiles::refused) is not used: "the project's
// entry "data.txt" could not be read".
wxString RefusedEntriesText(const std::vector<wxString>& entries);

// The packages of the project at path with their real points as the program computes them (the
// calibration applied to the stored picture positions), and its settings. False, with the
// reason in *error, when the archive cannot be read or any entry of it was refused (each
// refusal has logged its own reason).
bool ReadProjectForExport(const wxString& path, std::vector<DataPackage>& packages, CalibrationSettings& settings,
                          wxString* error);

// What of the template goes over to every picture: its calibration and view settings, and
// its packages as empty packages with their names and looks. Plain values only (no shared
// library objects), so that every worker thread builds its own project from it.
struct BatchTemplate {
    CalibrationSettings settings;
    struct Look {
        wxString name;
        DataType dataType;
        PolygonType polygonType;
        unsigned long groupColour; // wxColour::GetRGBA
        unsigned long markerColour;
    };
    std::vector<Look> packages;
    bool hasPicture = false;
    wxSize pictureSize; // the template's picture
    wxSize rotatedSize; // that picture turned by the template's angle (what its points measure)
};
BatchTemplate MakeBatchTemplate(const ProjectFiles& project);

// The project for one picture: the template's settings and empty packages, picture as its
// picture. A picture of another size than the template's is refused (false, *error says why)
// unless scale is set; then the calibration's picture positions are scaled by the ratio of the
// turned sizes, axis by axis. A template without a picture takes any size, and cannot scale.
bool MakeProjectFromTemplate(const BatchTemplate& tmpl, const wxImage& picture, bool scale, ProjectFiles& project,
                             wxString* error);

struct ApplyOptions {
    wxString outDir;
    wxString tempDir; // staging folders for the archives
    int jobs = 1;     // pictures processed at once
    bool scale = false;
    bool overwrite = false; // an existing NAME.tdp or NAME.csv is replaced instead of kept
    wxString templatePath;  // the template's file, which no output may replace
};

struct PictureOutcome {
    wxString picture; // the path given
    // Written: both files are written. Failed: nothing of it is (message says why). Kept: its
    // files, or one of them, existed and were kept (listed in kept); nothing was written.
    enum Result { Written, Failed, Kept } result = Failed;
    wxString message;
    std::vector<wxString> kept;
};

// The output names of pictures: each file name without its extension. A name that an earlier
// picture already has (exactly) is empty, and that picture is refused.
std::vector<wxString> OutputNames(const std::vector<wxString>& pictures);

// For every picture: loads it as Import Image does, makes its project from the template, writes
// outDir/NAME.tdp and outDir/NAME.csv (the CSV form of its packages). Pictures are independent
// and run options.jobs at a time; progress(done, total) is called on the calling thread after
// each one. The outcomes are in the order of pictures.
//
// An output that is the template's file or one of the pictures (the same file however it is
// named: through links, "./" or another case on a file system that ignores case) fails the
// picture. A picture whose NAME.tdp or NAME.csv exists is kept as it is unless
// options.overwrite is set; it is not even read.
std::vector<PictureOutcome> ApplyTemplate(const BatchTemplate& tmpl, const std::vector<wxString>& pictures,
                                          const ApplyOptions& options,
                                          const std::function<void(size_t, size_t)>& progress);
