// Pictures and projects from outside the project's own commands: Import Image's PDF and TIFF
// pages, Paste Image, files dropped on the window, the recent projects.
#include "app/tolvekdigitizerframe.h"

#include <atomic>
#include <thread>
#include <utility>

#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/dnd.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/msgdlg.h>
#include <wx/progdlg.h>
#include <wx/utils.h>

#include "app/picturepage.h"
#include "app/recentplaces.h"
#include "canvas/guipanel.h"
#include "persist/inputfile.h"
#include "persist/pdfpages.h"
#include "persist/pictureguard.h"
#include "persist/project.h"

namespace {

// Hands the files dropped on the window to the frame once the drop is over: a question asked
// while the drag is still going on would keep the source waiting.
class FileDrop : public wxFileDropTarget
{
public:
    explicit FileDrop(TolvekDigitizerFrame* frame) : m_frame(frame) { }

    bool OnDropFiles(wxCoord, wxCoord, const wxArrayString& files) override
    {
        if (files.empty())
            return false;
        // One project or picture at a time: the first file dropped.
        const wxString path = files[0];
        m_frame->CallAfter([frame = m_frame, path] { frame->OpenFile(path); });
        return true;
    }

private:
    TolvekDigitizerFrame* m_frame;
};

bool IsProjectPath(const wxString& path)
{
    return wxFileName(path).GetExt().Lower() == "tdp";
}

} // namespace

void TolvekDigitizerFrame::InstallFileDrop()
{
    SetDropTarget(new FileDrop(this));
}

bool TolvekDigitizerFrame::OpenFile(const wxString& path)
{
    const wxString absolute = wxFileName(path).GetAbsolutePath();
    const wxString notAFile = CheckInputFile(absolute);
    if (!notAFile.empty()) {
        wxLogError("%s", notAFile);
        return false;
    }
    if (IsProjectPath(absolute))
        return MayDiscardProject() && OpenProjectFile(absolute);
    return ImportPictureFile(absolute);
}

bool TolvekDigitizerFrame::ImportPictureFile(const wxString& path)
{
    // Before anything reads it: a named pipe would keep the window waiting for ever.
    const wxString notAFile = CheckInputFile(path);
    if (!notAFile.empty()) {
        wxLogError("%s", notAFile);
        return false;
    }
    m_recent->RememberFolder(RecentPlaces::Pictures, path);
    // A file named .pdf that is no PDF is said to be so, in the PDF's words.
    if (IsPdfFile(path) || wxFileName(path).GetExt().Lower() == "pdf")
        return ImportPdf(path);
    bool more = false;
    const unsigned pages = CountPicturePages(path, &more);
    if (pages > 1)
        return ImportTiffPage(path, pages, more);
    return m_context->LoadPicture(path);
}

bool TolvekDigitizerFrame::ImportPdf(const wxString& path)
{
    const PdfPages pdf(path);
    if (!pdf.IsOk()) {
        wxLogError("%s", pdf.Error());
        return false;
    }
    int page, dpi;
    {
        PicturePageDialog dialog(this, pdf);
        if (dialog.ShowModal() != wxID_OK)
            return false;
        page = dialog.Page();
        dpi = dialog.Resolution();
    }
    // The page is drawn on a thread of its own (by the helper process, within its budget) while
    // the window answers: a page at 1200 dpi takes a few seconds, a hostile one would take hours
    // but is stopped. Cancel or Escape in the progress window stops it at once.
    wxImage picture;
    wxString error;
    bool rendered = false;
    {
        std::atomic<bool> cancel(false), done(false);
        std::thread drawing([&] {
            rendered = pdf.Render(page, dpi, picture, &error, PictureLimits(), &cancel);
            done = true;
        });
        wxBusyCursor busy;
        // Most pages are drawn before a progress window would be seen.
        for (int i = 0; i < 25 && !done; ++i) wxMilliSleep(20);
        if (!done) {
            wxProgressDialog progress("Import PDF Page",
                                      wxString::Format("Drawing page %d at %d dpi...", page + 1, dpi), 100, this,
                                      wxPD_APP_MODAL | wxPD_CAN_ABORT | wxPD_ELAPSED_TIME);
            while (!done) {
                if (!progress.Pulse())
                    cancel = true;
                wxMilliSleep(20);
            }
        }
        drawing.join();
        if (cancel)
            return false; // the user's own choice: nothing to say
    }
    if (!rendered) {
        wxLogError("%s", error);
        return false;
    }
    // White is the paper: transparent once shown, as for every imported picture.
    picture.SetMaskColour(255, 255, 255);
    GetDocument().SetPicture(std::move(picture), path);
    return true;
}

bool TolvekDigitizerFrame::ImportTiffPage(const wxString& path, unsigned pages, bool morePages)
{
    unsigned page;
    {
        PicturePageDialog dialog(this, path, pages, morePages);
        if (dialog.ShowModal() != wxID_OK)
            return false;
        page = unsigned(dialog.Page());
    }
    wxImage picture;
    {
        wxBusyCursor busy;
        if (!LoadPictureFile(path, picture, page))
            return false;
    }
    GetDocument().SetPicture(std::move(picture), path);
    return true;
}

bool TolvekDigitizerFrame::PasteImage()
{
    wxImage picture;
    wxString file;
    bool offered = false, taken = false;
    {
        wxClipboardLocker clipboard;
        if (!clipboard) {
            wxLogError("The clipboard cannot be read.");
            return false;
        }
        // A picture file's bytes, as most programs offer a copied picture, go through the
        // picture guard as a file does: its claimed size is checked before it is decoded.
        static const char* const kinds[] = {"image/png", "image/jpeg", "image/bmp",
                                            "image/gif", "image/tiff", "image/webp"};
        for (const char* kind : kinds) {
            const wxDataFormat format(kind);
            if (!wxTheClipboard->IsSupported(format))
                continue;
            wxCustomDataObject data(format);
            if (!wxTheClipboard->GetData(data) || data.GetSize() == 0)
                continue;
            offered = true;
            taken = LoadPictureData(static_cast<const unsigned char*>(data.GetData()), data.GetSize(),
                                    "from the clipboard", picture);
            break;
        }
        // A picture file copied in a file manager.
        if (!offered && wxTheClipboard->IsSupported(wxDF_FILENAME)) {
            wxFileDataObject files;
            if (wxTheClipboard->GetData(files) && files.GetFilenames().size() == 1 &&
                !IsProjectPath(files.GetFilenames()[0])) {
                file = files.GetFilenames()[0];
                offered = true;
            }
        }
    }
    if (!file.empty())
        return ImportPictureFile(file);
    if (!offered) {
        wxMessageBox("There is no picture on the clipboard.", "Tolvek Digitizer", wxOK | wxICON_INFORMATION);
        return false;
    }
    if (!taken)
        return false;
    GetDocument().SetPicture(std::move(picture), wxString());
    return true;
}

void TolvekDigitizerFrame::OnPasteImage(wxCommandEvent&)
{
    PasteImage();
}

void TolvekDigitizerFrame::NoteRecentProject(const wxString& path)
{
    m_recent->AddProject(path);
    m_menuRecentProjects->Enable(true);
}

void TolvekDigitizerFrame::OnRecentProject(wxCommandEvent& event)
{
    const size_t index = static_cast<size_t>(event.GetId() - wxID_FILE1);
    if (index >= m_recent->ProjectCount())
        return;
    const wxString path = m_recent->Project(index);
    // Anything else that is there but no project file is reported by the open.
    if (InspectInputFile(path) == InputFileKind::Missing) {
        wxMessageBox(wxString::Format("The project '%s' is no longer there.", path), "Tolvek Digitizer",
                     wxOK | wxICON_INFORMATION);
        m_recent->RemoveProject(path);
        m_menuRecentProjects->Enable(m_recent->ProjectCount() > 0);
        return;
    }
    if (MayDiscardProject())
        OpenProjectFile(path);
}
