#include "persist/project.h"

#include <csetjmp>
#include <vector>

#include <png.h>
#include <zlib.h>

#include <sys/stat.h>

#include <wx/file.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/mstream.h>

#include "persist/inputfile.h"
#include "persist/pictureguard.h"
#include "persist/pnm.h"
#include "persist/staging.h"
#include "persist/textformats.h"
#include "persist/webp.h"
#include "persist/zip.h"

namespace {

void PngReadError(png_structp png, png_const_charp)
{
    png_longjmp(png, 1);
}

void PngReadWarning(png_structp, png_const_charp)
{ }

// An 8-bit RGB PNG without transparency, the kind a scan or a saved project holds, decoded by
// libpng straight into the picture's pixels. Any other kind, and a file libpng finds damaged,
// gives false and is left to the image library, which reads every kind.
bool LoadPlainPng(const wxString& path, wxImage& picture)
{
    FILE* file = std::fopen(path.fn_str(), "rb");
    if (!file)
        return false;
    unsigned char signature[8];
    if (std::fread(signature, 1, 8, file) != 8 || png_sig_cmp(signature, 0, 8) != 0) {
        std::fclose(file);
        return false;
    }
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, PngReadError, PngReadWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        std::fclose(file);
        return false;
    }
    wxImage image;
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        std::fclose(file);
        return false;
    }
    png_init_io(png, file);
    png_set_sig_bytes(png, 8);
    png_read_info(png, info);
    png_uint_32 width = 0, height = 0;
    int depth = 0, colour = 0, interlace = 0;
    png_get_IHDR(png, info, &width, &height, &depth, &colour, &interlace, nullptr, nullptr);
    const bool plain = depth == 8 && colour == PNG_COLOR_TYPE_RGB && interlace == PNG_INTERLACE_NONE &&
                       !png_get_valid(png, info, PNG_INFO_tRNS) && width > 0 && height > 0;
    if (plain)
        image.Create(static_cast<int>(width), static_cast<int>(height), false);
    if (!plain || !image.IsOk()) {
        png_destroy_read_struct(&png, &info, nullptr);
        std::fclose(file);
        return false;
    }
    unsigned char* data = image.GetData();
    for (png_uint_32 y = 0; y < height; ++y) png_read_row(png, data + static_cast<size_t>(y) * width * 3, nullptr);
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(file);
    picture = image;
    return true;
}

} // namespace

namespace {

// The file's bytes, or false when it cannot be read whole.
bool ReadWholeFile(const wxString& path, std::vector<unsigned char>& bytes)
{
    wxFile file;
    if (!file.Open(path))
        return false;
    const wxFileOffset length = file.Length();
    if (length < 0)
        return false;
    bytes.resize(static_cast<size_t>(length));
    return length == 0 || file.Read(bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
}

// A decoded picture as Import Image keeps it.
void FinishPicture(wxImage& loaded, wxImage& picture)
{
    // A picture's own transparent pixels (a GIF keeps them as a mask colour) stay transparent,
    // as a PNG's alpha does: the mask becomes alpha before white takes its place.
    if (loaded.HasMask() && !loaded.HasAlpha())
        loaded.InitAlpha();
    // White pixels of the picture are transparent once shown; the corners that a rotation
    // uncovers take this colour too.
    loaded.SetMaskColour(255, 255, 255);
    picture = loaded;
}

} // namespace

bool LoadPictureFile(const wxString& path, wxImage& picture, unsigned page)
{
    // A pipe or a device is never opened: reading one may wait or go on for ever.
    const wxString notAFile = CheckInputFile(path);
    if (!notAFile.empty()) {
        wxLogError("%s", notAFile);
        return false;
    }
    // A picture too large to hold at every angle, or a damaged one, is refused from its header
    // before the decoder allocates for it.
    const wxString refusal = CheckPictureFile(path, PictureLimits(), page);
    if (!refusal.empty()) {
        wxLogError("%s", refusal);
        return false;
    }
    // A failed load may leave the image it loads into emptied, so load into a picture of our own.
    // The library logs the failure in its own words.
    wxImage loaded;
    unsigned char head[12];
    size_t headSize = 0;
    {
        wxLogNull quiet;
        wxFile file;
        if (file.Open(path)) {
            const ssize_t got = file.Read(head, sizeof head);
            headSize = got > 0 ? static_cast<size_t>(got) : 0;
        }
    }
    if (IsWebpData(head, headSize) || IsPnmData(head, headSize)) {
        std::vector<unsigned char> bytes;
        const bool webp = IsWebpData(head, headSize);
        if (!ReadWholeFile(path, bytes) ||
            !(webp ? DecodeWebp(bytes.data(), bytes.size(), loaded) : DecodePnm(bytes.data(), bytes.size(), loaded))) {
            wxLogError("The picture '%s' could not be decoded.", wxFileName(path).GetFullName());
            return false;
        }
    } else if (page > 0) {
        // A later page of a TIFF.
        if (!loaded.LoadFile(path, wxBITMAP_TYPE_TIFF, static_cast<int>(page)) || !loaded.IsOk())
            return false;
    } else if (!LoadPlainPng(path, loaded) && (!loaded.LoadFile(path, wxBITMAP_TYPE_ANY, -1) || !loaded.IsOk())) {
        return false;
    }
    FinishPicture(loaded, picture);
    return true;
}

bool LoadPictureData(const unsigned char* data, size_t size, const wxString& name, wxImage& picture)
{
    {
        wxMemoryInputStream in(data, size);
        const wxString refusal = CheckPicture(in, name);
        if (!refusal.empty()) {
            wxLogError("%s", refusal);
            return false;
        }
    }
    wxImage loaded;
    if (IsWebpData(data, size) || IsPnmData(data, size)) {
        if (!(IsWebpData(data, size) ? DecodeWebp(data, size, loaded) : DecodePnm(data, size, loaded))) {
            wxLogError("The picture '%s' could not be decoded.", name);
            return false;
        }
    } else {
        wxMemoryInputStream in(data, size);
        if (!loaded.LoadFile(in, wxBITMAP_TYPE_ANY, -1) || !loaded.IsOk())
            return false;
    }
    FinishPicture(loaded, picture);
    return true;
}

namespace {

// libpng's errors end the encoding through longjmp; its warnings are not the user's business.
void PngError(png_structp png, png_const_charp)
{
    png_longjmp(png, 1);
}

void PngWarning(png_structp, png_const_charp)
{ }

void PngWrite(png_structp png, png_bytep data, png_size_t length)
{
    std::vector<unsigned char>* out = static_cast<std::vector<unsigned char>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

void PngFlush(png_structp)
{ }

// The picture's pixels (and alpha, where it has one) as an 8-bit PNG in memory, encoded for
// speed: no row filter and zlib's run-length strategy. On a scan, with its long runs of paper
// and ink, this gives about the file size of the library's default settings in a tenth of the
// time (measured: 24 MP in 0.55 s against 5.4 s, 37 MB against 39 MB).
bool EncodePng(const wxImage& picture, std::vector<unsigned char>& out)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, PngError, PngWarning);
    if (!png)
        return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    const int width = picture.GetWidth(), height = picture.GetHeight();
    const bool alpha = picture.HasAlpha();
    std::vector<unsigned char> row(alpha ? static_cast<size_t>(width) * 4 : 0);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    out.clear();
    out.reserve(static_cast<size_t>(width) * height);
    png_set_write_fn(png, &out, PngWrite, PngFlush);
    png_set_IHDR(png, info, width, height, 8, alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level(png, 1);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    png_set_compression_strategy(png, Z_RLE);
    png_write_info(png, info);
    const unsigned char* rgb = picture.GetData();
    const unsigned char* a = alpha ? picture.GetAlpha() : nullptr;
    for (int y = 0; y < height; ++y) {
        const unsigned char* line = rgb + static_cast<size_t>(y) * width * 3;
        if (alpha) {
            const unsigned char* lineAlpha = a + static_cast<size_t>(y) * width;
            for (int x = 0; x < width; ++x) {
                row[4 * x] = line[3 * x];
                row[4 * x + 1] = line[3 * x + 1];
                row[4 * x + 2] = line[3 * x + 2];
                row[4 * x + 3] = lineAlpha[x];
            }
            png_write_row(png, row.data());
        } else {
            png_write_row(png, const_cast<png_bytep>(line));
        }
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

} // namespace

bool SavePicturePng(const wxImage& picture, const wxString& path)
{
    // Without the mask, so that white stays opaque white in the file: the pixels are written as
    // they are. The PNG is made in memory and then replaces the file whole, as the text files do.
    std::vector<unsigned char> png;
    if (!picture.IsOk() || !EncodePng(picture, png))
        return false;
    return WriteFileBytes(path, png.data(), png.size());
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

// The calibration entries of the unpacked project in folder, read into files.settings (its
// picture already read): the angle turns the picture and the points convert the packages'
// positions. Settings lines missing from a short calib.txt keep the defaults. An entry longer
// than its form, or refused by ApplyCalibrationLines, is passed over with a message naming it:
// without calib.txt the defaults stand, without calibex.txt calib.txt's two-point calibration.
void ReadProjectCalibration(const wxString& folder, ProjectFiles& files)
{
    const wxString calib = folder + "/calib.txt";
    std::vector<wxString> lines;
    const CalibrationLinesRead calibRead =
        wxFileExists(calib) ? ReadCalibrationLines(calib, kCalibrationFileLines, lines) : CalibrationLinesRead::Read;
    if (calibRead != CalibrationLinesRead::Read)
        files.refused.push_back("calib.txt");
    if (calibRead == CalibrationLinesRead::TooLong)
        wxLogWarning("The entry \"calib.txt\" of the project is longer than a calibration can be and was ignored; "
                     "the default calibration and view settings are used.");
    const wxString extra = folder + "/" + kCalibrationExtraEntry;
    std::vector<wxString> extraLines;
    const bool hasExtra = wxFileExists(extra);
    const CalibrationLinesRead extraRead =
        hasExtra ? ReadCalibrationLines(extra, kCalibrationExtraLines, extraLines) : CalibrationLinesRead::Read;
    if (extraRead == CalibrationLinesRead::TooLong)
        wxLogWarning("The entry \"%s\" of the project is longer than its settings can be and was ignored; the "
                     "calibration of \"calib.txt\" is used.",
                     kCalibrationExtraEntry);
    const CalibrationRead read =
        ApplyCalibrationLines(lines, hasExtra && extraRead != CalibrationLinesRead::TooLong ? &extraLines : nullptr,
                              files.settings, files.picture.IsOk() ? files.picture.GetSize() : wxSize());
    // A damaged or foreign calibex.txt is passed over: the two-point calibration of calib.txt stands.
    if (read.extraIgnored)
        wxLogWarning("The entry \"%s\" of the project is damaged or not of this program and was ignored; the "
                     "calibration of \"calib.txt\" is used.",
                     kCalibrationExtraEntry);
    if (extraRead != CalibrationLinesRead::Read || read.extraIgnored)
        files.refused.push_back(kCalibrationExtraEntry);
    if (read.refused != CalibrationFault::None && calibRead == CalibrationLinesRead::Read)
        files.refused.push_back("calib.txt");
    if (read.refused != CalibrationFault::None)
        wxLogWarning("The entry \"calib.txt\" of the project was ignored; the default calibration and view "
                     "settings are used. %s",
                     DescribeCalibrationFault(read.refused));
}

} // namespace

ProjectRead ReadProjectArchive(const wxString& path, const wxString& tempDir, ProjectFiles& files)
{
    const wxString notAFile = CheckInputFile(path);
    if (!notAFile.empty()) {
        wxLogError("%s", notAFile);
        return ProjectRead::Damaged;
    }
    StagingFolder folder{CreateReadStagingFolder(tempDir)};
    if (folder.path.empty())
        return ProjectRead::NoStagingFolder;
    // An archive that did not unpack completely has reported itself; reading what it gave would
    // make a project that a save writes back without what was lost.
    if (!ExtractZipFiles(path, folder.path))
        return ProjectRead::Damaged;

    files = ProjectFiles();
    // The picture comes first: the calibration must convert all of it.
    const wxString image = folder.path + "/image.png";
    if (wxFileExists(image) && !LoadPictureFile(image, files.picture))
        files.refused.push_back("image.png");
    ReadProjectCalibration(folder.path, files);
    const wxString data = folder.path + "/data.txt";
    if (wxFileExists(data)) {
        std::vector<DataPackage> packages;
        if (ReadDataFileText(data, packages))
            files.packages = std::move(packages);
        else
            files.refused.push_back("data.txt");
    }
    return ProjectRead::Read;
}

bool WriteProjectArchive(const wxString& path, const wxString& tempDir, const std::vector<DataPackage>& packages,
                         const CalibrationSettings& settings, const wxImage& picture, wxString* error)
{
    StagingFolder folder{CreateWriteStagingFolder(tempDir)};
    if (folder.path.empty())
        return false;
    // Each step runs only when the one before succeeded: an archive missing a file must never
    // be taken for the project. The archive replaces the file at path whole, or not at all.
    return WriteDataFileText(folder.path + "/data.txt", packages) &&
           WriteTextLines(folder.path + "/calib.txt", FormatCalibrationFile(settings)) &&
           (!HasCalibrationExtra(settings) ||
            WriteTextLines(folder.path + "/" + kCalibrationExtraEntry, FormatCalibrationExtra(settings))) &&
           (!picture.IsOk() || SavePicturePng(picture, folder.path + "/image.png")) &&
           WriteZipReplacing(path, folder.path, tempDir, error);
}

FileStamp StampFile(const wxString& path)
{
    FileStamp stamp;
    stamp.path = path;
    struct stat info;
    if (stat(path.fn_str(), &info) != 0)
        return stamp;
    stamp.known = true;
    stamp.device = static_cast<unsigned long long>(info.st_dev);
    stamp.inode = static_cast<unsigned long long>(info.st_ino);
    stamp.size = static_cast<unsigned long long>(info.st_size);
    stamp.seconds = static_cast<long long>(info.st_mtim.tv_sec);
    stamp.nanoseconds = static_cast<long long>(info.st_mtim.tv_nsec);
    return stamp;
}

bool FileChangedSince(const FileStamp& stamp)
{
    if (!stamp.known)
        return false;
    const FileStamp now = StampFile(stamp.path);
    if (!now.known)
        return false;
    return now.device != stamp.device || now.inode != stamp.inode || now.size != stamp.size ||
           now.seconds != stamp.seconds || now.nanoseconds != stamp.nanoseconds;
}
