#include "core/rotation.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "core/parallel.h"

// Every value below is the double the library computes, in its order of evaluation, so that the
// bytes come out the same; this file is built without contraction of a multiply and an add into
// one rounding (-ffp-contract=off). The work is done a run of pixels at a time, each step over
// the whole run, so that the compiler can do several pixels with one instruction (the divisions
// above all, which dominate) and no step waits for the last.

namespace {

// Below this many pixels a thread costs more than it saves.
constexpr long kPixelsPerThread = 1 << 18;
// Rows a thread takes at a time.
constexpr int kRowsPerTake = 8;
// Pixels of a row done together.
constexpr int kRun = 128;
// How many rows ahead the source is fetched.
constexpr int kPrefetchRows = 4;
// Source positions this close to a pixel centre take that pixel unweighted, as the library does.
constexpr double kEpsilon = 1e-10;

// The rotated box and the turn, as the library sets them up.
struct Plan {
    int w, h;        // source size
    int rW, rH;      // rotated size
    int x1a, y1a;    // rotated box's offset
    double cosAngle; // of the negated angle
    double minusSin; // minus the sine of the negated angle
    double p0x, p0y; // centre of rotation
};

wxRealPoint Turn(double x, double y, double cosAngle, double sinAngle, const wxRealPoint& p0)
{
    return wxRealPoint(p0.x + (x - p0.x) * cosAngle - (y - p0.y) * sinAngle,
                       p0.y + (y - p0.y) * cosAngle + (x - p0.x) * sinAngle);
}

Plan MakePlan(int w, int h, double angle, const wxPoint& centre)
{
    angle = -angle;
    const double cosAngle = std::cos(angle);
    const double sinAngle = std::sin(angle);
    const wxRealPoint p0(centre.x, centre.y);

    // The box around the turned corners.
    const wxRealPoint p1 = Turn(0, 0, cosAngle, sinAngle, p0);
    const wxRealPoint p2 = Turn(0, h, cosAngle, sinAngle, p0);
    const wxRealPoint p3 = Turn(w, 0, cosAngle, sinAngle, p0);
    const wxRealPoint p4 = Turn(w, h, cosAngle, sinAngle, p0);
    const int x1a = static_cast<int>(std::floor(std::min(std::min(p1.x, p2.x), std::min(p3.x, p4.x))));
    const int y1a = static_cast<int>(std::floor(std::min(std::min(p1.y, p2.y), std::min(p3.y, p4.y))));
    const int x2a = static_cast<int>(std::ceil(std::max(std::max(p1.x, p2.x), std::max(p3.x, p4.x))));
    const int y2a = static_cast<int>(std::ceil(std::max(std::max(p1.y, p2.y), std::max(p3.y, p4.y))));

    Plan plan;
    plan.w = w;
    plan.h = h;
    plan.rW = x2a - x1a + 1;
    plan.rH = y2a - y1a + 1;
    plan.x1a = x1a;
    plan.y1a = y1a;
    plan.cosAngle = cosAngle;
    plan.minusSin = -sinAngle;
    plan.p0x = p0.x;
    plan.p0y = p0.y;
    return plan;
}

struct Job {
    Plan plan;
    const unsigned char* data;  // source RGB
    const unsigned char* alpha; // source alpha, when both source and target have it
    RotationTarget target;
    bool masked; // whether target.mask is written
    unsigned char blankR, blankG, blankB;
    // The part of the source position that depends on the column alone: sx = columnX[x] - a and
    // sy = b + columnY[x], with a and b from the row.
    std::vector<double> columnX, columnY;
};

// One run of pixels of a row: the source positions, their neighbours and weights, then the
// weighted colours, then the bytes written.
struct Run {
    // Squared distances to the four neighbours (1 where the pixel is not weighted), then in
    // place their inverses, the weights.
    double w1[kRun], w2[kRun], w3[kRun], w4[kRun], sum[kRun];
    // The neighbours: pixel indices of (x1, y1) and (x1, y2), and x2 - x1 (0 or 1).
    std::int64_t o1[kRun], o4[kRun];
    std::int32_t dx[kRun];
    std::int32_t kind[kRun]; // 0 uncovered, 1 weighted, 2 exact (on a pixel centre)
    std::int32_t pick[kRun]; // the neighbour an exact pixel takes, 0 to 3
    // The bytes of (x1, y1), (x1 + 1, y1) and of (x1, y2), (x1 + 1, y2) (red lowest).
    std::uint64_t top[kRun], bottom[kRun];
    std::int32_t a1[kRun], a2[kRun], a3[kRun], a4[kRun]; // the neighbours' alpha
    std::uint32_t weighed[kRun];                         // weighted red, green, blue (red lowest)
    std::uint32_t colour[kRun];                          // what the pixel shows
    std::int32_t alpha[kRun];
    unsigned char mask[kRun];
};

// The six bytes of source pixels o and o + 1 (those there are) in one load.
inline std::uint64_t TwoPixels(const unsigned char* data, std::int64_t o, std::int64_t safeLast, long bytes)
{
    const long at = 3L * o;
    std::uint64_t c = 0;
    if (o <= safeLast) {
        std::memcpy(&c, data + at, 8);
        return c;
    }
    for (long k = 0; k < 6 && at + k < bytes; ++k) c |= static_cast<std::uint64_t>(data[at + k]) << (8 * k);
    return c;
}

#if defined(__GNUC__) && defined(__x86_64__) && !defined(__clang__)
__attribute__((target_clones("avx2", "default")))
#endif
void RotateRow(const Job& job, Run& run, int y)
{
    static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the pixel loads put red in the lowest byte");
    const Plan& plan = job.plan;
    const RotationTarget& target = job.target;
    const int w = plan.w, h = plan.h;
    const long bytes = 3L * w * h;
    // The last pixel index from which eight bytes can be read.
    const std::int64_t safeLast = bytes >= 8 ? (bytes - 8) / 3 : -1;
    const std::int64_t lastPixel = static_cast<std::int64_t>(w) * h - 1;
    const double wLimit = w - 0.75, hLimit = h - 0.75;
    const double wLast = w - 1, hLast = h - 1;
    const double py = y + plan.y1a;
    const double a = (py - plan.p0y) * plan.minusSin;
    const double b = plan.p0y + (py - plan.p0y) * plan.cosAngle;
    unsigned char* const row = target.pixels + static_cast<long>(y) * target.stride;
    unsigned char* const alphaRow = job.alpha ? target.alpha + static_cast<long>(y) * target.alphaStride : nullptr;
    unsigned char* const maskRow = job.masked ? target.mask + static_cast<long>(y) * target.maskStride : nullptr;
    const std::uint32_t blank = job.blankR | job.blankG << 8 | job.blankB << 16;
    // Red, green and blue in the first three bytes of a pixel, with alpha in the fourth or
    // nothing after them: one store a pixel.
    const bool packed =
        target.red == 0 && target.green == 1 && target.blue == 2 &&
        (target.pixelSize == 3 || (target.pixelSize == 4 && alphaRow == row + 3 && target.alphaStep == 4));

    // The columns [lo, hi) whose source position lies in the picture. Along the row both source
    // coordinates change monotonically (each rounding step keeps the order), so each of the four
    // bounds holds on a stretch from one end of the row, and together on one stretch.
    int lo = 0, hi = plan.rW;
    const auto clip = [&](auto&& holds) {
        const bool atFirst = holds(0), atLast = holds(plan.rW - 1);
        if (atFirst == atLast) {
            if (!atFirst)
                hi = lo;
            return;
        }
        int l = 0, r = plan.rW - 1; // holds(l) == atFirst, holds(r) == atLast
        while (r - l > 1) {
            const int m = l + (r - l) / 2;
            (holds(m) == atLast ? r : l) = m;
        }
        if (atLast)
            lo = std::max(lo, r);
        else
            hi = std::min(hi, r);
    };
    clip([&](int x) { return -0.25 < job.columnX[x] - a; });
    clip([&](int x) { return job.columnX[x] - a < wLimit; });
    clip([&](int x) { return -0.25 < b + job.columnY[x]; });
    clip([&](int x) { return b + job.columnY[x] < hLimit; });
    hi = std::max(hi, lo);

    for (int x0 = lo; x0 < hi; x0 += kRun) {
        const int n = std::min(kRun, hi - x0);
        const double* const columnX = job.columnX.data() + x0;
        const double* const columnY = job.columnY.data() + x0;
        int weightedCount = 0;
        for (int i = 0; i < n; ++i) {
            const double sx = columnX[i] - a;
            const double sy = b + columnY[i];
            const int inside = (-0.25 < sx) & (sx < wLimit) & (-0.25 < sy) & (sy < hLimit);
            // Inside the picture these are the library's neighbours: the floor and the ceiling
            // of the position within the picture, its rounding (which is 0 or the last pixel)
            // outside it. Outside, the clamping only keeps the indices in the picture.
            double cx = sx > 0.0 ? sx : 0.0;
            cx = cx < wLast ? cx : wLast;
            double cy = sy > 0.0 ? sy : 0.0;
            cy = cy < hLast ? cy : hLast;
            const int x1 = static_cast<int>(cx);
            const int y1 = static_cast<int>(cy);
            int x2 = x1 + (sx > x1 ? 1 : 0);
            x2 = x2 < w - 1 ? x2 : w - 1;
            int y2 = y1 + (sy > y1 ? 1 : 0);
            y2 = y2 < h - 1 ? y2 : h - 1;
            const double d1 = (sx - x1) * (sx - x1) + (sy - y1) * (sy - y1);
            const double d2 = (sx - x2) * (sx - x2) + (sy - y1) * (sy - y1);
            const double d3 = (sx - x2) * (sx - x2) + (sy - y2) * (sy - y2);
            const double d4 = (sx - x1) * (sx - x1) + (sy - y2) * (sy - y2);
            const int e1 = d1 < kEpsilon, e2 = d2 < kEpsilon, e3 = d3 < kEpsilon, e4 = d4 < kEpsilon;
            const int exact = e1 | e2 | e3 | e4;
            const int weighted = inside & (exact ^ 1);
            run.o1[i] = static_cast<std::int64_t>(y1) * w + x1;
            run.o4[i] = static_cast<std::int64_t>(y2) * w + x1;
            run.dx[i] = x2 - x1;
            run.pick[i] = e1 ? 0 : e2 ? 1 : e3 ? 2 : 3;
            run.kind[i] = inside + (inside & exact);
            run.w1[i] = weighted ? d1 : 1.0;
            run.w2[i] = weighted ? d2 : 1.0;
            run.w3[i] = weighted ? d3 : 1.0;
            run.w4[i] = weighted ? d4 : 1.0;
            weightedCount += weighted;
        }
        for (int i = 0; i < n; ++i) {
            run.top[i] = TwoPixels(job.data, run.o1[i], safeLast, bytes);
            run.bottom[i] = TwoPixels(job.data, run.o4[i], safeLast, bytes);
            // The picture's rows cross a turned row at a slant, which the processor does not
            // foresee; fetch what the rows a few below will read while this one is worked on.
            __builtin_prefetch(job.data + 3L * std::min<std::int64_t>(run.o4[i] + kPrefetchRows * w, lastPixel));
        }
        if (weightedCount > 0) {
            for (int i = 0; i < n; ++i) {
                run.w1[i] = 1 / run.w1[i];
                run.w2[i] = 1 / run.w2[i];
                run.w3[i] = 1 / run.w3[i];
                run.w4[i] = 1 / run.w4[i];
                run.sum[i] = run.w1[i] + run.w2[i] + run.w3[i] + run.w4[i];
            }
            for (int i = 0; i < n; ++i) {
                const double w1 = run.w1[i], w2 = run.w2[i], w3 = run.w3[i], w4 = run.w4[i], sum = run.sum[i];
                const std::uint64_t top = run.top[i], bottom = run.bottom[i], right = 24 * run.dx[i];
                std::uint32_t weighed = 0;
                for (int shift = 0; shift < 24; shift += 8) {
                    const int v1 = static_cast<int>(top >> shift & 255);
                    const int v2 = static_cast<int>(top >> (right + shift) & 255);
                    const int v3 = static_cast<int>(bottom >> (right + shift) & 255);
                    const int v4 = static_cast<int>(bottom >> shift & 255);
                    const double q = (w1 * v1 + w2 * v2 + w3 * v3 + w4 * v4) / sum;
                    weighed |= static_cast<std::uint32_t>(static_cast<int>(q)) << shift;
                }
                run.weighed[i] = weighed;
            }
            if (job.alpha) {
                for (int i = 0; i < n; ++i) {
                    run.a1[i] = job.alpha[run.o1[i]];
                    run.a2[i] = job.alpha[run.o1[i] + run.dx[i]];
                    run.a3[i] = job.alpha[run.o4[i] + run.dx[i]];
                    run.a4[i] = job.alpha[run.o4[i]];
                }
                for (int i = 0; i < n; ++i) {
                    const double q = (run.w1[i] * run.a1[i] + run.w2[i] * run.a2[i] + run.w3[i] * run.a3[i] +
                                      run.w4[i] * run.a4[i]) /
                                     run.sum[i];
                    run.alpha[i] = static_cast<int>(q);
                }
            }
        }
        for (int i = 0; i < n; ++i) {
            const int kind = run.kind[i], pick = run.pick[i];
            const int right = 24 * run.dx[i];
            const std::uint64_t two = pick == 0 || pick == 1 ? run.top[i] : run.bottom[i];
            const std::uint32_t exactColour =
                static_cast<std::uint32_t>(two >> (pick == 1 || pick == 2 ? right : 0)) & 0xffffff;
            const std::uint32_t colour = kind == 1 ? run.weighed[i] : kind == 2 ? exactColour : blank;
            run.colour[i] = colour;
            run.mask[i] = colour == blank ? 0 : 255;
        }
        if (alphaRow) {
            for (int i = 0; i < n; ++i) {
                const int kind = run.kind[i], pick = run.pick[i];
                const std::int64_t exactAt =
                    (pick == 0 || pick == 1 ? run.o1[i] : run.o4[i]) + (pick == 1 || pick == 2 ? run.dx[i] : 0);
                run.alpha[i] = kind == 1 ? run.alpha[i] : kind == 2 ? job.alpha[exactAt] : 0;
            }
        }

        unsigned char* const p = row + static_cast<long>(x0) * target.pixelSize;
        // The last pixel of a row takes no more bytes than its own: the next row may be another
        // thread's.
        const int whole = x0 + n == plan.rW ? n - 1 : n;
        int bytewise = 0; // where the pixels written a byte at a time start
        if (packed && target.pixelSize == 3) {
            // Each store's fourth byte is the next pixel's red, which the next store puts right.
            for (int i = 0; i < whole; ++i) std::memcpy(p + 3 * i, &run.colour[i], 4);
            bytewise = whole;
        } else if (packed) {
            for (int i = 0; i < n; ++i) {
                const std::uint32_t rgba = run.colour[i] | static_cast<std::uint32_t>(run.alpha[i]) << 24;
                std::memcpy(p + 4 * i, &rgba, 4);
            }
            bytewise = n;
        }
        for (int i = bytewise; i < n; ++i) {
            unsigned char* const q = p + static_cast<long>(i) * target.pixelSize;
            q[target.red] = static_cast<unsigned char>(run.colour[i]);
            q[target.green] = static_cast<unsigned char>(run.colour[i] >> 8);
            q[target.blue] = static_cast<unsigned char>(run.colour[i] >> 16);
        }
        if (alphaRow && !(packed && target.pixelSize == 4)) {
            for (int i = 0; i < n; ++i)
                alphaRow[static_cast<long>(x0 + i) * target.alphaStep] = static_cast<unsigned char>(run.alpha[i]);
        }
        if (maskRow)
            std::memcpy(maskRow + x0, run.mask, n);
    }

    // The uncovered ends of the row, after the stretch: its last store may reach into them.
    const auto uncovered = [&](int x) {
        unsigned char* const q = row + static_cast<long>(x) * target.pixelSize;
        q[target.red] = job.blankR;
        q[target.green] = job.blankG;
        q[target.blue] = job.blankB;
        if (alphaRow)
            alphaRow[static_cast<long>(x) * target.alphaStep] = 0;
        if (maskRow)
            maskRow[x] = 0;
    };
    for (int x = 0; x < lo; ++x) uncovered(x);
    for (int x = hi; x < plan.rW; ++x) uncovered(x);
}

void RotateRows(const Job& job, int first, int last)
{
    Run run;
    for (int y = first; y < last; ++y) RotateRow(job, run, y);
}

} // namespace

wxSize RotatedSize(const wxImage& image, double angle, const wxPoint& centre)
{
    if (!image.IsOk())
        return wxSize(0, 0);
    const Plan plan = MakePlan(image.GetWidth(), image.GetHeight(), angle, centre);
    return wxSize(plan.rW, plan.rH);
}

void RotateInto(const wxImage& image, double angle, const wxPoint& centre, const RotationTarget& target)
{
    if (!image.IsOk() || !target.pixels)
        return;
    Job job;
    job.plan = MakePlan(image.GetWidth(), image.GetHeight(), angle, centre);
    const Plan& plan = job.plan;
    job.data = image.GetData();
    job.alpha = image.HasAlpha() && target.alpha ? image.GetAlpha() : nullptr;
    job.target = target;
    job.masked = image.HasMask() && target.mask;
    job.blankR = job.blankG = job.blankB = 0;
    if (image.HasMask()) {
        job.blankR = image.GetMaskRed();
        job.blankG = image.GetMaskGreen();
        job.blankB = image.GetMaskBlue();
    }
    job.columnX.resize(plan.rW);
    job.columnY.resize(plan.rW);
    for (int x = 0; x < plan.rW; ++x) {
        const double px = x + plan.x1a;
        job.columnX[x] = plan.p0x + (px - plan.p0x) * plan.cosAngle;
        job.columnY[x] = (px - plan.p0x) * plan.minusSin;
    }

    // Rows in takes of kRowsPerTake, a thread for every kPixelsPerThread pixels.
    const long rowsPerThread = std::max(1L, kPixelsPerThread / std::max(1, plan.rW));
    parallel::For(plan.rH, kRowsPerTake, rowsPerThread,
                  [&](long first, long last) { RotateRows(job, static_cast<int>(first), static_cast<int>(last)); });
}

wxImage RotateImage(const wxImage& image, double angle, const wxPoint& centre)
{
    if (!image.IsOk())
        return wxImage();
    const wxSize size = RotatedSize(image, angle, centre);
    wxImage rotated(size.x, size.y, false);
    RotationTarget target;
    target.pixels = rotated.GetData();
    target.stride = 3L * size.x;
    if (image.HasAlpha()) {
        rotated.SetAlpha();
        target.alpha = rotated.GetAlpha();
        target.alphaStride = size.x;
    }
    if (image.HasMask())
        rotated.SetMaskColour(image.GetMaskRed(), image.GetMaskGreen(), image.GetMaskBlue());
    RotateInto(image, angle, centre, target);
    return rotated;
}

wxSize ShownPictureSize(const wxSize& picture, double degrees)
{
    if (picture.x <= 0 || picture.y <= 0)
        return wxSize(0, 0);
    const Plan plan = MakePlan(picture.x, picture.y, PictureTurn(degrees), wxPoint(picture.x / 2, picture.y / 2));
    return wxSize(plan.rW, plan.rH);
}

wxImage ShownPicture(const wxImage& picture, double degrees)
{
    if (!picture.IsOk())
        return wxImage();
    const wxPoint centre(picture.GetWidth() / 2, picture.GetHeight() / 2);
    const double radians = PictureTurn(degrees);
    // No turn reads every pixel at its own place: the same pixels, without the copy.
    if (degrees == 0.0 && RotatedSize(picture, radians, centre) == picture.GetSize())
        return picture;
    return RotateImage(picture, radians, centre);
}
