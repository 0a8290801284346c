// The page dialog of Import Image: which page of a PDF, at which resolution, or which page of a
// multi-page TIFF. The thumbnails are made as their rows come into view.
#pragma once

#include "gui/dialogs.h"

class PdfPages;

class PicturePageDialog : public dlgPicturePage
{
public:
    // The pages of a PDF, rendered at the resolution the dialog asks for.
    PicturePageDialog(wxWindow* parent, const PdfPages& pdf);
    // The pages of the TIFF at path, each at its own size: no resolution to ask for.
    PicturePageDialog(wxWindow* parent, const wxString& tiffPath, unsigned pages);

    // The page chosen (from 0) and the resolution in dots per inch.
    int Page() const;
    int Resolution() const;
    // As the user would choose them; the size text and the OK button follow.
    void ChoosePage(int page);
    void ChooseResolution(int dpi);

protected:
    void OnPageSelected(wxCommandEvent& event) override;
    void OnResolution(wxSpinEvent& event) override;
    // A double click takes the page as OK does, when OK may be pressed.
    void OnPageActivated(wxCommandEvent& event) override;

private:
    const PdfPages* m_pdf = nullptr;
    wxString m_tiff;

    void ShowSize();
};
