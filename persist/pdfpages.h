// The pages of a PDF file, rendered with poppler into pictures: what Import Image takes from a
// PDF. No window: the page dialog asks which page and how fine, this renders it.
#pragma once

#include <memory>

#include <wx/gdicmn.h>
#include <wx/image.h>
#include <wx/string.h>

#include "persist/pictureguard.h"

// The resolutions a page may be rendered at, in dots per inch, and the one proposed.
constexpr int kPdfMinDpi = 72;
constexpr int kPdfMaxDpi = 1200;
constexpr int kPdfDefaultDpi = 300;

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

    // Renders page (from 0) at dpi on white paper into picture. False, with *error saying why
    // and picture left as it was, when CheckRender refuses it or poppler cannot render it.
    bool Render(int page, double dpi, wxImage& picture, wxString* error,
                const PictureLimits& limits = PictureLimits()) const;

    // A small picture of the page whose longer side is side pixels; not ok when the page cannot
    // be rendered.
    wxImage Thumbnail(int page, int side) const;

private:
    struct Poppler;
    std::unique_ptr<Poppler> m_poppler;
    wxString m_name;
    wxString m_error;

    wxImage RenderUnchecked(int page, double dpi) const;
};
