/*
 * Gives the GUI tests their shared tools: an expected file dialog, temporary folders, event
 * senders and frame fixtures. The senders pass made-up events straight to a window's handler, and
 * Pump() does the work a main loop would do, since the tests run without one. The fixtures build
 * the frame in SetUp(), then destroy it and pump again in TearDown().
 */
#include "guitest.h"

#include <wx/dir.h>
#include <wx/evtloop.h>
#include <wx/filename.h>
#include <wx/stdpaths.h>
#include <wx/utils.h>

int ExpectFileDialog::OnInvoked(wxFileDialog* dlg) const
{
    caption = dlg->GetMessage();
    directory = dlg->GetDirectory();
    wildcard = dlg->GetWildcard();
    name = dlg->GetName();
    style = dlg->GetWindowStyleFlag();
    if (m_id != wxID_OK)
        return m_id;
    // The dialog may not report the new path at once, so this yields in 5 ms steps until it does,
    // for about 3 seconds at most.
    dlg->SetPath(m_path);
    const wxMilliClock_t deadline = wxGetLocalTimeMillis() + 3000;
    while (dlg->GetPath() != m_path && wxGetLocalTimeMillis() < deadline) {
        wxYield();
        wxMilliSleep(5);
    }
    if (m_type >= 0)
        dlg->SetFilterIndex(m_type);
    return m_id;
}

TempDir::TempDir()
{
    // CreateTempFileName() also creates the file, so it is removed to let a folder take its name.
    wxString base = wxFileName::CreateTempFileName(wxStandardPaths::Get().GetTempDir() + "/tolvek-test-");
    wxRemoveFile(base);
    wxFileName::Mkdir(base, 0700, wxPATH_MKDIR_FULL);
    m_path = base;
}

TempDir::~TempDir()
{
    if (!m_path.empty() && wxDirExists(m_path)) {
        // Tests may make parts read-only; give the rights back so that everything can go.
        wxExecute(wxString::Format("chmod -R u+rwx \"%s\"", m_path), wxEXEC_SYNC);
        wxFileName::Rmdir(m_path, wxPATH_RMDIR_RECURSIVE);
    }
}

void Pump()
{
    // Handling an event can queue more, so follow-up work gets two further rounds; the fixed count
    // keeps the loop finite.
    for (int i = 0; i < 3; ++i) {
        wxTheApp->ProcessPendingEvents();
        wxTheApp->ProcessIdle();
    }
}

void FrameTest::SetUp()
{
    frame = new TolvekDigitizerFrame(nullptr);
    frame->Show(true);
    canvas = frame->m_canvas;
    Pump();
}

void FrameTest::TearDown()
{
    // The close question belongs to the close tests; here the window just goes.
    frame->Destroy();
    Pump();
    frame = nullptr;
    canvas = nullptr;
}

ProjectContext& FrameTest::Context() const
{
    return frame->GetContext();
}

Document& FrameTest::Doc() const
{
    return frame->GetDocument();
}

void FrameTest::NewCalibration()
{
    SendMenu(frame, FrameTestAccess::menubar(*frame)->FindMenuItem("&Digitizer", "New Calibration"));
}

void FrameTest::MoveTo(int x, int y)
{
    wxMouseEvent move(wxEVT_MOTION);
    move.m_x = x;
    move.m_y = y;
    move.SetEventObject(canvas);
    canvas->GetEventHandler()->ProcessEvent(move);
}

void FrameTest::Announce(unsigned what, int package)
{
    // Only the notice is sent, to the canvas first and then to the frame; this method changes
    // nothing in the document.
    DocumentChange change;
    change.what = what;
    change.package = package;
    canvas->OnDocumentChanged(change);
    frame->OnDocumentChanged(change);
}

void FrameTest::Release()
{
    wxMouseEvent up(wxEVT_LEFT_UP);
    up.SetEventObject(canvas);
    canvas->GetEventHandler()->ProcessEvent(up);
}

void SendCommand(wxWindow* window, wxEventType type, int selection, bool checked)
{
    wxCommandEvent event(type, window->GetId());
    event.SetEventObject(window);
    if (selection >= 0)
        event.SetInt(selection);
    // Written last, so checked wins over a selection: both use the same int.
    if (checked)
        event.SetInt(1);
    window->GetEventHandler()->ProcessEvent(event);
}

void SendMenu(wxFrame* frame, int id)
{
    wxCommandEvent event(wxEVT_COMMAND_MENU_SELECTED, id);
    event.SetEventObject(frame);
    frame->GetEventHandler()->ProcessEvent(event);
}

void TempFolderFrameTest::SetUp()
{
    temp.reset(new TempDir);
    work.reset(new TempDir);
    // The redirect needs temp's path and has to be in place before the frame is built.
    m_tmpdir.reset(new ScopedTmpdir(temp->Path()));
    FrameTest::SetUp();
}

void TempFolderFrameTest::TearDown()
{
    // Reverse order: the frame goes while its folders still exist, and the redirect ends before
    // temp is removed.
    FrameTest::TearDown();
    m_tmpdir.reset();
    work.reset();
    temp.reset();
}
