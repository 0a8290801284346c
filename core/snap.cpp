// Snapping to the feature under the mouse.
//
// The pixels around the mouse are compared with the local background (the median colour of the
// window): each pixel's contrast is its mean absolute channel difference from it, which grows in
// proportion to how much of the pixel a drawn shape covers, so that the contrast-weighted mean of
// an anti-aliased shape's pixels is the shape's centre. The pixels that stand out (a good share of
// the strongest contrast near the mouse) form connected features; the nearest one within the
// radius is taken, unless another one is as near. A feature that lies wholly inside the window
// is a marker: its centroid is taken, with its anti-aliased fringe, and without the pixels whose
// mirror image through the centre holds nothing (a grid line touching the marker on one side).
// A feature that leaves the window is a line: the point moves across it, to the weighted centre
// of its cross-section around the point, and keeps its place along it.
#include "core/snap.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace snap {
namespace {

constexpr int kSide = 2 * kReach + 1;
// Contrast (0 to 255) below which nothing stands out, whatever the noise.
constexpr float kMinContrast = 24.0f;
// Pixels standing out: at least this share of the strongest contrast near the mouse.
constexpr float kFeatureShare = 0.35f;
// Two features whose nearest pixels are nearer to each other than this (image pixels) are
// equally near the mouse.
constexpr double kTie = 1.0;
// Half-width of the kernel that weighs a line's pixels around the point.
constexpr double kLineKernel = 5.0;

struct Grid {
    int left = 0, top = 0; // image position of cell (0, 0)
    // -1 where the picture has no pixel.
    float contrast[kSide * kSide];
    int label[kSide * kSide];
    float Contrast(int i, int j) const { return contrast[j * kSide + i]; }
};

// The median of the values with counts in a histogram of 256 bins.
int HistogramMedian(const int* histogram, int total)
{
    int seen = 0;
    for (int v = 0; v < 256; ++v) {
        seen += histogram[v];
        if (2 * seen > total)
            return v;
    }
    return 255;
}

// Reads the window's pixels and their contrast to the background; false when the window holds
// no pixel of the picture.
bool ReadContrast(const wxImage& piece, const wxPoint& origin, const wxRect& window, Grid& grid, float& noise)
{
    grid.left = window.x;
    grid.top = window.y;
    std::fill(grid.contrast, grid.contrast + kSide * kSide, -1.0f);
    const unsigned char* data = piece.GetData();
    const int width = piece.GetWidth(), height = piece.GetHeight();
    if (!data || width <= 0 || height <= 0)
        return false;
    unsigned char maskR = 0, maskG = 0, maskB = 0;
    const bool mask = piece.HasMask();
    if (mask) {
        maskR = piece.GetMaskRed();
        maskG = piece.GetMaskGreen();
        maskB = piece.GetMaskBlue();
    }

    static thread_local unsigned char rgb[kSide * kSide][3];
    int histogram[3][256] = {};
    int count = 0;
    for (int j = 0; j < kSide; ++j) {
        const int y = window.y + j - origin.y;
        if (y < 0 || y >= height)
            continue;
        for (int i = 0; i < kSide; ++i) {
            const int x = window.x + i - origin.x;
            if (x < 0 || x >= width)
                continue;
            const unsigned char* p = data + (static_cast<size_t>(y) * width + x) * 3;
            unsigned char* q = rgb[j * kSide + i];
            if (mask && p[0] == maskR && p[1] == maskG && p[2] == maskB) {
                q[0] = q[1] = q[2] = 255;
            } else {
                q[0] = p[0];
                q[1] = p[1];
                q[2] = p[2];
            }
            for (int c = 0; c < 3; ++c) ++histogram[c][q[c]];
            grid.contrast[j * kSide + i] = 0.0f; // present
            ++count;
        }
    }
    if (count == 0)
        return false;
    const int background[3] = {HistogramMedian(histogram[0], count), HistogramMedian(histogram[1], count),
                               HistogramMedian(histogram[2], count)};
    int contrastHistogram[256] = {};
    for (int k = 0; k < kSide * kSide; ++k) {
        if (grid.contrast[k] < 0)
            continue;
        const unsigned char* q = rgb[k];
        const int sum =
            std::abs(q[0] - background[0]) + std::abs(q[1] - background[1]) + std::abs(q[2] - background[2]);
        grid.contrast[k] = sum / 3.0f;
        ++contrastHistogram[std::min(255, sum / 3)];
    }
    // Most of the window is background: the median contrast is the size of its noise.
    noise = static_cast<float>(HistogramMedian(contrastHistogram, count));
    return true;
}

struct Feature {
    int label = 0;
    double nearest = 1e9; // distance from the mouse to its nearest pixel
    bool leavesWindow = false;
};

// Labels the 8-connected features of pixels of at least threshold; returns them.
std::vector<Feature> LabelFeatures(Grid& grid, float threshold, double mx, double my)
{
    std::fill(grid.label, grid.label + kSide * kSide, 0);
    std::vector<Feature> features;
    static thread_local std::vector<int> stack;
    for (int start = 0; start < kSide * kSide; ++start) {
        if (grid.label[start] != 0 || grid.contrast[start] < threshold)
            continue;
        Feature feature;
        feature.label = static_cast<int>(features.size()) + 1;
        stack.assign(1, start);
        grid.label[start] = feature.label;
        while (!stack.empty()) {
            const int k = stack.back();
            stack.pop_back();
            const int i = k % kSide, j = k / kSide;
            const double d = std::hypot(grid.left + i - mx, grid.top + j - my);
            feature.nearest = std::min(feature.nearest, d);
            if (i == 0 || j == 0 || i == kSide - 1 || j == kSide - 1)
                feature.leavesWindow = true;
            for (int dj = -1; dj <= 1; ++dj)
                for (int di = -1; di <= 1; ++di) {
                    const int ni = i + di, nj = j + dj;
                    if (ni < 0 || nj < 0 || ni >= kSide || nj >= kSide)
                        continue;
                    const int n = nj * kSide + ni;
                    if (grid.label[n] == 0 && grid.contrast[n] >= threshold) {
                        grid.label[n] = feature.label;
                        stack.push_back(n);
                    }
                }
        }
        features.push_back(feature);
    }
    return features;
}

// The weight of each pixel for the feature: its contrast above the noise, where it belongs to the
// feature or touches it (the anti-aliased fringe) and to no other feature.
void FeatureWeights(const Grid& grid, int label, float floor, std::vector<float>& weight)
{
    weight.assign(kSide * kSide, 0.0f);
    for (int j = 0; j < kSide; ++j)
        for (int i = 0; i < kSide; ++i) {
            const int k = j * kSide + i;
            const float c = grid.contrast[k];
            if (c <= floor || (grid.label[k] != 0 && grid.label[k] != label))
                continue;
            bool near = grid.label[k] == label;
            for (int dj = -1; dj <= 1 && !near; ++dj)
                for (int di = -1; di <= 1 && !near; ++di) {
                    const int ni = i + di, nj = j + dj;
                    near = ni >= 0 && nj >= 0 && ni < kSide && nj < kSide && grid.label[nj * kSide + ni] == label;
                }
            if (near)
                weight[k] = c - floor;
        }
}

// The centroid of a marker's weights: the whole feature at first, then, twice, only the pixels
// whose mirror image through the last centroid holds weight too.
bool MarkerCentre(const Grid& grid, const std::vector<float>& weight, double& cx, double& cy)
{
    auto centroid = [&](const std::vector<float>& w, double& x, double& y) {
        double sum = 0, sx = 0, sy = 0;
        for (int k = 0; k < kSide * kSide; ++k) {
            if (w[k] <= 0)
                continue;
            sum += w[k];
            sx += w[k] * (k % kSide);
            sy += w[k] * (k / kSide);
        }
        if (sum <= 0)
            return false;
        x = sx / sum;
        y = sy / sum;
        return true;
    };
    double x = 0, y = 0;
    if (!centroid(weight, x, y))
        return false;
    std::vector<float> symmetric(kSide * kSide);
    for (int round = 0; round < 2; ++round) {
        for (int k = 0; k < kSide * kSide; ++k) {
            symmetric[k] = 0;
            if (weight[k] <= 0)
                continue;
            const int mi = static_cast<int>(std::lround(2 * x - k % kSide));
            const int mj = static_cast<int>(std::lround(2 * y - k / kSide));
            if (mi < 0 || mj < 0 || mi >= kSide || mj >= kSide)
                continue;
            // The mirror pixel or one beside it (the mirror falls between pixels) holds weight.
            bool mirrored = false;
            for (int dj = -1; dj <= 1 && !mirrored; ++dj)
                for (int di = -1; di <= 1 && !mirrored; ++di) {
                    const int ni = mi + di, nj = mj + dj;
                    mirrored = ni >= 0 && nj >= 0 && ni < kSide && nj < kSide && weight[nj * kSide + ni] > 0 &&
                               (std::abs(di) + std::abs(dj) <= 1);
                }
            if (mirrored)
                symmetric[k] = weight[k];
        }
        if (!centroid(symmetric, x, y))
            break;
    }
    cx = grid.left + x;
    cy = grid.top + y;
    return true;
}

// The point moved across a line to the weighted centre of the line's cross-section around it:
// the pixels are weighed by a smooth kernel around the point, their principal direction is the
// line's, and the point moves along the normal only. A few rounds, each around the moved point.
bool LineCentre(const Grid& grid, const std::vector<float>& weight, double mx, double my, double& cx, double& cy)
{
    double px = mx - grid.left, py = my - grid.top;
    const double h2 = kLineKernel * kLineKernel;
    for (int round = 0; round < 6; ++round) {
        double sum = 0, sx = 0, sy = 0, sxx = 0, syy = 0, sxy = 0;
        const int i0 = std::max(0, static_cast<int>(std::floor(px - kLineKernel)));
        const int i1 = std::min(kSide - 1, static_cast<int>(std::ceil(px + kLineKernel)));
        const int j0 = std::max(0, static_cast<int>(std::floor(py - kLineKernel)));
        const int j1 = std::min(kSide - 1, static_cast<int>(std::ceil(py + kLineKernel)));
        for (int j = j0; j <= j1; ++j)
            for (int i = i0; i <= i1; ++i) {
                const float w0 = weight[j * kSide + i];
                if (w0 <= 0)
                    continue;
                const double dx = i - px, dy = j - py;
                const double r2 = (dx * dx + dy * dy) / h2;
                if (r2 >= 1)
                    continue;
                const double w = w0 * (1 - r2) * (1 - r2);
                sum += w;
                sx += w * dx;
                sy += w * dy;
                sxx += w * dx * dx;
                syy += w * dy * dy;
                sxy += w * dx * dy;
            }
        if (sum <= 0)
            return false;
        const double ax = sx / sum, ay = sy / sum;
        const double vxx = sxx / sum - ax * ax, vyy = syy / sum - ay * ay, vxy = sxy / sum - ax * ay;
        // The direction of the larger spread; near a crossing or a blob there is none, and the
        // point goes to the centroid itself.
        const double trace = vxx + vyy, det = vxx * vyy - vxy * vxy;
        const double root = std::sqrt(std::max(0.0, trace * trace / 4 - det));
        const double large = trace / 2 + root, small = trace / 2 - root;
        double stepX = ax, stepY = ay;
        if (large > 4 * std::max(small, 1e-9)) {
            double ux = vxy, uy = large - vxx;
            if (std::abs(ux) + std::abs(uy) < 1e-12) {
                ux = large - vyy;
                uy = vxy;
            }
            const double length = std::hypot(ux, uy);
            if (length > 0) {
                ux /= length;
                uy /= length;
                // Only the shift across the line.
                const double along = ax * ux + ay * uy;
                stepX = ax - along * ux;
                stepY = ay - along * uy;
            }
        }
        px += stepX;
        py += stepY;
        if (stepX * stepX + stepY * stepY < 1e-6)
            break;
    }
    cx = grid.left + px;
    cy = grid.top + py;
    return true;
}

} // namespace

wxRect Window(double x, double y)
{
    const int cx = static_cast<int>(std::lround(x)), cy = static_cast<int>(std::lround(y));
    return wxRect(cx - kReach, cy - kReach, kSide, kSide);
}

Result ToFeature(const wxImage& piece, const wxPoint& origin, double x, double y)
{
    Result result;
    result.position = wxRealPoint(x, y);
    if (!piece.IsOk() || !std::isfinite(x) || !std::isfinite(y) || std::abs(x) > 1e9 || std::abs(y) > 1e9)
        return result;

    static thread_local Grid grid;
    float noise = 0;
    if (!ReadContrast(piece, origin, Window(x, y), grid, noise))
        return result;

    // The strongest contrast near the mouse.
    float strongest = 0;
    for (int j = 0; j < kSide; ++j)
        for (int i = 0; i < kSide; ++i) {
            const double d = std::hypot(grid.left + i - x, grid.top + j - y);
            if (d <= kRadius)
                strongest = std::max(strongest, grid.Contrast(i, j));
        }
    if (strongest < std::max(kMinContrast, 6 * noise + 8))
        return result;

    const float threshold = std::max(kFeatureShare * strongest, 3 * noise + 4);
    std::vector<Feature> features = LabelFeatures(grid, threshold, x, y);
    features.erase(
        std::remove_if(features.begin(), features.end(), [](const Feature& f) { return f.nearest > kRadius; }),
        features.end());
    if (features.empty())
        return result;
    std::sort(features.begin(), features.end(),
              [](const Feature& a, const Feature& b) { return a.nearest < b.nearest; });
    if (features.size() > 1 && features[1].nearest - features[0].nearest < kTie)
        return result;

    const Feature& feature = features.front();
    static thread_local std::vector<float> weight;
    FeatureWeights(grid, feature.label, 2 * noise + 1, weight);
    double cx = x, cy = y;
    const bool found =
        feature.leavesWindow ? LineCentre(grid, weight, x, y, cx, cy) : MarkerCentre(grid, weight, cx, cy);
    if (!found)
        return result;
    result.snapped = true;
    result.position = wxRealPoint(cx, cy);
    return result;
}

} // namespace snap
