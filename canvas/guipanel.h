// The digitizing canvas: a view of the project (picture, calibration, view settings and data
// packages) that draws it and turns mouse input into its edits. The project is the context's,
// which the main window owns; the canvas keeps only what belongs to the view: zoom, scroll, the
// active tool, the mouse position and the shown bitmap. The operations are spread over several
// files by concern: guipanel.cpp (the document's notices), axesoverlay.cpp, drawing.cpp,
// mouse.cpp (the events, handed to the active tool), picture.cpp, extractionview.cpp; the tools
// are in tool.h, tools.cpp, selecttool.cpp, calibrationtool.cpp and regiontool.cpp.
#pragma once

#include <memory>
#include <vector>

#include <wx/bitmap.h>
#include <wx/geometry.h>
#include <wx/image.h>
#include <wx/scrolwin.h>

#include "canvas/tool.h"
#include "core/datapackage.h"
#include "document/context.h"

class wxGraphicsBitmap;
class wxGraphicsContext;
typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;
namespace paint {
class Image;
}
namespace scene {
class Shapes;
}
namespace raster {
struct Target;
}

// Sent up to the main window at every mouse move over the canvas: the position text of the
// status bar, "x,y" in image pixels at the current decimals, as the event's string.
wxDECLARE_EVENT(EVT_CANVAS_POSITION, wxCommandEvent);
// Sent up to the main window when the key M turned the magnifier on or off (the event's int).
wxDECLARE_EVENT(EVT_CANVAS_MAGNIFIER, wxCommandEvent);
// Sent from the canvas (and up to the main window) whenever the active tool or the chosen one
// changed, whoever changed it: a button, a tool that ended by itself (a colour picked, a box or
// polygon drawn, Escape), a calibration begun or ended. The Pick Mode button and the extraction
// panel's tool buttons show GUIPanel::ActiveTool and IsPickMode from it.
wxDECLARE_EVENT(EVT_CANVAS_TOOL, wxCommandEvent);
// Sent up to the main window when a click was taken as a pick of a two-point calibration: the
// event's int is the Document::CalibrationPickResult, for the window to tell the user.
wxDECLARE_EVENT(EVT_CANVAS_CALIBRATION_PICK, wxCommandEvent);
// Sent up to the main window when the last click of an axis calibration was taken: the window
// asks for the values of the clicks.
wxDECLARE_EVENT(EVT_CANVAS_AXIS_PICKS_DONE, wxCommandEvent);

class Magnifier;

class GUIPanel : public wxScrolled<wxWindow>, public DocumentListener, public ExtractionListener
{
public:
    // context is the project shown and edited; it outlives the canvas.
    GUIPanel(wxWindow* parent, wxWindowID id, ProjectContext& context);
    ~GUIPanel() override;

    // The view of a new project: zoom 1, the Select tool, no bitmap. The document is reset by its
    // owner. Does not repaint and leaves virtual size and scroll position alone.
    void ResetView();

    // --- Drawing ---

    void OnDraw(wxDC& dc) override;
    // Every repaint asked for also tells the paint that what it drew before is out of date.
    void Refresh(bool eraseBackground = true, const wxRect* rect = nullptr) override;
    // A scroll paints what it uncovered at once, rather than at the toolkit's next frame.
    void ScrollWindow(int dx, int dy, const wxRect* rect = nullptr) override;
    // Draws the whole canvas into gc in image pixels, scaled by the zoom. windowSize is the
    // canvas window's size (GetSize). The paint handler and the tests both come through here.
    void Draw(wxGraphicsContext& gc, const wxSize& windowSize) const;

    // The drawing around the mouse, factor times the canvas's zoom, the middle of the image
    // pixel under the mouse at its middle: what the magnifier shows.
    const wxBitmap& RenderMagnified(const wxSize& size, double factor);
    // The magnifier, chosen on or off; while a calibration waits for its clicks it shows anyway.
    void SetMagnifier(bool on);
    bool IsMagnifierOn() const { return m_magnifierOn; }
    // 2, 4 or 8 times the canvas's zoom.
    void SetMagnifierFactor(int factor);
    int GetMagnifierFactor() const;
    // Whether it is shown now (the mouse over the canvas, and on or calibrating).
    bool IsMagnifierShown() const;
    // Its window, once made.
    Magnifier* GetMagnifier() const { return m_magnifier; }

    // --- Tools, mouse and picking ---

    // The tool the left button and the keys go to. Select and Pick are the chosen tool, which
    // stays until another is chosen; the extraction's tools are active until they end by
    // themselves or EndTool, and need a session (without one they are refused). While the
    // document waits for calibration picks the calibration's tool is active instead of the
    // chosen one (an extraction tool asked for meanwhile goes first), and the chosen one returns
    // after. Sends EVT_CANVAS_TOOL.
    void SetTool(ToolKind kind);
    // Ends an extraction tool: the chosen tool, or the calibration's, is active again.
    void EndTool();
    ToolKind ActiveTool() const { return m_tool->Kind(); }
    // Whether Pick is the chosen tool (the Pick Mode button shows it): active, or waiting under a
    // calibration or an extraction tool.
    bool IsPickMode() const { return m_chosen == ToolKind::Pick; }
    Document& Doc() const { return *m_doc; }
    // Whether a calibration or data pick moves to the centre of the feature under the mouse
    // (Shift at the click takes the mouse position as it is).
    void SetSnapToFeature(bool on) { m_snapToFeature = on; }
    bool IsSnapToFeature() const { return m_snapToFeature; }
    // Where a pick at image position (x, y) goes: the centre of the feature there (core/snap.h),
    // read from the picture as shown, or (x, y) when nothing stands out or there is no picture.
    wxRealPoint SnapPosition(double x, double y) const;
    // Whether image position (x, y) lies on the shown picture (on one of its pixels). Without a
    // picture every position counts as on it.
    bool IsOnPicture(double x, double y) const;
    // The image position that window pixel (x, y) shows: the middle of the window pixel, so that
    // the middle of a zoomed image pixel i is i at every zoom.
    wxRealPoint WindowToImage(const wxPoint& window) const;

    // --- Zoom ---

    // Zoom In and Zoom Out keep the image point at the middle of the view where it is.
    void ZoomIn();
    void ZoomOut();
    // One zoom step in (steps 1) or out (-1), keeping the image point under window pixel at where
    // it is (Ctrl + wheel).
    void ZoomAt(int steps, const wxPoint& at);
    // The largest zoom step at which the whole picture fits in the window.
    void FitPicture();

    // --- Automatic extraction (extractionview.cpp) ---

    // The extraction whose preview the canvas shows (the matching pixels tinted, the drawn
    // region, the points found) and whose region its tools draw: the context's, or null for
    // none. The session must outlive the canvas's use of it: set null before it goes.
    void SetExtraction(ExtractionSession* session);
    ExtractionSession* GetExtraction() const { return m_extraction; }
    // The corners of the polygon or box being drawn (image positions), empty when none is.
    const std::vector<wxRealPoint>& GetRegionDraft() const { return m_tool->Draft(); }
    // Strokes a region's outline (image positions) in the colour of regions to look in
    // (include) or to leave out, as wide at every zoom.
    static void StrokeRegion(wxGraphicsContext& gc, const std::vector<wxRealPoint>& polygon, bool closed, bool include,
                             double zoom);
    // The preview's tint over the picture, and its share of the colour.
    static const wxColour& TintColour();
    static constexpr int kTintAlpha = 150;
    void OnExtractionChanged() override;
    void OnExtractionDistanceChanged() override;

    // --- Read-only views of the state, for the main window and the tests ---

    double GetZoom() const { return m_zoom; }
    double GetMouseX() const { return m_mouseX; }
    double GetMouseY() const { return m_mouseY; }
    const wxBitmap& GetBitmap() const { return m_bitmap; }

    // A view of the document: repaints what changed, turns the picture again when it or its
    // angle changed, and shows the calibrating cursor.
    void OnDocumentChanged(const DocumentChange& change) override;

private:
    ProjectContext& m_context;
    // The context's document.
    Document* const m_doc;
    ExtractionSession* m_extraction = nullptr;
    // The active tool, shared so that a tool which ends itself (or a calibration that ends with
    // its click) lives until its handler returns.
    std::shared_ptr<CanvasTool> m_tool;
    // The tool that returns when no calibration or extraction tool is active: Select or Pick.
    ToolKind m_chosen = ToolKind::Select;
    // The tool that took the last left press: a release that another tool would get (the press
    // ended the tool, as a double click closing a polygon does) is dropped.
    std::shared_ptr<CanvasTool> m_pressedTool;
    PanTool m_pan{*this};
    // The tool that is active without an extraction tool: the calibration's while the document
    // waits for picks, else the chosen one.
    ToolKind RestingTool() const;
    // Makes kind the active tool (refusing an extraction tool without a session); sends
    // EVT_CANVAS_TOOL when the active or chosen tool changed, or always.
    void SwitchTool(ToolKind kind, bool notifyAlways);
    // Captures the mouse while a pan or the tool needs it, releases it otherwise.
    void UpdateCapture();
    ToolMouse MakeToolMouse(const wxMouseEvent& event) const;
    void OnLeftDClick(wxMouseEvent& event);
    // What the tint reads: the session's colour differences, when they are those of the shown
    // bitmap, the region, and for a view zoomed out their reductions up to its level; made on
    // the paint's thread, so that any thread may then read them.
    struct TintSource {
        const extract::DistancePlane* distances = nullptr;
        const extract::RegionMask* mask = nullptr;
        const extract::Reductions* reduced = nullptr;
        explicit operator bool() const { return distances != nullptr; }
    };
    TintSource Tint(double zoom) const;
    // The tint over the matching pixels of the region, through a graphics context scaled by the
    // zoom (only the part in view).
    void PaintTint(wxGraphicsContext& gc, const wxRect2DDouble& view) const;
    // The same with the rasteriser into target, from any thread: the pixels within threshold
    // (DistancePlane::Threshold) of the colour; 255 tints every pixel of the region. Each device
    // pixel is tinted when an image pixel it shows matches: the one under its centre from zoom 1
    // on, any under it below.
    void DrawTint(const raster::Target& target, double zoom, const wxPoint& scroll, const TintSource& source,
                  uint8_t threshold) const;
    // Each pixel of target taken from tinted where it matches at the session's distance, else
    // from plain: two images of target's layout, the view drawn untinted and tinted all over.
    void ChooseTint(const raster::Target& target, const uint32_t* plain, const uint32_t* tinted, double zoom,
                    const wxPoint& scroll, const TintSource& source) const;
    // The drawn region, the polygon being drawn and the points found, over everything.
    void PaintExtractionOverlay(wxGraphicsContext& gc, double zoom) const;
    bool HasExtractionOverlay() const;
    double m_zoom;
    double m_mouseX;
    double m_mouseY;
    bool m_snapToFeature = true;
    bool m_magnifierOn = false;
    Magnifier* m_magnifier = nullptr;
    bool m_mouseInside = false;
    // Shows or hides the magnifier as the choice, a calibration and the mouse say.
    void UpdateMagnifier();
    void OnLeaveWindow(wxMouseEvent& event);
    // The image point the last zoom kept at window pixel m_zoomAt: the next zoom at the same
    // window pixel keeps that same point, so that a run of steps does not drift by the scroll's
    // rounding to whole pixels. Any other move of the view forgets it.
    bool m_zoomAnchored = false;
    wxPoint m_zoomAt;
    wxRealPoint m_zoomAnchor;
    wxBitmap m_bitmap;
    // Counts up whenever m_bitmap is replaced, so that the paint knows when to convert it again.
    unsigned m_bitmapGeneration = 0;
    // Counts up at every repaint asked for (Refresh): what the last frame shows is then out of
    // date, unless only the scroll position changed since.
    unsigned m_paintVersion = 0;
    // While a zoom and its scroll position are being set: scrolls paint nothing yet.
    bool m_settingView = false;
    // The window paint renders the client area into an image and copies that to the window. True
    // renders it the fast way (own rasteriser on every core, kept between paints, only what
    // needs it drawn); false draws everything through the graphics context, the plain way (the
    // tests compare the two).
    bool m_fastPaint = true;
    // The paint's images, caches and worker threads; made at the first paint (drawing.cpp).
    struct PaintBuffers;
    // Draws the rectangles (device pixels) of image, a view at this scroll position and zoom,
    // the fast way; shapes holds that view's collected shapes. twinned (the frame only) draws a
    // tint as the paint buffers' plain and tinted images, and image chooses from them.
    void DrawRects(paint::Image& image, scene::Shapes& shapes, const std::vector<wxRect>& rects, const wxPoint& scroll,
                   double zoom, bool twinned = false);
    // The rectangles of image chosen from the plain and tinted images, and the extraction's
    // overlay over them.
    void FinishRects(paint::Image& image, const std::vector<wxRect>& rects, const wxPoint& scroll, double zoom,
                     bool twinned);
    std::shared_ptr<PaintBuffers> m_paintBuffers;

    void OnMotion(wxMouseEvent& event);
    void OnLeftDown(wxMouseEvent& event);
    void OnLeftUp(wxMouseEvent& event);
    void OnMiddleDown(wxMouseEvent& event);
    void OnMiddleUp(wxMouseEvent& event);
    void OnWheel(wxMouseEvent& event);
    void OnKeyDown(wxKeyEvent& event);
    void OnCaptureLost(wxMouseCaptureLostEvent& event);
    // Sets the zoom to 1.4^step (clamped to the steps there are), keeping image position image at
    // window pixel at.
    void SetZoomStep(int step, const wxRealPoint& image, const wxPoint& at);
    int ZoomStep() const;
    void OnScroll(wxScrollWinEvent& event);
    // The axes grid and the axis calibration's marks, over the grid and the calibration marks
    // (axesoverlay.cpp).
    void DrawAxesOverlay(wxGraphicsContext& gc) const;
    // Whether there is an axes grid or axis marks to draw.
    bool HasAxesOverlay() const;
    void RebuildBitmap();
    // Virtual size (the shown bitmap at the current zoom) and scroll rate.
    void UpdateScrollSettings();
    // Draw, leaving out what lies wholly outside view (image pixels, already divided by the zoom):
    // shapes there change no pixel, and of the picture only the part in view is handed over.
    void DrawInView(wxGraphicsContext& gc, const wxSize& windowSize, const wxRect2DDouble& view) const;
    // The background and the picture, on a context already scaled by the zoom, handing over
    // only the part of the picture in view.
    void DrawUnder(wxGraphicsContext& gc, const wxSize& windowSize, const wxRect2DDouble& view) const;
    // The part of the bitmap that a paint of view (image pixels) draws: what is in view and the
    // pixels around it that the scaling filter reads; empty when nothing of it is in view.
    wxRect PicturePart(const wxRect2DDouble& view) const;
    // Draws surface at part (image pixels) on cr as it is scaled, each window pixel showing the
    // surface pixel under its centre (the library's context would filter it).
    static void PaintNearest(cairo_t* cr, cairo_surface_t* surface, const wxRect& part);
    // Renders the client area of the given size at the given scroll position (device pixels)
    // into the paint buffers' frame, the fast way or the plain way; FrameImage reads it back.
    // The fast way reads the shown bitmap in place; false when it cannot (another kind of
    // bitmap), and the plain way is taken.
    bool PreparePicture();
    void RenderFrame(const wxSize& client, const wxPoint& scroll, bool fast);
    wxImage FrameImage() const;
    // The text beside a calibration mark: its real coordinates, as "(x,y)".
    static wxString CalibrationLabel(const wxRealPoint& real, int decimals);

    friend struct GUIPanelTestAccess;
    wxDECLARE_EVENT_TABLE();
};
