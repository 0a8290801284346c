/*
 * Lets the user choose one page of a PDF or a TIFF from a list of thumbnails, and shows how large
 * the picture will be. The list asks for a thumbnail through a callback that gives ThumbnailMaker
 * a job; its thread runs the job, stores plain pixels and queues an event, and OnThumbnailsMade
 * builds the image on the window's thread. One mutex guards what the two threads share, except the
 * atomic flag that stops a job under way. Start runs before SetPages because the callbacks use the
 * maker. ShowSize decides whether OK is enabled.
 */
#include "app/picturepage.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include <wx/filename.h>
#include <wx/log.h>
#include <wx/wfstream.h>

#include "persist/pdfpages.h"
#include "persist/pictureguard.h"
#include "persist/project.h"

// A thumbnail as it comes from the thread that makes it: plain pixels, since a wxImage's shared
// data may not change hands between threads.
struct MadeThumbnail {
    size_t page = 0;
    int width = 0, height = 0;
    // Three bytes per pixel, width * height * 3 in all; empty while width and height are 0.
    std::vector<unsigned char> rgb;
    wxString note;        // in the thumbnail's place when there is none
    bool dropped = false; // its row left the view before its turn came: not made
};

// Makes the thumbnails asked for, one at a time on a thread of its own, the latest asked first,
// and drops those whose rows have left the view before their turn. Each result is queued and the
// dialog told with a wxThreadEvent.
class ThumbnailMaker
{
public:
    using Job = std::function<MadeThumbnail(const std::atomic<bool>& cancel)>;

    explicit ThumbnailMaker(wxEvtHandler* sink) : m_sink(sink), m_thread([this] { Run(); }) { }
    ~ThumbnailMaker() { Stop(); }

    // On the window's thread: page's job, and the rows now in view [first, last).
    void Ask(size_t page, Job job, size_t first, size_t last)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_stop)
            return;
        // The newest range also applies to jobs already waiting, so a page asked for earlier is
        // judged by the view as of the latest Ask.
        m_first = first;
        m_last = last;
        m_waiting.push_back({page, std::move(job)});
        m_wake.notify_one();
    }
    // Ends the work without waiting: a drawing under way is stopped (a PDF page's helper is
    // killed within a twentieth of a second), those waiting are dropped.
    void Cancel()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_stop = true;
            m_waiting.clear();
        }
        // Atomic rather than guarded, because the running job reads it without the mutex. m_stop
        // is set first, so when a job ends early on this flag, Run discards its result.
        m_cancel = true;
        m_wake.notify_one();
    }
    // Ends the work and waits until the thread has.
    void Stop()
    {
        Cancel();
        // A second call finds the thread already joined, so the dialog's destructor and this
        // class's own can both come here.
        if (m_thread.joinable())
            m_thread.join();
    }
    bool Busy() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // m_working covers the job that has left m_waiting but not yet reached m_made. Results
        // waiting to be taken do not count as busy.
        return m_working || !m_waiting.empty();
    }
    std::vector<MadeThumbnail> Take()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        std::vector<MadeThumbnail> made;
        // One call may take several results; the events queued for the others then find nothing
        // left to take.
        made.swap(m_made);
        return made;
    }

private:
    struct Waiting {
        size_t page;
        Job job;
    };
    wxEvtHandler* m_sink;
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<Waiting> m_waiting;
    std::vector<MadeThumbnail> m_made;
    size_t m_first = 0, m_last = 0;
    bool m_stop = false, m_working = false;
    std::atomic<bool> m_cancel{false};
    // Declared last: the thread starts during construction, and Run uses the members above at
    // once.
    std::thread m_thread;

    void Run()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        for (;;) {
            m_wake.wait(lock, [this] { return m_stop || !m_waiting.empty(); });
            if (m_stop)
                return;
            Waiting next = std::move(m_waiting.back());
            m_waiting.pop_back();
            MadeThumbnail made;
            // With rows [10, 15) in view, pages 9 and 15 are both dropped. A dropped job still
            // yields a result, so that the dialog hears of it.
            if (next.page < m_first || next.page >= m_last) {
                made.page = next.page;
                made.dropped = true;
            } else {
                m_working = true;
                // The mutex is free while the job draws, so Ask, Cancel and Busy do not make the
                // window wait for a slow page.
                lock.unlock();
                made = next.job(m_cancel);
                made.page = next.page;
                lock.lock();
                m_working = false;
                if (m_stop)
                    return;
            }
            // Stored before the event is queued, so that the handler finds it. wxQueueEvent takes
            // ownership of the event.
            m_made.push_back(std::move(made));
            wxQueueEvent(m_sink, new wxThreadEvent());
        }
    }
};

namespace {

// The picture scaled to fit a square of side pixels, keeping its proportions.
wxImage FitThumbnail(const wxImage& picture, int side)
{
    if (!picture.IsOk())
        return wxImage();
    // The longer edge becomes side: 3000 x 2000 with side 150 gives a scale of 0.05 and 150 x 100.
    // A smaller picture is enlarged. The floor of 1 matters for thin ones: 10000 x 10 with side
    // 100 would otherwise round to a height of 0.
    const double scale = double(side) / std::max(picture.GetWidth(), picture.GetHeight());
    const int w = std::max(1, int(picture.GetWidth() * scale + 0.5)),
              h = std::max(1, int(picture.GetHeight() * scale + 0.5));
    return picture.Scale(w, h, wxIMAGE_QUALITY_BOX_AVERAGE);
}

MadeThumbnail Pixels(const wxImage& picture)
{
    MadeThumbnail made;
    if (picture.IsOk()) {
        made.width = picture.GetWidth();
        made.height = picture.GetHeight();
        // The size_t cast keeps the product from overflowing int. The pixels are copied, so the
        // result shares nothing with the wxImage.
        made.rgb.assign(picture.GetData(), picture.GetData() + size_t(made.width) * made.height * 3);
    }
    return made;
}

wxString PixelsText(long long width, long long height)
{
    return wxString::Format("The picture will be %lld x %lld pixels.", width, height);
}

} // namespace

// Only a pointer to pdf is kept, here and in the callbacks, so pdf must outlive the dialog.
PicturePageDialog::PicturePageDialog(wxWindow* parent, const PdfPages& pdf)
    : dlgPicturePage(parent, wxID_ANY, "Import PDF Page"), m_pdf(&pdf)
{
    m_resolutionSpin->SetRange(kPdfMinDpi, kPdfMaxDpi);
    m_resolutionSpin->SetValue(kPdfDefaultDpi);
    Start();
    m_pageList->SetPages(
        size_t(pdf.PageCount()),
        [this, &pdf](size_t page) {
            // Worked out on the window's thread and copied into the job, so that the thread does
            // not use pdf itself.
            const PdfDrawing drawing = pdf.ThumbnailDrawing(int(page), PageThumbnailList::ThumbnailSide());
            m_thumbnails->Ask(
                page,
                [drawing](const std::atomic<bool>& cancel) {
                    wxImage picture;
                    PdfStop stop = PdfStop::None;
                    MadeThumbnail made;
                    if (drawing.dpi > 0 && DrawPdfPage(drawing, picture, nullptr, &cancel, &stop))
                        return Pixels(picture);
                    made.note = stop == PdfStop::TooSlow    ? "Too slow\nto preview"
                                : stop == PdfStop::TooLarge ? "Too large\nto preview"
                                                            : "No preview";
                    return made;
                },
                m_pageList->GetVisibleRowsBegin(), m_pageList->GetVisibleRowsEnd());
        },
        [&pdf](size_t page) {
            const wxRealPoint points = pdf.PageSize(int(page));
            // PDF sizes are in points, 72 to the inch: 595 x 842 points reads as 210 x 297 mm.
            // Pages count from 0 inside and from 1 on the screen.
            return wxString::Format("Page %zu\n%.0f x %.0f mm", page + 1, points.x * 25.4 / 72, points.y * 25.4 / 72);
        });
    ChoosePage(0);
}

// m_pdf stays null here, which is how ShowSize tells a TIFF from a PDF.
PicturePageDialog::PicturePageDialog(wxWindow* parent, const wxString& tiffPath, unsigned pages, bool more)
    : dlgPicturePage(parent, wxID_ANY, "Import TIFF Page"), m_tiff(tiffPath), m_morePages(more)
{
    m_resolutionLabel->Hide();
    m_resolutionSpin->Hide();
    if (more)
        m_pageLabel->SetLabel(wxString::Format("Page (the file has more pages; the first %u are listed)", pages));
    Start();
    m_pageList->SetPages(
        pages,
        [this, tiffPath](size_t page) {
            // This job ignores the cancel flag, so Stop waits until the page being loaded is
            // finished. It holds the path by value and leaves the dialog's header cache to the
            // window's thread.
            m_thumbnails->Ask(
                page,
                [tiffPath, page](const std::atomic<bool>&) {
                    // A page the guard refuses has no thumbnail (choosing it says why).
                    wxLogNull quiet;
                    wxImage picture;
                    if (!LoadPictureFile(tiffPath, picture, unsigned(page)))
                        return MadeThumbnail();
                    return Pixels(FitThumbnail(picture, PageThumbnailList::ThumbnailSide()));
                },
                m_pageList->GetVisibleRowsBegin(), m_pageList->GetVisibleRowsEnd());
        },
        [this](size_t page) {
            const TiffPage& info = TiffPageInfo(unsigned(page));
            return wxString::Format("Page %zu\n%llu x %llu pixels", page + 1, info.width, info.height);
        });
    Layout();
    ChoosePage(0);
}

PicturePageDialog::~PicturePageDialog()
{
    // The thread queues its events to this dialog, so it has to end before the dialog does.
    m_thumbnails->Stop();
}

void PicturePageDialog::Start()
{
    m_thumbnails.reset(new ThumbnailMaker(this));
    Bind(wxEVT_THREAD, &PicturePageDialog::OnThumbnailsMade, this);
    Bind(wxEVT_BUTTON, &PicturePageDialog::OnButton, this, wxID_OK);
    Bind(wxEVT_BUTTON, &PicturePageDialog::OnButton, this, wxID_CANCEL);
}

bool PicturePageDialog::MakingThumbnails() const
{
    return m_thumbnails->Busy();
}

void PicturePageDialog::OnThumbnailsMade(wxThreadEvent&)
{
    for (MadeThumbnail& made : m_thumbnails->Take()) {
        if (made.dropped) {
            m_pageList->ForgetRequest(made.page);
            continue;
        }
        wxImage picture;
        if (made.width > 0 && made.height > 0) {
            // The pixels are left unset because the copy below fills all of them; Pixels made rgb
            // exactly this long.
            picture.Create(made.width, made.height, false);
            std::copy(made.rgb.begin(), made.rgb.end(), picture.GetData());
        }
        m_pageList->SetThumbnail(made.page, picture, picture.IsOk() ? wxString() : made.note);
    }
}

void PicturePageDialog::OnButton(wxCommandEvent& event)
{
    m_thumbnails->Cancel();
    // Skipping lets the dialog's own handling of the button go on and close it.
    event.Skip();
}

const PicturePageDialog::TiffPage& PicturePageDialog::TiffPageInfo(unsigned page) const
{
    auto found = m_tiffPages.find(page);
    if (found != m_tiffPages.end())
        return found->second;
    TiffPage info;
    info.refusal = CheckPictureFile(m_tiff, PictureLimits(), page);
    {
        wxLogNull quiet;
        wxFileInputStream file(m_tiff);
        if (file.IsOk()) {
            wxBufferedInputStream in(file);
            const PictureHeader h = ReadPictureHeader(in, page);
            info.width = h.width;
            info.height = h.height;
        }
    }
    // The reference stays valid as more pages are added, since inserting into a std::map does not
    // move its entries. A refusal is cached too, so a page is checked once.
    return m_tiffPages.emplace(page, info).first->second;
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
    // Brings the OK button up to date for this page before it is tested. EndModal sends no button
    // event, so the thumbnails are cancelled here as well.
    ShowSize();
    if (m_okButton->IsEnabled()) {
        m_thumbnails->Cancel();
        EndModal(wxID_OK);
    }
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
        // An empty answer means the page can be rendered at this resolution; otherwise the answer
        // is the reason shown to the user.
        text = m_pdf->CheckRender(page, Resolution());
        usable = text.empty();
        if (usable) {
            const wxSize size = m_pdf->RenderedSize(page, Resolution());
            text = PixelsText(size.x, size.y);
        }
    } else {
        const TiffPage& info = TiffPageInfo(unsigned(page));
        text = info.refusal;
        usable = text.empty();
        if (usable)
            text = PixelsText((long long)info.width, (long long)info.height);
    }
    m_sizeText->SetLabel(text);
    // The text wraps at the control's present width but at no less than 200 pixels: a width of 80
    // wraps at 200, one of 350 at 350.
    m_sizeText->Wrap(std::max(200, m_sizeText->GetSize().x));
    m_okButton->Enable(usable);
}
