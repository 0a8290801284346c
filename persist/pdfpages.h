// The pages of a PDF file, rendered with poppler into pictures: what Import Image takes from a
// PDF. No window: the page dialog asks which page and how fine, this renders it.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include <wx/gdicmn.h>
#include <wx/image.h>
#include <wx/string.h>

#include "persist/pictureguard.h"

// The resolutions a page may be rendered at, in dots per inch, and the one proposed.
constexpr int kPdfMinDpi = 72;
constexpr int kPdfMaxDpi = 1200;
constexpr int kPdfDefaultDpi = 300;

// What drawing one page may take. poppler draws a page in one call that cannot be stopped from
// outside, and a page of a few hundred bytes can keep it busy for hours or make it ask for
// gigabytes; so every page is drawn by a helper process (see persist/pdfdraw.cpp) that is
// stopped when it runs out of time, and that the system refuses memory beyond the budget.
struct PdfBudget {
    int seconds;             // wall-clock time for one page
    std::uint64_t workBytes; // memory for poppler's own work, beyond the page's pixels
};
// The budget of a page imported (2 minutes, 1 GiB beyond 8 bytes a pixel) and of a thumbnail in
// the page dialog (20 seconds, 1 GiB). Tests lower them.
PdfBudget& PdfPageBudget();
PdfBudget& PdfThumbnailBudget();

// One page to draw, with everything the helper needs: made by PdfPages on the thread that owns
// it, drawn by DrawPdfPage on any thread.
struct PdfDrawing {
    wxString path;
    wxString name; // the file's name, for the messages
    int page = 0;  // from 0
    double dpi = 0;
    wxSize size; // in pixels, as PdfPages::RenderedSize says
    PdfBudget budget{0, 0};
};

// Draws the page in the helper process into picture (RGB, white paper). False, picture left as
// it was, when it cannot: *error then says why (the page took longer than the budget, needed
// more memory, could not be rendered, or the helper program is missing). When *cancel becomes
// true the helper is stopped at once and the error is "cancelled" in the user's words; *stopped
// (when given) tells a cancel, a time-out and a memory refusal apart from the rest.
enum class PdfStop { None, Cancelled, TooSlow, TooLarge };
bool DrawPdfPage(const PdfDrawing& drawing, wxImage& picture, wxString* error,
                 const std::atomic<bool>* cancel = nullptr, PdfStop* stopped = nullptr);

// The helper's own work, run by the helper program's main (persist/pdfhelper_main.cpp): the
// arguments are the PDF's path, the page, the resolution, the address-space limit in bytes and
// the seconds of processor time. Writes the picture to standard output; the exit code says how
// it went (DrawPdfPage reads both).
int RunPdfHelper(int argc, char** argv);

// Whether the file at path starts as a PDF does ("%PDF-" in its first kilobyte).
bool IsPdfFile(const wxString& path);

class PdfPages
{
public:
    // Opens the PDF at path. When it cannot be used (no PDF or damaged, protected by a password,
    // without pages), IsOk is false and Error says why in a sentence for the user.
    explicit PdfPages(const wxString& path);
    ~PdfPages();
    PdfPages(const PdfPages&) = delete;
    PdfPages& operator=(const PdfPages&) = delete;

    bool IsOk() const { return m_error.empty(); }
    const wxString& Error() const { return m_error; }
    int PageCount() const;

    // The page's size in points (1/72 inch) as it is shown, its own rotation applied; 0 x 0 for a
    // page the file does not have.
    wxRealPoint PageSize(int page) const;
    // The size in pixels of the page rendered at dpi.
    wxSize RenderedSize(int page, double dpi) const;

    // Empty when page can be rendered at dpi into a picture the canvas holds; otherwise why not:
    // a page the file does not have, a resolution outside kPdfMinDpi to kPdfMaxDpi, a page
    // without area, or a picture too large (the picture guard's limits).
    wxString CheckRender(int page, double dpi, const PictureLimits& limits = PictureLimits()) const;

    // Renders page (from 0) at dpi on white paper into picture, within PdfPageBudget() (see
    // DrawPdfPage; cancel stops it). False, with *error saying why and picture left as it was,
    // when CheckRender refuses it or it cannot be drawn.
    bool Render(int page, double dpi, wxImage& picture, wxString* error, const PictureLimits& limits = PictureLimits(),
                const std::atomic<bool>* cancel = nullptr) const;

    // The drawing of page at dpi within budget, for DrawPdfPage.
    PdfDrawing Drawing(int page, double dpi, const PdfBudget& budget) const;
    // The drawing of a small picture of the page whose longer side is side pixels, within
    // PdfThumbnailBudget(); its dpi is 0 when the page has no area.
    PdfDrawing ThumbnailDrawing(int page, int side) const;
    // That small picture drawn; not ok when the page cannot be drawn (*error says why).
    wxImage Thumbnail(int page, int side, wxString* error = nullptr) const;
    // The page drawn in this process with no budget of time or memory, on all cores: what the
    // helper program runs. Not for the program's own use (Render and Thumbnail keep the budget).
    wxImage RenderUnchecked(int page, double dpi) const;

private:
    struct Poppler;
    std::unique_ptr<Poppler> m_poppler;
    wxString m_path;
    wxString m_name;
    wxString m_error;
};
