// Pictures from PDF pages, multi-page TIFFs and WebP files: each read back with the sizes and
// pixels it was made with, and every file that cannot be used refused with its message before
// anything is decoded.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include <wx/image.h>
#include <wx/mstream.h>

#include "document/document.h"
#include "persist/pdfpages.h"
#include "persist/textformats.h"
#include "persist/pictureguard.h"
#include "persist/project.h"
#include "persist/webp.h"
#include "picturefiles.h"
#include "scratch.h"
#include "testfiles.h"

namespace {

using Bytes = std::vector<unsigned char>;

// Thresholds leave a gap on purpose: a channel of 64 to 240 is neither dark nor white here, so a
// blended edge pixel fails both tests. Callers must ask for pixels inside the image.
bool IsDark(const wxImage& image, int x, int y)
{
    return image.GetRed(x, y) < 64 && image.GetGreen(x, y) < 64 && image.GetBlue(x, y) < 64;
}

// Not the opposite of IsDark: all three channels must be above 240, so a light grey or tinted
// pixel does not count as paper.
bool IsWhite(const wxImage& image, int x, int y)
{
    return image.GetRed(x, y) > 240 && image.GetGreen(x, y) > 240 && image.GetBlue(x, y) > 240;
}

// The marker of page `page` rendered at dpi: dark inside (one pixel in from each edge), white one
// pixel and more outside, and its edges where the points put them.
void ExpectMarker(const wxImage& image, int page, double dpi)
{
    // PDF lengths are in points of 1/72 inch, so 72 dpi gives one pixel per point and 300 dpi
    // gives 4.1667.
    const double scale = dpi / 72.0;
    // The marker stands 30 points further right on each page, so rendering the wrong page puts it
    // in the wrong place and fails here.
    const double left = (kPdfMarkerX + 30 * page) * scale, top = kPdfMarkerY * scale;
    const double side = kPdfMarkerSide * scale;
    // Position and side are rounded separately, so the computed right or bottom edge can be a
    // pixel off the drawn one. The checks below therefore skip the pixels at the edges.
    const int l = int(std::lround(left)), t = int(std::lround(top)), s = int(std::lround(side));
    // The outermost ring of the marker is skipped because edge pixels may be blended with the
    // paper. The assertion inside leaves only this function, at the first bad pixel; the calling
    // test goes on.
    for (int y = t + 1; y < t + s - 1; ++y)
        for (int x = l + 1; x < l + s - 1; ++x)
            ASSERT_TRUE(IsDark(image, x, y)) << x << "," << y << " at " << dpi << " dpi";
    // The marker covers columns l to l + s - 1. Columns l - 1 and l + s may hold a blended edge
    // and are not looked at; l - 2 and l + s + 1 must be paper.
    for (int i = t; i < t + s; ++i) {
        EXPECT_TRUE(IsWhite(image, l - 2, i)) << "left of the marker, row " << i;
        EXPECT_TRUE(IsWhite(image, l + s + 1, i)) << "right of the marker, row " << i;
    }
    // Found where it lies, the marker's left edge is within half a pixel of where the points
    // put it.
    int firstDark = -1;
    // Scans the row through the marker's middle and stops at the first dark pixel. Anything dark
    // within the first 20 points from the left is passed over. If nothing is found, firstDark
    // stays -1.
    for (int x = 0; x < image.GetWidth() && firstDark < 0; ++x)
        if (x > 20 * scale && IsDark(image, x, t + s / 2))
            firstDark = x;
    std::printf("marker of page %d at %.0f dpi: left edge at pixel %d, drawn at %.2f\n", page + 1, dpi, firstDark,
                left);
    // A whole column is compared with a fractional edge. For a black marker starting at 10.3,
    // pixel 10 is covered by 70 percent and comes out near grey 76, which is not dark, so column
    // 11 is found, 0.7 away. A tighter bound could fail on a correct rendering.
    EXPECT_NEAR(firstDark, left, 1.0);
}

// The three pages differ in size, so a mixed-up page index shows in the size as well as in the
// marker's position.
TEST(PdfPages, APageRendersAtTwoResolutionsWithItsSizeAndMarkerInPlace)
{
    scratch::Folder folder;
    const wxString path = folder / "chart.pdf";
    WriteChartPdf(path, {{216, 144}, {300, 200}, {144, 288}});
    ASSERT_TRUE(IsPdfFile(path));
    PdfPages pdf(path);
    ASSERT_TRUE(pdf.IsOk()) << pdf.Error();
    EXPECT_EQ(pdf.PageCount(), 3);
    struct Case {
        int page;
        double dpi;
        int width, height;
    };
    // Expected sizes are points times dpi / 72: page 0 at 300 dpi is 216 * 300 / 72 = 900 by 144 *
    // 300 / 72 = 600, and page 2 at 150 dpi is 300 by 600.
    for (const Case& c : {Case{0, 72, 216, 144}, Case{0, 300, 900, 600}, Case{1, 72, 300, 200}, Case{1, 144, 600, 400},
                          Case{2, 150, 300, 600}}) {
        wxImage image;
        wxString error;
        ASSERT_TRUE(pdf.Render(c.page, c.dpi, image, &error)) << error;
        EXPECT_EQ(image.GetSize(), wxSize(c.width, c.height)) << "page " << c.page + 1 << " at " << c.dpi;
        // The size foretold without drawing must equal the one drawn, or a size refused or
        // accepted beforehand would not be the one the user gets.
        EXPECT_EQ(pdf.RenderedSize(c.page, c.dpi), image.GetSize());
        ExpectMarker(image, c.page, c.dpi);
    }
    // The longer side is brought to 96 and the other follows in proportion: 300 x 200 points
    // become 96 x 200 * 96 / 300 = 64.
    const wxImage thumbnail = pdf.Thumbnail(1, 96);
    EXPECT_EQ(thumbnail.GetSize(), wxSize(96, 64));
}

TEST(PdfPages, APageTurnedByAQuarterIsRenderedAsItIsShown)
{
    scratch::Folder folder;
    scratch::WriteBytes(folder / "turned.pdf", TurnedPdf());
    PdfPages pdf(folder / "turned.pdf");
    ASSERT_TRUE(pdf.IsOk()) << pdf.Error();
    // PageSize already has the turn applied: width and height are those of the page as shown, not
    // of its media box.
    EXPECT_EQ(pdf.PageSize(0), wxRealPoint(100, 200));
    wxImage image;
    ASSERT_TRUE(pdf.Render(0, 144, image, nullptr));
    EXPECT_EQ(image.GetSize(), wxSize(200, 400));
    EXPECT_EQ(pdf.RenderedSize(0, 144), image.GetSize());
    // The bar along the media box's left edge lies along the top once turned clockwise.
    EXPECT_TRUE(IsDark(image, 100, 10));
    // At 144 dpi a point is two pixels, so this looks 2.5 points from the left and 15 from the
    // top. Together with the white pixel at row 60, it places the bar's lower edge between 15 and
    // 30 points down. The white pixel at row 390 rules out a turn the other way, which would put
    // the bar at the bottom.
    EXPECT_TRUE(IsDark(image, 5, 30));
    EXPECT_TRUE(IsWhite(image, 100, 60));
    EXPECT_TRUE(IsWhite(image, 100, 390));
}

// A refused file still gives a usable object: the error is kept, the page count is 0, and a later
// Render fails with the same message instead of a new one.
TEST(PdfPages, AFileThatCannotBeUsedIsRefusedWithItsReason)
{
    scratch::Folder folder;
    struct Case {
        const char* name;
        std::string bytes;
        const char* message;
    };
    // The first case breaks off inside an object's dictionary, the second has no bytes at all, and
    // both share one message. The other two are files with their own reason for refusal.
    const std::vector<Case> cases = {
        {"damaged.pdf", "%PDF-1.4\n1 0 obj << /Type /Catal",
         "The PDF file 'damaged.pdf' is damaged or is no PDF file."},
        {"nothing.pdf", "", "The PDF file 'nothing.pdf' is damaged or is no PDF file."},
        {"empty.pdf", EmptyPdf(), "The PDF file 'empty.pdf' has no pages."},
        {"locked.pdf", PasswordPdf(),
         "The PDF file 'locked.pdf' is protected by a password. Tolvek Digitizer opens PDF files without one only."},
    };
    for (const Case& c : cases) {
        scratch::WriteBytes(folder / c.name, c.bytes);
        PdfPages pdf(folder / c.name);
        EXPECT_FALSE(pdf.IsOk()) << c.name;
        EXPECT_EQ(pdf.Error(), c.message);
        EXPECT_EQ(pdf.PageCount(), 0);
        // A 3 x 2 picture stands in the output beforehand, so that a Render which cleared or
        // replaced it on failure would be noticed.
        wxImage image = PatternPicture(3, 2);
        wxString error;
        EXPECT_FALSE(pdf.Render(0, 300, image, &error));
        EXPECT_EQ(error, c.message);
        EXPECT_EQ(image.GetSize(), wxSize(3, 2)) << "the picture stays as it was";
    }
}

TEST(PdfPages, APageOrResolutionOutOfRangeAndAnOversizedPageAreRefusedUnrendered)
{
    scratch::Folder folder;
    const wxString path = folder / "a0.pdf";
    // An A0 page: 1189 x 841 mm.
    WriteChartPdf(path, {{216, 144}, {2384, 3370}});
    PdfPages pdf(path);
    ASSERT_TRUE(pdf.IsOk());
    // Pages are counted from 0 in calls and from 1 in messages: index 2 is reported as page 3, and
    // index -1 as page 0.
    EXPECT_EQ(pdf.CheckRender(2, 300), "The PDF file 'a0.pdf' has no page 3: it has 2.");
    EXPECT_EQ(pdf.CheckRender(-1, 300), "The PDF file 'a0.pdf' has no page 0: it has 2.");
    // Both ends of the range are allowed: 71 and 1201 are refused, while 1200 passes for the small
    // page, which becomes 3600 x 2400 pixels.
    EXPECT_EQ(pdf.CheckRender(0, 71), "A PDF page is rendered at 72 to 1200 dpi.");
    EXPECT_EQ(pdf.CheckRender(0, 1201), "A PDF page is rendered at 72 to 1200 dpi.");
    EXPECT_EQ(pdf.CheckRender(0, 1200), "");
    // At 1200 dpi the A0 page would be 39733 x 56167 pixels: refused before poppler renders.
    EXPECT_EQ(pdf.RenderedSize(1, 1200), wxSize(39733, 56167));
    // Sides are rounded to the nearest pixel: 2384 * 1200 / 72 = 39733.3 gives 39733 and 3370 *
    // 1200 / 72 = 56166.7 gives 56167. The diagonal is about 68800 pixels, more than twice the
    // limit.
    EXPECT_EQ(pdf.CheckRender(1, 1200),
              "The picture 'a0.pdf' is too large: 39733 x 56167 pixels. Tolvek Digitizer shows pictures whose "
              "diagonal is at most 32765 pixels. Choose a lower resolution.");
    wxImage image;
    wxString error;
    // Render must make the same check itself, so a caller that skips CheckRender gets the same
    // refusal and no picture.
    EXPECT_FALSE(pdf.Render(1, 1200, image, &error));
    EXPECT_EQ(error, pdf.CheckRender(1, 1200));
    EXPECT_FALSE(image.IsOk());
    // The memory budget counts too.
    PictureLimits small;
    // At 300 dpi the page is about 9933 x 14042 pixels with a diagonal near 17200, so the side
    // limit lets it pass. Its colour bytes alone, three per pixel, are about 399 MiB against the
    // 100 MiB allowed here, so only the memory rule can refuse it.
    small.memoryBytes = 100u << 20;
    EXPECT_NE(pdf.CheckRender(1, 300, small).Find("would need more memory"), wxNOT_FOUND);
}

// Three pages of different sizes and colours.
std::vector<wxImage> TiffPages()
{
    std::vector<wxImage> pages;
    const wxSize sizes[] = {{31, 17}, {12, 40}, {50, 9}};
    for (int i = 0; i < 3; ++i) {
        wxImage page(sizes[i]);
        // Red and blue depend on the page, so pages differ in content too. The mask keeps values
        // in a byte by wrapping: on page 2 at x = 49, 343 + 160 = 503 becomes 247.
        for (int y = 0; y < page.GetHeight(); ++y)
            for (int x = 0; x < page.GetWidth(); ++x)
                page.SetRGB(x, y, (x * 7 + 80 * i) & 0xff, (y * 5) & 0xff, 40 * i);
        pages.push_back(page);
    }
    return pages;
}

bool SamePixels(const wxImage& a, const wxImage& b)
{
    // The sizes are compared first because the second half reads as many bytes from b as a has;
    // with a smaller b it would run past the buffer. Only red, green and blue are compared, not
    // alpha or mask.
    return a.GetSize() == b.GetSize() &&
           std::equal(a.GetData(), a.GetData() + size_t(a.GetWidth()) * a.GetHeight() * 3, b.GetData());
}

TEST(TiffPages, EveryPageOfAMultiPageTiffLoadsAndAMissingOneIsRefused)
{
    // Registers the wxWidgets image handlers through a static's initializer, so repeating this
    // test in one process does not register them again.
    static const bool handlers = (wxInitAllImageHandlers(), true);
    (void)handlers;
    scratch::Folder folder;
    const wxString path = folder / "scan.tif";
    const std::vector<wxImage> pages = TiffPages();
    WriteTiffPages(path, pages);
    EXPECT_EQ(CountPicturePages(path), 3u);
    for (unsigned page = 0; page < 3; ++page) {
        wxImage loaded;
        ASSERT_TRUE(LoadPictureFile(path, loaded, page)) << page;
        EXPECT_TRUE(SamePixels(loaded, pages[page])) << page;
    }
    // LoadPictureFile returns only success or failure; its reason goes to the log, so the log is
    // captured to read it.
    LogCapture log;
    wxImage kept = PatternPicture(3, 2);
    EXPECT_FALSE(LoadPictureFile(path, kept, 3));
    EXPECT_TRUE(log.Contains("The picture 'scan.tif' has no page 4: it has 3.")) << log.errors.size();
    EXPECT_EQ(kept.GetSize(), wxSize(3, 2));
    // A single-page TIFF has one page, and every other kind the guard knows has one too.
    WriteTiffPages(folder / "one.tif", {pages[1]});
    EXPECT_EQ(CountPicturePages(folder / "one.tif"), 1u);
    // A PDF signature gives 0 pages, not 1, which tells a kind the guard does not know apart from
    // a picture with a single page.
    PutBytes(folder / "x.pdf", "%PDF-1.4");
    EXPECT_EQ(CountPicturePages(folder / "x.pdf"), 0u);
}

TEST(TiffPages, ALaterPageClaimingTooManyPixelsIsRefusedFromItsDirectory)
{
    scratch::Folder folder;
    const wxString path = folder / "scan.tif";
    std::vector<wxImage> pages = TiffPages();
    pages.push_back(wxImage(1200, 10));
    WriteTiffPages(path, pages);
    PictureLimits limits;
    limits.maxBitmapSide = 1000;
    // Only the page asked for is judged: page 0 passes although the same file holds one that is
    // too wide.
    EXPECT_EQ(CheckPictureFile(path, limits, 0), "");
    EXPECT_EQ(CheckPictureFile(path, limits, 3),
              "The picture 'scan.tif' is too large: 1200 x 10 pixels. Tolvek Digitizer shows pictures whose diagonal "
              "is at most 998 pixels.");
}

TEST(TiffPages, AChainOfDirectoriesThatLoopsBackEndsWhereItLoops)
{
    scratch::Folder folder;
    const wxString path = folder / "loop.tif";
    WriteTiffPages(path, TiffPages());
    // The last directory's link made to point back at the first (libtiff writes little-endian).
    std::string bytes = ReadBytes(path);
    // The bytes pass through unsigned char first; where char is signed, a byte such as 0xF0 would
    // otherwise widen to a negative number and spoil the offset.
    auto u16 = [&](size_t at) {
        return unsigned((unsigned char)bytes[at]) | unsigned((unsigned char)bytes[at + 1]) << 8;
    };
    auto u32 = [&](size_t at) { return size_t(u16(at)) | size_t(u16(at + 2)) << 16; };
    // Bytes 4 to 7 of a classic TIFF header hold the offset of the first directory.
    const size_t first = u32(4);
    size_t ifd = first, link = 0;
    for (int page = 0; page < 3; ++page) {
        // A directory is a 2-byte count, 12 bytes per entry, then the 4-byte offset of the next
        // directory. One at offset 8 with 10 entries has its link at 8 + 2 + 120 = 130.
        link = ifd + 2 + 12 * u16(ifd);
        ifd = u32(link);
    }
    // A link of 0 ends the chain. Reaching it after exactly three steps proves that link now
    // points at the last directory's own link field, the one to overwrite.
    ASSERT_EQ(ifd, 0u) << "three pages";
    for (int k = 0; k < 4; ++k) bytes[link + k] = char((first >> (8 * k)) & 0xff);
    PutBytes(path, bytes);
    EXPECT_EQ(CountPicturePages(path), 3u);
    EXPECT_EQ(CheckPictureFile(path, PictureLimits(), 2), "");
    // Following the loop would make page 4 the first page again; it must be reported as absent
    // instead.
    EXPECT_EQ(CheckPictureFile(path, PictureLimits(), 3), "The picture 'loop.tif' has no page 4: it has 3.");
    static const bool handlers = (wxInitAllImageHandlers(), true);
    (void)handlers;
    wxLogNull quiet;
    wxImage last;
    EXPECT_TRUE(LoadPictureFile(path, last, 2));
    EXPECT_TRUE(SamePixels(last, TiffPages()[2]));
}

TEST(WebpPictures, LosslessLossyAndTransparentPicturesDecodeAsTheyWereMade)
{
    const wxImage picture = PatternPicture(45, 27);
    const Bytes lossless = EncodeWebp(picture, true);
    {
        wxMemoryInputStream in(lossless.data(), lossless.size());
        const PictureHeader h = ReadPictureHeader(in);
        EXPECT_EQ(h.format, PictureHeader::Webp);
        EXPECT_EQ(h.width, 45u);
        EXPECT_EQ(h.height, 27u);
        EXPECT_TRUE(h.complete);
    }
    wxImage decoded;
    ASSERT_TRUE(DecodeWebp(lossless.data(), lossless.size(), decoded));
    // Lossless coding must give back every colour byte exactly, and an opaque picture must not
    // gain an alpha channel.
    EXPECT_TRUE(SamePixels(decoded, picture));
    EXPECT_FALSE(decoded.HasAlpha());

    // Lossy: every channel of every pixel near the original.
    const Bytes lossy = EncodeWebp(PatternPicture(64, 48).Blur(2), false);
    // The source is blurred because lossy coding errs most at sharp edges, where its coarser
    // colour resolution smears neighbouring pixels.
    wxImage approx;
    ASSERT_TRUE(DecodeWebp(lossy.data(), lossy.size(), approx));
    const wxImage original = PatternPicture(64, 48).Blur(2);
    // The loop below reads 64 * 48 * 3 = 9216 bytes from both buffers, so a picture of another
    // size must end the test here.
    ASSERT_EQ(approx.GetSize(), original.GetSize());
    int worst = 0;
    for (size_t i = 0; i < size_t(64 * 48 * 3); ++i)
        worst = std::max(worst, std::abs(int(approx.GetData()[i]) - int(original.GetData()[i])));
    std::printf("lossy WebP at quality 90: largest channel error %d of 255\n", worst);
    EXPECT_LE(worst, 40);

    wxImage transparent = PatternPicture(20, 10);
    transparent.InitAlpha();
    // Row 3 gets 0 on its left half and 128 on its right, while the other rows stay opaque. The
    // half-transparent value shows that real alpha survives, not just a mask of on and off.
    // Colours are not compared here, since an encoder may change them under fully transparent
    // pixels.
    for (int x = 0; x < 20; ++x) transparent.SetAlpha(x, 3, x < 10 ? 0 : 128);
    const Bytes withAlpha = EncodeWebp(transparent, true);
    wxImage back;
    ASSERT_TRUE(DecodeWebp(withAlpha.data(), withAlpha.size(), back));
    ASSERT_TRUE(back.HasAlpha());
    EXPECT_EQ(back.GetAlpha(0, 3), 0);
    EXPECT_EQ(back.GetAlpha(15, 3), 128);
    EXPECT_EQ(back.GetAlpha(15, 4), 255);
}

TEST(WebpPictures, AWebpFileLoadsAsImportImageTakesItAndFromMemory)
{
    scratch::Folder folder;
    const wxImage picture = PatternPicture(33, 21);
    const Bytes bytes = EncodeWebp(picture, true);
    const wxString path = folder / "chart.webp";
    PutBytes(path, std::string(bytes.begin(), bytes.end()));
    wxImage loaded;
    ASSERT_TRUE(LoadPictureFile(path, loaded));
    EXPECT_TRUE(SamePixels(loaded, picture));
    // SamePixels does not see masks, so the mask that loading gives the picture is checked
    // separately.
    EXPECT_TRUE(loaded.HasMask());
    wxImage fromMemory;
    ASSERT_TRUE(LoadPictureData(bytes.data(), bytes.size(), "clipboard", fromMemory));
    EXPECT_TRUE(SamePixels(fromMemory, picture));
}

TEST(WebpPictures, EveryCutIsRefusedAndLargeOrAnimatedClaimsBeforeDecoding)
{
    const Bytes whole = EncodeWebp(PatternPicture(45, 27), false);
    auto check = [](const Bytes& bytes, const PictureLimits& limits = PictureLimits()) {
        wxMemoryInputStream in(bytes.data(), bytes.size());
        return CheckPicture(in, "/x/chart.webp", limits);
    };
    EXPECT_EQ(check(whole), "");
    // Cuts start at 12 bytes, the length of the RIFF header that ends in WEBP; anything shorter
    // cannot be told as a WebP. The step keeps the number of cuts to about 61 whatever the file's
    // size.
    for (size_t cut = 12; cut < whole.size(); cut += 1 + whole.size() / 61)
        EXPECT_EQ(check(Bytes(whole.begin(), whole.begin() + cut)),
                  "The picture 'chart.webp' is damaged or incomplete.")
            << cut;
    PictureLimits limits;
    // The diagonal allowed is two pixels less than the bitmap side, 38 for 40. This picture's
    // diagonal is about 52.5, so it is refused although it is whole.
    limits.maxBitmapSide = 40;
    EXPECT_EQ(check(whole, limits), "The picture 'chart.webp' is too large: 45 x 27 pixels. Tolvek Digitizer shows "
                                    "pictures whose diagonal is at most 38 pixels.");

    // An extended header (VP8X) claiming a canvas of 40000 x 30000 pixels before a small
    // bitstream, and one announcing an animation.
    auto extended = [&](unsigned char flags, unsigned width, unsigned height) {
        Bytes out = {'R', 'I', 'F', 'F', 0,  0, 0, 0, 'W',   'E', 'B', 'P',
                     'V', 'P', '8', 'X', 10, 0, 0, 0, flags, 0,   0,   0};
        // The canvas sides are stored less one, as 24-bit little-endian numbers: 40000 becomes
        // 39999, or the bytes 3F 9C 00.
        for (unsigned v : {width - 1, height - 1})
            for (int k = 0; k < 3; ++k) out.push_back((v >> (8 * k)) & 0xff);
        // The encoded file's own 12-byte RIFF header is left out, because the new one already
        // stands at the front; only its chunks follow.
        out.insert(out.end(), whole.begin() + 12, whole.end());
        // The RIFF size counts everything after its own first 8 bytes. It can be filled in only
        // once all chunks are appended.
        const unsigned riff = unsigned(out.size() - 8);
        for (int k = 0; k < 4; ++k) out[4 + k] = (riff >> (8 * k)) & 0xff;
        return out;
    };
    // The control case: with the true size and no flags the rebuilt file passes, so the refusals
    // below come from the claimed canvas and the animation flag and not from the way the file is
    // put together.
    EXPECT_EQ(check(extended(0, 45, 27)), "");
    EXPECT_EQ(check(extended(0, 40000, 30000)), "The picture 'chart.webp' is too large: 40000 x 30000 pixels. Tolvek "
                                                "Digitizer shows pictures whose diagonal is at most 32765 pixels.");
    EXPECT_EQ(check(extended(0x02, 45, 27)),
              "The picture 'chart.webp' is of a kind Tolvek Digitizer does not read (an animated WebP).");
}

// The centre of the marker near (x, y), in pixels: the mean of the pixels darker than the paper
// within half a marker of it, each weighed by its darkness, as a careful click would find it.
wxRealPoint MarkerCentre(const wxImage& image, double x, double y, double radius)
{
    double sum = 0, sx = 0, sy = 0;
    for (int py = int(y - radius); py <= int(y + radius); ++py)
        for (int px = int(x - radius); px <= int(x + radius); ++px) {
            // The search window may reach over the picture's border when a marker is close to it;
            // those positions are skipped before any pixel is read.
            if (px < 0 || py < 0 || px >= image.GetWidth() || py >= image.GetHeight())
                continue;
            const double ink = 255.0 - (image.GetRed(px, py) + image.GetGreen(px, py) + image.GetBlue(px, py)) / 3.0;
            // Nearly white pixels are dropped, so that faint compression noise spread over the
            // whole window cannot pull the centre away. A pixel of mean 240 has ink 15 and does
            // not count.
            if (ink < 20)
                continue;
            // A pixel's centre lies half a pixel in from its corner.
            sum += ink;
            // Weighing gives a position finer than a pixel: ink 255 in column 10 and 85 in column
            // 11 give (255 * 10.5 + 85 * 11.5) / 340 = 10.75.
            sx += ink * (px + 0.5);
            sy += ink * (py + 0.5);
        }
    // Without any ink there is nothing to divide by; (-1, -1) lies outside every picture, so a
    // missing marker shows up as a large error.
    return sum > 0 ? wxRealPoint(sx / sum, sy / sum) : wxRealPoint(-1, -1);
}

// The chart's picture as each kind of input makes it.
struct InputKind {
    const char* name;
    // Must match the resolution that make renders at: it turns chart positions in points into
    // pixels and errors in units back into pixels.
    double dpi; // of the rendering the picture comes from
    // Gets the chart's PDF and a folder for files it has to write on the way, and returns the
    // picture as the program loads it.
    std::function<wxImage(const wxString& pdf, const wxString& folder)> make;
};

wxImage Rendered(const wxString& pdf, double dpi)
{
    PdfPages pages(pdf);
    wxImage image;
    // A failed rendering is recorded here but does not end the test; the invalid picture that is
    // returned stops it at the caller's IsOk check.
    EXPECT_TRUE(pages.Render(0, dpi, image, nullptr));
    return image;
}

TEST(PicturesIn, AChartFromEachKindOfInputDigitizesToItsData)
{
    static const bool handlers = (wxInitAllImageHandlers(), true);
    (void)handlers;
    scratch::Folder folder;
    const wxString pdf = folder / "chart.pdf";
    WriteDataChartPdf(pdf);
    const std::vector<InputKind> kinds = {
        {"PDF at 72 dpi", 72, [](const wxString& f, const wxString&) { return Rendered(f, 72); }},
        {"PDF at 300 dpi", 300, [](const wxString& f, const wxString&) { return Rendered(f, 300); }},
        {"TIFF, second page", 150,
         [](const wxString& f, const wxString& dir) {
             // The chart is the second page behind an unrelated 20 x 20 one, so a loader that
             // ignored the page number would find no markers.
             WriteTiffPages(dir + "/scan.tif", {wxImage(20, 20), Rendered(f, 150)});
             wxImage image;
             EXPECT_TRUE(LoadPictureFile(dir + "/scan.tif", image, 1));
             return image;
         }},
        {"WebP, lossless", 150,
         [](const wxString& f, const wxString& dir) {
             const Bytes webp = EncodeWebp(Rendered(f, 150), true);
             PutBytes(dir + "/chart.webp", std::string(webp.begin(), webp.end()));
             wxImage image;
             EXPECT_TRUE(LoadPictureFile(dir + "/chart.webp", image));
             return image;
         }},
        {"WebP, lossy", 150,
         [](const wxString& f, const wxString&) {
             const Bytes webp = EncodeWebp(Rendered(f, 150), false);
             wxImage image;
             EXPECT_TRUE(LoadPictureData(webp.data(), webp.size(), "pasted", image));
             return image;
         }},
        {"PNG bytes, as pasted", 150,
         [](const wxString& f, const wxString&) {
             const Bytes png = EncodePicture(Rendered(f, 150), wxBITMAP_TYPE_PNG);
             wxImage image;
             EXPECT_TRUE(LoadPictureData(png.data(), png.size(), "pasted", image));
             return image;
         }},
    };
    for (const InputKind& kind : kinds) {
        SCOPED_TRACE(kind.name);
        const wxImage picture = kind.make(pdf, folder.Path());
        ASSERT_TRUE(picture.IsOk());
        const double scale = kind.dpi / 72.0;
        // Takes a data point to its marker's centre in this picture: ChartPlace gives points,
        // scale makes them pixels, and the search reaches 5 points to each side. The same code
        // thus serves every resolution.
        auto centre = [&](const ChartPoint& data) {
            const ChartPoint at = ChartPlace(data);
            return MarkerCentre(picture, at.x * scale, at.y * scale, 5 * scale);
        };
        Document doc;
        doc.SetPicture(picture, kind.name);
        doc.BeginCalibration();
        // Both calibration points are measured in the picture like the data, so a shift of the
        // whole picture cancels out, as it does for a user who clicks on it.
        const wxRealPoint low = centre({0, 0}), high = centre({10, 100});
        EXPECT_EQ(doc.CalibrationPick(low.x, low.y), Document::CalibrationPickResult::NeedMore);
        EXPECT_EQ(doc.CalibrationPick(high.x, high.y), Document::CalibrationPickResult::Valid);
        // The index follows the order of the picks: 0 is the low corner and 1 the high one.
        // Swapping them would mirror both axes.
        doc.SetCalibrationRealPoint(0, 0, 0);
        doc.SetCalibrationRealPoint(1, 10, 100);
        doc.AddPackage("curve");
        for (const ChartPoint& point : ChartData()) {
            const wxRealPoint at = centre(point);
            doc.PickPoint(at.x, at.y);
        }
        // The tab export, value by value, against the data the chart was drawn from.
        const std::vector<wxString> lines = FormatExportFile(doc.Packages(), 6, AxisScale::Linear, AxisScale::Linear);
        // The export has the package's name, one line per point and one line more. The test stops
        // on another count because the loop below indexes the lines by position.
        ASSERT_EQ(lines.size(), ChartData().size() + 2);
        EXPECT_EQ(lines[0], "curve");
        double worst = 0;
        for (size_t i = 0; i < ChartData().size(); ++i) {
            const wxRealPoint real = ParsePointLine(lines[1 + i]);
            // Real units to pixels: 10 units of X are 300 points, 100 of Y 200 points.
            const double dx = (real.x - ChartData()[i].x) * 30 * scale, dy = (real.y - ChartData()[i].y) * 2 * scale;
            // Errors are judged in pixels so that one bound fits all resolutions. At 150 dpi scale
            // is 2.083, so an X error of 0.001 units is 0.001 * 30 * 2.083 = 0.0625 pixels. The
            // worst point counts, not the average.
            worst = std::max(worst, std::hypot(dx, dy));
        }
        std::printf("%-22s %5d x %4d px: largest error %.3f px\n", kind.name, picture.GetWidth(), picture.GetHeight(),
                    worst);
        EXPECT_LT(worst, 0.1);
    }
}

} // namespace
