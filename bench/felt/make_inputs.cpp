// Makes the felt benchmark's inputs with the program's own display-free code: a chart-like
// picture of a given size (PNG, as the program encodes it) and a project holding it with a
// given number of points, every package shown.
//
//   tolvek-felt-inputs WIDTH HEIGHT POINTS PICTURE.png PROJECT.tdp
//
// The picture is white paper with a grid every 100 pixels, a slow tint over the whole sheet and
// a little grain, so that every scroll position shows different pixels, as a scan does.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <wx/filename.h>
#include <wx/image.h>
#include <wx/init.h>

#include "persist/project.h"

int main(int argc, char** argv)
{
    if (argc != 6) {
        std::fprintf(stderr, "usage: %s WIDTH HEIGHT POINTS PICTURE.png PROJECT.tdp\n", argv[0]);
        return 2;
    }
    wxInitializer init;
    if (!init.IsOk())
        return 1;
    wxInitAllImageHandlers();
    const int width = std::atoi(argv[1]);
    const int height = std::atoi(argv[2]);
    const long points = std::atol(argv[3]);
    const wxString picturePath = wxString::FromUTF8(argv[4]);
    const wxString projectPath = wxString::FromUTF8(argv[5]);

    wxImage picture(width, height, false);
    unsigned char* rgb = picture.GetData();
    unsigned seed = 12345;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            seed = seed * 1103515245u + 12345u;
            const int grain = static_cast<int>((seed >> 16) & 3);
            int r = 250 - ((x / 24) % 24) - grain;
            int g = 250 - ((y / 24) % 24) - grain;
            int b = 250 - (((x + y) / 40) % 16) - grain;
            if (x % 100 == 0 || y % 100 == 0)
                r = g = b = 150;
            if (x % 500 == 0 || y % 500 == 0)
                r = g = b = 60;
            unsigned char* p = rgb + (static_cast<size_t>(y) * width + x) * 3;
            p[0] = static_cast<unsigned char>(r);
            p[1] = static_cast<unsigned char>(g);
            p[2] = static_cast<unsigned char>(b);
        }
    }
    // Curves in ink, as the charts that are digitized carry them.
    for (int c = 0; c < 3; ++c) {
        for (int x = 0; x < width; ++x) {
            const double t = static_cast<double>(x) / width;
            const int yc = static_cast<int>(height * (0.5 + 0.35 * std::sin(2 * M_PI * (t * (c + 1)) + c)));
            for (int dy = -2; dy <= 2; ++dy) {
                const int y = yc + dy;
                if (y < 0 || y >= height)
                    continue;
                unsigned char* p = rgb + (static_cast<size_t>(y) * width + x) * 3;
                p[0] = c == 0 ? 200 : 20;
                p[1] = c == 1 ? 160 : 20;
                p[2] = c == 2 ? 200 : 20;
            }
        }
    }
    picture.SetMaskColour(255, 255, 255);

    if (!SavePicturePng(picture, picturePath)) {
        std::fprintf(stderr, "could not write %s\n", argv[4]);
        return 1;
    }

    // Ten packages, Line and Points in turn, each a wave across the whole picture.
    std::vector<DataPackage> packages;
    const int packageCount = points > 0 ? 10 : 0;
    for (int k = 0; k < packageCount; ++k) {
        DataPackage package;
        package.name = wxString::Format("Curve %d", k + 1);
        package.dataType = k % 2 == 0 ? LineData : PointsData;
        package.groupColour = wxColour(40 + 20 * k, 80, 200 - 15 * k);
        package.markerColour = wxColour(200 - 15 * k, 40, 40 + 20 * k);
        const long n = points / packageCount + (k < points % packageCount ? 1 : 0);
        for (long i = 0; i < n; ++i) {
            const double t = n > 1 ? static_cast<double>(i) / (n - 1) : 0.0;
            const double x = t * (width - 1);
            const double y = height * (0.5 + 0.4 * std::sin(2 * M_PI * t * (k % 4 + 1) + k * 0.6));
            package.screenPoints.emplace_back(x, std::min(std::max(y, 0.0), height - 1.0));
        }
        package.realPoints = package.screenPoints;
        packages.push_back(std::move(package));
    }
    CalibrationSettings settings;
    settings.packageShown = ShowAll;

    wxString error;
    const wxString tempDir = wxFileName(projectPath).GetPath();
    if (!WriteProjectArchive(projectPath, tempDir, packages, settings, picture, &error)) {
        std::fprintf(stderr, "could not write %s: %s\n", argv[5], static_cast<const char*>(error.utf8_str()));
        return 1;
    }
    return 0;
}
