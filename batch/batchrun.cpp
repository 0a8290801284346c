#include "batch/batchrun.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <utility>

#include <sys/stat.h>

#include <wx/filename.h>
#include <wx/log.h>
#include <wx/thread.h>

#include "core/parallel.h"
#include "core/rotation.h"
#include "document/document.h"
#include "persist/staging.h"
#include "persist/textformats.h"

namespace {

// The picture's turn as the canvas makes it (22/7 for pi, as projects rely on).
double Radians(const CalibrationSettings& settings)
{
    // 90 degrees gives 1.571429 here, not 1.570796. Both sizes compared when scaling come from
    // this angle, so it has to stay the one the canvas uses.
    return (settings.angle / 180.0) * 22.0 / 7.0;
}

wxSize TurnedSize(const wxImage& picture, const CalibrationSettings& settings)
{
    return RotatedSize(picture, Radians(settings), wxPoint(picture.GetWidth() / 2, picture.GetHeight() / 2));
}

// The inverse of the GetRGBA calls in MakeBatchTemplate; 0xff000000 comes back as opaque black.
wxColour FromRgba(unsigned long rgba)
{
    wxColour colour;
    colour.SetRGBA(static_cast<wxUint32>(rgba));
    return colour;
}

// Collects what the library and the core log on one thread (errors and warnings), so that each
// picture's failure comes with its reason instead of a line on another thread's log.
class CollectingLog : public wxLog
{
public:
    // Empties the store as it reads it, so that no message is reported for two pictures.
    wxString Take() { return std::exchange(m_text, wxString()); }

protected:
    void DoLogRecord(wxLogLevel level, const wxString& message, const wxLogRecordInfo&) override
    {
        // wxLog levels grow as severity falls, so this drops everything milder than a warning.
        if (level > wxLOG_Warning)
            return;
        if (!m_text.empty())
            m_text += "; ";
        m_text += message;
    }

private:
    wxString m_text;
};

// The real points of project's packages, as opening the project in the window computes them.
std::vector<DataPackage> RealPackages(ProjectFiles& project)
{
    Document doc;
    // The packages are moved out of project, so callers must be done with project.packages by now.
    // The settings stay usable. No picture is passed, as only the points are wanted.
    doc.Load(std::move(project.packages), project.settings, wxImage(), wxString());
    return doc.Packages();
}

// The files no output may replace, by device and inode: the one file a name leads to, whatever
// links, "./" or case led there. The values are UTF-8 descriptions for the messages (plain bytes,
// so that worker threads can share them).
using FileId = std::pair<dev_t, ino_t>;
using InputFiles = std::map<FileId, std::string>;

InputFiles FindInputFiles(const ApplyOptions& options, const std::vector<wxString>& pictures)
{
    InputFiles inputs;
    struct stat st;
    for (const wxString& picture : pictures)
        if (stat(picture.fn_str(), &st) == 0)
            inputs.emplace(FileId(st.st_dev, st.st_ino), ("the picture " + picture).utf8_string());
    if (!options.templatePath.empty() && stat(options.templatePath.fn_str(), &st) == 0)
        inputs[FileId(st.st_dev, st.st_ino)] = ("the template " + options.templatePath).utf8_string();
    return inputs;
}

PictureOutcome ApplyOne(const BatchTemplate& tmpl, const wxString& picturePath, const wxString& name,
                        const ApplyOptions& options, const InputFiles& inputs, CollectingLog& log)
{
    PictureOutcome outcome;
    outcome.picture = picturePath;
    const wxString base = options.outDir + wxFileName::GetPathSeparator() + name;
    auto fail = [&](const wxString& reason) {
        const wxString logged = log.Take();
        // What the library and the text files say of the staging files, told of the project.
        outcome.message =
            NameStagingPaths(logged.empty() ? reason : reason + ": " + logged, options.tempDir, base + ".tdp");
        return outcome;
    };
    if (name.empty())
        return fail("another picture of the same name comes first");
    log.Take();

    // Looked at just before the picture is read: a rerun after an interrupted one passes over
    // what is done at the cost of a stat. The archive follows links when it replaces a file, so
    // the file a link leads to is the one compared.
    for (const wxString& output : {base + ".tdp", base + ".csv"}) {
        struct stat st;
        if (stat(output.fn_str(), &st) == 0) {
            const auto input = inputs.find(FileId(st.st_dev, st.st_ino));
            if (input != inputs.end())
                return fail((output.EndsWith(".tdp") ? "its project " : "its CSV file ") + output + " would replace " +
                            wxString::FromUTF8(input->second) +
                            ": nothing was written; choose another output folder (-o)");
        }
        if (lstat(output.fn_str(), &st) == 0)
            outcome.kept.push_back(output);
    }
    if (!outcome.kept.empty()) {
        if (!options.overwrite) {
            outcome.result = PictureOutcome::Kept;
            return outcome;
        }
        outcome.kept.clear();
    }
    wxImage picture;
    if (!LoadPictureFile(picturePath, picture))
        return fail("cannot read the picture");
    ProjectFiles project;
    wxString error;
    if (!MakeProjectFromTemplate(tmpl, picture, options.scale, project, &error))
        return fail(error);

    if (!WriteProjectArchive(base + ".tdp", options.tempDir, project.packages, project.settings, project.picture,
                             &error))
        return fail("cannot write " + base + ".tdp" + (error.empty() ? wxString() : " (" + error + ")"));
    ExportChoice csv;
    csv.format = ExportFormat::Csv;
    if (!WriteExport(base + ".csv", RealPackages(project), project.settings, csv))
        return fail("cannot write " + base + ".csv");
    outcome.result = PictureOutcome::Written;
    return outcome;
}

} // namespace

wxString RefusedEntriesText(const std::vector<wxString>& entries)
{
    wxString names;
    for (const wxString& entry : entries) names += (names.empty() ? "\"" : ", \"") + entry + "\"";
    return wxString::Format("the project's %s %s could not be read", entries.size() == 1 ? "entry" : "entries", names);
}

bool ReadProjectForExport(const wxString& path, std::vector<DataPackage>& packages, CalibrationSettings& settings,
                          wxString* error)
{
    ProjectFiles files;
    const ProjectRead read = ReadProjectArchive(path, wxFileName::GetTempDir(), files);
    if (read != ProjectRead::Read) {
        if (error)
            *error = read == ProjectRead::NoStagingFolder ? "no staging folder could be made in the temporary folder"
                                                          : "the project is damaged or not a project";
        return false;
    }
    // An export of what could be read would pass for the project's data.
    if (!files.refused.empty()) {
        if (error)
            *error = RefusedEntriesText(files.refused);
        return false;
    }
    settings = files.settings;
    packages = RealPackages(files);
    return true;
}

BatchTemplate MakeBatchTemplate(const ProjectFiles& project)
{
    BatchTemplate tmpl;
    tmpl.settings = project.settings;
    // Only names, types and colours are taken, no points. A colour that is not set becomes opaque
    // black, since only a valid one has an RGBA value to keep.
    for (const DataPackage& package : project.packages)
        tmpl.packages.push_back({package.name, package.dataType, package.polygonType,
                                 package.groupColour.IsOk() ? package.groupColour.GetRGBA() : 0xff000000ul,
                                 package.markerColour.IsOk() ? package.markerColour.GetRGBA() : 0xff000000ul});
    tmpl.hasPicture = project.picture.IsOk();
    if (tmpl.hasPicture) {
        tmpl.pictureSize = project.picture.GetSize();
        tmpl.rotatedSize = TurnedSize(project.picture, project.settings);
    }
    return tmpl;
}

bool MakeProjectFromTemplate(const BatchTemplate& tmpl, const wxImage& picture, bool scale, ProjectFiles& project,
                             wxString* error)
{
    auto refuse = [error](const wxString& reason) {
        if (error)
            *error = reason;
        return false;
    };
    project = ProjectFiles();
    project.settings = tmpl.settings;
    // A picture of the template's own size skips the scaling even when scale is set, so its
    // calibration points stay exact.
    if (tmpl.hasPicture && picture.GetSize() != tmpl.pictureSize) {
        if (!scale)
            return refuse(wxString::Format("the picture is %d x %d pixels, the template's %d x %d "
                                           "(--scale scales the calibration to it)",
                                           picture.GetWidth(), picture.GetHeight(), tmpl.pictureSize.x,
                                           tmpl.pictureSize.y));
        // Calibration points are measured on the turned picture, so the turned sizes give the
        // ratios. If the template's is 800 x 600 and this one's 1600 x 900, sx is 2 and sy 1.5,
        // and a point at (100, 200) moves to (200, 300).
        const wxSize turned = TurnedSize(picture, tmpl.settings);
        const double sx = static_cast<double>(turned.x) / tmpl.rotatedSize.x;
        const double sy = static_cast<double>(turned.y) / tmpl.rotatedSize.y;
        for (wxRealPoint& point : project.settings.calibScreen) {
            point.x *= sx;
            point.y *= sy;
        }
    } else if (!tmpl.hasPicture && scale) {
        return refuse("the template has no picture to scale its calibration from");
    }

    for (const BatchTemplate::Look& look : tmpl.packages) {
        DataPackage package;
        package.name = look.name;
        package.dataType = look.dataType;
        package.polygonType = look.polygonType;
        package.groupColour = FromRgba(look.groupColour);
        package.markerColour = FromRgba(look.markerColour);
        project.packages.push_back(std::move(package));
    }
    // The packages' points come from automatic extraction, once a template can carry its
    // settings: this is where they are applied to the picture, filling project.packages with
    // picture positions. Without them the packages stay empty, ready for picking in the window.
    project.picture = picture;
    return true;
}

std::vector<wxString> OutputNames(const std::vector<wxString>& pictures)
{
    std::vector<wxString> names;
    std::set<wxString> taken;
    for (const wxString& picture : pictures) {
        const wxString name = wxFileName(picture).GetName();
        // Keeps one entry per picture so that indexes match: a/x.png, b/x.jpg and c/y.png give
        // "x", "" and "y". Without the empty entry, two threads could write the same output files.
        names.push_back(!name.empty() && taken.insert(name).second ? name : wxString());
    }
    return names;
}

std::vector<PictureOutcome> ApplyTemplate(const BatchTemplate& tmpl, const std::vector<wxString>& pictures,
                                          const ApplyOptions& options,
                                          const std::function<void(size_t, size_t)>& progress)
{
    const std::vector<wxString> names = OutputNames(pictures);
    const InputFiles inputs = FindInputFiles(options, pictures);
    std::vector<PictureOutcome> outcomes(pictures.size());
    std::atomic<size_t> next{0};
    std::mutex mutex;
    std::condition_variable finished;
    size_t done = 0;

    auto work = [&] {
        // Strings of its own: a shared wxString caches its conversions, which is not for
        // several threads at once.
        const ApplyOptions own = options;
        CollectingLog log;
        // The main thread's log is the process's (when no thread could be started).
        const bool main = wxThread::IsMain();
        wxLog* const previous = main ? wxLog::SetActiveTarget(&log) : wxLog::SetThreadActiveTarget(&log);
        for (size_t i = next++; i < pictures.size(); i = next++) {
            outcomes[i] = ApplyOne(tmpl, wxString(pictures[i]), wxString(names[i]), own, inputs, log);
            std::lock_guard<std::mutex> lock(mutex);
            ++done;
            finished.notify_one();
        }
        main ? wxLog::SetActiveTarget(previous) : wxLog::SetThreadActiveTarget(previous);
    };
    const size_t jobs =
        std::clamp<size_t>(static_cast<size_t>(std::max(options.jobs, 1)), 1, std::max<size_t>(pictures.size(), 1));
    parallel::Team threads;
    // Without a single thread from the system, the pictures are done here, and their progress
    // is told once at the end.
    if (threads.Launch(static_cast<int>(jobs), work) == 0)
        work();

    size_t reported = 0;
    {
        std::unique_lock<std::mutex> lock(mutex);
        while (reported < pictures.size()) {
            finished.wait(lock, [&] { return done > reported; });
            reported = done;
            lock.unlock();
            if (progress)
                progress(reported, pictures.size());
            lock.lock();
        }
    }
    threads.Join();
    return outcomes;
}
