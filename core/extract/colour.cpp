// Colour differences in CIELAB: the exact conversion for single colours, and a table-driven one
// for whole pictures, where 24 million pixels have to be converted in a few tens of milliseconds.
#include <algorithm>
#include <array>
#include <cmath>

#include "core/extract/extract.h"
#include "core/parallel.h"

namespace extract {

namespace {

// The D65 white point of sRGB, in XYZ.
constexpr double kWhiteX = 0.95047;
constexpr double kWhiteY = 1.0;
constexpr double kWhiteZ = 1.08883;

// Below this the cube root of the Lab formulas gives way to a straight line.
constexpr double kEpsilon = 216.0 / 24389.0; // (6/29)^3
constexpr double kKappa = 24389.0 / 27.0;

double SrgbToLinear(double c)
{
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double LabF(double t)
{
    return t > kEpsilon ? std::cbrt(t) : (kKappa * t + 16.0) / 116.0;
}

// The linear light of each byte value.
struct LinearTable {
    std::array<float, 256> value;
    LinearTable()
    {
        for (int i = 0; i < 256; ++i) value[i] = static_cast<float>(SrgbToLinear(i / 255.0));
    }
};

// LabF sampled finely over [0, kFTop], read with linear interpolation. The ratios to the white
// point stay within [0, 1] for sRGB colours but for rounding; the top leaves room for it. The
// curve bends most just above kEpsilon, where 4096 steps still keep the error below 1e-5 (a few
// thousandths of a Delta E after the factor 500 of a*).
constexpr int kFSteps = 4096;
constexpr float kFTop = 1.125f;
struct FTable {
    std::array<float, kFSteps + 2> value;
    FTable()
    {
        for (int i = 0; i < kFSteps + 2; ++i) value[i] = static_cast<float>(LabF(i * double(kFTop) / kFSteps));
    }
    float operator()(float t) const
    {
        const float position = std::clamp(t, 0.0f, kFTop) * (kFSteps / kFTop);
        const int i = std::min(static_cast<int>(position), kFSteps);
        const float fraction = position - i;
        return value[i] + (value[i + 1] - value[i]) * fraction;
    }
};

const LinearTable& Linear()
{
    static const LinearTable table;
    return table;
}

const FTable& F()
{
    static const FTable table;
    return table;
}

// One byte of a plane: half steps of Delta E, 255 beyond the largest.
inline uint8_t Quantise(float distance)
{
    const float steps = distance * 2.0f + 0.5f;
    return steps >= 255.0f ? 255 : static_cast<uint8_t>(steps);
}

// A pixel's Lab by the tables.
struct FastLab {
    float L, a, b;
};
inline FastLab ToLabFast(unsigned char r, unsigned char g, unsigned char b)
{
    const LinearTable& linear = Linear();
    const FTable& f = F();
    const float R = linear.value[r], G = linear.value[g], B = linear.value[b];
    const float x = (0.4124564f * R + 0.3575761f * G + 0.1804375f * B) * float(1.0 / kWhiteX);
    const float y = (0.2126729f * R + 0.7151522f * G + 0.0721750f * B) * float(1.0 / kWhiteY);
    const float z = (0.0193339f * R + 0.1191920f * G + 0.9503041f * B) * float(1.0 / kWhiteZ);
    const float fx = f(x), fy = f(y), fz = f(z);
    return FastLab{116.0f * fy - 16.0f, 500.0f * (fx - fy), 200.0f * (fy - fz)};
}

// A few thousand colours of a part of the picture remembered by their RGB value: charts hold
// few colours, and even a JPEG repeats most of its own.
constexpr int kCacheBits = 12;
struct Cache {
    std::array<uint32_t, 1 << kCacheBits> key;
    std::array<uint8_t, 1 << kCacheBits> value;
    Cache() { key.fill(0xFFFFFFFFu); }
    static int Slot(uint32_t rgb) { return static_cast<int>((rgb * 2654435761u) >> (32 - kCacheBits)); }
};

} // namespace

Lab ToLab(unsigned char r, unsigned char g, unsigned char b)
{
    const double R = SrgbToLinear(r / 255.0), G = SrgbToLinear(g / 255.0), B = SrgbToLinear(b / 255.0);
    const double x = (0.4124564 * R + 0.3575761 * G + 0.1804375 * B) / kWhiteX;
    const double y = (0.2126729 * R + 0.7151522 * G + 0.0721750 * B) / kWhiteY;
    const double z = (0.0193339 * R + 0.1191920 * G + 0.9503041 * B) / kWhiteZ;
    const double fx = LabF(x), fy = LabF(y), fz = LabF(z);
    Lab lab;
    lab.L = 116.0 * fy - 16.0;
    lab.a = 500.0 * (fx - fy);
    lab.b = 200.0 * (fy - fz);
    return lab;
}

double DeltaE(const Lab& p, const Lab& q)
{
    return std::sqrt((p.L - q.L) * (p.L - q.L) + (p.a - q.a) * (p.a - q.a) + (p.b - q.b) * (p.b - q.b));
}

uint8_t DistancePlane::Threshold(double distance)
{
    if (!(distance >= 0))
        return 0;
    if (distance > kMaxDistance)
        return 255;
    return static_cast<uint8_t>(std::min(254.0, std::floor(distance * 2.0 + 1e-9)));
}

DistancePlane DistancePlane::Compute(const wxImage& picture, ColourMode mode, const wxColour& colour)
{
    DistancePlane plane;
    if (!picture.IsOk() || picture.GetWidth() <= 0 || picture.GetHeight() <= 0)
        return plane;
    const int width = picture.GetWidth(), height = picture.GetHeight();
    plane.m_width = width;
    plane.m_height = height;
    plane.m_mode = mode;
    plane.m_colour = colour;
    plane.m_values.resize(static_cast<size_t>(width) * height);

    const bool masked = picture.HasMask();
    const uint32_t maskRgb = masked ? (uint32_t(picture.GetMaskRed()) << 16) | (uint32_t(picture.GetMaskGreen()) << 8) |
                                          picture.GetMaskBlue()
                                    : 0xFFFFFFFFu;
    const bool dark = mode == ColourMode::Dark;
    const FastLab target = colour.IsOk() ? ToLabFast(colour.Red(), colour.Green(), colour.Blue()) : FastLab{0, 0, 0};
    const unsigned char* data = picture.GetData();
    uint8_t* values = plane.m_values.data();

    const auto value = [&](uint32_t rgb) -> uint8_t {
        if (rgb == maskRgb)
            rgb = 0xFFFFFF; // the canvas shows white there
        const FastLab lab = ToLabFast(rgb >> 16, (rgb >> 8) & 0xFF, rgb & 0xFF);
        if (dark)
            return Quantise(std::max(0.0f, lab.L));
        const float dL = lab.L - target.L, da = lab.a - target.a, db = lab.b - target.b;
        return Quantise(std::sqrt(dL * dL + da * da + db * db));
    };

    parallel::For(height, 16, 64, [&](long begin, long end) {
        Cache cache;
        uint32_t previous = 0xFFFFFFFFu;
        uint8_t previousValue = 0;
        for (long y = begin; y < end; ++y) {
            const unsigned char* p = data + static_cast<size_t>(y) * width * 3;
            uint8_t* out = values + static_cast<size_t>(y) * width;
            for (int x = 0; x < width; ++x, p += 3) {
                const uint32_t rgb = (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2];
                if (rgb != previous) {
                    const int slot = Cache::Slot(rgb);
                    if (cache.key[slot] != rgb) {
                        cache.key[slot] = rgb;
                        cache.value[slot] = value(rgb);
                    }
                    previous = rgb;
                    previousValue = cache.value[slot];
                }
                out[x] = previousValue;
            }
        }
    });
    return plane;
}

} // namespace extract
