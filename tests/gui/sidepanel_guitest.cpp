// The main window at its default size in the default theme: every side-panel control at its whole
// width, every tool on the tool bar, and no complaint of the toolkit while the window is made.
#include "guitest.h"

#include <gtk/gtk.h>

#include <string>
#include <vector>

#include <wx/spinctrl.h>

namespace {

std::vector<std::string> g_complaints;

void Complaint(const gchar* domain, GLogLevelFlags, const gchar* message, gpointer)
{
    g_complaints.push_back(std::string(domain ? domain : "") + ": " + (message ? message : ""));
}

// Captures the toolkit's criticals and warnings while it lives.
class ToolkitLog
{
public:
    ToolkitLog()
    {
        g_complaints.clear();
        for (const char* domain : {"Gtk", "Gdk", "GLib-GObject"})
            m_handlers.push_back(
                {domain,
                 g_log_set_handler(domain, static_cast<GLogLevelFlags>(G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_WARNING),
                                   Complaint, nullptr)});
    }
    ~ToolkitLog()
    {
        for (const auto& handler : m_handlers) g_log_remove_handler(handler.first, handler.second);
    }

private:
    std::vector<std::pair<const char*, guint>> m_handlers;
};

// Lets the toolkit lay the window out and draw it.
void Settle()
{
    for (int i = 0; i < 10; ++i) {
        Pump();
        wxYield();
        wxMilliSleep(10);
    }
}

} // namespace

TEST(SidePanel, DefaultWindowShowsEveryControlWholeAndNoToolkitComplaint)
{
    TolvekDigitizerFrame* frame = nullptr;
    {
        ToolkitLog log;
        frame = new TolvekDigitizerFrame(nullptr);
        frame->Show(true);
        Settle();
        for (const std::string& complaint : g_complaints) ADD_FAILURE() << complaint;
    }
    ASSERT_EQ(frame->GetSize(), wxSize(1043, 756));

    wxPanel* side = FrameTestAccess::sidePanel(*frame);
    const int sideWidth = side->GetClientSize().x;
    std::vector<wxWindow*> controls = {
        frame->m_bitmapAngleSpin, frame->m_showGridChoice,     frame->m_xAxesScaleChoice, frame->m_yAxesScaleChoice,
        frame->m_decimalSpin,     frame->m_packageShownChoice, frame->m_dataTypeChoice,   frame->m_polygonTypeChoice};
    for (wxWindow* child : side->GetChildren())
        if (dynamic_cast<wxStaticText*>(child))
            controls.push_back(child);
    for (wxWindow* control : controls) {
        SCOPED_TRACE(control->GetClassInfo()->GetClassName());
        SCOPED_TRACE(control->GetLabel().ToStdString());
        const wxSize size = control->GetSize(), best = control->GetBestSize();
        EXPECT_GE(size.x, best.x);
        EXPECT_GE(size.y, best.y);
        EXPECT_LE(control->GetPosition().x + size.x, sideWidth);
    }
    // The choices show their longest items: "Logarithmic", "All Package".
    for (wxChoice* choice : {frame->m_xAxesScaleChoice, frame->m_packageShownChoice}) {
        int longest = 0;
        for (unsigned i = 0; i < choice->GetCount(); ++i)
            longest = std::max(longest, choice->GetTextExtent(choice->GetString(i)).x);
        EXPECT_GT(choice->GetSize().x, longest);
    }

    // Every tool on the bar itself, none behind the overflow arrow.
    wxToolBar* tools = FrameTestAccess::toolBar(*frame);
    GtkToolbar* toolbar = NativeToolbar(tools);
    ASSERT_NE(toolbar, nullptr);
    ASSERT_EQ(gtk_toolbar_get_n_items(toolbar), static_cast<int>(tools->GetToolsCount()));
    for (int i = 0; i < gtk_toolbar_get_n_items(toolbar); ++i) {
        GtkToolItem* item = gtk_toolbar_get_nth_item(toolbar, i);
        EXPECT_TRUE(gtk_widget_get_child_visible(GTK_WIDGET(item))) << "tool " << i;
        GtkAllocation allocation;
        gtk_widget_get_allocation(GTK_WIDGET(item), &allocation);
        EXPECT_LE(allocation.x + allocation.width, tools->GetClientSize().x) << "tool " << i;
    }
    frame->Destroy();
    Pump();
}
