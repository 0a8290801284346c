/*
 * Makes PDF, TIFF and WebP pictures on demand, so that the tests know in advance what each one
 * holds. Charts go through a cairo PDF surface, while PDFs that are empty, encrypted, turned or
 * costly are put together as text by HandWrittenPdf. That helper numbers objects by their place in
 * the list, so the references inside the strings hold only while that order is kept. Failures are
 * reported through gtest: the void writers can stop at a failed ASSERT, but the functions
 * returning a value use EXPECT and still return something.
 */
#include "picturefiles.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include <cairo-pdf.h>
#include <cairo.h>
#include <tiffio.h>
#include <webp/encode.h>
#include <zlib.h>

void WriteChartPdf(const wxString& path, const std::vector<PdfPageSize>& pages)
{
    // The first page's size is read below to create the surface, so an empty list has to stop
    // here.
    ASSERT_FALSE(pages.empty());
    cairo_surface_t* surface = cairo_pdf_surface_create(path.utf8_str().data(), pages[0].width, pages[0].height);
    cairo_t* cr = cairo_create(surface);
    for (size_t i = 0; i < pages.size(); ++i) {
        const PdfPageSize& page = pages[i];
        // Cairo takes a new page size only before anything is drawn on that page, so this comes
        // first in the loop. For page 0 it repeats the size given at creation.
        cairo_pdf_surface_set_size(surface, page.width, page.height);
        cairo_set_source_rgb(cr, 0, 0, 0);
        // The axes: a thin line along the left and the bottom, 10 points in.
        cairo_set_line_width(cr, 1);
        cairo_move_to(cr, 10, 10);
        cairo_line_to(cr, 10, page.height - 10);
        cairo_line_to(cr, page.width - 10, page.height - 10);
        cairo_stroke(cr);
        // The marker's place tells the pages apart: page 0 has it at x = 40, page 2 at 40 + 30 * 2
        // = 100.
        cairo_rectangle(cr, kPdfMarkerX + 30 * double(i), kPdfMarkerY, kPdfMarkerSide, kPdfMarkerSide);
        cairo_fill(cr);
        cairo_show_page(cr);
    }
    cairo_destroy(cr);
    // Finishing writes out the rest of the file, so the status is read afterwards, to include
    // write errors, and before the surface is destroyed.
    cairo_surface_finish(surface);
    EXPECT_EQ(cairo_surface_status(surface), CAIRO_STATUS_SUCCESS);
    cairo_surface_destroy(surface);
}

const std::vector<ChartPoint>& ChartData()
{
    static const std::vector<ChartPoint> data = {{1, 12}, {2.5, 47}, {4, 30.5}, {6.2, 81}, {7.7, 64.25}, {9, 95}};
    return data;
}

// Y is flipped, since data grows upwards and page positions grow downwards: (2.5, 47) lands at (50
// + 75, 230 - 94) = (125, 136).
ChartPoint ChartPlace(const ChartPoint& data)
{
    return {50 + data.x * 30, 230 - data.y * 2};
}

void WriteDataChartPdf(const wxString& path)
{
    cairo_surface_t* surface = cairo_pdf_surface_create(path.utf8_str().data(), 400, 260);
    cairo_t* cr = cairo_create(surface);
    // Circles, not squares: poppler snaps the edges of a rectangle to whole pixels.
    cairo_set_source_rgb(cr, 0, 0, 0);
    for (const ChartPoint& corner : {ChartPoint{0, 0}, ChartPoint{10, 100}}) {
        const ChartPoint at = ChartPlace(corner);
        cairo_arc(cr, at.x, at.y, 4, 0, 2 * 3.14159265358979);
        // Filling also clears the path; otherwise the next arc would be joined to this one by a
        // line.
        cairo_fill(cr);
    }
    cairo_set_source_rgb(cr, 0.8, 0, 0);
    for (const ChartPoint& point : ChartData()) {
        const ChartPoint at = ChartPlace(point);
        cairo_arc(cr, at.x, at.y, 4, 0, 2 * 3.14159265358979);
        cairo_fill(cr);
    }
    cairo_show_page(cr);
    cairo_destroy(cr);
    cairo_surface_finish(surface);
    EXPECT_EQ(cairo_surface_status(surface), CAIRO_STATUS_SUCCESS);
    cairo_surface_destroy(surface);
}

namespace {

// A PDF of the given objects (numbered from 1) with its cross-reference table and a trailer
// holding the catalog (object 1) and extra.
std::string HandWrittenPdf(const std::vector<std::string>& objects, const std::string& extra)
{
    std::string pdf = "%PDF-1.4\n";
    std::vector<size_t> offsets;
    for (size_t i = 0; i < objects.size(); ++i) {
        // The offset is taken before the object is appended, so it points at the object's number.
        // The first is 9, the length of the header line.
        offsets.push_back(pdf.size());
        pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const size_t xref = pdf.size();
    // The table has one entry more than there are objects, because entry 0 is the head of the free
    // list.
    pdf += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (size_t offset : offsets) {
        char line[24];
        // A cross-reference entry must be exactly 20 bytes, which is why a space stands before the
        // newline. The buffer holds that and the terminating zero.
        std::snprintf(line, sizeof line, "%010zu 00000 n \n", offset);
        pdf += line;
    }
    pdf += "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root 1 0 R " + extra + " >>\n";
    pdf += "startxref\n" + std::to_string(xref) + "\n%%EOF\n";
    return pdf;
}

} // namespace

std::string EmptyPdf()
{
    return HandWrittenPdf({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [] /Count 0 >>"}, "");
}

std::string PasswordPdf()
{
    // The standard security handler, revision 2: the /U entry is not what the empty password
    // gives, so a reader needs the user's password to open it.
    const std::string hex32(64, 'A');
    // Object 4, the encryption dictionary, is reached from the trailer and not from the page tree.
    // The 64 hex digits make the 32 bytes that /O and /U each need.
    return HandWrittenPdf({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                           "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 100] >>",
                           "<< /Filter /Standard /V 1 /R 2 /O <" + hex32 + "> /U <" + hex32 + "> /P -44 >>"},
                          "/Encrypt 4 0 R /ID [<0123456789ABCDEF0123456789ABCDEF> <0123456789ABCDEF0123456789ABCDEF>]");
}

std::string TurnedPdf()
{
    // The bar is drawn in the unturned page's coordinates; /Rotate then turns its left edge to the
    // top.
    const std::string content = "0 g 0 0 20 100 re f";
    return HandWrittenPdf({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                           "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 100] /Rotate 90 /Contents 4 0 R >>",
                           "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream"},
                          "");
}

std::string CostlyPdf()
{
    const auto stream = [](const std::string& dict, const std::string& data) {
        return "<< " + dict + " /Length " + std::to_string(data.size()) + " >>\nstream\n" + data + "\nendstream";
    };
    std::vector<std::string> objects = {"<< /Type /Catalog /Pages 2 0 R >>",
                                        "<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R 6 0 R] /Count 4 >>"};
    // Objects 3 to 6 are the pages, 7 to 10 their contents; the resources follow from 11.
    const std::string box = "/MediaBox [0 0 200 200]";
    const std::vector<std::string> resources = {"<< >>", "<< /Pattern << /P 11 0 R >> >>",
                                                "<< /XObject << /X 20 0 R >> >>", "<< >>"};
    // Page i is object 3 + i and its contents object 7 + i: for i = 2, object 5 draws object 9,
    // which calls form 20. Inserting an object anywhere shifts these numbers.
    for (int i = 0; i < 4; ++i)
        objects.push_back("<< /Type /Page /Parent 2 0 R " + box + " /Resources " + resources[size_t(i)] +
                          " /Contents " + std::to_string(7 + i) + " 0 R >>");
    objects.push_back(stream("", "0 g 50 50 100 100 re f"));
    objects.push_back(stream("", "/Pattern cs /P scn 0 0 200 200 re f"));
    objects.push_back(stream("", "/X Do"));
    std::string lines = "0 0 m\n";
    // Each round adds two segments to the same path, which is stroked only once at the end, so the
    // whole path has to be held at once.
    for (int i = 0; i < 1000000; ++i) lines += "1 199 l 199 1 l\n";
    lines += "S";
    // compressBound gives the worst case, so the buffer cannot be too small. compress2 then
    // replaces packedSize with the real length, to which the string is cut so that /Length is
    // right.
    uLongf packedSize = compressBound(uLong(lines.size()));
    std::string packed(packedSize, '\0');
    EXPECT_EQ(compress2(reinterpret_cast<Bytef*>(&packed[0]), &packedSize, reinterpret_cast<const Bytef*>(lines.data()),
                        uLong(lines.size()), 9),
              Z_OK);
    packed.resize(packedSize);
    objects.push_back(stream("/Filter /FlateDecode", packed));
    // 11: the pattern's tile.
    objects.push_back(stream("/Type /Pattern /PatternType 1 /PaintType 1 /TilingType 1 /BBox [0 0 0.001 0.001] "
                             "/XStep 0.001 /YStep 0.001 /Resources << >>",
                             "0 0 0.0005 0.0005 re f"));
    // 12 to 20: form k draws form k - 1 ten times; form 12 fills a square.
    for (int k = 0; k <= 8; ++k) {
        std::string body, res;
        if (k == 0) {
            body = "0 0 1 1 re f";
        } else {
            // Each form has its own resources, so the same name X means a different object at each
            // level. Form 13 makes 10 fills, form 14 makes 100, and form 20 makes 10^8.
            for (int i = 0; i < 10; ++i) body += "/X Do ";
            res = " /Resources << /XObject << /X " + std::to_string(12 + k - 1) + " 0 R >> >>";
        }
        objects.push_back(stream("/Type /XObject /Subtype /Form /BBox [0 0 200 200]" + res, body));
    }
    return HandWrittenPdf(objects, "");
}

void WriteTiffPages(const wxString& path, const std::vector<wxImage>& pages)
{
    TIFF* tiff = TIFFOpen(path.fn_str(), "w");
    ASSERT_NE(tiff, nullptr);
    for (const wxImage& page : pages) {
        const int width = page.GetWidth(), height = page.GetHeight();
        // TIFFWriteDirectory starts the next page with fresh fields, so every tag is set again for
        // each page, before its first row is written.
        TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, width);
        TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, height);
        TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 3);
        TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
        TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
        TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
        TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_NONE);
        TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, 16);
        TIFFSetField(tiff, TIFFTAG_SUBFILETYPE, FILETYPE_PAGE);
        for (int y = 0; y < height; ++y) {
            // The row is copied because libtiff takes a writable buffer. Row y starts at byte y *
            // width * 3; the size_t keeps that product from overflowing an int.
            std::vector<unsigned char> row(page.GetData() + size_t(y) * width * 3,
                                           page.GetData() + size_t(y + 1) * width * 3);
            ASSERT_EQ(TIFFWriteScanline(tiff, row.data(), uint32_t(y), 0), 1);
        }
        ASSERT_TRUE(TIFFWriteDirectory(tiff));
    }
    TIFFClose(tiff);
}

std::vector<unsigned char> EncodeWebp(const wxImage& picture, bool lossless)
{
    const int width = picture.GetWidth(), height = picture.GetHeight();
    uint8_t* out = nullptr;
    size_t size = 0;
    if (picture.HasAlpha()) {
        std::vector<unsigned char> rgba(size_t(width) * height * 4);
        for (size_t i = 0; i < size_t(width) * height; ++i) {
            // wxImage keeps alpha in a plane of its own, while libwebp wants it interleaved: pixel
            // 2 takes colour bytes 6 to 8 into 8 to 10, and its alpha into 11.
            std::memcpy(&rgba[4 * i], picture.GetData() + 3 * i, 3);
            rgba[4 * i + 3] = picture.GetAlpha()[i];
        }
        // Even lossless, libwebp's default settings may change the colours under fully transparent
        // pixels, so compare those by alpha alone.
        size = lossless ? WebPEncodeLosslessRGBA(rgba.data(), width, height, width * 4, &out)
                        : WebPEncodeRGBA(rgba.data(), width, height, width * 4, 90, &out);
    } else {
        size = lossless ? WebPEncodeLosslessRGB(picture.GetData(), width, height, width * 3, &out)
                        : WebPEncodeRGB(picture.GetData(), width, height, width * 3, 90, &out);
    }
    // A size of 0 means that encoding failed; the test is then marked failed and an empty vector
    // returned.
    EXPECT_GT(size, 0u);
    std::vector<unsigned char> bytes(out, out + size);
    // The buffer was allocated by libwebp and must go back through its own free function, after
    // the bytes are copied.
    WebPFree(out);
    return bytes;
}
