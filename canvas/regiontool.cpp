// The Extract Automatically panel's tools: pick the colour looked for, and draw the region to
// look in or to leave out as a box or a polygon. Each hands its result to the extraction session
// and ends itself; Escape gives it up. The session's notice then updates the panel.
#include <wx/event.h>
#include <wx/graphics.h>

#include <cmath>

#include "canvas/guipanel.h"
#include "canvas/tool.h"
#include "core/extract/extract.h"

namespace {

// A box smaller than this (image pixels) on either side is taken as a click, not a box.
constexpr double kSmallestBox = 2.0;

class RegionTool : public CanvasTool
{
public:
    RegionTool(ToolKind kind, GUIPanel& canvas) : CanvasTool(canvas), m_kind(kind) { }
    ToolKind Kind() const override { return m_kind; }
    // A pixel of a thin line is hard to hit without it.
    bool ShowsMagnifier() const override { return m_kind == ToolKind::PickColour; }
    bool HoldsMouse() const override { return m_boxDragging; }
    bool HasOverlay() const override { return !m_draft.empty(); }
    const std::vector<wxRealPoint>& Draft() const override { return m_draft; }

    void OnLeftDown(const ToolMouse& mouse) override
    {
        if (IsBox()) {
            m_draft.assign(1, mouse.image);
            m_boxDragging = true;
        }
    }

    // The tools take the position of the latest move, as the picks do.
    void OnLeftUp(const ToolMouse& mouse) override
    {
        ExtractionSession* session = m_canvas.GetExtraction();
        if (!session)
            return;
        const wxRealPoint& at = mouse.latest;
        if (m_kind == ToolKind::PickColour) {
            // The colour of the pixel as shown; off the picture nothing is picked and the tool stays.
            if (m_canvas.IsOnPicture(at.x, at.y) && session->PickColour(at.x, at.y))
                m_canvas.EndTool();
            return;
        }
        if (IsBox()) {
            if (!m_boxDragging || m_draft.empty())
                return;
            const wxRealPoint from = m_draft.front();
            m_boxDragging = false;
            m_draft.clear();
            if (std::abs(at.x - from.x) < kSmallestBox || std::abs(at.y - from.y) < kSmallestBox) {
                m_canvas.Refresh();
                return;
            }
            m_canvas.EndTool();
            Add(*session, extract::Box(from, at));
            return;
        }
        // A corner; the second press of a double click lands on the corner just made.
        if (m_draft.empty() || std::hypot(at.x - m_draft.back().x, at.y - m_draft.back().y) >= 1.0)
            m_draft.push_back(at);
        m_canvas.Refresh();
    }

    void OnLeftDClick(const ToolMouse& mouse) override
    {
        if (IsPolygon())
            Close();
        else
            OnLeftDown(mouse);
    }

    bool OnMove(const ToolMouse&) override
    {
        // A box or polygon being drawn follows the mouse.
        return !m_draft.empty();
    }

    bool OnKey(const wxKeyEvent& event) override
    {
        if (event.GetModifiers() != wxMOD_NONE)
            return false;
        if (event.GetKeyCode() == WXK_ESCAPE) {
            m_canvas.EndTool();
            return true;
        }
        if (event.GetKeyCode() == WXK_RETURN || event.GetKeyCode() == WXK_NUMPAD_ENTER) {
            if (IsPolygon())
                Close();
            return true;
        }
        return false;
    }

    void OnCaptureLost() override
    {
        if (!m_boxDragging)
            return;
        m_boxDragging = false;
        m_draft.clear();
        m_canvas.Refresh();
    }

    void DrawOverlay(wxGraphicsContext& gc, double zoom) const override
    {
        if (m_draft.empty())
            return;
        // The polygon or box being drawn, to the mouse.
        const bool include = m_kind == ToolKind::Box || m_kind == ToolKind::Polygon;
        const wxRealPoint mouse(m_canvas.GetMouseX(), m_canvas.GetMouseY());
        if (m_boxDragging) {
            GUIPanel::StrokeRegion(gc, extract::Box(m_draft.front(), mouse), true, include, zoom);
        } else {
            extract::Polygon open = m_draft;
            open.push_back(mouse);
            GUIPanel::StrokeRegion(gc, open, false, include, zoom);
        }
    }

private:
    const ToolKind m_kind;
    // The corners of the polygon being drawn, or the first corner of a box being dragged.
    std::vector<wxRealPoint> m_draft;
    bool m_boxDragging = false;

    bool IsBox() const { return m_kind == ToolKind::Box || m_kind == ToolKind::LeaveOutBox; }
    bool IsPolygon() const { return m_kind == ToolKind::Polygon || m_kind == ToolKind::LeaveOutPolygon; }

    void Add(ExtractionSession& session, const extract::Polygon& polygon) const
    {
        if (m_kind == ToolKind::Box || m_kind == ToolKind::Polygon)
            session.AddInclude(polygon);
        else
            session.AddExclude(polygon);
    }

    // Closes the polygon into the session's region (it needs three corners).
    void Close()
    {
        ExtractionSession* session = m_canvas.GetExtraction();
        if (!session || m_draft.size() < 3)
            return;
        const extract::Polygon polygon = m_draft;
        m_canvas.EndTool();
        Add(*session, polygon);
    }
};

} // namespace

std::unique_ptr<CanvasTool> MakeRegionTool(ToolKind kind, GUIPanel& canvas)
{
    return std::make_unique<RegionTool>(kind, canvas);
}
