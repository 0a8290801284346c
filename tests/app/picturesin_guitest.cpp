// Pictures into the window from every source: Import Image of a PDF page (at two resolutions), a
// TIFF page and a WebP file, Paste Image, a file dropped on the window, the file named on the
// command line; the recent projects and the folders the file dialogs start in.
#include "guitest.h"

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <wx/clipbrd.h>
#include <wx/cmdline.h>
#include <wx/config.h>
#include <wx/dataobj.h>
#include <wx/dnd.h>
#include <wx/fileconf.h>
#include <wx/filename.h>
#include <wx/sstream.h>
#include <wx/spinctrl.h>
#include <wx/uiaction.h>
#include <wx/utils.h>

#include "app/picturepage.h"
#include "app/recentplaces.h"
#include "app/tolvekdigitizerapp.h"
#include "persist/pdfpages.h"
#include "picturefiles.h"

namespace {

// Answers the page dialog as a user would: chooses a page and (for a PDF) a resolution, and
// records what the dialog showed before the choice and after it.
class ExpectPageDialog : public wxExpectModalBase<PicturePageDialog, ExpectPageDialog>
{
public:
    // A dpi of 0 leaves the resolution alone, as the TIFF test needs, where that control is
    // hidden. The id is what the command gets back as the dialog's answer.
    ExpectPageDialog(int page, int dpi, int id = wxID_OK) : m_page(page), m_dpi(dpi), m_id(id) { }

    // OnInvoked is const, so whatever it records has to be mutable. A test that reads these fields
    // passes a named object and looks at it after wxTEST_DIALOG.
    mutable wxString title, firstText, chosenText;
    mutable int firstResolution = 0, pages = 0;
    mutable bool resolutionShown = false, okEnabled = false;
    mutable size_t thumbnailsBeforeShown = 0;

protected:
    // Runs in place of the modal loop, so the dialog is never really on screen; the returned id
    // ends it. The order matters: the opening state is read first, then the choice is made, then
    // its effect is read.
    int OnInvoked(PicturePageDialog* dlg) const override
    {
        title = dlg->GetTitle();
        firstText = dlg->m_sizeText->GetLabel();
        firstResolution = dlg->Resolution();
        pages = int(dlg->m_pageList->GetItemCount());
        resolutionShown = dlg->m_resolutionSpin->IsShown();
        thumbnailsBeforeShown = dlg->m_pageList->ThumbnailsMade();
        dlg->ChoosePage(m_page);
        if (m_dpi > 0)
            dlg->ChooseResolution(m_dpi);
        chosenText = dlg->m_sizeText->GetLabel();
        // The label may be broken over several lines; with spaces instead, it compares with a
        // one-line sentence.
        chosenText.Replace("\n", " ");
        okEnabled = dlg->m_okButton->IsEnabled();
        // Returned even when the OK button is disabled, which lets a test push a refused choice
        // through to the import itself.
        return m_id;
    }

private:
    int m_page, m_dpi, m_id;
};

// Each channel must be below 64, so slightly lightened black still counts: (63, 63, 63) is dark,
// (64, 0, 0) is not. The point must lie inside the image.
bool IsDark(const wxImage& image, int x, int y)
{
    return image.GetRed(x, y) < 64 && image.GetGreen(x, y) < 64 && image.GetBlue(x, y) < 64;
}

// Compares size and RGB bytes only; a mask or an alpha channel that differs goes unnoticed.
bool SamePixels(const wxImage& a, const wxImage& b)
{
    // The order of the tests guards the last one: equal sizes mean that std::equal cannot run past
    // the end of b. The count is worked out in size_t, three bytes a pixel, so 30 x 20 pixels give
    // 1800 bytes.
    return a.IsOk() && b.IsOk() && a.GetSize() == b.GetSize() &&
           std::equal(a.GetData(), a.GetData() + size_t(a.GetWidth()) * a.GetHeight() * 3, b.GetData());
}

// A white picture with one coloured block off centre, so that a shifted, flipped or swapped
// picture compares unequal. The block ends at x = 8 and y = 10, so smaller pictures would not hold
// all of it.
wxImage Chart(int width, int height, unsigned char shade)
{
    wxImage picture(width, height);
    picture.SetRGB(wxRect(0, 0, width, height), 255, 255, 255);
    // Red and blue both depend on the shade: 10 gives (10, 0, 245), 250 gives (250, 0, 5). Charts
    // of one size but different shades therefore differ.
    picture.SetRGB(wxRect(3, 4, 5, 6), shade, 0, 255 - shade);
    return picture;
}

class PicturesIn : public TempFolderFrameTest
{
protected:
    // Looks commands up by their visible labels, without mnemonics or accelerators; a renamed item
    // yields wxNOT_FOUND and its tests fail.
    int MenuId(const wxString& menu, const wxString& item)
    {
        return FrameTestAccess::menubar(*frame)->FindMenuItem(menu, item);
    }
    // Opens at least the file dialog, so calls belong inside wxTEST_DIALOG with an expectation for
    // each dialog that follows.
    void ImportImage() { SendMenu(frame, MenuId("Digitizer", "Import Image")); }
    void PasteImage() { SendMenu(frame, MenuId("Edit", "Paste Image")); }
    // Refers to the document's current picture; a test that compares across a later change takes a
    // copy first.
    const wxImage& Picture() { return Doc().Picture(); }
    wxString PngFile(const wxString& name, const wxImage& picture)
    {
        const wxString path = work->File(name);
        EXPECT_TRUE(picture.SaveFile(path, wxBITMAP_TYPE_PNG));
        return path;
    }
    // Writes the archive directly, with no dialog and no Save command involved.
    wxString SaveProject(const wxString& name)
    {
        const wxString path = work->File(name);
        EXPECT_TRUE(frame->WriteProjectArchive(path));
        return path;
    }
    // Hands the path straight to the window's drop target, since a test has no file manager to
    // drag from. Call Pump() afterwards: the tests expect the result, and the question about
    // unsaved changes, only there.
    void Drop(const wxString& path)
    {
        wxFileDropTarget* target = dynamic_cast<wxFileDropTarget*>(frame->GetDropTarget());
        // ASSERT_NE leaves only this helper, not the calling test, which goes on with the failure
        // recorded.
        ASSERT_NE(target, nullptr);
        wxArrayString files;
        files.push_back(path);
        EXPECT_TRUE(target->OnDropFiles(10, 10, files));
    }
};

TEST_F(PicturesIn, APdfPageIsImportedAtTheChosenPageAndResolutionAsOneStep)
{
    const wxString pdf = work->File("report.pdf");
    // Page sizes are in points, 72 to the inch. Three different sizes show which page was taken.
    WriteChartPdf(pdf, {{216, 144}, {300, 200}, {144, 288}});
    struct Case {
        int page, dpi, width, height;
    };
    // The second page at two resolutions: the same marker, in the same place in points.
    for (const Case& c : {Case{1, 72, 300, 200}, Case{1, 300, 1250, 833}}) {
        SCOPED_TRACE(c.dpi);
        ExpectPageDialog page(c.page, c.dpi);
        wxTEST_DIALOG(ImportImage(), ExpectFileDialog(pdf), page);
        EXPECT_EQ(page.title, "Import PDF Page");
        EXPECT_EQ(page.pages, 3);
        EXPECT_TRUE(page.resolutionShown);
        // The dialog opens on the first page at 300 dpi: 216 x 144 points become 216 * 300 / 72 =
        // 900 by 144 * 300 / 72 = 600 pixels.
        EXPECT_EQ(page.firstResolution, 300);
        EXPECT_EQ(page.firstText, "The picture will be 900 x 600 pixels.");
        EXPECT_EQ(page.chosenText, wxString::Format("The picture will be %d x %d pixels.", c.width, c.height));
        // No thumbnail is made before its row is drawn.
        EXPECT_EQ(page.thumbnailsBeforeShown, 0u);
        ASSERT_TRUE(Picture().IsOk());
        // For the page of 300 x 200 points, 72 dpi gives one pixel a point, and 300 dpi gives 1250
        // x 833, the height rounded from 833.3.
        EXPECT_EQ(Picture().GetSize(), wxSize(c.width, c.height));
        const double scale = c.dpi / 72.0;
        // The middle of the marker in pixels; on this page the marker starts 30 points to the
        // right of kPdfMarkerX.
        const int markerX = int(std::lround((kPdfMarkerX + 30) * scale + kPdfMarkerSide * scale / 2));
        const int markerY = int(std::lround((kPdfMarkerY + kPdfMarkerSide / 2) * scale));
        EXPECT_TRUE(IsDark(Picture(), markerX, markerY));
        // Three points left of the marker's edge the page must be light, which a wholly dark or
        // shifted rendering would fail.
        EXPECT_FALSE(IsDark(Picture(), int((kPdfMarkerX + 30 - 3) * scale), markerY));
        EXPECT_EQ(Doc().UndoName(), "Import Image");
    }
    // Stored in the project as its picture like any other, and read back the same.
    const wxImage imported = Picture();
    const wxString project = SaveProject("report.tdp");
    // Emptied first, so that the picture compared below can only come from the archive.
    frame->ResetProject();
    ASSERT_TRUE(frame->OpenProjectFile(project));
    EXPECT_TRUE(SamePixels(Picture(), imported));
    // One undo takes the page back out.
    frame->ResetProject();
    wxTEST_DIALOG(ImportImage(), ExpectFileDialog(pdf), ExpectPageDialog(0, 72));
    EXPECT_EQ(Picture().GetSize(), wxSize(216, 144));
    Doc().Undo();
    EXPECT_FALSE(Picture().IsOk());
}

TEST_F(PicturesIn, APdfThatCannotBeUsedIsReportedAndChangesNothing)
{
    const wxImage before = Chart(20, 10, 0);
    // A picture is already there, so that a failed import which cleared or replaced it would show.
    Doc().SetPicture(before, "before.png");
    struct Case {
        const char* name;
        std::string bytes;
        const char* message;
    };
    for (const Case& c :
         {Case{"damaged.pdf", "%PDF-1.7\n%garbage", "is damaged or is no PDF file."},
          Case{"nothing.pdf", "", "is damaged or is no PDF file."}, Case{"empty.pdf", EmptyPdf(), "has no pages."},
          Case{"locked.pdf", PasswordPdf(), "is protected by a password."}}) {
        SCOPED_TRACE(c.name);
        PutBytes(work->File(c.name), c.bytes);
        // A fresh capture for each case, so the single error counted below belongs to this file.
        LogCapture log;
        // Only the file dialog is expected: a page dialog for an unusable file would fail the
        // test.
        wxTEST_DIALOG(ImportImage(), ExpectFileDialog(work->File(c.name)));
        ASSERT_EQ(log.errors.size(), 1u);
        EXPECT_NE(log.errors[0].find(std::string("The PDF file '") + c.name + "' " + c.message), std::string::npos)
            << log.errors[0];
        EXPECT_TRUE(SamePixels(Picture(), before));
    }
}

TEST_F(PicturesIn, APageTooLargeAtTheChosenResolutionCannotBeTaken)
{
    const wxString pdf = work->File("a0.pdf");
    WriteChartPdf(pdf, {{2384, 3370}});
    // At 1200 dpi, 2384 x 3370 points come to 39733 x 56167 pixels, a diagonal of about 68800
    // against the limit of 32765.
    ExpectPageDialog page(0, 1200);
    LogCapture log;
    wxTEST_DIALOG(ImportImage(), ExpectFileDialog(pdf), page);
    EXPECT_FALSE(page.okEnabled);
    EXPECT_EQ(page.chosenText, "The picture 'a0.pdf' is too large: 39733 x 56167 pixels. Tolvek Digitizer shows "
                               "pictures whose diagonal is at most 32765 pixels. Choose a lower resolution.");
    // The hook answered OK all the same: the render refuses it again, and nothing changes.
    ASSERT_EQ(log.errors.size(), 1u);
    // The dialog and the import word the refusal alike, once the label's line breaks are spaces.
    EXPECT_EQ(log.errors[0], page.chosenText.ToStdString());
    EXPECT_FALSE(Picture().IsOk());
}

TEST_F(PicturesIn, ThePageDialogOfPagesTooCostlyToDrawShowsWhyAndAnswersMeanwhile)
{
    const wxString path = work->File("costly.pdf");
    PutBytes(path, CostlyPdf());
    const PdfPages pdf(path);
    ASSERT_TRUE(pdf.IsOk()) << pdf.Error();
    // Time enough that the page of two million segments meets the memory limit before the clock,
    // however fast the machine (a sanitizer build draws it in about a second and a half).
    const ScopedBudget budget(PdfThumbnailBudget(), 6);
    // Shown without a modal loop, so the test can pump events and look inside while pages are
    // drawn. Being declared last, the dialog is destroyed before the budget and the pages, which
    // both outlive it.
    PicturePageDialog dialog(frame, pdf);
    // A thumbnail is made only once its row is drawn; a row out of view would keep the count below
    // 4 and the wait would time out.
    dialog.SetSize(420, 1000); // every row in view
    dialog.Show();
    // The thumbnails are made one after the other, away from the window's thread: the dialog
    // answers while the hours-long pages are drawn.
    Pump();
    dialog.ChoosePage(kCostlyLinesPage);
    // Read while the drawing goes on. At 300 dpi, 833 pixels are a page side of about 200 points.
    EXPECT_EQ(dialog.m_sizeText->GetLabel(), "The picture will be 833 x 833 pixels.");
    // Pages that were given up count as made too, so all four are reached. Two pages that each use
    // up their 6 seconds take 12, which leaves room within the 20 seconds allowed.
    EXPECT_TRUE(WaitFor([&] { return dialog.m_pageList->ThumbnailsMade() == 4; }, 20000));
    // An empty note means the page was drawn; the others say which limit stopped them, time or
    // memory.
    EXPECT_EQ(dialog.m_pageList->Note(0), "");
    EXPECT_EQ(dialog.m_pageList->Note(kCostlyTilingPage), "Too slow\nto preview");
    EXPECT_EQ(dialog.m_pageList->Note(kCostlyFillsPage), "Too slow\nto preview");
    EXPECT_EQ(dialog.m_pageList->Note(kCostlyLinesPage), "Too large\nto preview");
    EXPECT_FALSE(dialog.MakingThumbnails());
    EXPECT_TRUE(dialog.m_okButton->IsEnabled()) << "the page may still be imported at another budget";
}

TEST_F(PicturesIn, EscapeOrCancelClosesThePageDialogWhileAPageIsDrawing)
{
    const wxString path = work->File("costly.pdf");
    PutBytes(path, CostlyPdf());
    const PdfPages pdf(path);
    ASSERT_TRUE(pdf.IsOk());
    // Longer than the wait below: only the close can end the drawing in time.
    const ScopedBudget budget(PdfThumbnailBudget(), 60);
    for (const bool escape : {true, false}) {
        SCOPED_TRACE(escape ? "Escape" : "Cancel");
        PicturePageDialog dialog(frame, pdf);
        dialog.Show();
        // The plain page comes; the tiling pattern's is being drawn.
        ASSERT_TRUE(WaitFor([&] { return dialog.m_pageList->ThumbnailsMade() >= 1; }, 20000));
        EXPECT_TRUE(dialog.MakingThumbnails());
        if (escape) {
            // wxDialog treats Escape in the char hook as Cancel, so the event is built by hand and
            // sent to the dialog; no keyboard focus is needed.
            wxKeyEvent key(wxEVT_CHAR_HOOK);
            key.m_keyCode = WXK_ESCAPE;
            key.SetEventObject(&dialog);
            dialog.GetEventHandler()->ProcessEvent(key);
        } else {
            // Sent to the button itself: a command event travels up to the dialog, as a real
            // click's would.
            wxCommandEvent click(wxEVT_BUTTON, wxID_CANCEL);
            click.SetEventObject(dialog.FindWindow(wxID_CANCEL));
            dialog.FindWindow(wxID_CANCEL)->GetEventHandler()->ProcessEvent(click);
        }
        // The window must go at once, without waiting for the drawing thread; that this thread
        // stops as well is checked next.
        EXPECT_FALSE(dialog.IsShown());
        EXPECT_TRUE(WaitFor([&] { return !dialog.MakingThumbnails(); }, 20000)) << "the drawing goes on";
        // The page whose drawing was broken off adds no thumbnail, so the count stays at the plain
        // page's.
        EXPECT_EQ(dialog.m_pageList->ThumbnailsMade(), 1u);
    }
}

TEST_F(PicturesIn, AnImportedPageTooCostlyToDrawEndsWithAMessage)
{
    const wxString path = work->File("costly.pdf");
    PutBytes(path, CostlyPdf());
    for (const CostlyPage& c : kCostlyPages) {
        if (c.page == kCostlyFillsPage)
            continue; // as slow as the tiling page, for the same reason
        SCOPED_TRACE(c.page);
        // Imports have a budget apart from the thumbnails' one, here set for each page to the
        // seconds its expected message needs.
        const ScopedBudget budget(PdfPageBudget(), c.seconds);
        LogCapture log;
        // At 72 dpi the picture itself is small, so what stops the import is the cost of drawing
        // and not the pixel size.
        wxTEST_DIALOG(ImportImage(), ExpectFileDialog(path), ExpectPageDialog(c.page, 72));
        ASSERT_EQ(log.errors.size(), 1u);
        EXPECT_EQ(log.errors[0], c.message);
        EXPECT_FALSE(Picture().IsOk());
    }
}

TEST_F(PicturesIn, TiffPagesAndWebpFilesAreImportedPixelForPixel)
{
    // Size and shade both differ from page to page, so taking the wrong page cannot pass.
    const std::vector<wxImage> pages = {Chart(30, 20, 10), Chart(25, 40, 120), Chart(50, 12, 250)};
    const wxString tiff = work->File("scan.tiff");
    WriteTiffPages(tiff, pages);
    ExpectPageDialog page(2, 0);
    wxTEST_DIALOG(ImportImage(), ExpectFileDialog(tiff), page);
    EXPECT_EQ(page.title, "Import TIFF Page");
    EXPECT_EQ(page.pages, 3);
    EXPECT_FALSE(page.resolutionShown);
    EXPECT_EQ(page.firstText, "The picture will be 30 x 20 pixels.");
    EXPECT_TRUE(page.okEnabled);
    // Page numbers count from 0: page 2 is the third, 50 x 12 pixels.
    EXPECT_TRUE(SamePixels(Picture(), pages[2]));
    // Checked by itself, because SamePixels does not look at the mask.
    EXPECT_EQ(Picture().GetMaskRed(), 255) << "white is transparent once shown, as for every picture";

    // A single-page TIFF asks nothing.
    WriteTiffPages(work->File("one.tif"), {pages[1]});
    wxTEST_DIALOG(ImportImage(), ExpectFileDialog(work->File("one.tif")));
    EXPECT_TRUE(SamePixels(Picture(), pages[1]));

    // The comparison after the import is exact, so the encoding must keep every pixel.
    const std::vector<unsigned char> webp = EncodeWebp(pages[0], true);
    PutBytes(work->File("chart.webp"), std::string(webp.begin(), webp.end()));
    wxTEST_DIALOG(ImportImage(), ExpectFileDialog(work->File("chart.webp")));
    EXPECT_TRUE(SamePixels(Picture(), pages[0]));
    // Each import is a step of its own: one undo goes back to the single-page TIFF, not to an
    // empty window.
    Doc().Undo();
    EXPECT_TRUE(SamePixels(Picture(), pages[1]));
}

TEST_F(PicturesIn, ATiffOfMorePagesThanAreCountedSaysSoAboveItsList)
{
    const wxString tiff = work->File("scan.tiff");
    WriteTiffPages(tiff, {Chart(30, 20, 10), Chart(25, 40, 120), Chart(50, 12, 250)});
    struct Case {
        unsigned pages;
        bool more;
        const char* label;
    };
    for (const Case& c :
         {Case{3, false, "Page"}, Case{2, true, "Page (the file has more pages; the first 2 are listed)"}}) {
        // The page count and the flag for more are passed in, so three pages suffice to show a cut
        // list: with 2 and true, the third page is left out.
        PicturePageDialog dialog(frame, tiff, c.pages, c.more);
        EXPECT_EQ(dialog.m_pageLabel->GetLabel(), c.label);
        EXPECT_EQ(dialog.m_pageList->GetItemCount(), c.pages);
    }
}

TEST_F(PicturesIn, PasteImageTakesTheClipboardPictureAsOneStep)
{
    EXPECT_EQ(FrameTestAccess::menubar(*frame)->FindItem(MenuId("Edit", "Paste Image"))->GetItemLabel(),
              "Paste Image\tCtrl+V");
    const wxImage picture = Chart(64, 48, 77);
    {
        // The locker holds the clipboard open until the end of its block, which must come before
        // PasteImage() opens it for itself.
        wxClipboardLocker clipboard;
        ASSERT_TRUE(!!clipboard);
        // The clipboard takes ownership of the data object, so it is created with new and not
        // deleted here.
        wxTheClipboard->SetData(new wxBitmapDataObject(wxBitmap(picture)));
    }
    PasteImage();
    EXPECT_TRUE(SamePixels(Picture(), picture));
    // A paste carries the same undo name as an import from a file.
    EXPECT_EQ(Doc().UndoName(), "Import Image");
    Doc().Undo();
    EXPECT_FALSE(Picture().IsOk());

    // A picture file copied in a file manager is imported as Import Image takes it.
    const wxImage copied = Chart(21, 13, 60);
    {
        wxClipboardLocker clipboard;
        wxFileDataObject* files = new wxFileDataObject;
        files->AddFile(PngFile("copied.png", copied));
        wxTheClipboard->SetData(files);
    }
    PasteImage();
    EXPECT_TRUE(SamePixels(Picture(), copied));
    Doc().Undo();

    // Text is no picture: a message, and the picture stays.
    Doc().SetPicture(picture, "before.png");
    {
        wxClipboardLocker clipboard;
        wxTheClipboard->SetData(new wxTextDataObject("no picture here"));
    }
    // The expectation answers the message box; the Describe text only makes a failure report
    // readable.
    wxTEST_DIALOG(PasteImage(), wxExpectModal<wxMessageDialog>(wxOK).Describe("no picture on the clipboard"));
    EXPECT_TRUE(SamePixels(Picture(), picture));
}

TEST_F(PicturesIn, CtrlVOnTheCanvasPastesThePictureAndATextFieldKeepsItsOwnPaste)
{
    const wxImage picture = Chart(30, 20, 140);
    {
        wxClipboardLocker clipboard;
        wxTheClipboard->SetData(new wxBitmapDataObject(wxBitmap(picture)));
    }
    // Typed on the keyboard while the canvas has the focus, until the picture is there.
    canvas->SetFocus();
    // The focus change has to be processed before the key is sent, or the key could reach another
    // window.
    Pump();
    wxUIActionSimulator keys;
    keys.Char('V', wxMOD_CONTROL);
    // Simulated keys arrive later, through the event loop, so events are run until the picture
    // appears, for 2 seconds at most.
    for (const wxLongLong deadline = wxGetLocalTimeMillis() + 2000;
         !Picture().IsOk() && wxGetLocalTimeMillis() < deadline;) {
        wxYield();
        wxMilliSleep(5);
    }
    EXPECT_TRUE(SamePixels(Picture(), picture));

    // In the Decimal field Ctrl+V pastes text into the field: no picture is taken, no message.
    Doc().Undo();
    {
        wxClipboardLocker clipboard;
        wxTheClipboard->SetData(new wxTextDataObject("4"));
    }
    frame->m_decimalSpin->SetFocus();
    Pump();
    keys.Char('V', wxMOD_CONTROL);
    // The right outcome is that nothing changes, so there is no state to wait for: the full 500 ms
    // pass, giving a wrongly taken paste time to show.
    for (const wxLongLong deadline = wxGetLocalTimeMillis() + 500; wxGetLocalTimeMillis() < deadline;) {
        wxYield();
        wxMilliSleep(5);
    }
    EXPECT_FALSE(Picture().IsOk());
}

TEST_F(PicturesIn, APastedPictureClaimingTooManyPixelsIsRefusedBeforeDecoding)
{
    // The PNG signature and a header claiming 40000 x 30000 pixels, nothing more.
    const unsigned char png[] = {0x89, 'P',  'N',  'G', '\r', '\n', 0x1a, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R', 0,
                                 0,    0x9c, 0x40, 0,   0,    0x75, 0x30, 8,    2, 0, 0, 0,  0,   0,   0,   0};
    {
        wxClipboardLocker clipboard;
        // Offered as raw image/png data instead of a bitmap, so that the paste receives the
        // encoded bytes and has to judge them itself.
        wxCustomDataObject* data = new wxCustomDataObject(wxDataFormat("image/png"));
        data->SetData(sizeof png, png);
        wxTheClipboard->SetData(data);
    }
    LogCapture log;
    PasteImage();
    // The diagonal is the root of 40000² + 30000², exactly 50000, above the limit of 32765. The
    // message can name the size only from the header, as no pixel data follows.
    EXPECT_TRUE(log.Contains("The picture 'from the clipboard' is too large: 40000 x 30000 pixels."));
    EXPECT_FALSE(Picture().IsOk());
    {
        wxClipboardLocker clipboard;
        // Leaves no broken picture behind for a later test that uses the clipboard.
        wxTheClipboard->Clear();
    }
}

TEST_F(PicturesIn, ADroppedPictureIsImportedAndADroppedProjectOpensAfterTheQuestion)
{
    const wxImage picture = Chart(40, 30, 200);
    Drop(PngFile("dropped.png", picture));
    Pump();
    EXPECT_TRUE(SamePixels(Picture(), picture));

    // The window holds an unsaved picture: a dropped project asks first; Cancel keeps all.
    Doc().AddPackage("kept");
    const wxImage other = Chart(14, 12, 30);
    // The archive gets the other picture and the window then goes back to the first, so the
    // picture shown tells whether the project was opened.
    Doc().SetPicture(other, "other.png");
    const wxString project = SaveProject("dropped.tdp");
    Doc().SetPicture(picture, "dropped.png");
    Drop(project);
    // The question comes up while events are pumped, after the drop handler has returned, so the
    // expectation wraps Pump() and not Drop().
    wxTEST_DIALOG(Pump(), wxExpectModal<wxMessageDialog>(wxCANCEL));
    EXPECT_TRUE(SamePixels(Picture(), picture));
    Drop(project);
    // No discards the window's changes and goes on to open the dropped project.
    wxTEST_DIALOG(Pump(), wxExpectModal<wxMessageDialog>(wxNO));
    EXPECT_TRUE(SamePixels(Picture(), other));
    EXPECT_EQ(FrameTestAccess::projectPath(*frame), project);
}

TEST_F(PicturesIn, TheFileOnTheCommandLineIsOpenedAtStart)
{
    Doc().SetPicture(Chart(14, 12, 30), "start.png");
    Doc().AddPackage("from the command line");
    const wxString project = SaveProject("start.tdp");
    frame->ResetProject();
    TolvekDigitizerApp* app = dynamic_cast<TolvekDigitizerApp*>(wxTheApp);
    ASSERT_NE(app, nullptr);
    struct Case {
        std::vector<std::string> args;
        wxString file;
    };
    // Both cases use the same application object: without an argument the start file is empty,
    // with one it is that path. The project comes last because OpenStartFile below uses what was
    // parsed last.
    for (const Case& c : {Case{{"tolvek-digitizer"}, ""}, Case{{"tolvek-digitizer", project.ToStdString()}, project}}) {
        std::vector<char*> argv;
        // The pointers lead into the strings of c.args, which live as long as the parser does;
        // wxCmdLineParser wants them as non-const char*.
        for (const std::string& arg : c.args) argv.push_back(const_cast<char*>(arg.c_str()));
        wxCmdLineParser parser(int(argv.size()), argv.data());
        app->OnInitCmdLine(parser);
        // Parse returns 0 on success, a negative number for a help request and a positive one for
        // a syntax error; false keeps the usage text from being shown.
        ASSERT_EQ(parser.Parse(false), 0);
        ASSERT_TRUE(app->OnCmdLineParsed(parser));
        EXPECT_EQ(app->StartFile(), c.file);
    }
    app->OpenStartFile(frame);
    EXPECT_EQ(FrameTestAccess::projectPath(*frame), project);
    ASSERT_EQ(TestState(Doc()).packages.size(), 1u);
    EXPECT_EQ(TestState(Doc()).packages[0].name, "from the command line");
    // A picture file named there is imported.
    const wxImage picture = Chart(33, 22, 99);
    // OpenFile is given the picture directly, without going through the command line again.
    EXPECT_TRUE(frame->OpenFile(PngFile("start.png", picture)));
    EXPECT_TRUE(SamePixels(Picture(), picture));
}

TEST(UserConfiguration, LivesInTheXdgConfigurationFolder)
{
    wxString old;
    // The environment belongs to the whole process, so the old value is kept for the end; the flag
    // tells an unset variable from an empty one.
    const bool had = wxGetEnv("XDG_CONFIG_HOME", &old);
    wxSetEnv("XDG_CONFIG_HOME", "/some/where");
    EXPECT_EQ(UserConfigFile(), "/some/where/tolvek-digitizer/tolvek-digitizer.conf");
    // An empty or relative value counts as not set, so the folder falls back to .config in the
    // home folder.
    for (const char* ignored : {"", "relative/folder"}) {
        wxSetEnv("XDG_CONFIG_HOME", ignored);
        EXPECT_EQ(UserConfigFile(), wxGetHomeDir() + "/.config/tolvek-digitizer/tolvek-digitizer.conf") << ignored;
    }
    wxUnsetEnv("XDG_CONFIG_HOME");
    EXPECT_EQ(UserConfigFile(), wxGetHomeDir() + "/.config/tolvek-digitizer/tolvek-digitizer.conf");
    if (had)
        wxSetEnv("XDG_CONFIG_HOME", old);
}

// A configuration of its own, in memory, for the main windows this test makes.
class RecentProjects : public PicturesIn
{
protected:
    // The configuration must be in place before the base class makes the main window, which reads
    // the recent projects from it. Set returns the previous object, and the caller has to delete
    // it.
    void SetUp() override
    {
        wxStringInputStream empty("");
        delete wxConfigBase::Set(new wxFileConfig(empty));
        PicturesIn::SetUp();
    }
    // The reverse of SetUp: the window goes while its configuration still exists, then the
    // configuration is taken out and deleted.
    void TearDown() override
    {
        PicturesIn::TearDown();
        delete wxConfigBase::Set(nullptr);
    }
    // Stands in for a second run of the program. Only the FrameTest part is torn down and set up
    // again, so the work folder and the configuration survive; references into the old window do
    // not.
    void NewWindow()
    {
        FrameTest::TearDown();
        FrameTest::SetUp();
    }
    std::vector<wxString> MenuItems()
    {
        std::vector<wxString> items;
        wxMenuItem* recent = FrameTestAccess::menubar(*frame)->FindItem(MenuId("File", "Recent Projects"));
        for (wxMenuItem* item : recent->GetSubMenu()->GetMenuItems()) items.push_back(item->GetItemLabelText());
        return items;
    }
};

TEST_F(RecentProjects, TheLastNineProjectsAreListedNewestFirstAndKeptForTheNextRun)
{
    EXPECT_FALSE(FrameTestAccess::menubar(*frame)->FindItem(MenuId("File", "Recent Projects"))->IsEnabled());
    std::vector<wxString> paths;
    // Two more than the list holds, so p0 and p1 drop off its end.
    for (int i = 0; i < 11; ++i) {
        paths.push_back(SaveProject(wxString::Format("p%d.tdp", i)));
        ASSERT_TRUE(frame->OpenProjectFile(paths.back()));
    }
    ASSERT_TRUE(frame->OpenProjectFile(paths[5])); // once only, now first
    RecentPlaces& recent = frame->GetRecentPlaces();
    ASSERT_EQ(recent.ProjectCount(), 9u);
    // After the loop the list reads 10, 9, 8, 7, 6, 5, 4, 3, 2; opening 5 again moves it to the
    // front without pushing out another.
    const std::vector<int> order = {5, 10, 9, 8, 7, 6, 4, 3, 2};
    for (size_t i = 0; i < order.size(); ++i) EXPECT_EQ(recent.Project(i), paths[order[i]]) << i;
    ASSERT_EQ(MenuItems().size(), 9u);
    EXPECT_NE(MenuItems()[1].Find("p10.tdp"), wxNOT_FOUND);

    // The next window reads them from the configuration, and the menu opens them.
    NewWindow();
    // Fetched from the new window, since the reference taken above belonged to the one now
    // destroyed.
    ASSERT_EQ(frame->GetRecentPlaces().ProjectCount(), 9u);
    EXPECT_EQ(frame->GetRecentPlaces().Project(0), paths[5]);
    EXPECT_TRUE(FrameTestAccess::menubar(*frame)->FindItem(MenuId("File", "Recent Projects"))->IsEnabled());
    // The second entry, paths[10]; opening it puts it first, so the order becomes 10, 5, 9 and so
    // on.
    SendMenu(frame, wxID_FILE2);
    EXPECT_EQ(FrameTestAccess::projectPath(*frame), paths[10]);
    EXPECT_EQ(frame->GetRecentPlaces().Project(0), paths[10]);

    // A project that is gone is said so and leaves the list.
    wxRemoveFile(paths[9]);
    // Confirms that the third entry, which wxID_FILE3 opens below, is the project just deleted.
    ASSERT_EQ(frame->GetRecentPlaces().Project(2), paths[9]);
    wxTEST_DIALOG(SendMenu(frame, wxID_FILE3), wxExpectModal<wxMessageDialog>(wxOK));
    EXPECT_EQ(frame->GetRecentPlaces().ProjectCount(), 8u);
    EXPECT_EQ(FrameTestAccess::projectPath(*frame), paths[10]);
}

TEST_F(RecentProjects, EachFileDialogStartsInTheFolderLastUsedForItsKind)
{
    // With the work folder these make three separate folders, one for each kind of file, so a
    // dialog that started in another kind's folder would be noticed.
    TempDir pictures, projects;
    const wxString picture = pictures.File("chart.png");
    ASSERT_TRUE(Chart(10, 10, 1).SaveFile(picture, wxBITMAP_TYPE_PNG));
    ExpectFileDialog first(picture);
    wxTEST_DIALOG(ImportImage(), first);
    ExpectFileDialog save(projects.File("saved.tdp"));
    wxTEST_DIALOG(SendMenu(frame, MenuId("File", "Save Project As")), save);
    Doc().AddPackage("data");
    ExpectFileDialog exported(work->File("out.txt"));
    wxTEST_DIALOG(SendMenu(frame, MenuId("Digitizer", "Export Data")), exported);

    // The next window's dialogs start where these ended, each kind in its own folder.
    NewWindow();
    // The answer is Cancel, as only the starting folder is of interest; the expectation records it
    // before answering.
    ExpectFileDialog again(picture, wxID_CANCEL);
    wxTEST_DIALOG(ImportImage(), again);
    EXPECT_EQ(again.directory, pictures.Path());
    ExpectFileDialog open(wxEmptyString, wxID_CANCEL);
    wxTEST_DIALOG(SendMenu(frame, MenuId("File", "Open Project")), open);
    EXPECT_EQ(open.directory, projects.Path());
    // The new window starts with a new document, so the package is added again before the export.
    Doc().AddPackage("data");
    ExpectFileDialog exportAgain(wxEmptyString, wxID_CANCEL);
    wxTEST_DIALOG(SendMenu(frame, MenuId("Digitizer", "Export Data")), exportAgain);
    EXPECT_EQ(exportAgain.directory, work->Path());
}

} // namespace
