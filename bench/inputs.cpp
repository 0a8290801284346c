/*
 * Builds the pictures and point packages the benchmark works on, drives the main window through
 * loading, opening and saving, and reads the process's memory from /proc. The caller's seed fixes
 * the random data, so within one build the same arguments give the same picture or packages.
 * Packages enter through the document's Load, while opening and saving go through the frame with
 * its project path set directly. To measure the peak of one step, reset it before the step and
 * read it afterwards.
 */
#include "bench/inputs.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>

#include <wx/app.h>
#include <wx/filename.h>
#include <wx/listbox.h>

#include "app/tolvekdigitizerframe.h"
#include "canvas/guipanel.h"
#include "persist/zip.h"

// The canvas and main window keep these private; the benchmark sets a project path and runs
// the save handler the way the close question does.
struct FrameTestAccess {
    static wxString& projectPath(TolvekDigitizerFrame& f) { return f.GetContext().projectPath; }
    static void Save(TolvekDigitizerFrame& f)
    {
        wxCommandEvent event;
        f.OnSaveProject(event);
    }
};

wxImage MakeChartPicture(int width, int height, unsigned seed)
{
    wxImage image(width, height, false);
    unsigned char* data = image.GetData();
    std::mt19937 random(seed);
    for (int y = 0; y < height; ++y) {
        unsigned char* row = data + static_cast<size_t>(y) * width * 3;
        for (int x = 0; x < width; ++x) {
            // One draw serves the whole pixel: three separate groups of four bits each take 0 to
            // 15 off 250, so every channel lies between 235 and 250.
            const unsigned bits = random();
            row[3 * x + 0] = static_cast<unsigned char>(250 - (bits & 15));
            row[3 * x + 1] = static_cast<unsigned char>(250 - ((bits >> 4) & 15));
            row[3 * x + 2] = static_cast<unsigned char>(250 - ((bits >> 8) & 15));
        }
    }
    auto plot = [&](int x, int y, unsigned char r, unsigned char g, unsigned char b) {
        // Points outside the picture are dropped, so a curve may run over the edge without writing
        // outside the buffer.
        if (x < 0 || y < 0 || x >= width || y >= height)
            return;
        unsigned char* p = data + (static_cast<size_t>(y) * width + x) * 3;
        p[0] = r;
        p[1] = g;
        p[2] = b;
    };
    for (int x = 0; x < width; x += 250)
        for (int y = 0; y < height; ++y) plot(x, y, 40, 40, 40);
    for (int y = 0; y < height; y += 250)
        for (int x = 0; x < width; ++x) plot(x, y, 40, 40, 40);
    for (int curve = 0; curve < 4; ++curve) {
        for (int x = 0; x < width; ++x) {
            const double t = static_cast<double>(x) / width;
            // The midlines lie 40 pixels apart whatever the height. At height 200 the last curve
            // can reach 200 * 0.8 + 120 = 280, below the picture, and plot drops that part.
            const int y = static_cast<int>(height * (0.5 + 0.3 * std::sin(6.0 * t + curve)) + 40 * curve);
            for (int dy = -2; dy <= 2; ++dy)
                plot(x, y + dy, static_cast<unsigned char>(60 * curve), 0,
                     static_cast<unsigned char>(200 - 40 * curve));
        }
    }
    return image;
}

std::vector<DataPackage> MakePackages(int count, int pointsEach, double boxWidth, double boxHeight, unsigned seed)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::vector<DataPackage> packages(count);
    for (int n = 0; n < count; ++n) {
        DataPackage& package = packages[n];
        package.name = wxString::Format("Package-%d", n + 1);
        package.dataType = static_cast<DataType>(n % 2);
        package.polygonType = n % 3 == 0 ? ClosedPolygon : OpenPolygon;
        package.groupColour = wxColour(static_cast<unsigned char>(random()), static_cast<unsigned char>(random()),
                                       static_cast<unsigned char>(random()));
        package.markerColour = wxColour(static_cast<unsigned char>(random()), static_cast<unsigned char>(random()),
                                        static_cast<unsigned char>(random()));
        double x = unit(random) * boxWidth;
        double y = unit(random) * boxHeight;
        package.screenPoints.reserve(pointsEach);
        for (int i = 0; i < pointsEach; ++i) {
            // fmod keeps the sign of its argument, so the box width is added first to keep a step
            // to the left from going negative: in a box 100 wide, 2 - 5 gives 97 and 98 + 5 gives
            // 3. This needs a box of at least 6 each way. Steps run from -5.4 to 6.6, so the walk
            // drifts right.
            x = std::fmod(x + boxWidth + (unit(random) - 0.45) * 12.0, boxWidth);
            y = std::fmod(y + boxHeight + (unit(random) - 0.5) * 12.0, boxHeight);
            package.screenPoints.emplace_back(x, y);
        }
        package.realPoints = package.screenPoints;
        package.selectedRows = {pointsEach - 1};
    }
    return packages;
}

void InstallPackages(TolvekDigitizerFrame& frame, const std::vector<DataPackage>& packages)
{
    // As a project with these packages would open: the first selected, at its last point.
    Document& doc = frame.GetDocument();
    const CalibrationSettings settings = doc.Settings();
    wxImage picture = doc.Picture();
    const wxString name = doc.State().pictureName;
    doc.Load(packages, settings, std::move(picture), name);
}

void OpenProjectFile(TolvekDigitizerFrame& frame, const wxString& archive, const wxString&)
{
    frame.OpenProjectFile(archive);
    FrameTestAccess::projectPath(frame) = archive;
}

void SaveProjectFile(TolvekDigitizerFrame& frame, const wxString& archive)
{
    FrameTestAccess::projectPath(frame) = archive;
    FrameTestAccess::Save(frame);
}

namespace {

long long StatusField(const char* field)
{
    FILE* status = std::fopen("/proc/self/status", "r");
    if (!status)
        return -1;
    char line[256];
    long long kilobytes = -1;
    const size_t length = std::strlen(field);
    while (std::fgets(line, sizeof line, status)) {
        if (std::strncmp(line, field, length) == 0) {
            // atoll skips the blanks and stops at the unit: "VmRSS:  2048 kB" gives 2048, returned
            // as 2097152 bytes.
            kilobytes = std::atoll(line + length);
            break;
        }
    }
    std::fclose(status);
    return kilobytes < 0 ? -1 : kilobytes * 1024;
}

} // namespace

long long ResidentBytes()
{
    return StatusField("VmRSS:");
}

long long PeakResidentBytes()
{
    return StatusField("VmHWM:");
}

bool ResetPeakResident()
{
    FILE* refs = std::fopen("/proc/self/clear_refs", "w");
    if (!refs)
        return false;
    const bool ok = std::fputs("5", refs) >= 0;
    // The text is buffered, so a refusal by the kernel may show only when fclose flushes it.
    // fclose stands first so that the file is closed even after a failed fputs.
    return std::fclose(refs) == 0 && ok;
}

void PumpEvents()
{
    // Handlers may queue further work, hence several rounds; what is still pending after the third
    // is left.
    for (int i = 0; i < 3; ++i) {
        wxTheApp->ProcessPendingEvents();
        wxTheApp->ProcessIdle();
    }
}
