/*
 * Opens a PDF with poppler, measures its pages and turns one into RGB pixels by two routes. Render
 * and Thumbnail pack path, page, resolution and budget into a PdfDrawing for DrawPdfPage, whose
 * helper process opens the file again with its own PdfPages and runs RenderUnchecked. The
 * constructor decides whether the object is usable: after a failure it holds an error text and no
 * document, so the page count is 0. RenderedSize feeds both CheckRender and Drawing, so the size
 * checked is the one the helper's memory limit is computed from.
 */
#include "persist/pdfpages.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <poppler-document.h>
#include <poppler-global.h>
#include <poppler-image.h>
#include <poppler-page-renderer.h>
#include <poppler-page.h>

#include <wx/ffile.h>
#include <wx/filename.h>
#include <wx/log.h>

#include "core/parallel.h"

namespace {

// One row of poppler's pixels (native 32-bit words 0xAARRGGBB) as the picture's RGB bytes.
// The two rows never overlap; saying so lets the compiler keep the loop tight.
void ConvertRow(const unsigned char* __restrict in, unsigned char* __restrict out, int width)
{
    for (int x = 0; x < width; ++x) {
        // memcpy reads the word whatever the alignment of the row. 0xFF336699 becomes the bytes 33
        // 66 99; the alpha is dropped.
        std::uint32_t v;
        std::memcpy(&v, in + 4 * static_cast<size_t>(x), 4);
        out[3 * x] = static_cast<unsigned char>(v >> 16);
        out[3 * x + 1] = static_cast<unsigned char>(v >> 8);
        out[3 * x + 2] = static_cast<unsigned char>(v);
    }
}

// poppler writes what it finds wrong in a file to standard error; the user hears of it from
// the messages here instead.
void QuietPoppler(const std::string&, void*)
{ }

} // namespace

// Defined here so that only this source needs poppler's headers; the destructor is defaulted below
// because unique_ptr needs the complete type to delete it.
struct PdfPages::Poppler {
    std::unique_ptr<poppler::document> document;
};

bool IsPdfFile(const wxString& path)
{
    wxFFile file;
    {
        wxLogNull quiet;
        if (!file.Open(path, "rb"))
            return false;
    }
    char head[1024];
    // got can be less than the buffer. The loop below adds to i rather than subtracting from got,
    // which would wrap round for a file shorter than five bytes.
    const size_t got = file.Read(head, sizeof head);
    // The header may follow a few bytes of something else, as readers allow.
    for (size_t i = 0; i + 5 <= got; ++i)
        if (std::memcmp(head + i, "%PDF-", 5) == 0)
            return true;
    return false;
}

PdfPages::PdfPages(const wxString& path)
    : m_poppler(new Poppler), m_path(wxFileName(path).GetAbsolutePath()), m_name(wxFileName(path).GetFullName())
{
    // Set before loading, since parsing already reports errors; the setting holds for the whole
    // process.
    poppler::set_debug_error_function(QuietPoppler, nullptr);
    m_poppler->document.reset(poppler::document::load_from_file(std::string(path.fn_str())));
    const poppler::document* doc = m_poppler->document.get();
    if (!doc)
        m_error = wxString::Format("The PDF file '%s' is damaged or is no PDF file.", m_name);
    else if (doc->is_locked())
        m_error = wxString::Format("The PDF file '%s' is protected by a password. Tolvek Digitizer opens PDF "
                                   "files without one only.",
                                   m_name);
    else if (doc->pages() <= 0)
        m_error = wxString::Format("The PDF file '%s' has no pages.", m_name);
    // Dropping a locked or empty document makes PageCount 0, so PageSize refuses every page
    // without a check of its own.
    if (!m_error.empty())
        m_poppler->document.reset();
}

PdfPages::~PdfPages() = default;

int PdfPages::PageCount() const
{
    return m_poppler->document ? m_poppler->document->pages() : 0;
}

wxRealPoint PdfPages::PageSize(int page) const
{
    if (page < 0 || page >= PageCount())
        return wxRealPoint();
    std::unique_ptr<poppler::page> p(m_poppler->document->create_page(page));
    if (!p)
        return wxRealPoint();
    // The sides are taken without sign, in case the box's corners come in reverse order.
    const poppler::rectf box = p->page_rect(poppler::crop_box);
    const double w = std::fabs(box.width()), h = std::fabs(box.height());
    // A page turned by a quarter is shown with its sides swapped.
    const poppler::page::orientation_enum o = p->orientation();
    if (o == poppler::page::landscape || o == poppler::page::seascape)
        return wxRealPoint(h, w);
    return wxRealPoint(w, h);
}

wxSize PdfPages::RenderedSize(int page, double dpi) const
{
    // As poppler sizes its bitmap: the page's side at the resolution, rounded.
    const wxRealPoint points = PageSize(page);
    // A page of 612 x 792 points at 300 dpi gives 2550 x 3300. A missing page gives 0.5, cut to 0,
    // which CheckRender reports as having no area.
    const double w = points.x * dpi / 72.0 + 0.5, h = points.y * dpi / 72.0 + 0.5;
    // Written negated so that NaN lands here too; converting such values to int would be
    // undefined. At 10^9 a side, 8 bytes a pixel still fit in 64 bits.
    if (!(w < 1e9 && h < 1e9))
        return wxSize(1000000000, 1000000000);
    return wxSize(static_cast<int>(w), static_cast<int>(h));
}

wxString PdfPages::CheckRender(int page, double dpi, const PictureLimits& limits) const
{
    if (!IsOk())
        return m_error;
    if (page < 0 || page >= PageCount())
        return wxString::Format("The PDF file '%s' has no page %d: it has %d.", m_name, page + 1, PageCount());
    // The negated form refuses NaN as well.
    if (!(dpi >= kPdfMinDpi && dpi <= kPdfMaxDpi))
        return wxString::Format("A PDF page is rendered at %d to %d dpi.", kPdfMinDpi, kPdfMaxDpi);
    const wxSize size = RenderedSize(page, dpi);
    if (size.x < 1 || size.y < 1)
        return wxString::Format("Page %d of the PDF file '%s' has no area.", page + 1, m_name);
    PictureHeader header;
    header.width = static_cast<std::uint64_t>(size.x);
    header.height = static_cast<std::uint64_t>(size.y);
    // poppler's bitmap and the image it copies that into, 4 bytes a pixel each.
    header.decoderBytes = 8 * header.width * header.height;
    const wxString refusal = CheckPictureSize(header, m_name, limits);
    if (!refusal.empty())
        return refusal + " Choose a lower resolution.";
    return wxString();
}

// The caller must have checked IsOk and the page number, as RunPdfHelper does: the document is
// used here without a test.
wxImage PdfPages::RenderUnchecked(int page, double dpi) const
{
    std::unique_ptr<poppler::page> p(m_poppler->document->create_page(page));
    if (!p)
        return wxImage();
    poppler::page_renderer renderer;
    renderer.set_render_hint(poppler::page_renderer::antialiasing, true);
    renderer.set_render_hint(poppler::page_renderer::text_antialiasing, true);
    renderer.set_image_format(poppler::image::format_argb32);
    const poppler::image rendered = renderer.render_page(p.get(), dpi, dpi);
    if (!rendered.is_valid() || rendered.width() <= 0 || rendered.height() <= 0 ||
        rendered.format() != poppler::image::format_argb32)
        return wxImage();
    const int width = rendered.width(), height = rendered.height();
    wxImage picture(width, height, false);
    if (!picture.IsOk())
        return wxImage();
    // Each pixel is a native 32-bit word 0xAARRGGBB on the white paper the renderer lays first.
    // The rows are shared out among the cores: a page at 600 dpi has 35 million pixels.
    const char* const data = rendered.const_data();
    // poppler's rows may be padded, so the input advances by its stride, while wxImage's rows are
    // packed at three bytes a pixel.
    const size_t stride = static_cast<size_t>(rendered.bytes_per_row());
    unsigned char* const out = picture.GetData();
    auto convert = [=](int first, int last) {
        for (int y = first; y < last; ++y)
            ConvertRow(reinterpret_cast<const unsigned char*>(data) + static_cast<size_t>(y) * stride,
                       out + static_cast<size_t>(y) * width * 3, width);
    };
    // One thread for each full 2^20 pixels plus one, up to the number of cores: 2550 x 3300 pixels
    // allow 9, a small page only 1.
    const int threads = static_cast<int>(
        std::min<std::uint64_t>(std::uint64_t(parallel::Cores()), std::uint64_t(width) * height / (1 << 20) + 1));
    const auto band = [=](int k) {
        // Neighbouring bands share their boundary, so no row is missed or done twice: 10 rows over
        // 3 threads split as 0-3, 3-6 and 6-10. The 64-bit product cannot overflow.
        convert(int(std::int64_t(height) * k / threads), int(std::int64_t(height) * (k + 1) / threads));
    };
    parallel::Team team;
    // Counts from 1 because this thread takes band 0. Each lambda copies launched before it is
    // incremented, and so keeps its own band number.
    int launched = 1;
    while (launched < threads && team.Launch([=] { band(launched); })) ++launched;
    band(0);
    // The bands of threads the system refused.
    for (int k = launched; k < threads; ++k) band(k);
    // Must come before the return: the threads read rendered's pixels, which are freed when this
    // function ends.
    team.Join();
    return picture;
}

bool PdfPages::Render(int page, double dpi, wxImage& picture, wxString* error, const PictureLimits& limits,
                      const std::atomic<bool>* cancel) const
{
    const wxString refusal = CheckRender(page, dpi, limits);
    if (!refusal.empty()) {
        if (error)
            *error = refusal;
        return false;
    }
    return DrawPdfPage(Drawing(page, dpi, PdfPageBudget()), picture, error, cancel);
}

// Checks nothing itself: a page the file lacks gets size 0 x 0, which DrawPdfPage refuses.
PdfDrawing PdfPages::Drawing(int page, double dpi, const PdfBudget& budget) const
{
    PdfDrawing drawing;
    drawing.path = m_path;
    drawing.name = m_name;
    drawing.page = page;
    drawing.dpi = dpi;
    drawing.size = RenderedSize(page, dpi);
    drawing.budget = budget;
    return drawing;
}

PdfDrawing PdfPages::ThumbnailDrawing(int page, int side) const
{
    const wxRealPoint points = PageSize(page);
    const double longer = std::max(points.x, points.y);
    if (!(longer > 0) || side < 1)
        return Drawing(page, 0, PdfThumbnailBudget());
    // For 612 x 792 points and a side of 200 this is about 18.2 dpi, giving 155 x 200 pixels.
    // Thumbnails skip CheckRender, so kPdfMinDpi does not apply.
    return Drawing(page, 72.0 * side / longer, PdfThumbnailBudget());
}

wxImage PdfPages::Thumbnail(int page, int side, wxString* error) const
{
    const PdfDrawing drawing = ThumbnailDrawing(page, side);
    wxImage picture;
    if (drawing.dpi > 0)
        DrawPdfPage(drawing, picture, error);
    else if (error)
        *error = wxString::Format("Page %d of the PDF file '%s' has no area.", page + 1, m_name);
    return picture;
}
