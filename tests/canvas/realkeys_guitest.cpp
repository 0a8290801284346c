// A few keys through the X server itself (XTest), as a user types them: the arrow keys reach the
// focused canvas, and a menu accelerator works while the data grid has the focus.
#include <gtest/gtest.h>

#include <wx/uiaction.h>

#include "guitest.h"

namespace {

class RealKeys : public FrameTest
{ };

} // namespace

TEST_F(RealKeys, ArrowsMoveThePointAndAcceleratorsWorkFromTheDataGrid)
{
    wxImage picture(600, 400);
    picture.SetRGB(wxRect(0, 0, 600, 400), 255, 255, 255);
    picture.SetMaskColour(255, 255, 255);
    Doc().SetPicture(picture, "p.png");
    Doc().AddPackage("p");
    Doc().PickPoint(100, 100);
    frame->Raise();
    Pump();

    canvas->SetFocus();
    ASSERT_TRUE(WaitFor([&] { return wxWindow::FindFocus() == canvas; }));
    wxUIActionSimulator sim;
    sim.Char(WXK_RIGHT);
    EXPECT_TRUE(WaitFor([&] { return TestState(Doc()).packages[0].screenPoints[0] == wxRealPoint(101, 100); }));
    sim.Char(WXK_DOWN, wxMOD_SHIFT);
    EXPECT_TRUE(WaitFor([&] { return TestState(Doc()).packages[0].screenPoints[0] == wxRealPoint(101, 110); }));

    frame->m_dataGrid->GetGridWindow()->SetFocus();
    ASSERT_TRUE(WaitFor([&] {
        wxWindow* focus = wxWindow::FindFocus();
        return focus && (focus == frame->m_dataGrid || frame->m_dataGrid->IsDescendant(focus));
    }));
    sim.Char('=', wxMOD_CONTROL);
    EXPECT_TRUE(WaitFor([&] { return std::abs(canvas->GetZoom() - 1.4) < 1e-9; })) << canvas->GetZoom();
    // Handled once: one step, not two.
    Pump();
    EXPECT_NEAR(canvas->GetZoom(), 1.4, 1e-9);
}
