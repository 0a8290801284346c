// Draws the sample charts of examples/ from their known data (charts.h) and writes the data beside
// each picture as CSV. Run through examples/generate.sh; it needs an X display (Xvfb will do)
// because wx only draws text once GTK is up.
//
//   tolvek-example-charts <output folder>
#include <cstdio>
#include <memory>

#include <wx/app.h>
#include <wx/brush.h>
#include <wx/ffile.h>
#include <wx/font.h>
#include <wx/graphics.h>
#include <wx/image.h>
#include <wx/pen.h>

#include "examples/charts.h"

namespace {

using examples::Chart;
using examples::kBottom;
using examples::kLeft;
using examples::kRight;
using examples::kTop;

// Tick values of one axis: every step on a linear axis, every decade on a logarithmic one.
std::vector<double> Ticks(const examples::Axis& axis)
{
    std::vector<double> ticks;
    if (axis.log) {
        // The small excess in the limit keeps the last decade when repeated multiplication lands a
        // hair above axis.max: with a maximum of 1000 the loop accepts values up to 1000.0001.
        // axis.min must be above zero, because from 0 the product stays 0 and the loop would not
        // end.
        for (double v = axis.min; v <= axis.max * 1.0000001; v *= 10) ticks.push_back(v);
    } else {
        // Rounded, not truncated: 0.3 / 0.1 comes out just below 3 in doubles and would lose the
        // last tick. With 3 steps the loop gives 4 ticks, both ends included, and multiplying by i
        // keeps rounding errors from adding up.
        const int n = static_cast<int>(std::lround((axis.max - axis.min) / axis.step));
        for (int i = 0; i <= n; ++i) ticks.push_back(axis.min + i * axis.step);
    }
    return ticks;
}

// The eight lighter lines between two decades of a logarithmic axis.
std::vector<double> MinorTicks(const examples::Axis& axis)
{
    std::vector<double> ticks;
    // From 1 to 100 this gives 2 to 9 and 20 to 90. A linear axis gets an empty list, so the first
    // pass of DrawGrid draws nothing for it.
    if (axis.log)
        for (double decade = axis.min; decade < axis.max; decade *= 10)
            for (int k = 2; k <= 9; ++k) ticks.push_back(decade * k);
    return ticks;
}

wxString Label(const examples::Axis& axis, double value)
{
    return wxString::Format("%.*f", axis.decimals, value);
}

// Pixel p means the middle of pixel p, which Cairo calls p + 0.5.
double Mid(double p)
{
    return p + 0.5;
}

void StrokeLine(wxGraphicsContext& gc, double x0, double y0, double x1, double y1)
{
    wxGraphicsPath path = gc.CreatePath();
    path.MoveToPoint(x0, y0);
    path.AddLineToPoint(x1, y1);
    gc.StrokePath(path);
}

void DrawGrid(wxGraphicsContext& gc, const Chart& chart)
{
    const wxColour minor(236, 236, 236), major(210, 210, 210);
    for (const auto* list : {&chart.x, &chart.y}) {
        const examples::Axis& axis = *list;
        const bool isX = list == &chart.x;
        // Lighter lines go first so that the darker ones cover them where they meet.
        for (int pass = 0; pass < 2; ++pass) {
            gc.SetPen(wxPen(pass == 0 ? minor : major, 1));
            for (double v : pass == 0 ? MinorTicks(axis) : Ticks(axis)) {
                // ToPixel wants a full point, so the other coordinate is set to its axis minimum;
                // only the one along this axis is used below.
                const wxRealPoint p =
                    examples::ToPixel(chart, wxRealPoint(isX ? v : chart.x.min, isX ? chart.y.min : v));
                // Rounding before Mid puts the one-pixel pen on a single column: 123.4 becomes
                // 123.5, and the line covers 123 to 124. Unrounded, it would blur over two
                // columns.
                if (isX)
                    StrokeLine(gc, Mid(std::round(p.x)), Mid(kTop), Mid(std::round(p.x)), Mid(kBottom));
                else
                    StrokeLine(gc, Mid(kLeft), Mid(std::round(p.y)), Mid(kRight), Mid(std::round(p.y)));
            }
        }
    }
}

void DrawAxes(wxGraphicsContext& gc, const Chart& chart)
{
    gc.SetPen(wxPen(*wxBLACK, 1));
    // A filled rectangle would hide the grid already drawn inside the frame.
    gc.SetBrush(*wxTRANSPARENT_BRUSH);
    gc.DrawRectangle(Mid(kLeft), Mid(kTop), kRight - kLeft, kBottom - kTop);

    const wxFont labelFont(wxFontInfo(12).Family(wxFONTFAMILY_SWISS));
    gc.SetFont(labelFont, *wxBLACK);
    double w, h;
    for (double v : Ticks(chart.x)) {
        // The same rounding as in DrawGrid, so the tick mark continues its grid line without a
        // jog.
        const double x = Mid(std::round(examples::ToPixel(chart, wxRealPoint(v, chart.y.min)).x));
        StrokeLine(gc, x, Mid(kBottom), x, Mid(kBottom + 6));
        const wxString text = Label(chart.x, v);
        gc.GetTextExtent(text, &w, &h);
        gc.DrawText(text, x - w / 2, kBottom + 10);
    }
    for (double v : Ticks(chart.y)) {
        const double y = Mid(std::round(examples::ToPixel(chart, wxRealPoint(chart.x.min, v)).y));
        StrokeLine(gc, Mid(kLeft - 6), y, Mid(kLeft), y);
        const wxString text = Label(chart.y, v);
        gc.GetTextExtent(text, &w, &h);
        // Right-aligned: whatever its width, the label ends 10 pixels left of the frame.
        gc.DrawText(text, kLeft - 10 - w, y - h / 2);
    }

    const wxFont titleFont(wxFontInfo(13).Family(wxFONTFAMILY_SWISS));
    gc.SetFont(titleFont, *wxBLACK);
    gc.GetTextExtent(chart.x.title, &w, &h);
    gc.DrawText(chart.x.title, (kLeft + kRight) / 2.0 - w / 2, kBottom + 40);
    gc.GetTextExtent(chart.y.title, &w, &h);
    // Turned a quarter counter-clockwise, the text runs upwards from its starting point, so it
    // starts half its width below the middle of the plot.
    gc.DrawText(chart.y.title, 18, (kTop + kBottom) / 2.0 + w / 2, M_PI / 2);

    gc.SetFont(wxFont(wxFontInfo(15).Family(wxFONTFAMILY_SWISS).Bold()), *wxBLACK);
    gc.GetTextExtent(chart.title, &w, &h);
    gc.DrawText(chart.title, (kLeft + kRight) / 2.0 - w / 2, (kTop - h) / 2);
}

void DrawData(wxGraphicsContext& gc, const Chart& chart)
{
    const wxColour lineColour(30, 80, 200), dotColour(200, 40, 40);
    if (chart.line) {
        wxGraphicsPath path = gc.CreatePath();
        for (size_t i = 0; i < chart.data.size(); ++i) {
            // Data points keep their fraction of a pixel, unlike the grid lines, so the drawn
            // curve stays true to the values.
            const wxRealPoint p = examples::ToPixel(chart, chart.data[i]);
            if (i == 0)
                path.MoveToPoint(Mid(p.x), Mid(p.y));
            else
                path.AddLineToPoint(Mid(p.x), Mid(p.y));
        }
        gc.SetPen(wxPen(lineColour, 2));
        gc.StrokePath(path);
    }
    gc.SetPen(wxPen(chart.line ? lineColour : dotColour.ChangeLightness(60), 1));
    gc.SetBrush(wxBrush(chart.line ? lineColour : dotColour));
    const double r = 4;
    for (const wxRealPoint& value : chart.data) {
        const wxRealPoint p = examples::ToPixel(chart, value);
        // DrawEllipse takes the top left corner and the size, hence the shift by r to centre the
        // dot on the value.
        gc.DrawEllipse(Mid(p.x) - r, Mid(p.y) - r, 2 * r, 2 * r);
    }
}

// What a flatbed scanner makes of a printout: turned a little, on off-white paper, with grain.
wxImage AsScan(const wxImage& page, double degrees)
{
    wxImage turned = page.Copy();
    turned.SetMaskColour(255, 255, 255); // the corners that the turn uncovers become paper
    turned = turned.Rotate(-degrees * M_PI / 180, wxPoint(page.GetWidth() / 2, page.GetHeight() / 2), true);
    turned.SetMask(false);

    examples::Sequence grain(7);
    unsigned char* rgb = turned.GetData();
    // Counted from the turned image, since Rotate enlarges the picture to hold its corners.
    const int n = turned.GetWidth() * turned.GetHeight();
    const int paper[3] = {246, 243, 234};
    for (int i = 0; i < n; ++i) {
        // One noise value for all three channels makes a pixel lighter or darker without tinting
        // it.
        const double noise = 10 * (grain.Next() - 0.5);
        for (int c = 0; c < 3; ++c) {
            const double ink = rgb[3 * i + c] / 255.0; // 1 on white paper, 0 under black ink
            // Blends from paper to a dark grey of 25: in red, before noise, white gives 246, black
            // 25 and an ink of 0.5 gives 135.5.
            const double v = paper[c] * ink + 25 * (1 - ink) + noise;
            rgb[3 * i + c] = static_cast<unsigned char>(std::min(255.0, std::max(0.0, v)));
        }
    }
    return turned;
}

bool WriteTrueData(const Chart& chart, const wxString& path)
{
    wxFFile file(path, "w");
    if (!file.IsOpened())
        return false;
    wxString text = chart.x.title + "," + chart.y.title + "\n";
    for (const wxRealPoint& p : chart.data) text += wxString::Format("%.10g,%.10g\n", p.x, p.y);
    // Closing here lets a failed final flush count as an error; the destructor could not report
    // it.
    return file.Write(text, wxConvUTF8) && file.Close();
}

bool MakeChart(const Chart& chart, const wxString& folder)
{
    wxImage image(examples::kWidth, examples::kHeight, false);
    image.SetRGB(wxRect(0, 0, examples::kWidth, examples::kHeight), 255, 255, 255);
    {
        std::unique_ptr<wxGraphicsContext> gc(wxGraphicsContext::Create(image));
        if (!gc)
            return false;
        DrawGrid(*gc, chart);
        DrawAxes(*gc, chart);
        DrawData(*gc, chart);
    } // the pixels reach the image when the context goes

    const wxString base = folder + "/" + chart.name;
    bool ok;
    // An unturned chart is saved as PNG, which keeps its pixels exactly. The CSV holds the chart's
    // own values either way, and is written only once the picture is saved.
    if (chart.angle != 0) {
        wxImage scan = AsScan(image, chart.angle);
        scan.SetOption(wxIMAGE_OPTION_QUALITY, 90);
        ok = scan.SaveFile(base + ".jpg", wxBITMAP_TYPE_JPEG);
    } else {
        ok = image.SaveFile(base + ".png", wxBITMAP_TYPE_PNG);
    }
    return ok && WriteTrueData(chart, base + ".csv");
}

class ChartsApp : public wxApp
{
public:
    bool OnInit() override
    {
        // SaveFile needs the PNG and JPEG handlers registered first. The base OnInit is not
        // called, so wx does not parse the command line and OnRun checks the arguments itself.
        wxInitAllImageHandlers();
        return true;
    }

    int OnRun() override
    {
        if (argc != 2) {
            std::fprintf(stderr, "usage: tolvek-example-charts <output folder>\n");
            return 2;
        }
        // The first failure ends the run with exit code 1; charts already written stay in the
        // folder.
        for (const Chart& chart : examples::AllCharts()) {
            if (!MakeChart(chart, argv[1])) {
                std::fprintf(stderr, "tolvek-example-charts: could not write %s\n",
                             static_cast<const char*>(chart.name.utf8_str()));
                return 1;
            }
        }
        return 0;
    }
};

} // namespace

wxIMPLEMENT_APP(ChartsApp);
