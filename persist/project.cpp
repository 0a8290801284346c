#include "persist/project.h"

#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/mstream.h>

#include "persist/pictureguard.h"
#include "persist/staging.h"
#include "persist/textformats.h"
#include "persist/zip.h"

bool LoadPictureFile(const wxString& path, wxImage& picture)
{
    // A picture too large to hold at every angle, or a damaged one, is refused from its header
    // before the decoder allocates for it.
    const wxString refusal = CheckPictureFile(path);
    if (!refusal.empty()) {
        wxLogError("%s", refusal);
        return false;
    }
    // A failed load may leave the image it loads into emptied, so load into a picture of our own.
    // The library logs the failure in its own words.
    wxImage loaded;
    if (!loaded.LoadFile(path, wxBITMAP_TYPE_ANY, -1) || !loaded.IsOk())
        return false;
    // A picture's own transparent pixels (a GIF keeps them as a mask colour) stay transparent,
    // as a PNG's alpha does: the mask becomes alpha before white takes its place.
    if (loaded.HasMask() && !loaded.HasAlpha())
        loaded.InitAlpha();
    // White pixels of the picture are transparent once shown; the corners that a rotation
    // uncovers take this colour too.
    loaded.SetMaskColour(255, 255, 255);
    picture = loaded;
    return true;
}

bool SavePicturePng(wxImage& picture, const wxString& path)
{
    // The PNG is made in memory and then replaces the file whole, as the text files do.
    wxMemoryOutputStream png;
    const bool masked = picture.HasMask();
    unsigned char r = 255, g = 255, b = 255;
    if (masked) {
        r = picture.GetMaskRed();
        g = picture.GetMaskGreen();
        b = picture.GetMaskBlue();
    }
    picture.SetMask(false);
    const bool encoded = picture.SaveFile(png, wxBITMAP_TYPE_PNG);
    if (masked) {
        picture.SetMask(true);
        picture.SetMaskColour(r, g, b);
    }
    if (!encoded)
        return false;
    const wxStreamBuffer* buffer = png.GetOutputStreamBuffer();
    return WriteFileBytes(path, buffer->GetBufferStart(), png.GetLength());
}

namespace {

// Removes a staging folder with everything in it when it goes out of scope.
struct StagingFolder {
    wxString path;
    ~StagingFolder()
    {
        if (!path.empty())
            wxFileName::Rmdir(path, wxPATH_RMDIR_FULL | wxPATH_RMDIR_RECURSIVE);
    }
};

} // namespace

ProjectRead ReadProjectArchive(const wxString& path, const wxString& tempDir, ProjectFiles& files)
{
    StagingFolder folder{CreateReadStagingFolder(tempDir)};
    if (folder.path.empty())
        return ProjectRead::NoStagingFolder;
    // An archive that did not unpack completely has reported itself; reading what it gave would
    // make a project that a save writes back without what was lost.
    if (!ExtractZipFiles(path, folder.path))
        return ProjectRead::Damaged;

    files = ProjectFiles();
    // The calibration comes first: its angle turns the picture and its points convert the
    // packages' positions. Settings lines missing from a short file keep the defaults.
    const wxString calib = folder.path + "/calib.txt";
    std::vector<wxString> lines;
    if (wxFileExists(calib) && ReadTextLines(calib, lines))
        ApplyCalibrationFile(lines, files.settings);
    const wxString image = folder.path + "/image.png";
    if (wxFileExists(image))
        LoadPictureFile(image, files.picture);
    const wxString data = folder.path + "/data.txt";
    if (wxFileExists(data)) {
        std::vector<DataPackage> packages;
        if (ReadDataFileText(data, packages))
            files.packages = std::move(packages);
    }
    return ProjectRead::Read;
}

bool WriteProjectArchive(const wxString& path, const wxString& tempDir, const std::vector<DataPackage>& packages,
                         const CalibrationSettings& settings, wxImage& picture, wxString* error)
{
    StagingFolder folder{CreateWriteStagingFolder(tempDir)};
    if (folder.path.empty())
        return false;
    // Each step runs only when the one before succeeded: an archive missing a file must never
    // be taken for the project. The archive replaces the file at path whole, or not at all.
    return WriteDataFileText(folder.path + "/data.txt", packages) &&
           WriteTextLines(folder.path + "/calib.txt", FormatCalibrationFile(settings)) &&
           (!picture.IsOk() || SavePicturePng(picture, folder.path + "/image.png")) &&
           WriteZipReplacing(path, folder.path, tempDir, error);
}
