// The Extract Automatically panel on the real main window: opened from the menu beside the
// canvas, the colour picked by a click on a drawn chart, Find showing points without changing
// the package, Add to Package as one undoable step, the slider's tint in both paints, the
// region tools, the panel after the document changed under it, Find pressed again and again, and
// Order Along Path.
#include <wx/uiaction.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <cstdio>
#include <functional>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "app/extractpanel.h"
#include "guitest.h"
#include "snapcharts.h"

// Reaches the main window's extraction session and panel.
struct ExtractTestAccess {
    static ExtractionSession& Session(TolvekDigitizerFrame& f) { return f.GetContext().Extraction(); }
    static ExtractPanel& Panel(TolvekDigitizerFrame& f) { return *f.m_extractPanel; }
};

namespace {

// The chart: a grey grid, a blue curve 2 pixels wide through the left half and red discs in the
// right half, the truth kept beside it.
struct ExtractChart {
    wxImage picture;
    std::vector<wxRealPoint> curve;
    std::vector<wxRealPoint> markers;
};

// The discs' diameter: more than the panel's smallest size at first, so that the sizes taken from
// the disc clicked show.
constexpr int kMarkerSize = 16;

ExtractChart DrawExtractChart()
{
    ExtractChart chart;
    snapcharts::Picture picture(360, 240);
    picture.GridLines(40, snapcharts::kGridGrey);
    for (double x = 15; x <= 200; x += 0.5) chart.curve.push_back(wxRealPoint(x, 120 + 40 * std::sin(x / 30.0)));
    picture.Polyline(chart.curve, 2, snapcharts::kBlue);
    for (int i = 0; i < 6; ++i) {
        const wxRealPoint centre(235 + 22 * (i % 3), 60 + 50 * (i / 3) + 3 * i);
        picture.Disc(centre.x, centre.y, kMarkerSize, snapcharts::kRed);
        chart.markers.push_back(centre);
    }
    chart.picture = picture.Image();
    return chart;
}

// Whether a painted pixel shows the tint: the tint's red and blue over anything of this chart
// (white, grey, the blue curve, the red discs) with little green.
bool IsTinted(const wxImage& image, int x, int y)
{
    const int r = image.GetRed(x, y), g = image.GetGreen(x, y), b = image.GetBlue(x, y);
    return r >= 140 && b >= 140 && g + 40 < std::min(r, b);
}

long CountTinted(const wxImage& image)
{
    long count = 0;
    for (int y = 0; y < image.GetHeight(); ++y)
        for (int x = 0; x < image.GetWidth(); ++x) count += IsTinted(image, x, y);
    return count;
}

// The largest difference of any channel of any pixel, and where.
std::string LargestDifference(const wxImage& a, const wxImage& b, int* largest)
{
    *largest = 0;
    std::string where;
    for (int y = 0; y < a.GetHeight(); ++y)
        for (int x = 0; x < a.GetWidth(); ++x) {
            const int d =
                std::max({std::abs(a.GetRed(x, y) - b.GetRed(x, y)), std::abs(a.GetGreen(x, y) - b.GetGreen(x, y)),
                          std::abs(a.GetBlue(x, y) - b.GetBlue(x, y))});
            if (d > *largest) {
                *largest = d;
                where = "(" + std::to_string(x) + "," + std::to_string(y) + ")";
            }
        }
    return where;
}

class ExtractPanelTest : public FrameTest
{
public:
    TolvekDigitizerFrame* Frame() { return frame; }

protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        chart = DrawExtractChart();
        Document& doc = Doc();
        doc.SetPicture(chart.picture, "chart.png");
        doc.AddPackage("Curve");
        Pump();
    }

public:
    using FrameTest::Doc;
    ExtractionSession& Session() { return ExtractTestAccess::Session(*frame); }
    ExtractPanel& Panel() { return ExtractTestAccess::Panel(*frame); }
    const DataPackage& Package() { return *Doc().Package(Doc().SelectedPackage()); }

    int MenuId(const char* item) const
    {
        return FrameTestAccess::menubar(*frame)->FindMenuItem("&Digitizer", wxString::FromUTF8(item));
    }
    void OpenPanel()
    {
        const int id = MenuId("Extract Automatically\u2026");
        ASSERT_NE(id, wxNOT_FOUND);
        SendMenu(frame, id);
        Pump();
    }
    // A left click at window position (x, y) of the canvas: move, press, release.
    void Click(int x, int y)
    {
        MoveTo(x, y);
        wxMouseEvent down(wxEVT_LEFT_DOWN);
        down.m_x = x;
        down.m_y = y;
        down.SetEventObject(canvas);
        canvas->GetEventHandler()->ProcessEvent(down);
        Release();
    }
    void Press(wxEventType type, int x, int y)
    {
        wxMouseEvent event(type);
        event.m_x = x;
        event.m_y = y;
        event.SetEventObject(canvas);
        canvas->GetEventHandler()->ProcessEvent(event);
    }
    void Key(int code)
    {
        wxKeyEvent key(wxEVT_KEY_DOWN);
        key.m_keyCode = code;
        key.SetEventObject(canvas);
        canvas->GetEventHandler()->ProcessEvent(key);
    }
    void Toggle(wxToggleButton* button, bool on)
    {
        button->SetValue(on);
        SendCommand(button, wxEVT_TOGGLEBUTTON, -1, on);
    }
    void Button(wxButton* button) { SendCommand(button, wxEVT_BUTTON); }
    // Find pressed, and its outcome waited for (the search runs on a thread of its own).
    void PressFind()
    {
        Button(Panel().m_findButton);
        EXPECT_TRUE(WaitFor([&] { return !Session().Finding(); })) << "Find did not come back";
    }
    void Slide(int value)
    {
        Panel().m_distanceSlider->SetValue(value);
        SendCommand(Panel().m_distanceSlider, wxEVT_SLIDER, value);
    }
    // Picks the colour of the curve with the panel's tool, at a pixel of the curve.
    void PickCurveColour()
    {
        OpenPanel();
        Toggle(Panel().m_pickColourButton, true);
        const wxRealPoint on = chart.curve[120];
        Click(static_cast<int>(std::lround(on.x)), static_cast<int>(std::lround(on.y)));
    }
    wxImage Paint(bool fast, const wxSize& client = wxSize(360, 240), const wxPoint& scroll = wxPoint(0, 0))
    {
        return GUIPanelTestAccess::RenderFrame(*canvas, client, scroll, fast);
    }
    void SetZoom(int steps)
    {
        while (canvas->GetZoom() > 1.0001) canvas->ZoomOut();
        while (canvas->GetZoom() < 0.9999) canvas->ZoomIn();
        for (int i = 0; i < steps; ++i) canvas->ZoomIn();
        for (int i = 0; i < -steps; ++i) canvas->ZoomOut();
    }

    ExtractChart chart;
};

TEST_F(ExtractPanelTest, OpensFromTheMenuBesideTheCanvasAndCloses)
{
    EXPECT_FALSE(Panel().IsShown());
    EXPECT_NE(MenuId("Order Along Path"), wxNOT_FOUND);
    OpenPanel();
    ASSERT_TRUE(Panel().IsShown());
    EXPECT_EQ(canvas->GetExtraction(), &Session());
    // To the right of the canvas, inside the canvas panel, the canvas keeping most of the width.
    EXPECT_EQ(Panel().GetParent(), FrameTestAccess::canvasPanel(*frame));
    EXPECT_GE(Panel().GetPosition().x, canvas->GetRect().GetRight());
    EXPECT_GT(canvas->GetSize().x, Panel().GetSize().x);
    // Nothing to find before a colour is chosen; nothing to add before a Find.
    EXPECT_FALSE(Panel().m_findButton->IsEnabled());
    EXPECT_FALSE(Panel().m_addButton->IsEnabled());
    EXPECT_FALSE(Panel().m_distanceSlider->IsEnabled());

    Button(Panel().m_closeButton);
    EXPECT_FALSE(Panel().IsShown());
    EXPECT_EQ(canvas->GetExtraction(), nullptr);
}

TEST_F(ExtractPanelTest, APickedColourFindsTheCurveAndAddToPackageIsOneUndoableStep)
{
    OpenPanel();
    Toggle(Panel().m_pickColourButton, true);
    EXPECT_EQ(canvas->ActiveTool(), ToolKind::PickColour);
    // The magnifier helps to hit a pixel of the line while the colour is picked.
    const wxPoint on(static_cast<int>(std::lround(chart.curve[120].x)),
                     static_cast<int>(std::lround(chart.curve[120].y)));
    MoveTo(on.x, on.y);
    EXPECT_TRUE(canvas->IsMagnifierShown());
    Click(on.x, on.y);
    EXPECT_FALSE(canvas->IsMagnifierShown());
    EXPECT_EQ(Session().ColourSource(), ExtractionSession::Source::Picked);
    // The tool ends with the pick, and the panel shows it released.
    EXPECT_FALSE(IsExtractionTool(canvas->ActiveTool()));
    EXPECT_FALSE(Panel().m_pickColourButton->GetValue());
    const wxColour picked = Session().Colour();
    ASSERT_TRUE(picked.IsOk());
    EXPECT_GT(picked.Blue(), picked.Red() + 60) << picked.GetAsString().ToStdString();
    EXPECT_TRUE(Panel().m_findButton->IsEnabled());

    PressFind();
    const std::vector<wxRealPoint> found = Session().FoundPoints();
    ASSERT_GT(found.size(), 20u) << Session().Message().ToStdString();
    EXPECT_TRUE(Package().screenPoints.empty());
    double sum = 0, worst = 0;
    for (const wxRealPoint& p : found) {
        const double d = snapcharts::DistanceToPolyline(p, chart.curve);
        sum += d * d;
        worst = std::max(worst, d);
    }
    const double rms = std::sqrt(sum / found.size());
    std::printf("found %zu points on the curve: RMS %.3f px, worst %.3f px\n", found.size(), rms, worst);
    EXPECT_LT(rms, 0.5);
    EXPECT_LT(worst, 1.5);
    // The found points show on the canvas as crosses of their own colour.
    const wxImage painted = Paint(true);
    const wxRealPoint p = found[found.size() / 2];
    bool cross = false;
    for (int dy = -5; dy <= 5; ++dy)
        for (int dx = -5; dx <= 5; ++dx) {
            const int x = static_cast<int>(p.x) + dx, y = static_cast<int>(p.y) + dy;
            cross = cross || (painted.GetGreen(x, y) > 150 && painted.GetRed(x, y) < 80 && painted.GetBlue(x, y) < 80);
        }
    EXPECT_TRUE(cross);

    EXPECT_TRUE(Panel().m_addButton->IsEnabled());
    Button(Panel().m_addButton);
    ASSERT_EQ(Package().screenPoints.size(), found.size());
    for (size_t i = 0; i < found.size(); ++i) EXPECT_NEAR(Package().screenPoints[i].x, found[i].x, 1e-6);
    EXPECT_FALSE(Session().HasFound());
    EXPECT_FALSE(Panel().m_addButton->IsEnabled());

    SendMenu(frame, wxID_UNDO);
    EXPECT_TRUE(Package().screenPoints.empty());

    // Found again and added twice: replacing the points in the region keeps one copy, adding to
    // them doubles it, and one Undo takes the addition back.
    for (int mode : {0, 0, 1}) {
        Panel().m_addModeChoice->SetSelection(mode);
        SendCommand(Panel().m_addModeChoice, wxEVT_CHOICE, mode);
        PressFind();
        Button(Panel().m_addButton);
    }
    EXPECT_EQ(Package().screenPoints.size(), 2 * found.size());
    SendMenu(frame, wxID_UNDO);
    EXPECT_EQ(Package().screenPoints.size(), found.size());
}

TEST_F(ExtractPanelTest, MarkersAreFoundWithTheSizeOfTheMarkerClicked)
{
    OpenPanel();
    Toggle(Panel().m_pickColourButton, true);
    Click(static_cast<int>(chart.markers[0].x), static_cast<int>(chart.markers[0].y));
    Panel().m_markersRadio->SetValue(true);
    SendCommand(Panel().m_markersRadio, wxEVT_RADIOBUTTON);
    EXPECT_EQ(Session().Kind(), extract::Request::Markers);
    // The sizes come from the disc clicked, not from the panel's first range (4 to 12).
    EXPECT_GT(Panel().m_smallestSpin->GetValue(), 4);
    EXPECT_LE(Panel().m_smallestSpin->GetValue(), kMarkerSize);
    EXPECT_GE(Panel().m_largestSpin->GetValue(), kMarkerSize);
    EXPECT_TRUE(Panel().m_smallestSpin->IsEnabled());
    EXPECT_FALSE(Panel().m_everyPixelsSpin->IsEnabled());

    PressFind();
    const std::vector<wxRealPoint> found = Session().FoundPoints();
    ASSERT_EQ(found.size(), chart.markers.size()) << Session().Message().ToStdString();
    double sum = 0;
    for (const wxRealPoint& truth : chart.markers) {
        double nearest = 1e9;
        for (const wxRealPoint& p : found) nearest = std::min(nearest, std::hypot(p.x - truth.x, p.y - truth.y));
        EXPECT_LT(nearest, 0.5);
        sum += nearest * nearest;
    }
    std::printf("found %zu markers: centres %.3f px RMS from the truth\n", found.size(), std::sqrt(sum / found.size()));
}

TEST_F(ExtractPanelTest, TheSliderChangesTheTintAndBothPaintsDrawIt)
{
    PickCurveColour();
    Slide(5);
    EXPECT_EQ(Session().Distance(), 5);
    const long narrow = CountTinted(Paint(true));
    Slide(60);
    EXPECT_EQ(Session().Distance(), 60);
    const long wide = CountTinted(Paint(true));
    std::printf("tinted pixels: %ld at Delta E 5, %ld at Delta E 60\n", narrow, wide);
    EXPECT_GT(narrow, 50);
    EXPECT_GT(wide, narrow + 50);

    // The plain paint draws the same tint, at zoom 1 and zoomed in, scrolled.
    struct Case {
        int zoomSteps;
        wxPoint scroll;
    };
    for (const Case& c : {Case{0, wxPoint(0, 0)}, Case{2, wxPoint(37, 21)}, Case{5, wxPoint(400, 300)}}) {
        SetZoom(c.zoomSteps);
        const wxImage fast = Paint(true, wxSize(300, 200), c.scroll);
        const wxImage plain = Paint(false, wxSize(300, 200), c.scroll);
        EXPECT_GT(CountTinted(fast), 100) << c.zoomSteps;
        int largest = 0;
        const std::string where = LargestDifference(fast, plain, &largest);
        EXPECT_LE(largest, 2) << "zoom step " << c.zoomSteps << " at " << where;
    }
}

// A move of the slider repaints only which pixels are tinted; the frame must show exactly what a
// frame drawn anew shows, with the package's points over the tint, after scrolls and zooms too,
// and without the crosses of points found at the old distance.
TEST_F(ExtractPanelTest, ANewDistanceShowsWhatAFrameDrawnAnewShows)
{
    PickCurveColour();
    for (size_t i = 0; i < chart.curve.size(); i += 25) Doc().PickPoint(chart.curve[i].x, chart.curve[i].y);
    ASSERT_GT(Package().screenPoints.size(), 5u);
    PressFind();
    ASSERT_TRUE(Session().HasFound());
    const wxSize client(300, 200);
    wxPoint scroll(0, 0);
    struct Step {
        const char* what;
        std::function<void()> change;
    };
    const Step steps[] = {
        {"the first frame", [&] { Slide(30); }},
        {"a narrower distance", [&] { Slide(8); }},
        {"a wider one", [&] { Slide(60); }},
        {"a scroll", [&] { scroll += wxPoint(23, 11); }},
        {"a distance after the scroll", [&] { Slide(20); }},
        {"zoomed in", [&] { SetZoom(2); }},
        {"a distance zoomed in", [&] { Slide(35); }},
        {"the same distance again", [&] { Slide(35); }},
    };
    for (const Step& step : steps) {
        step.change();
        const wxImage shown = Paint(true, client, scroll);
        canvas->Refresh();
        const wxImage anew = Paint(true, client, scroll);
        int largest = 0;
        const std::string where = LargestDifference(shown, anew, &largest);
        EXPECT_EQ(largest, 0) << "after " << step.what << " at " << where;
        EXPECT_GT(CountTinted(shown), 10) << step.what;
    }
    EXPECT_FALSE(Session().HasFound());
}

// Zoomed out, a screen pixel shows several pixels of the picture: it is tinted when any of them
// matches, so that the curve's tint runs unbroken along it in both paints, and nothing away from
// the curve is tinted.
TEST_F(ExtractPanelTest, ZoomedOutTheTintFollowsTheWholeCurve)
{
    PickCurveColour();
    Slide(30);
    const wxSize client(200, 150);
    for (int steps : {-2, -4, -6}) {
        SetZoom(steps);
        const double zoom = canvas->GetZoom();
        const wxImage fast = Paint(true, client), plain = Paint(false, client);
        // The same views without the tint: a pixel is tinted where the two differ.
        canvas->SetExtraction(nullptr);
        const wxImage fastUntinted = Paint(true, client), plainUntinted = Paint(false, client);
        canvas->SetExtraction(&Session());
        const auto tinted = [](const wxImage& a, const wxImage& b, int x, int y) {
            return a.GetRed(x, y) != b.GetRed(x, y) || a.GetGreen(x, y) != b.GetGreen(x, y) ||
                   a.GetBlue(x, y) != b.GetBlue(x, y);
        };
        for (const bool isFast : {true, false}) {
            const wxImage& shown = isFast ? fast : plain;
            const wxImage& untinted = isFast ? fastUntinted : plainUntinted;
            int broken = 0, stray = 0;
            for (int column = 0; column < client.x; ++column) {
                // The image pixels under the column, the part of the curve there, and the rows it
                // reaches with its width and anti-aliasing; a screen pixel is read as the blocks
                // of the reduction it touches, of 2^level pixels, and reaches that much further.
                const double reach = std::ldexp(1.0, static_cast<int>(std::floor(std::log2(1 / zoom) + 1e-9))) - 1;
                const double left = column / zoom - reach, right = (column + 1) / zoom + reach;
                const bool onCurve = right > 15 && left < 200;
                double top = 1e9, bottom = -1e9;
                for (double x = std::max(15.0, left - 2); x <= std::min(200.0, right + 2); x += 0.05) {
                    const double y = 120 + 40 * std::sin(x / 30.0);
                    top = std::min(top, y - 2 - reach);
                    bottom = std::max(bottom, y + 2 + reach);
                }
                bool near = false;
                for (int row = 0; row < client.y; ++row) {
                    if (!tinted(shown, untinted, column, row))
                        continue;
                    const bool close = (row + 1) / zoom > top && row / zoom < bottom;
                    near = near || close;
                    stray += !close;
                }
                broken += onCurve && !near;
            }
            std::printf("zoom %.3f, %s paint: %d columns of the curve untinted, %d tinted pixels away from it\n", zoom,
                        isFast ? "fast" : "plain", broken, stray);
            EXPECT_EQ(broken, 0) << (isFast ? "fast" : "plain") << " at zoom " << zoom;
            EXPECT_EQ(stray, 0) << (isFast ? "fast" : "plain") << " at zoom " << zoom;
        }
    }
}

TEST_F(ExtractPanelTest, RegionToolsDrawBoxesAndPolygonsOnTheCanvas)
{
    OpenPanel();
    // A box dragged from corner to corner.
    Toggle(Panel().m_boxButton, true);
    EXPECT_EQ(canvas->ActiveTool(), ToolKind::Box);
    MoveTo(10, 60);
    Press(wxEVT_LEFT_DOWN, 10, 60);
    MoveTo(110, 190);
    Release();
    ASSERT_EQ(Session().DrawnRegion().include.size(), 1u);
    EXPECT_FALSE(IsExtractionTool(canvas->ActiveTool()));
    EXPECT_FALSE(Panel().m_boxButton->GetValue());

    // A polygon to leave out, closed by a double click; a second one given up with Escape.
    Toggle(Panel().m_leaveOutPolygonButton, true);
    Click(20, 70);
    Click(60, 70);
    Click(60, 110);
    Press(wxEVT_LEFT_DOWN, 60, 110);
    Press(wxEVT_LEFT_DCLICK, 60, 110);
    Release();
    ASSERT_EQ(Session().DrawnRegion().exclude.size(), 1u);
    EXPECT_EQ(Session().DrawnRegion().exclude[0].size(), 3u);
    EXPECT_FALSE(IsExtractionTool(canvas->ActiveTool()));
    Toggle(Panel().m_polygonButton, true);
    Click(150, 20);
    Click(190, 20);
    EXPECT_EQ(canvas->GetRegionDraft().size(), 2u);
    Key(WXK_ESCAPE);
    EXPECT_TRUE(canvas->GetRegionDraft().empty());
    EXPECT_FALSE(IsExtractionTool(canvas->ActiveTool()));
    EXPECT_FALSE(Panel().m_polygonButton->GetValue());
    EXPECT_EQ(Session().DrawnRegion().include.size(), 1u);

    // A polygon closed with Enter.
    Toggle(Panel().m_polygonButton, true);
    Click(150, 20);
    Click(190, 20);
    Click(190, 50);
    Key(WXK_RETURN);
    EXPECT_EQ(Session().DrawnRegion().include.size(), 2u);

    // The outlines show on the canvas in both paints alike.
    const wxImage fast = Paint(true);
    int largest = 0;
    const std::string where = LargestDifference(fast, Paint(false), &largest);
    EXPECT_LE(largest, 2) << where;
    EXPECT_GT(fast.GetRed(10, 120), 200);
    EXPECT_LT(fast.GetBlue(10, 120), 100);

    // Plot Area takes the drawn polygons away.
    Button(Panel().m_plotAreaButton);
    EXPECT_TRUE(Session().DrawnRegion().include.empty());
    EXPECT_TRUE(Session().DrawnRegion().exclude.empty());
}

// Through the X server, as a user clicks: the double click that closes a polygon comes as a
// press, a release, a press, a double click and a release.
TEST_F(ExtractPanelTest, RealClicksPickTheColourAndDrawAPolygon)
{
    OpenPanel();
    frame->Raise();
    Pump();
    wxUIActionSimulator sim;
    const auto moveTo = [&](int x, int y) {
        sim.MouseMove(canvas->ClientToScreen(wxPoint(x, y)));
        return WaitFor([&] { return std::lround(canvas->GetMouseX()) == x && std::lround(canvas->GetMouseY()) == y; });
    };

    Toggle(Panel().m_pickColourButton, true);
    const wxRealPoint on = chart.curve[120];
    ASSERT_TRUE(moveTo(static_cast<int>(std::lround(on.x)), static_cast<int>(std::lround(on.y))));
    sim.MouseClick();
    EXPECT_TRUE(WaitFor([&] { return Session().ColourSource() == ExtractionSession::Source::Picked; }));
    EXPECT_FALSE(Panel().m_pickColourButton->GetValue());

    // With Pick Mode on, a click that a tool takes picks no point.
    canvas->SetTool(ToolKind::Pick);
    Toggle(Panel().m_polygonButton, true);
    const wxPoint corners[] = {{40, 40}, {160, 50}, {120, 200}};
    for (size_t i = 0; i < 2; ++i) {
        ASSERT_TRUE(moveTo(corners[i].x, corners[i].y));
        sim.MouseClick();
        ASSERT_TRUE(WaitFor([&] { return canvas->GetRegionDraft().size() == i + 1; }));
    }
    ASSERT_TRUE(moveTo(corners[2].x, corners[2].y));
    sim.MouseDblClick();
    ASSERT_TRUE(WaitFor([&] { return Session().DrawnRegion().include.size() == 1; }));
    const extract::Polygon& polygon = Session().DrawnRegion().include[0];
    ASSERT_EQ(polygon.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(polygon[i].x, corners[i].x, 1e-9);
        EXPECT_NEAR(polygon[i].y, corners[i].y, 1e-9);
    }
    EXPECT_FALSE(IsExtractionTool(canvas->ActiveTool()));
    // The release of the double click picked nothing either.
    for (int i = 0; i < 30; ++i) {
        wxYield();
        wxMilliSleep(10);
    }
    EXPECT_TRUE(Package().screenPoints.empty());
}

TEST_F(ExtractPanelTest, FindLooksOnlyInsideTheBoxDrawn)
{
    PickCurveColour();
    Toggle(Panel().m_boxButton, true);
    MoveTo(60, 10);
    Press(wxEVT_LEFT_DOWN, 60, 10);
    MoveTo(140, 230);
    Release();
    PressFind();
    const std::vector<wxRealPoint> found = Session().FoundPoints();
    ASSERT_FALSE(found.empty()) << Session().Message().ToStdString();
    for (const wxRealPoint& p : found) {
        EXPECT_GE(p.x, 59.5);
        EXPECT_LE(p.x, 140.5);
    }
}

TEST_F(ExtractPanelTest, TheSamplingControlsSetTheSessionsSampling)
{
    // Another package with points, whose X values a line can be sampled at.
    DataPackage other = Package();
    other.name = "Other";
    other.screenPoints = {wxRealPoint(30, 10), wxRealPoint(90, 10), wxRealPoint(150, 10)};
    other.realPoints = other.screenPoints;
    Doc().ReplacePackages({Package(), other});
    Doc().SelectPackage(0);
    OpenPanel();
    ExtractPanel& panel = Panel();
    EXPECT_FALSE(panel.m_realStepText->IsEnabled());

    panel.m_everyPixelsSpin->SetValue(7);
    wxSpinEvent spin(wxEVT_SPINCTRL, panel.m_everyPixelsSpin->GetId());
    spin.SetEventObject(panel.m_everyPixelsSpin);
    spin.SetPosition(7);
    panel.m_everyPixelsSpin->GetEventHandler()->ProcessEvent(spin);
    EXPECT_EQ(Session().Sampling().kind, extract::Sampling::EveryPixels);
    EXPECT_EQ(Session().Sampling().step, 7);

    panel.m_realStepRadio->SetValue(true);
    SendCommand(panel.m_realStepRadio, wxEVT_RADIOBUTTON);
    EXPECT_TRUE(panel.m_realStepText->IsEnabled());
    EXPECT_FALSE(panel.m_everyPixelsSpin->IsEnabled());
    // A number is taken as it is typed; what is not one leaves the step as it was.
    for (const char* typed : {"2.5", "2.5x", "-1", "abc"}) {
        panel.m_realStepText->ChangeValue(typed);
        SendCommand(panel.m_realStepText, wxEVT_TEXT);
        EXPECT_EQ(Session().Sampling().kind, extract::Sampling::RealStep) << typed;
        EXPECT_EQ(Session().Sampling().step, 2.5) << typed;
    }

    // At X of package starts with the other package, the one with points.
    panel.m_atPackageRadio->SetValue(true);
    SendCommand(panel.m_atPackageRadio, wxEVT_RADIOBUTTON);
    EXPECT_EQ(panel.m_atPackageChoice->GetSelection(), 1);
    EXPECT_EQ(Session().Sampling().kind, extract::Sampling::AtValues);
    EXPECT_EQ(Session().Sampling().values, (std::vector<double>{30, 90, 150}));
    // The package without points is refused, with a word why.
    panel.m_atPackageChoice->SetSelection(0);
    SendCommand(panel.m_atPackageChoice, wxEVT_CHOICE, 0);
    EXPECT_EQ(Session().Sampling().values, (std::vector<double>{30, 90, 150}));
    EXPECT_FALSE(panel.m_messageText->GetLabel().empty());
}

// The document changes under the open panel: it resets, and Add to Package touches no package.
TEST_F(ExtractPanelTest, ThePanelResetsWhenTheDocumentChangesUnderIt)
{
    struct Case {
        const char* name;
        bool picture; // whether the picture stays
        void (*change)(ExtractPanelTest&);
    };
    const Case cases[] = {
        {"Delete Package", true,
         [](ExtractPanelTest& t) {
             wxTEST_DIALOG(SendMenu(t.Frame(), t.MenuId("Delete Package")), wxExpectModal<wxMessageDialog>(wxOK));
         }},
        {"New Project", false,
         [](ExtractPanelTest& t) {
             wxTEST_DIALOG(SendMenu(t.Frame(), FrameTestAccess::fileMenu(*t.Frame())->FindItem("New Project")),
                           wxExpectModal<wxMessageDialog>(wxNO));
         }},
        {"Open Project", true,
         [](ExtractPanelTest& t) {
             TempDir dir;
             ASSERT_TRUE(t.Frame()->WriteProjectArchive(dir.File("chart.tdp")));
             ASSERT_TRUE(t.Frame()->OpenProjectFile(dir.File("chart.tdp")));
         }},
        {"Import Image", true,
         [](ExtractPanelTest& t) {
             snapcharts::Picture other(200, 150);
             other.Disc(50, 50, 20, snapcharts::kBlue);
             t.Doc().SetPicture(other.Image(), "other.png");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        PickCurveColour();
        PressFind();
        ASSERT_TRUE(Session().HasFound()) << Session().Message().ToStdString();

        c.change(*this);
        Pump();
        EXPECT_TRUE(Panel().IsShown());
        EXPECT_FALSE(Session().HasFound());
        EXPECT_FALSE(Panel().m_addButton->IsEnabled());
        EXPECT_EQ(Panel().m_findButton->IsEnabled(), Session().ColourSource() != ExtractionSession::Source::None);
        EXPECT_EQ(Doc().Picture().IsOk(), c.picture);

        // Add to Package as a stale event would send it: no package gains a point.
        std::vector<size_t> before;
        for (const DataPackage& package : Doc().Packages()) before.push_back(package.screenPoints.size());
        Button(Panel().m_addButton);
        std::vector<size_t> after;
        for (const DataPackage& package : Doc().Packages()) after.push_back(package.screenPoints.size());
        EXPECT_EQ(after, before);
        EXPECT_FALSE(Panel().m_messageText->GetLabel().empty());
    }
}

TEST_F(ExtractPanelTest, FindPressedAgainAndAgainRunsOnlyTheNewestSearch)
{
    PickCurveColour();
    const std::vector<wxRealPoint> expected = Session().Find().points;
    ASSERT_FALSE(expected.empty());
    const int completedBefore = Session().FindsCompleted();

    // Each search waits on its thread until the presses are over, so that the test does not
    // depend on how fast a search is.
    std::mutex mutex;
    std::condition_variable opened;
    bool open = false;
    std::atomic<int> begun{0};
    Session().SetFindHook([&] {
        ++begun;
        std::unique_lock<std::mutex> lock(mutex);
        opened.wait(lock, [&] { return open; });
    });
    for (int press = 0; press < 15; ++press) {
        Button(Panel().m_findButton);
        // The window goes on between presses: an event posted now is handled at once.
        bool handled = false;
        frame->CallAfter([&] { handled = true; });
        Pump();
        EXPECT_TRUE(handled) << "press " << press;
        EXPECT_TRUE(Session().Finding()) << "press " << press;
        EXPECT_FALSE(Panel().m_addButton->IsEnabled());
    }
    {
        std::lock_guard<std::mutex> lock(mutex);
        open = true;
    }
    opened.notify_all();
    ASSERT_TRUE(WaitFor([&] { return !Session().Finding(); }));
    Session().SetFindHook(nullptr);

    // The first search, held at its start when the second press came, and the newest: no other
    // began, and only the newest ran to its end.
    EXPECT_LE(begun.load(), 2);
    EXPECT_EQ(1, Session().FindsCompleted() - completedBefore);
    EXPECT_EQ(expected, Session().FoundPoints());
    EXPECT_EQ(wxString::Format("Found %zu points.", expected.size()), Session().Message());
    EXPECT_TRUE(Panel().m_addButton->IsEnabled());
}

TEST_F(ExtractPanelTest, OrderAlongPathOrdersAShuffledLoop)
{
    // A circle of 40 points, shuffled.
    std::vector<wxRealPoint> loop;
    for (int i = 0; i < 40; ++i) {
        const double a = 2 * M_PI * i / 40;
        loop.push_back(wxRealPoint(180 + 80 * std::cos(a), 120 + 80 * std::sin(a)));
    }
    std::vector<wxRealPoint> shuffled = loop;
    std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(7));
    DataPackage package = Package();
    package.screenPoints = shuffled;
    package.realPoints = shuffled;
    Doc().ReplacePackages({package});
    Doc().SelectPackage(0);

    SendMenu(frame, MenuId("Order Along Path"));
    const std::vector<wxRealPoint>& ordered = Package().screenPoints;
    ASSERT_EQ(ordered.size(), loop.size());
    // From the leftmost point, each point next to the one before (one step of the circle is
    // 12.6 pixels).
    EXPECT_NEAR(ordered[0].x, 100, 1e-6);
    for (size_t i = 1; i < ordered.size(); ++i)
        EXPECT_LT(std::hypot(ordered[i].x - ordered[i - 1].x, ordered[i].y - ordered[i - 1].y), 13.0) << i;
    SendMenu(frame, wxID_UNDO);
    EXPECT_EQ(Package().screenPoints.size(), shuffled.size());
    EXPECT_NEAR(Package().screenPoints[0].x, shuffled[0].x, 1e-9);
}

} // namespace

// The active tool is one value of the canvas: whatever changes it (the Pick Mode button, the
// panel's tool buttons, a key on the canvas, a calibration the document begins or ends, the
// panel closed), the canvas sends one notice, and the Pick Mode button and the panel's buttons
// both show what it holds.
TEST_F(ExtractPanelTest, TheActiveToolIsOneValueThatTheButtonsShow)
{
    OpenPanel();
    int notices = 0;
    const auto count = [&](wxCommandEvent& event) {
        ++notices;
        event.Skip();
    };
    frame->Bind(EVT_CANVAS_TOOL, count);
    wxToggleButton* pickMode = FrameTestAccess::pickModeButton(*frame);
    struct Step {
        const char* what;
        std::function<void()> act;
        ToolKind active;
        bool pickMode; // the Pick Mode button, and the Pick tool chosen
    };
    const Step steps[] = {
        {"Pick Mode pressed", [&] { Toggle(pickMode, true); }, ToolKind::Pick, true},
        {"Box pressed", [&] { Toggle(Panel().m_boxButton, true); }, ToolKind::Box, true},
        {"Escape", [&] { Key(WXK_ESCAPE); }, ToolKind::Pick, true},
        {"axis calibration begun", [&] { Doc().BeginAxisCalibration(false); }, ToolKind::AxisCalibrate, true},
        {"Pick Mode released meanwhile", [&] { Toggle(pickMode, false); }, ToolKind::AxisCalibrate, false},
        {"Pick chosen from code", [&] { canvas->SetTool(ToolKind::Pick); }, ToolKind::AxisCalibrate, true},
        {"axis calibration cancelled", [&] { Doc().CancelAxisCalibration(); }, ToolKind::Pick, true},
        {"Pick Colour pressed", [&] { Toggle(Panel().m_pickColourButton, true); }, ToolKind::PickColour, true},
        {"panel closed", [&] { Button(Panel().m_closeButton); }, ToolKind::Pick, true},
        {"Pick Mode released", [&] { Toggle(pickMode, false); }, ToolKind::Select, false},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        // The buttons show the opposite first, so that only the notice can set them right.
        pickMode->SetValue(!step.pickMode);
        Panel().m_boxButton->SetValue(step.active != ToolKind::Box);
        Panel().m_pickColourButton->SetValue(step.active != ToolKind::PickColour);
        notices = 0;
        step.act();
        EXPECT_EQ(notices, 1);
        EXPECT_EQ(canvas->ActiveTool(), step.active);
        EXPECT_EQ(canvas->IsPickMode(), step.pickMode);
        EXPECT_EQ(pickMode->GetValue(), step.pickMode);
        EXPECT_EQ(Panel().m_boxButton->GetValue(), step.active == ToolKind::Box);
        EXPECT_EQ(Panel().m_pickColourButton->GetValue(), step.active == ToolKind::PickColour);
        EXPECT_EQ(canvas->GetCursor().IsSameAs(*wxCROSS_CURSOR), step.active != ToolKind::Select);
    }
    frame->Unbind(EVT_CANVAS_TOOL, count);
}
