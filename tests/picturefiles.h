// Picture files of the kinds beyond the image handlers' own, made for the tests: PDF pages drawn
// with cairo, multi-page TIFFs written with libtiff, WebP encoded with libwebp.
#pragma once

#include <string>
#include <vector>

#include <wx/image.h>
#include <wx/string.h>

#include "persist/pdfpages.h"

// The chart drawn on every page of a test PDF, in points from the page's top-left corner: the two
// axes, and a black square marker of side kPdfMarkerSide at (kPdfMarkerX + 30 * page, kPdfMarkerY).
constexpr double kPdfMarkerX = 40;
constexpr double kPdfMarkerY = 30;
constexpr double kPdfMarkerSide = 20;

struct PdfPageSize {
    double width, height; // points
};

// Writes a PDF with one page of each size, each with the chart above.
void WriteChartPdf(const wxString& path, const std::vector<PdfPageSize>& pages);

// The bytes of small PDF files written by hand, with a correct cross-reference table: one whose
// page tree holds no page, and one encrypted with a user password that is not empty.
std::string EmptyPdf();
std::string PasswordPdf();
// A PDF of one page of 200 x 100 points turned a quarter (/Rotate 90), a black bar of 20 x 100
// points along its media box's left edge: shown 100 x 200, with the bar along the top.
std::string TurnedPdf();

// A PDF of four pages of 200 x 200 points that poppler cannot draw in reason, after a plain first
// page (a black square of 100 points in its middle): a tiling pattern of a step of a thousandth
// of a point over the page (hours), a form drawn ten times in a form nested eight deep (10^8
// fills: hours), and one path of two million line segments (10 GB), compressed with zlib.
// A few kilobytes.
std::string CostlyPdf();
constexpr int kCostlyTilingPage = 1, kCostlyFillsPage = 2, kCostlyLinesPage = 3;
// Each costly page of CostlyPdf() drawn at 72 dpi as the file 'costly.pdf': the budget's time
// that stops it (the page of two million segments gets time enough to meet the memory limit
// before the clock, however fast the machine), and the message it ends with.
struct CostlyPage {
    int page;
    int seconds;
    const char* message;
};
inline const CostlyPage kCostlyPages[] = {
    {kCostlyTilingPage, 2, "Page 2 of the PDF file 'costly.pdf' takes more than 2 seconds to draw, so it was stopped."},
    {kCostlyFillsPage, 2, "Page 3 of the PDF file 'costly.pdf' takes more than 2 seconds to draw, so it was stopped."},
    {kCostlyLinesPage, 600,
     "Page 4 of the PDF file 'costly.pdf' needs more than 1.0 GB of memory to draw at 72 dpi, so it was stopped. "
     "Choose a lower resolution."},
};

// Writes the pictures as the pages of one uncompressed RGB TIFF.
void WriteTiffPages(const wxString& path, const std::vector<wxImage>& pages);

// The picture as a WebP file, lossless or lossy (quality 90), with its alpha where it has one.
std::vector<unsigned char> EncodeWebp(const wxImage& picture, bool lossless);

// A chart of known data for digitizing: on a page of 400 x 260 points, the plot area runs from
// (50, 230) for the data point (0, 0) to (350, 30) for (10, 100); a black circle of 8 points
// across marks each of the two corners and a red one each data point (nothing
// else is drawn near them, so that a marker's centre is the mean of its ink).
struct ChartPoint {
    double x, y;
};
const std::vector<ChartPoint>& ChartData();
// Where a data point lies on the page, in points from the top-left corner.
ChartPoint ChartPlace(const ChartPoint& data);
void WriteDataChartPdf(const wxString& path);

// Sets a PDF drawing budget's time (seconds) for as long as it lives.
class ScopedBudget
{
public:
    ScopedBudget(PdfBudget& budget, int seconds) : m_budget(budget), m_saved(budget) { budget.seconds = seconds; }
    ~ScopedBudget() { m_budget = m_saved; }

private:
    PdfBudget& m_budget;
    PdfBudget m_saved;
};
