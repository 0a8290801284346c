// Speed of taking a picture in from a PDF page, a WebP file and a page of a TIFF, each beside a
// floor measured in the same run: what the library underneath needs for the same work alone
// (poppler rendering the page, libwebp decoding the bytes, the image handler reading the page).
// The difference is the program's own share: the picture guard, the copy into the picture and
// its mask.
//
// Run: build/bench/tolvek-bench-pictures   (no display needed; the usual Google Benchmark flags)
#include <benchmark/benchmark.h>

#include <cairo-pdf.h>
#include <cairo.h>
#include <tiffio.h>
#include <webp/decode.h>
#include <webp/encode.h>

#include <poppler-document.h>
#include <poppler-image.h>
#include <poppler-page-renderer.h>
#include <poppler-page.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <wx/filename.h>
#include <wx/image.h>
#include <wx/init.h>
#include <wx/log.h>
#include <wx/stdpaths.h>

#include "persist/pdfpages.h"
#include "persist/project.h"

namespace {

struct Inputs {
    wxString dir, pdf, webp, tiff;
} g_in;

// An A4 page of a chart: a grid, axes with labels, and three curves of 2000 segments each.
void WritePdf(const wxString& path)
{
    cairo_surface_t* surface = cairo_pdf_surface_create(path.utf8_str().data(), 595, 842);
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 0.8, 0.8, 0.8);
    cairo_set_line_width(cr, 0.3);
    for (int i = 0; i <= 20; ++i) {
        cairo_move_to(cr, 60 + 24 * i, 100);
        cairo_line_to(cr, 60 + 24 * i, 700);
        cairo_move_to(cr, 60, 100 + 30 * i);
        cairo_line_to(cr, 540, 100 + 30 * i);
    }
    cairo_stroke(cr);
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_set_font_size(cr, 9);
    for (int i = 0; i <= 10; ++i) {
        cairo_move_to(cr, 55 + 48 * i, 715);
        cairo_show_text(cr, std::to_string(10 * i).c_str());
        cairo_move_to(cr, 35, 703 - 60 * i);
        cairo_show_text(cr, std::to_string(i).c_str());
    }
    for (int curve = 0; curve < 3; ++curve) {
        cairo_set_source_rgb(cr, curve == 0, curve == 1, curve == 2);
        cairo_set_line_width(cr, 1.2);
        for (int k = 0; k <= 2000; ++k) {
            const double x = 60 + 480.0 * k / 2000,
                         y = 400 - 250 * std::sin(k / (150.0 + 60 * curve)) * std::exp(-k / 1500.0);
            k == 0 ? cairo_move_to(cr, x, y) : cairo_line_to(cr, x, y);
        }
        cairo_stroke(cr);
    }
    cairo_show_page(cr);
    cairo_destroy(cr);
    cairo_surface_finish(surface);
    cairo_surface_destroy(surface);
}

// A scan-like picture of 8 megapixels: the PDF page at 300 dpi is 2480 x 3508.
wxImage ScanPicture()
{
    PdfPages pdf(g_in.pdf);
    wxImage picture;
    pdf.Render(0, 300, picture, nullptr);
    return picture;
}

void MakeInputs()
{
    g_in.dir = wxFileName::CreateTempFileName(wxStandardPaths::Get().GetTempDir() + "/tolvek-bench-pictures");
    wxRemoveFile(g_in.dir);
    wxFileName::Mkdir(g_in.dir, 0700);
    g_in.pdf = g_in.dir + "/chart.pdf";
    WritePdf(g_in.pdf);
    const wxImage scan = ScanPicture();
    const int w = scan.GetWidth(), h = scan.GetHeight();

    uint8_t* out = nullptr;
    const size_t size = WebPEncodeRGB(scan.GetData(), w, h, w * 3, 90, &out);
    g_in.webp = g_in.dir + "/scan.webp";
    std::ofstream(g_in.webp.ToStdString(), std::ios::binary).write(reinterpret_cast<const char*>(out), size);
    WebPFree(out);

    // Three pages; the last is the scan, the two before it small.
    g_in.tiff = g_in.dir + "/scan.tif";
    TIFF* tiff = TIFFOpen(g_in.tiff.fn_str(), "w");
    for (int page = 0; page < 3; ++page) {
        const wxImage image = page < 2 ? scan.GetSubImage(wxRect(0, 0, 300, 200)) : scan;
        const int pw = image.GetWidth(), ph = image.GetHeight();
        TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, pw);
        TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, ph);
        TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 3);
        TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
        TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
        TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
        TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
        TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, 32);
        TIFFSetField(tiff, TIFFTAG_SUBFILETYPE, FILETYPE_PAGE);
        for (int y = 0; y < ph; ++y)
            TIFFWriteScanline(tiff, const_cast<unsigned char*>(image.GetData()) + size_t(y) * pw * 3, uint32_t(y), 0);
        TIFFWriteDirectory(tiff);
    }
    TIFFClose(tiff);
}

std::vector<unsigned char> FileBytes(const wxString& path)
{
    std::ifstream in(path.ToStdString(), std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// --- PDF: ours is Import Image's work after the dialog (open, check, render, copy into the
// picture); the floor is poppler opening the file and rendering the page with the same hints.

void BM_PdfOurs(benchmark::State& state, double dpi)
{
    for (auto _ : state) {
        PdfPages pdf(g_in.pdf);
        wxImage picture;
        if (!pdf.Render(0, dpi, picture, nullptr))
            state.SkipWithError("the page was not rendered");
        benchmark::DoNotOptimize(picture.GetData());
    }
}

void BM_PdfFloor(benchmark::State& state, double dpi)
{
    for (auto _ : state) {
        std::unique_ptr<poppler::document> doc(poppler::document::load_from_file(g_in.pdf.ToStdString()));
        std::unique_ptr<poppler::page> page(doc->create_page(0));
        poppler::page_renderer renderer;
        renderer.set_render_hint(poppler::page_renderer::antialiasing, true);
        renderer.set_render_hint(poppler::page_renderer::text_antialiasing, true);
        const poppler::image image = renderer.render_page(page.get(), dpi, dpi);
        benchmark::DoNotOptimize(image.const_data());
    }
}

// --- WebP: ours is LoadPictureFile (guard, read, decode, mask); the floor reads the file and
// has libwebp decode it into a buffer of its own.

void BM_WebpOurs(benchmark::State& state)
{
    for (auto _ : state) {
        wxImage picture;
        if (!LoadPictureFile(g_in.webp, picture))
            state.SkipWithError("the WebP was not loaded");
        benchmark::DoNotOptimize(picture.GetData());
    }
}

void BM_WebpFloor(benchmark::State& state)
{
    for (auto _ : state) {
        const std::vector<unsigned char> bytes = FileBytes(g_in.webp);
        int w = 0, h = 0;
        uint8_t* rgb = WebPDecodeRGB(bytes.data(), bytes.size(), &w, &h);
        benchmark::DoNotOptimize(rgb);
        WebPFree(rgb);
    }
}

// --- TIFF, the third page: ours is LoadPictureFile with the page (the guard walks the chain of
// directories first); the floor is the image handler reading that page alone.

void BM_TiffOurs(benchmark::State& state)
{
    for (auto _ : state) {
        wxImage picture;
        if (!LoadPictureFile(g_in.tiff, picture, 2))
            state.SkipWithError("the TIFF page was not loaded");
        benchmark::DoNotOptimize(picture.GetData());
    }
}

void BM_TiffFloor(benchmark::State& state)
{
    wxLogNull quiet;
    for (auto _ : state) {
        wxImage picture;
        picture.LoadFile(g_in.tiff, wxBITMAP_TYPE_TIFF, 2);
        benchmark::DoNotOptimize(picture.GetData());
    }
}

// The thumbnails of the page dialog for 40 pages (the most a dialog shows is four or five at a
// time; this is scrolling through all of them).
void BM_Thumbnails(benchmark::State& state)
{
    PdfPages pdf(g_in.pdf);
    for (auto _ : state)
        for (int i = 0; i < 40; ++i) benchmark::DoNotOptimize(pdf.Thumbnail(0, 96).GetData());
}

class TableReporter : public benchmark::ConsoleReporter
{
public:
    std::map<std::string, double> ms;
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            // With repetitions, the median stands for the figure.
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name != "median")
                continue;
            if (run.error_occurred || run.iterations <= 0)
                continue;
            std::string name = run.run_name.str();
            const size_t at = name.find("/real_time");
            if (at != std::string::npos)
                name.erase(at);
            ms[name] = run.GetAdjustedRealTime(); // per operation, in the figures' unit: ms
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

} // namespace

int main(int argc, char** argv)
{
    wxInitializer init;
    wxInitAllImageHandlers();
    benchmark::Initialize(&argc, argv);
    MakeInputs();
    benchmark::RegisterBenchmark("pdf/ours/300dpi", BM_PdfOurs, 300.0)->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark("pdf/floor/300dpi", BM_PdfFloor, 300.0)->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark("pdf/ours/600dpi", BM_PdfOurs, 600.0)->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark("pdf/floor/600dpi", BM_PdfFloor, 600.0)->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark("webp/ours", BM_WebpOurs)->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark("webp/floor", BM_WebpFloor)->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark("tiff/ours", BM_TiffOurs)->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark("tiff/floor", BM_TiffFloor)->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark("pdf/thumbnails40", BM_Thumbnails)->Unit(benchmark::kMillisecond)->UseRealTime();
    TableReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    auto get = [&](const char* name) {
        const auto it = reporter.ms.find(name);
        return it == reporter.ms.end() ? -1.0 : it->second;
    };
    int failed = 0;
    std::printf("\nPictures in (times per import)\n\n%-44s %11s %11s %7s  %-10s %s\n", "figure", "ours", "floor",
                "ratio", "goal", "met");
    auto row = [&](const char* figure, double ours, double floor, double maxRatio) {
        const bool measured = ours > 0 && floor > 0;
        const bool met = measured && ours / floor <= maxRatio;
        failed += met ? 0 : 1;
        std::printf("%-44s %8.1f ms %8.1f ms %7.3f  <= %-7.2f %s\n", figure, ours, floor,
                    measured ? ours / floor : -1.0, maxRatio, met ? "yes" : "NO");
    };
    row("PDF A4 page at 300 dpi (floor: poppler alone)", get("pdf/ours/300dpi"), get("pdf/floor/300dpi"), 1.25);
    row("PDF A4 page at 600 dpi (floor: poppler alone)", get("pdf/ours/600dpi"), get("pdf/floor/600dpi"), 1.25);
    row("WebP 8.7 MP (floor: libwebp alone)", get("webp/ours"), get("webp/floor"), 1.15);
    row("TIFF page 3, 8.7 MP (floor: the TIFF handler)", get("tiff/ours"), get("tiff/floor"), 1.10);
    std::printf("%-44s %8.1f ms %11s %7s  %-10s %s\n", "40 page thumbnails of 96 pixels", get("pdf/thumbnails40"), "-",
                "-", "(no goal)", "-");
    benchmark::Shutdown();
    wxFileName::Rmdir(g_in.dir, wxPATH_RMDIR_RECURSIVE);
    return failed == 0 ? 0 : 1;
}
