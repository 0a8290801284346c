// PDF pages that poppler cannot draw in reason: each drawing ends within its budget of time or
// memory with a message, a cancel stops it at once, and the program's own memory is untouched.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include <sys/resource.h>

#include "persist/pdfpages.h"
#include "picturefiles.h"
#include "scratch.h"
#include "testfiles.h"

TEST(PdfDrawing, APageTooCostlyToDrawEndsWithItsMessageAndThePictureStays)
{
    scratch::Folder folder;
    const std::string path = folder / "costly.pdf";
    scratch::WriteBytes(path, CostlyPdf());
    PdfPages pdf(path);
    ASSERT_TRUE(pdf.IsOk()) << pdf.Error();
    ASSERT_EQ(pdf.PageCount(), 4);
    // The slow pages would take hours; a budget of two seconds stops them. The path of two million
    // segments asks for more than the gigabyte allowed: with time enough that the memory limit,
    // not the clock, is what it meets however fast the machine (a sanitizer build is slower).
    const ScopedBudget thumbnail(PdfThumbnailBudget(), 1);
    for (const CostlyPage& c : kCostlyPages) {
        SCOPED_TRACE(c.page);
        const ScopedBudget page(PdfPageBudget(), c.seconds);
        wxImage picture = PatternPicture(3, 2);
        wxString error;
        EXPECT_FALSE(pdf.Render(c.page, 72, picture, &error));
        EXPECT_EQ(error, c.message);
        EXPECT_EQ(picture.GetSize(), wxSize(3, 2)) << "the picture stays as it was";
        wxString why;
        EXPECT_FALSE(pdf.Thumbnail(c.page, 96, &why).IsOk());
        EXPECT_FALSE(why.empty());
    }
    // The helper that met the memory limit held no more than it allows.
    rusage children{};
    ASSERT_EQ(getrusage(RUSAGE_CHILDREN, &children), 0);
    EXPECT_LE(std::uint64_t(children.ru_maxrss) * 1024, std::uint64_t(1100) << 20);
    // The plain page of the same file is drawn as ever.
    wxImage plain;
    ASSERT_TRUE(pdf.Render(0, 72, plain, nullptr));
    EXPECT_EQ(plain.GetSize(), wxSize(200, 200));
    EXPECT_EQ(plain.GetRed(100, 100), 0);
    EXPECT_EQ(plain.GetRed(10, 10), 255);
}

TEST(PdfDrawing, ACancelStopsADrawingThatWouldTakeHours)
{
    scratch::Folder folder;
    const std::string path = folder / "costly.pdf";
    scratch::WriteBytes(path, CostlyPdf());
    PdfPages pdf(path);
    ASSERT_TRUE(pdf.IsOk());
    // Hours of budget: only the cancel can end it.
    const ScopedBudget page(PdfPageBudget(), 100000);
    std::atomic<bool> cancel(false);
    wxImage picture;
    wxString error;
    PdfStop stop = PdfStop::None;
    std::atomic<bool> done(false);
    std::thread drawing([&] {
        DrawPdfPage(pdf.Drawing(kCostlyTilingPage, 72, PdfPageBudget()), picture, &error, &cancel, &stop);
        done = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_FALSE(done) << error;
    cancel = true;
    drawing.join();
    EXPECT_EQ(stop, PdfStop::Cancelled);
    EXPECT_EQ(error, "The drawing of page 2 of the PDF file 'costly.pdf' was cancelled.");
    EXPECT_FALSE(picture.IsOk());
}
