/*
 * Lets the user choose one page of a PDF or of a TIFF file, and for a PDF the resolution, while
 * showing the pixel size that results. Each constructor gives the page list callbacks for
 * thumbnails and labels; m_pdf, set for a PDF, later tells the two sources apart. Changes of page
 * or resolution end in ShowSize, which checks the choice and allows OK only when it is usable. The
 * caller then reads Page and Resolution.
 */
#include "app/picturepage.h"

#include <wx/filename.h>
#include <wx/log.h>
#include <wx/wfstream.h>

#include "persist/pdfpages.h"
#include "persist/pictureguard.h"
#include "persist/project.h"

namespace {

// The picture scaled to fit a square of side pixels, keeping its proportions.
wxImage FitThumbnail(const wxImage& picture, int side)
{
    if (!picture.IsOk())
        return wxImage();
    // The longer side becomes side pixels: 2000 x 1000 with side 100 gives 100 x 50. A very thin
    // picture such as 5000 x 10 would round to a height of 0, hence the minimum of 1.
    const double scale = double(side) / std::max(picture.GetWidth(), picture.GetHeight());
    const int w = std::max(1, int(picture.GetWidth() * scale + 0.5)), h = std::max(1, int(picture.GetHeight() * scale + 0.5));
    return picture.Scale(w, h, wxIMAGE_QUALITY_BOX_AVERAGE);
}

wxString PixelsText(long long width, long long height)
{
    return wxString::Format("The picture will be %lld x %lld pixels.", width, height);
}

PictureHeader TiffPageHeader(const wxString& path, unsigned page)
{
    // Silences wxWidgets' messages; a file that cannot be opened yields a default header instead.
    wxLogNull quiet;
    wxFileInputStream file(path);
    if (!file.IsOk())
        return PictureHeader();
    return ReadPictureHeader(file, page);
}

} // namespace

// The dialog keeps a pointer to pdf and its callbacks a reference, so pdf must outlive the dialog.
PicturePageDialog::PicturePageDialog(wxWindow* parent, const PdfPages& pdf)
    : dlgPicturePage(parent, wxID_ANY, "Import PDF Page"), m_pdf(&pdf)
{
    // The range comes first, since a value outside the current range would not be kept.
    m_resolutionSpin->SetRange(kPdfMinDpi, kPdfMaxDpi);
    m_resolutionSpin->SetValue(kPdfDefaultDpi);
    m_pageList->SetPages(
        size_t(pdf.PageCount()),
        [&pdf](size_t page) { return pdf.Thumbnail(int(page), PageThumbnailList::ThumbnailSide()); },
        [&pdf](size_t page) {
            // Page sizes are in points, 72 to the inch: 595 points are 595 * 25.4 / 72, about 210
            // mm. Pages count from 0 inside and from 1 in the label.
            const wxRealPoint points = pdf.PageSize(int(page));
            return wxString::Format("Page %zu\n%.0f x %.0f mm", page + 1, points.x * 25.4 / 72, points.y * 25.4 / 72);
        });
    ChoosePage(0);
}

PicturePageDialog::PicturePageDialog(wxWindow* parent, const wxString& tiffPath, unsigned pages)
    : dlgPicturePage(parent, wxID_ANY, "Import TIFF Page"), m_tiff(tiffPath)
{
    // A TIFF page has a fixed number of pixels, so there is no resolution to choose.
    m_resolutionLabel->Hide();
    m_resolutionSpin->Hide();
    m_pageList->SetPages(
        pages,
        [tiffPath](size_t page) {
            // A page the guard refuses has no thumbnail (choosing it says why).
            wxLogNull quiet;
            wxImage picture;
            if (!LoadPictureFile(tiffPath, picture, unsigned(page)))
                return wxImage();
            return FitThumbnail(picture, PageThumbnailList::ThumbnailSide());
        },
        [tiffPath](size_t page) {
            const PictureHeader h = TiffPageHeader(tiffPath, unsigned(page));
            return wxString::Format("Page %zu\n%llu x %llu pixels", page + 1, (unsigned long long)h.width,
                                    (unsigned long long)h.height);
        });
    Layout();
    ChoosePage(0);
}

int PicturePageDialog::Page() const
{
    return m_pageList->GetSelection();
}

int PicturePageDialog::Resolution() const
{
    return m_resolutionSpin->GetValue();
}

void PicturePageDialog::ChoosePage(int page)
{
    m_pageList->SetSelection(page);
    ShowSize();
}

void PicturePageDialog::ChooseResolution(int dpi)
{
    m_resolutionSpin->SetValue(dpi);
    ShowSize();
}

void PicturePageDialog::OnPageSelected(wxCommandEvent&)
{
    ShowSize();
}

void PicturePageDialog::OnPageActivated(wxCommandEvent&)
{
    // The check runs first, so that the OK button's state belongs to this page before it decides
    // whether the dialog may close.
    ShowSize();
    if (m_okButton->IsEnabled())
        EndModal(wxID_OK);
}

void PicturePageDialog::OnResolution(wxSpinEvent&)
{
    ShowSize();
}

void PicturePageDialog::ShowSize()
{
    const int page = Page();
    wxString text;
    bool usable = false;
    if (page < 0) {
        text = "Choose a page.";
    } else if (m_pdf) {
        // An empty answer means the page can be rendered at this resolution; otherwise the text is
        // the reason, shown in place of the size.
        text = m_pdf->CheckRender(page, Resolution());
        usable = text.empty();
        if (usable) {
            const wxSize size = m_pdf->RenderedSize(page, Resolution());
            text = PixelsText(size.x, size.y);
        }
    } else {
        text = CheckPictureFile(m_tiff, PictureLimits(), unsigned(page));
        usable = text.empty();
        if (usable) {
            const PictureHeader h = TiffPageHeader(m_tiff, unsigned(page));
            text = PixelsText((long long)h.width, (long long)h.height);
        }
    }
    m_sizeText->SetLabel(text);
    // The floor of 200 pixels keeps a still narrow label from wrapping a long reason into a thin
    // column.
    m_sizeText->Wrap(std::max(200, m_sizeText->GetSize().x));
    m_okButton->Enable(usable);
}
