// The chosen tools: Select (press a point of the selected package to drag it, click it to select
// it, Ctrl to add it to the selection) and Pick (a click adds a data point). Both picks and drops
// move to the centre of the feature under the mouse unless Shift is held or snapping is off.
#include <algorithm>
#include <cmath>

#include "canvas/guipanel.h"
#include "canvas/tool.h"

namespace {

// A press within this many image pixels of a point takes it (the marker's radius), or within a
// few window pixels where the marker is drawn smaller than that.
constexpr double kMarkerRadius = 4.0;
constexpr double kGrabPixels = 4.0;
// A press on a point becomes a drag once the mouse moved this many window pixels.
constexpr int kDragThreshold = 2;

class SelectTool : public CanvasTool
{
public:
    using CanvasTool::CanvasTool;
    ToolKind Kind() const override { return ToolKind::Select; }
    const wxCursor& Cursor() const override { return *wxSTANDARD_CURSOR; }
    bool HoldsMouse() const override { return m_row >= 0; }

    void OnLeftDown(const ToolMouse& mouse) override
    {
        Document& doc = m_canvas.Doc();
        if (doc.Settings().packageShown == ShowNone)
            return;
        const int row =
            doc.PointAt(mouse.image.x, mouse.image.y, std::max(kMarkerRadius, kGrabPixels / m_canvas.GetZoom()));
        if (row < 0)
            return;
        m_row = row;
        m_moved = false;
        m_pressAt = mouse.window;
        doc.EndEditRun();
    }

    bool OnMove(const ToolMouse& mouse) override
    {
        if (m_row < 0 || !mouse.leftDown)
            return false;
        Document& doc = m_canvas.Doc();
        const wxPoint d = mouse.window - m_pressAt;
        if (!m_moved && std::max(std::abs(d.x), std::abs(d.y)) < kDragThreshold)
            return false;
        if (!m_moved) {
            // The dragged point becomes the selection, unless it is among them already: the grid
            // shows its row, and the arrow keys move it afterwards.
            const DataPackage* package = doc.Package(doc.SelectedPackage());
            if (package && std::find(package->selectedRows.begin(), package->selectedRows.end(), m_row) ==
                               package->selectedRows.end())
                doc.SetSelectedPoints(doc.SelectedPackage(), {m_row});
        }
        m_moved = true;
        // The point follows the mouse; the grid shows its real coordinates as it goes.
        doc.DragPoint(m_row, mouse.latest.x, mouse.latest.y);
        return false;
    }

    void OnLeftUp(const ToolMouse& mouse) override
    {
        if (m_row < 0)
            return;
        Document& doc = m_canvas.Doc();
        const int row = m_row;
        const bool moved = m_moved;
        m_row = -1;
        m_moved = false;
        if (moved) {
            // The drop snaps as a pick does.
            const wxRealPoint at = ClickPosition(mouse);
            doc.DragPoint(row, at.x, at.y);
            doc.EndEditRun();
            return;
        }
        // A click on a point selects it alone; with Ctrl it joins the selection.
        std::vector<int> rows;
        if (mouse.control)
            if (const DataPackage* package = doc.Package(doc.SelectedPackage()))
                rows = package->selectedRows;
        if (std::find(rows.begin(), rows.end(), row) == rows.end())
            rows.push_back(row);
        doc.SetSelectedPoints(doc.SelectedPackage(), rows);
    }

    void OnCaptureLost() override
    {
        if (m_row >= 0)
            m_canvas.Doc().EndEditRun();
        m_row = -1;
        m_moved = false;
    }

private:
    // The row of the point pressed, whether it has moved since, and where the press was (window
    // pixels).
    int m_row = -1;
    bool m_moved = false;
    wxPoint m_pressAt;
};

class PickTool : public CanvasTool
{
public:
    using CanvasTool::CanvasTool;
    ToolKind Kind() const override { return ToolKind::Pick; }

    void OnLeftUp(const ToolMouse& mouse) override
    {
        // The position of the latest move, not the release's own coordinates; a pick in the
        // margin beside or below the picture adds nothing.
        if (!m_canvas.IsOnPicture(mouse.latest.x, mouse.latest.y))
            return;
        const wxRealPoint at = ClickPosition(mouse);
        m_canvas.Doc().PickPoint(at.x, at.y);
    }
};

} // namespace

std::unique_ptr<CanvasTool> MakeSelectTool(GUIPanel& canvas)
{
    return std::make_unique<SelectTool>(canvas);
}

std::unique_ptr<CanvasTool> MakePickTool(GUIPanel& canvas)
{
    return std::make_unique<PickTool>(canvas);
}
