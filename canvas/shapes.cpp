#include "canvas/shapes.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <memory>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace shapes
{

namespace
{

// Shapes whose coverage would be larger than this many pixels are drawn by cairo directly.
constexpr long kLargestCoverage = 256L * 256L;

// Device coordinates beyond this (pixels) are left to cairo, whose fixed point holds 24 bits.
constexpr double kFarthest = 1 << 22;

// cairo's own blend of an opaque pixel over dst by the coverage a, two channels at a time, with
// the rounding of its image compositor.
inline uint32_t Mul8x2(uint32_t x, uint32_t a)
{
    const uint32_t t = (x & 0xff00ff) * a + 0x7f007f;
    return ((t + ((t >> 8) & 0xff00ff)) >> 8) & 0xff00ff;
}

inline uint32_t Add8x2(uint32_t x, uint32_t y)
{
    uint32_t t = x + y;
    t |= 0x1000100 - ((t >> 8) & 0xff00ff);
    return t & 0xff00ff;
}

inline uint32_t Lerp(uint32_t src, uint32_t a, uint32_t dst)
{
    const uint32_t na = 255 - a;
    return Add8x2(Mul8x2(src, a), Mul8x2(dst, na)) | Add8x2(Mul8x2(src >> 8, a), Mul8x2(dst >> 8, na)) << 8;
}


int FloorDiv256(int32_t v)
{
    return v >= 0 ? v / 256 : -((-v + 255) / 256);
}

// The margin around a path's points that its stroke (half the pen at this zoom) and the
// anti-aliased edge may reach.
int Margin(double zoom)
{
    return static_cast<int>(std::ceil(zoom * kPenWidth / 2.0)) + 2;
}

// A key: the kind, the columns the shape is cut to (relative to its origin; kUncut when it is
// not), then the path's elements, each its type and its points.
constexpr size_t kKeyKind = 0, kKeyCutFrom = 1, kKeyCutTo = 2, kKeyPath = 3;
constexpr int32_t kUncut = INT32_MIN;

// Replays a key's path onto cr, whose matrix is the identity, moved by (dx, dy) whole pixels.
void AppendKey(cairo_t* cr, const std::vector<int32_t>& key, int dx, int dy)
{
    const auto x = [&](size_t i) { return key[i] / 256.0 + dx; };
    const auto y = [&](size_t i) { return key[i] / 256.0 + dy; };
    size_t i = kKeyPath;
    while (i < key.size()) {
        switch (static_cast<cairo_path_data_type_t>(key[i++])) {
        case CAIRO_PATH_MOVE_TO:
            cairo_move_to(cr, x(i), y(i + 1));
            i += 2;
            break;
        case CAIRO_PATH_LINE_TO:
            cairo_line_to(cr, x(i), y(i + 1));
            i += 2;
            break;
        case CAIRO_PATH_CURVE_TO:
            cairo_curve_to(cr, x(i), y(i + 1), x(i + 2), y(i + 3), x(i + 4), y(i + 5));
            i += 6;
            break;
        case CAIRO_PATH_CLOSE_PATH:
            cairo_close_path(cr);
            break;
        }
    }
}

// Cuts a coverage down to the box of its pixels that have any.
void Crop(Coverage* coverage)
{
    const int width = coverage->width, height = coverage->height;
    const bool filled = !coverage->fill.empty();
    int left = width, top = height, right = -1, bottom = -1;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const size_t i = static_cast<size_t>(y) * width + x;
            if (coverage->stroke[i] != 0 || (filled && coverage->fill[i] != 0)) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    if (right < 0) {
        *coverage = Coverage();
        return;
    }
    // Rows of a multiple of four pixels where the box has room, for the four-pixel blend; the
    // extra pixels have no coverage, which the blend leaves as they are.
    int w = right - left + 1;
    const int padded = (w + 3) / 4 * 4;
    if (left + padded <= width)
        w = padded;
    else if (right + 1 - padded >= 0) {
        left = right + 1 - padded;
        w = padded;
    }
    const int h = bottom - top + 1;
    const auto cut = [&](std::vector<uint8_t>& bytes) {
        std::vector<uint8_t> out(static_cast<size_t>(w) * h);
        for (int y = 0; y < h; ++y)
            std::memcpy(out.data() + static_cast<size_t>(y) * w,
                        bytes.data() + static_cast<size_t>(top + y) * width + left, w);
        bytes.swap(out);
    };
    if (filled)
        cut(coverage->fill);
    cut(coverage->stroke);
    coverage->x = left;
    coverage->y = top;
    coverage->width = w;
    coverage->height = h;
}

}  // namespace

uint32_t Rgba::Pixel() const
{
    // As cairo turns a colour into 16-bit channels and those into the pixel's bytes.
    const auto byte = [](double c) { return static_cast<uint32_t>(static_cast<uint16_t>(c * 65535.0 + 0.5) >> 8); };
    return 0xff000000u | byte(r) << 16 | byte(g) << 8 | byte(b);
}

Painter::Painter()
    : m_scratchTarget(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1)),
      m_scratch(cairo_create(m_scratchTarget)),
      m_device(cairo_create(m_scratchTarget))
{
}

Painter::~Painter()
{
    cairo_destroy(m_device);
    cairo_destroy(m_scratch);
    cairo_surface_destroy(m_scratchTarget);
}

cairo_path_t* Painter::EllipsePath(double x, double y, double w, double h)
{
    // The library builds the ellipse in a path of its own, where cairo rounds its points to fixed
    // point at scale 1.
    if (w <= 0 || h <= 0)
        return nullptr;
    cairo_new_path(m_scratch);
    cairo_move_to(m_scratch, x + w, y + h / 2.0);
    w /= 2.0;
    h /= 2.0;
    cairo_save(m_scratch);
    cairo_translate(m_scratch, x + w, y + h);
    cairo_scale(m_scratch, w, h);
    cairo_arc(m_scratch, 0.0, 0.0, 1.0, 0.0, 2 * M_PI);
    cairo_restore(m_scratch);
    cairo_close_path(m_scratch);
    return cairo_copy_path(m_scratch);
}

cairo_path_t* Painter::LinePath(double x1, double y1, double x2, double y2)
{
    cairo_new_path(m_scratch);
    cairo_move_to(m_scratch, x1, y1);
    cairo_line_to(m_scratch, x2, y2);
    return cairo_copy_path(m_scratch);
}

void Painter::Ellipse(cairo_t* cr, double x, double y, double w, double h, const Rgba& brush, const Rgba& pen)
{
    cairo_path_t* path = EllipsePath(x, y, w, h);
    if (!path)
        return;
    cairo_append_path(cr, path);
    cairo_set_source_rgba(cr, brush.r, brush.g, brush.b, brush.a);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    cairo_fill(cr);
    cairo_append_path(cr, path);
    ApplyPen(cr, pen);
    cairo_stroke(cr);
    cairo_path_destroy(path);
}

void Painter::Line(cairo_t* cr, double x1, double y1, double x2, double y2, const Rgba& pen)
{
    cairo_path_t* path = LinePath(x1, y1, x2, y2);
    cairo_append_path(cr, path);
    ApplyPen(cr, pen);
    cairo_stroke(cr);
    cairo_path_destroy(path);
}

void Painter::Frame(cairo_t* cr, double x, double y, double w, double h, const Rgba& pen)
{
    ApplyPen(cr, pen);
    cairo_rectangle(cr, x, y, w, h);
    cairo_stroke(cr);
}

void Painter::ApplyPen(cairo_t* cr, const Rgba& pen)
{
    cairo_set_source_rgba(cr, pen.r, pen.g, pen.b, pen.a);
    cairo_set_line_width(cr, kPenWidth);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_dash(cr, nullptr, 0, 0);
}

cairo_t* Painter::Device(double tx, double ty, double zoom)
{
    // The same calls as the paint's own context, for the same matrix to the last bit.
    cairo_identity_matrix(m_device);
    cairo_translate(m_device, tx, ty);
    cairo_scale(m_device, zoom, zoom);
    return m_device;
}

Painter& ThreadPainter()
{
    thread_local Painter painter;
    return painter;
}

size_t KeyHash::operator()(const std::vector<int32_t>& key) const
{
    uint64_t h = 1469598103934665603ull;
    for (int32_t v : key) {
        h ^= static_cast<uint32_t>(v);
        h *= 1099511628211ull;
    }
    return static_cast<size_t>(h ^ (h >> 29));
}

bool CoverageCache::Begin(double zoom, size_t limitBytes)
{
    size_t bytes = 0;
    for (const Shard& shard : m_shards) bytes += shard.bytes;
    const bool drop = zoom != m_zoom || bytes > limitBytes;
    if (drop) {
        m_disposal.Later(std::move(m_shards));
        m_shards = std::vector<Shard>(kShards);
    }
    m_zoom = zoom;
    return drop;
}

bool CoverageCache::Place(cairo_t* device, const cairo_path_t* path, Kind kind, double zoom, Placement* placement)
{
    if (!path || path->status != CAIRO_STATUS_SUCCESS || path->num_data == 0)
        return false;
    // The path as the device context places it: appended with its matrix, read back in device
    // coordinates, which are cairo's fixed-point values exactly.
    cairo_new_path(device);
    cairo_append_path(device, path);
    cairo_matrix_t matrix;
    cairo_get_matrix(device, &matrix);
    cairo_identity_matrix(device);
    cairo_path_t* placed = cairo_copy_path(device);
    cairo_set_matrix(device, &matrix);
    cairo_new_path(device);
    if (placed->status != CAIRO_STATUS_SUCCESS || placed->num_data == 0) {
        cairo_path_destroy(placed);
        return false;
    }

    std::vector<int32_t>& key = placement->key;
    key.clear();
    key.reserve(1 + 3 * static_cast<size_t>(placed->num_data));
    key.push_back(static_cast<int32_t>(kind));
    key.push_back(kUncut);
    key.push_back(kUncut);
    int32_t minX = INT32_MAX, minY = INT32_MAX, maxX = INT32_MIN, maxY = INT32_MIN;
    bool near = true;
    for (int i = 0; i < placed->num_data && near; i += placed->data[i].header.length) {
        const cairo_path_data_t& header = placed->data[i];
        key.push_back(header.header.type);
        for (int j = 1; j < header.header.length; ++j) {
            const double x = placed->data[i + j].point.x, y = placed->data[i + j].point.y;
            if (!(std::fabs(x) < kFarthest && std::fabs(y) < kFarthest)) {
                near = false;
                break;
            }
            const int32_t fx = static_cast<int32_t>(std::lrint(x * 256.0));
            const int32_t fy = static_cast<int32_t>(std::lrint(y * 256.0));
            key.push_back(fx);
            key.push_back(fy);
            minX = std::min(minX, fx);
            minY = std::min(minY, fy);
            maxX = std::max(maxX, fx);
            maxY = std::max(maxY, fy);
        }
    }
    cairo_path_destroy(placed);
    if (!near || minX > maxX)
        return false;

    // The key is the path less its whole-pixel origin.
    placement->originX = FloorDiv256(minX);
    placement->originY = FloorDiv256(minY);
    for (size_t i = kKeyPath; i < key.size();) {
        const auto type = static_cast<cairo_path_data_type_t>(key[i++]);
        const size_t points = type == CAIRO_PATH_CURVE_TO ? 3 : type == CAIRO_PATH_CLOSE_PATH ? 0 : 1;
        for (size_t p = 0; p < points; ++p, i += 2) {
            key[i] -= placement->originX * 256;
            key[i + 1] -= placement->originY * 256;
        }
    }
    const int margin = Margin(zoom);
    placement->left = placement->originX - margin;
    placement->top = placement->originY - margin;
    placement->right = placement->originX + (maxX - placement->originX * 256 + 255) / 256 + margin + 1;
    placement->bottom = placement->originY + (maxY - placement->originY * 256 + 255) / 256 + margin + 1;
    placement->from = placement->left;
    placement->to = placement->right;
    placement->hash = KeyHash()(key);
    return true;
}

bool CoverageCache::CutToColumns(Placement* placement, int width)
{
    placement->from = std::max(placement->left, 0);
    placement->to = std::min(placement->right, width);
    if (placement->from >= placement->to)
        return false;
    if (placement->from != placement->left || placement->to != placement->right) {
        placement->key[kKeyCutFrom] = placement->from - placement->originX;
        placement->key[kKeyCutTo] = placement->to - placement->originX;
        placement->hash = KeyHash()(placement->key);
    }
    return true;
}

size_t CoverageCache::Entries() const
{
    size_t entries = 0;
    for (const Shard& shard : m_shards) entries += shard.entries.size();
    return entries;
}

bool CoverageCache::Small(const Placement& placement)
{
    return static_cast<long>(placement.right - placement.left) * (placement.bottom - placement.top) <=
           kLargestCoverage;
}

const Coverage* CoverageCache::Look(const Placement& placement) const
{
    const auto& entries = m_shards[ShardOf(placement)].entries;
    const auto found = entries.find(placement.key);
    return found == entries.end() ? nullptr : &found->second;
}

Coverage* CoverageCache::Make(const Placement& placement, bool* made)
{
    Shard& shard = m_shards[ShardOf(placement)];
    const auto found = shard.entries.try_emplace(placement.key);
    *made = found.second;
    if (found.second) {
        const size_t area = static_cast<size_t>(placement.right - placement.left) * (placement.bottom - placement.top);
        shard.bytes += area * (placement.key[kKeyKind] == static_cast<int32_t>(Kind::Marker) ? 2 : 1) +
                   placement.key.size() * sizeof(int32_t) + 96;
    }
    return &found.first->second;
}

namespace
{

// An A8 image and a context on it, kept by each thread for making coverage: making one per shape
// costs more than rasterising a small shape, and the library's pools for them are shared by all
// threads. A shape drawn wholly inside a larger image gets the same coverage.
class MaskTarget
{
public:
    MaskTarget() = default;
    ~MaskTarget() { Release(); }
    MaskTarget(const MaskTarget&) = delete;
    MaskTarget& operator=(const MaskTarget&) = delete;

    // A context with the identity matrix, white source, and an empty path, on an image of at least
    // width × height (just that, the first time) that is all zero there.
    cairo_t* Get(int width, int height)
    {
        if (!m_cr || width > m_width || height > m_height) {
            Release();
            m_width = std::max(width, m_width);
            m_height = std::max(height, m_height);
            m_surface = cairo_image_surface_create(CAIRO_FORMAT_A8, m_width, m_height);
            m_cr = cairo_create(m_surface);
            cairo_set_source_rgb(m_cr, 1, 1, 1);
        }
        cairo_identity_matrix(m_cr);
        cairo_new_path(m_cr);
        return m_cr;
    }
    // Copies the coverage of width × height out and clears it for the next shape.
    void Take(int width, int height, std::vector<uint8_t>* out)
    {
        cairo_surface_flush(m_surface);
        unsigned char* data = cairo_image_surface_get_data(m_surface);
        const int stride = cairo_image_surface_get_stride(m_surface);
        out->resize(static_cast<size_t>(width) * height);
        for (int y = 0; y < height; ++y) {
            std::memcpy(out->data() + static_cast<size_t>(y) * width, data + static_cast<size_t>(y) * stride, width);
            std::memset(data + static_cast<size_t>(y) * stride, 0, width);
        }
        cairo_surface_mark_dirty_rectangle(m_surface, 0, 0, width, height);
    }

private:
    void Release()
    {
        if (m_cr)
            cairo_destroy(m_cr);
        if (m_surface)
            cairo_surface_destroy(m_surface);
        m_cr = nullptr;
        m_surface = nullptr;
    }

    cairo_surface_t* m_surface = nullptr;
    cairo_t* m_cr = nullptr;
    int m_width = 0, m_height = 0;
};

}  // namespace

void CoverageCache::Fill(const Placement& placement, double zoom, Coverage* coverage)
{
    // A shape wholly inside its box draws the same on a larger image, and the thread's image is
    // used; a cut one gets an image of just the columns it is cut to, whose left and right edges
    // cut it as the canvas's edges do.
    thread_local MaskTarget shared;
    MaskTarget exact;
    const bool cut = placement.key[kKeyCutFrom] != kUncut;
    MaskTarget& target = cut ? exact : shared;
    const int width = placement.to - placement.from, height = placement.bottom - placement.top;
    const int dx = placement.originX - placement.from, dy = placement.originY - placement.top;
    coverage->width = width;
    coverage->height = height;
    const Rgba white{1, 1, 1, 1};
    cairo_t* cr = target.Get(width, height);
    if (placement.key[kKeyKind] == static_cast<int32_t>(Kind::Marker)) {
        AppendKey(cr, placement.key, dx, dy);
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
        cairo_fill(cr);
        target.Take(width, height, &coverage->fill);
    }
    // The stroke's pen follows the zoom, as on the canvas's scaled context: the path goes in at
    // device scale, the matrix scales the pen.
    AppendKey(cr, placement.key, dx, dy);
    cairo_scale(cr, zoom, zoom);
    Painter::ApplyPen(cr, white);
    cairo_stroke(cr);
    target.Take(width, height, &coverage->stroke);
    Crop(coverage);
    coverage->x += placement.from - placement.left;
}

namespace
{

#ifdef __SSE2__
// Lerp on four pixels at once, each channel in a 16-bit lane: the same products, roundings and
// saturation as the two-channel form.
struct Blend4 {
    __m128i zero = _mm_setzero_si128();
    __m128i half = _mm_set1_epi16(0x7f);
    __m128i full = _mm_set1_epi16(255);

    // The coverage of two pixels, each spread over its four channels.
    static __m128i Spread(__m128i a16, bool high)
    {
        const __m128i pairs = _mm_unpacklo_epi16(a16, a16);
        return high ? _mm_unpackhi_epi32(pairs, pairs) : _mm_unpacklo_epi32(pairs, pairs);
    }
    __m128i Mul(__m128i x, __m128i a) const
    {
        const __m128i t = _mm_add_epi16(_mm_mullo_epi16(x, a), half);
        return _mm_srli_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), 8);
    }
    // Two pixels (16-bit lanes) blended towards src by the coverage a.
    __m128i Two(__m128i src, __m128i a, __m128i dst) const
    {
        return _mm_add_epi16(Mul(src, a), Mul(dst, _mm_sub_epi16(full, a)));
    }
    // Four pixels of dst blended towards src (its pixel in 16-bit lanes, twice) by coverage[0..3].
    __m128i Four(__m128i src16, const uint8_t* coverage, __m128i dst) const
    {
        int32_t bytes;
        std::memcpy(&bytes, coverage, 4);
        const __m128i a16 = _mm_unpacklo_epi8(_mm_cvtsi32_si128(bytes), zero);
        const __m128i low = Two(src16, Spread(a16, false), _mm_unpacklo_epi8(dst, zero));
        const __m128i high = Two(src16, Spread(a16, true), _mm_unpackhi_epi8(dst, zero));
        return _mm_packus_epi16(low, high);
    }
    __m128i Pixel16(uint32_t pixel) const { return _mm_unpacklo_epi8(_mm_set1_epi32(static_cast<int>(pixel)), zero); }
};
#endif

}  // namespace

void Composite(unsigned char* pixels, int stride, int rowBegin, int rowEnd, const Placement& placement,
               const Coverage& coverage, uint32_t fillPixel, uint32_t strokePixel)
{
    // cairo leaves a pixel of no coverage as it is and gives one of full coverage the colour; the
    // blend does both exactly, so it runs without a test on every pixel.
    const int left = placement.left + coverage.x, top = placement.top + coverage.y;
    const int from = std::max(rowBegin, top), to = std::min(rowEnd, top + coverage.height);
    const int width = coverage.width;
    const bool filled = !coverage.fill.empty();
#ifdef __SSE2__
    const Blend4 blend;
    const __m128i fill16 = blend.Pixel16(fillPixel), stroke16 = blend.Pixel16(strokePixel);
#endif
    for (int y = from; y < to; ++y) {
        uint32_t* row = reinterpret_cast<uint32_t*>(pixels + static_cast<size_t>(y) * stride) + left;
        const size_t at = static_cast<size_t>(y - top) * width;
        const uint8_t* stroke = coverage.stroke.data() + at;
        const uint8_t* fill = filled ? coverage.fill.data() + at : nullptr;
        int x = 0;
#ifdef __SSE2__
        for (; x + 4 <= width; x += 4) {
            __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x));
            if (fill)
                d = blend.Four(fill16, fill + x, d);
            d = blend.Four(stroke16, stroke + x, d);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(row + x), d);
        }
#endif
        for (; x < width; ++x) {
            uint32_t d = row[x];
            if (fill)
                d = Lerp(fillPixel, fill[x], d);
            row[x] = Lerp(strokePixel, stroke[x], d);
        }
    }
}

}  // namespace shapes
