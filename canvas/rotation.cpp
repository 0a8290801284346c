/*
 * Builds a turned copy of an image by working backwards: for each pixel of the result it finds the
 * source position that lands there and blends the source pixels around it. RotateImage turns the
 * four corners to size the result, gathers buffers and geometry in one Job, and hands blocks of
 * rows to RotateRows. The blocks write separate rows and only read the Job, so they need no
 * locking. The result's buffers must exist before the Job takes their pointers, and the threads
 * are joined before the image is returned.
 */
#include "canvas/rotation.h"

#include <algorithm>
#include <cmath>
#include <thread>
#include <vector>

namespace {

// Below this many pixels a thread costs more than it saves.
constexpr long kPixelsPerThread = 1 << 18;
// Source positions this close to a pixel centre take that pixel unweighted, as the library does.
constexpr double kEpsilon = 1e-10;

// Read by all the threads at once. The pointers are borrowed from the two images in RotateImage,
// which must outlive the work.
struct Job
{
    const unsigned char* data;  // source RGB
    const unsigned char* alpha; // source alpha or null
    int w, h;                   // source size
    unsigned char* dst;         // rotated RGB
    unsigned char* alphaDst;    // rotated alpha or null
    int rW;                     // rotated width
    // Added to a column or row of the result, these give its position in the source's coordinates;
    // they may be negative.
    int x1a, y1a;               // rotated box's offset
    double cosAngle, sinAngle;  // of the negated angle, as the library uses them
    double p0x, p0y;            // centre of rotation
    unsigned char blankR, blankG, blankB;
};

inline int Round(double x)
{
    return static_cast<int>(std::lround(x));
}

// Rows [first, last) of the rotated picture. Every expression follows the library's order of
// evaluation, so that the doubles, and with them the bytes, come out the same.
void RotateRows(const Job& job, int first, int last)
{
    const int w = job.w, h = job.h;
    // The flipped sine makes the two formulas below the inverse of Turn, leading from the result
    // back to the source.
    const double ms = -job.sinAngle;
    for (int y = first; y < last; ++y) {
        // Widened before multiplying, so that the offset into a large picture does not overflow an
        // int.
        unsigned char* dst = job.dst + static_cast<size_t>(y) * job.rW * 3;
        unsigned char* alphaDst = job.alphaDst ? job.alphaDst + static_cast<size_t>(y) * job.rW : nullptr;
        const double py = y + job.y1a;
        for (int x = 0; x < job.rW; ++x) {
            const double px = x + job.x1a;
            const double sx = job.p0x + (px - job.p0x) * job.cosAngle - (py - job.p0y) * ms;
            const double sy = job.p0y + (py - job.p0y) * job.cosAngle + (px - job.p0x) * ms;
            // Positions up to a quarter pixel beyond the outer pixel centres still count as
            // covered. Written as a negated test, it also sends a NaN position to the blank
            // branch.
            if (!(-0.25 < sx && sx < w - 0.75 && -0.25 < sy && sy < h - 0.75)) {
                *dst++ = job.blankR;
                *dst++ = job.blankG;
                *dst++ = job.blankB;
                if (alphaDst)
                    *alphaDst++ = 0;
                continue;
            }
            int x1, x2, y1, y2;
            // Between the outer centres the two neighbouring columns are taken; in the margin both
            // collapse onto the edge column, so no index leaves the picture. With w = 10, sx = 9.2
            // gives x1 = x2 = 9.
            if (0 < sx && sx < w - 1) {
                x1 = Round(std::floor(sx));
                x2 = Round(std::ceil(sx));
            } else {
                x1 = x2 = Round(sx);
            }
            if (0 < sy && sy < h - 1) {
                y1 = Round(std::floor(sy));
                y2 = Round(std::ceil(sy));
            } else {
                y1 = y2 = Round(sy);
            }
            // Squared distances to the four neighbours, in the order (x1, y1), (x2, y1), (x2, y2),
            // (x1, y2); v1 to v4 and the weights keep it.
            const double d1 = (sx - x1) * (sx - x1) + (sy - y1) * (sy - y1);
            const double d2 = (sx - x2) * (sx - x2) + (sy - y1) * (sy - y1);
            const double d3 = (sx - x2) * (sx - x2) + (sy - y2) * (sy - y2);
            const double d4 = (sx - x1) * (sx - x1) + (sy - y2) * (sy - y2);
            const size_t row1 = static_cast<size_t>(y1) * w, row2 = static_cast<size_t>(y2) * w;
            size_t nearest = 0;
            bool exact = true;
            // Taking a near-zero distance here keeps the weights below from dividing by zero. The
            // distances are squared, so the limit amounts to 1e-5 of a pixel.
            if (d1 < kEpsilon)
                nearest = row1 + x1;
            else if (d2 < kEpsilon)
                nearest = row1 + x2;
            else if (d3 < kEpsilon)
                nearest = row2 + x2;
            else if (d4 < kEpsilon)
                nearest = row2 + x1;
            else
                exact = false;
            if (exact) {
                const unsigned char* p = job.data + 3 * nearest;
                *dst++ = p[0];
                *dst++ = p[1];
                *dst++ = p[2];
                if (alphaDst)
                    *alphaDst++ = job.alpha[nearest];
                continue;
            }
            const unsigned char* v1 = job.data + 3 * (row1 + x1);
            const unsigned char* v2 = job.data + 3 * (row1 + x2);
            const unsigned char* v3 = job.data + 3 * (row2 + x2);
            const unsigned char* v4 = job.data + 3 * (row2 + x1);
            // For sx = 2.25, sy = 3 the squared distances are 0.0625 to column 2 and 0.5625 to
            // column 3, so column 2 gets 0.9 of the weight; values 100 and 205 give 110.5, which
            // the cast cuts to 110.
            const double w1 = 1 / d1, w2 = 1 / d2, w3 = 1 / d3, w4 = 1 / d4;
            for (int c = 0; c < 3; ++c)
                *dst++ = static_cast<unsigned char>((w1 * v1[c] + w2 * v2[c] + w3 * v3[c] + w4 * v4[c]) /
                                                    (w1 + w2 + w3 + w4));
            if (alphaDst) {
                const unsigned char* a = job.alpha;
                *alphaDst++ = static_cast<unsigned char>(
                    (w1 * a[row1 + x1] + w2 * a[row1 + x2] + w3 * a[row2 + x2] + w4 * a[row2 + x1]) /
                    (w1 + w2 + w3 + w4));
            }
        }
    }
}

wxRealPoint Turn(double x, double y, double cosAngle, double sinAngle, const wxRealPoint& p0)
{
    return wxRealPoint(p0.x + (x - p0.x) * cosAngle - (y - p0.y) * sinAngle,
                       p0.y + (y - p0.y) * cosAngle + (x - p0.x) * sinAngle);
}

} // namespace

wxImage RotateImage(const wxImage& image, double angle, const wxPoint& centre)
{
    if (!image.IsOk())
        return wxImage();
    // Rows run downwards, so the negated angle turns counter-clockwise on screen: at a quarter
    // turn, Turn takes a point right of the centre to above it.
    angle = -angle;
    const int w = image.GetWidth();
    const int h = image.GetHeight();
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

    // The extra one keeps both end positions of the box: a 4 × 3 picture at angle 0 becomes 5 × 4,
    // its last column and row blank. The pixels are left uncleared because RotateRows writes every
    // one.
    wxImage rotated(x2a - x1a + 1, y2a - y1a + 1, false);
    if (image.HasAlpha())
        rotated.SetAlpha();

    Job job;
    job.data = image.GetData();
    job.alpha = image.HasAlpha() ? image.GetAlpha() : nullptr;
    job.w = w;
    job.h = h;
    job.dst = rotated.GetData();
    job.alphaDst = image.HasAlpha() ? rotated.GetAlpha() : nullptr;
    job.rW = rotated.GetWidth();
    job.x1a = x1a;
    job.y1a = y1a;
    job.cosAngle = cosAngle;
    job.sinAngle = sinAngle;
    job.p0x = p0.x;
    job.p0y = p0.y;
    job.blankR = job.blankG = job.blankB = 0;
    if (image.HasMask()) {
        job.blankR = image.GetMaskRed();
        job.blankG = image.GetMaskGreen();
        job.blankB = image.GetMaskBlue();
        rotated.SetMaskColour(job.blankR, job.blankG, job.blankB);
    }

    const int rH = rotated.GetHeight();
    const long pixels = static_cast<long>(job.rW) * rH;
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    // One thread more for each full kPixelsPerThread, up to the cores and the rows: 1000 × 1000
    // pixels ask for 4. The lower bound on cores covers hardware_concurrency returning 0 when it
    // cannot tell.
    const int threads = static_cast<int>(std::min<long>(std::min<long>(cores, pixels / kPixelsPerThread + 1), rH));
    if (threads <= 1) {
        RotateRows(job, 0, rH);
        return rotated;
    }
    std::vector<std::thread> workers;
    workers.reserve(threads - 1);
    // Rounded up so that no row is left over: 10 rows on 4 threads go as 3, 3, 3 and 1. Rounding
    // can also use up the rows early, hence the check for an empty block.
    const int step = (rH + threads - 1) / threads;
    for (int t = 1; t < threads; ++t) {
        const int first = t * step, last = std::min(rH, first + step);
        if (first < last)
            workers.emplace_back(RotateRows, std::cref(job), first, last);
    }
    // The calling thread does the first block itself, which is why one worker fewer is started.
    RotateRows(job, 0, std::min(rH, step));
    // The workers use job on this stack frame and write into rotated, so neither may be let go
    // before they end.
    for (std::thread& worker : workers)
        worker.join();
    return rotated;
}
