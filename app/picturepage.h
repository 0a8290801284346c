// The page dialog of Import Image: which page of a PDF, at which resolution, or which page of a
// multi-page TIFF. The thumbnails are made as their rows come into view, on a thread of their own
// (a PDF page's by the helper process, within its budget), so that the dialog answers while a
// page is slow to draw, and Cancel or Escape stops that at once.
#pragma once

#include <map>
#include <memory>

#include "gui/dialogs.h"

class PdfPages;
class ThumbnailMaker;

class PicturePageDialog : public dlgPicturePage
{
public:
    // The pages of a PDF, rendered at the resolution the dialog asks for.
    PicturePageDialog(wxWindow* parent, const PdfPages& pdf);
    // The pages of the TIFF at path, each at its own size: no resolution to ask for. more says
    // that the file holds pages beyond these, which are not listed.
    PicturePageDialog(wxWindow* parent, const wxString& tiffPath, unsigned pages, bool more = false);
    ~PicturePageDialog() override;

    // The page chosen (from 0) and the resolution in dots per inch.
    int Page() const;
    int Resolution() const;
    // As the user would choose them; the size text and the OK button follow.
    void ChoosePage(int page);
    void ChooseResolution(int dpi);
    // Whether a thumbnail is being made or waits to be.
    bool MakingThumbnails() const;

protected:
    void OnPageSelected(wxCommandEvent& event) override;
    void OnResolution(wxSpinEvent& event) override;
    // A double click takes the page as OK does, when OK may be pressed.
    void OnPageActivated(wxCommandEvent& event) override;

private:
    const PdfPages* m_pdf = nullptr;
    wxString m_tiff;
    bool m_morePages = false;
    std::unique_ptr<ThumbnailMaker> m_thumbnails;
    // What a TIFF page's header says, read once per page: walking the file's chain of pages to
    // page 100000 takes a while.
    struct TiffPage {
        wxString refusal;
        unsigned long long width = 0, height = 0;
    };
    mutable std::map<unsigned, TiffPage> m_tiffPages;

    void Start();
    const TiffPage& TiffPageInfo(unsigned page) const;
    void ShowSize();
    void OnThumbnailsMade(wxThreadEvent& event);
    // OK, Cancel, Escape and the window's close all end the thumbnails' work first.
    void OnButton(wxCommandEvent& event);
};
