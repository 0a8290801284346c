// Shared helpers of the GUI tests: the dialog hook, file dialog answers, a log capture and a
// main-window fixture. Include this instead of <wx/testing.h>.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <wx/filedlg.h>
#include <wx/log.h>
#include <wx/msgdlg.h>
#include <wx/wx.h>

#include "testfiles.h"

// wxTEST_DIALOG's hook: an expectation that is not met, or a dialog nobody expected, fails the
// current test, and an unexpected dialog is ended with Cancel instead of waiting for a user.
class GTestModalHook;
#define wxTEST_DIALOG_HOOK_CLASS GTestModalHook
#include <wx/testing.h>

class GTestModalHook : public wxTestingModalHook
{
public:
    GTestModalHook(const char* file = nullptr, int line = 0, const char* func = nullptr)
        : wxTestingModalHook(file, line, func), m_file(file ? file : "?"), m_line(line)
    { }

protected:
    int Enter(wxDialog* dlg) override
    {
        const int rc = wxTestingModalHook::Enter(dlg);
        return rc == wxID_NONE ? wxID_CANCEL : rc;
    }
    void ReportFailure(const wxString& msg) override { ADD_FAILURE_AT(m_file, m_line) << msg.ToStdString(); }

private:
    const char* m_file;
    int m_line;
};

// Answers a file dialog with path. On GTK the chooser takes a path asynchronously, so the
// answer waits (a couple of seconds at most) until the dialog reports it back. A type of 0 or
// more chooses that entry of the type list after the path is given (wxGTK picks the first entry
// that matches the extension of a path a program gives, which a user typing it does not get);
// -1 leaves the list as the dialog has it.
class ExpectFileDialog : public wxExpectModalBase<wxFileDialog, ExpectFileDialog>
{
public:
    explicit ExpectFileDialog(const wxString& path, int id = wxID_OK, int type = -1)
        : m_path(path), m_id(id), m_type(type)
    { }

    // What the program passed to the dialog, for the test to check afterwards.
    mutable wxString caption, wildcard, name;
    // The folder the dialog starts in.
    mutable wxString directory;
    mutable long style = 0;

protected:
    int OnInvoked(wxFileDialog* dlg) const override;

private:
    wxString m_path;
    int m_id;
    int m_type;
};

// A fresh temporary folder, removed with its contents at the end of the test.
class TempDir
{
public:
    TempDir();
    ~TempDir();
    const wxString& Path() const { return m_path; }
    wxString File(const wxString& name) const { return m_path + "/" + name; }

private:
    wxString m_path;
};

// Lets pending events, CallAfter and idle handlers run.
void Pump();

class TolvekDigitizerFrame;
class GUIPanel;
class Document;
class ProjectContext;

// A main window made as the program makes it, shown, and destroyed without the close question.
class FrameTest : public testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // A mouse move to window position (x, y) over the canvas, and a left-button release.
    void MoveTo(int x, int y);
    void Release();
    // After the test changed the document's state directly: tells the canvas and the main window
    // what changed, as the document tells its views after an edit (package: the package whose
    // points or settings changed, -1 for all).
    void Announce(unsigned what, int package = -1);
    // Waits (two seconds at most, or the milliseconds given) until done says so, letting the
    // events in. A deadline only keeps a fault from hanging the suite: no speed is measured.
    template <typename Done> bool WaitFor(Done done, int milliseconds = 2000)
    {
        const wxMilliClock_t deadline = wxGetLocalTimeMillis() + milliseconds;
        while (!done() && wxGetLocalTimeMillis() < deadline) {
            wxYield();
            wxMilliSleep(10);
        }
        return done();
    }

    // The window's project, and its document.
    ProjectContext& Context() const;
    Document& Doc() const;
    // Digitizer > New Calibration, as the user chooses it.
    void NewCalibration();

    TolvekDigitizerFrame* frame = nullptr;
    GUIPanel* canvas = nullptr;
};

#include "app/tolvekdigitizerframe.h"
#include "canvas/guipanel.h"
#include "documentaccess.h"

// The state of the project.
inline ProjectState& TestState(Document& doc)
{
    return DocumentTestAccess::State(doc);
}

// A main window whose temporary folder (TMPDIR) is a fresh folder of its own, temp, beside a
// fresh folder for the test's files, work; both are removed afterwards.
class TempFolderFrameTest : public FrameTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    std::unique_ptr<TempDir> temp;
    std::unique_ptr<TempDir> work;

private:
    std::unique_ptr<ScopedTmpdir> m_tmpdir;
};

// Reaches the canvas's private state and its document's, for tests that set up a situation
// directly.
struct GUIPanelTestAccess {
#define TOLVEK_FIELD(type, name)                                                                                       \
    static type& name(GUIPanel& p)                                                                                     \
    {                                                                                                                  \
        return p.m_##name;                                                                                             \
    }
    TOLVEK_FIELD(double, zoom)
    TOLVEK_FIELD(double, mouseX)
    TOLVEK_FIELD(double, mouseY)
    TOLVEK_FIELD(wxBitmap, bitmap)
#undef TOLVEK_FIELD
    static bool& xLog(GUIPanel& p)
    {
        return Settings(p).xLog;
    }
    static bool& yLog(GUIPanel& p)
    {
        return Settings(p).yLog;
    }
    static GridMode& gridMode(GUIPanel& p)
    {
        return Settings(p).gridMode;
    }
    static int& decimals(GUIPanel& p)
    {
        return Settings(p).decimals;
    }
    static PackageShown& packageShown(GUIPanel& p)
    {
        return Settings(p).packageShown;
    }
    static double& angle(GUIPanel& p)
    {
        return Settings(p).angle;
    }
    // The document the canvas shows (its context's).
    static Document& Doc(GUIPanel& p)
    {
        return *p.m_doc;
    }
    static wxImage& image(GUIPanel& p)
    {
        return DocumentTestAccess::State(Doc(p)).picture;
    }
    static bool& calibrating(GUIPanel& p)
    {
        return DocumentTestAccess::calibrating(Doc(p));
    }
    static int& calibCount(GUIPanel& p)
    {
        return DocumentTestAccess::calibCount(Doc(p));
    }
    static double& lastPickX(GUIPanel& p)
    {
        return DocumentTestAccess::lastPickX(Doc(p));
    }
    static double& lastPickY(GUIPanel& p)
    {
        return DocumentTestAccess::lastPickY(Doc(p));
    }
    static CalibrationSettings& Settings(GUIPanel& p)
    {
        return DocumentTestAccess::State(Doc(p)).settings;
    }
    static void Motion(GUIPanel& p, wxMouseEvent& e)
    {
        p.OnMotion(e);
    }
    static void LeftUp(GUIPanel& p, wxMouseEvent& e)
    {
        p.OnLeftUp(e);
    }
    static bool& fastPaint(GUIPanel& p)
    {
        return p.m_fastPaint;
    }
    static wxString CalibrationLabel(const wxRealPoint& real, int decimals)
    {
        return GUIPanel::CalibrationLabel(real, decimals);
    }
    // The client area as the window paint renders it before it copies it to the window.
    static wxImage RenderFrame(GUIPanel& p, const wxSize& client, const wxPoint& scroll, bool fast)
    {
        p.RenderFrame(client, scroll, fast);
        return p.FrameImage();
    }
};

// Reaches the main window's protected controls and private path.
struct FrameTestAccess {
#define TOLVEK_MEMBER(type, name)                                                                                      \
    static type* name(TolvekDigitizerFrame& f)                                                                         \
    {                                                                                                                  \
        return f.m_##name;                                                                                             \
    }
    TOLVEK_MEMBER(wxMenuBar, menubar)
    TOLVEK_MEMBER(wxMenu, fileMenu)
    TOLVEK_MEMBER(wxMenu, editMenu)
    TOLVEK_MEMBER(wxMenuItem, menuUndo)
    TOLVEK_MEMBER(wxMenuItem, menuRedo)
    TOLVEK_MEMBER(wxMenu, menuView)
    TOLVEK_MEMBER(wxMenuItem, menuSnapToFeature)
    TOLVEK_MEMBER(wxMenuItem, menuZoomIn)
    TOLVEK_MEMBER(wxMenuItem, menuZoomOut)
    TOLVEK_MEMBER(wxMenuItem, menuFitPicture)
    TOLVEK_MEMBER(wxMenu, digitizerMenu)
    TOLVEK_MEMBER(wxMenu, helpMenu)
    TOLVEK_MEMBER(wxToolBar, toolBar)
    TOLVEK_MEMBER(wxToolBarToolBase, toolNewProject)
    TOLVEK_MEMBER(wxToolBarToolBase, toolOpenProject)
    TOLVEK_MEMBER(wxToolBarToolBase, toolSaveProject)
    TOLVEK_MEMBER(wxToolBarToolBase, toolSaveProjectAs)
    TOLVEK_MEMBER(wxToolBarToolBase, toolImportImage)
    TOLVEK_MEMBER(wxToolBarToolBase, toolNewCalibration)
    TOLVEK_MEMBER(wxToolBarToolBase, toolAxisCalibration)
    TOLVEK_MEMBER(wxMenuItem, menuAxesGrid)
    TOLVEK_MEMBER(wxMenuItem, menuMagnifier)
    TOLVEK_MEMBER(wxToolBarToolBase, toolAddPackage)
    TOLVEK_MEMBER(wxToolBarToolBase, toolDeletePackage)
    TOLVEK_MEMBER(wxToolBarToolBase, toolExportData)
    TOLVEK_MEMBER(wxToolBarToolBase, toolHowTo)
    TOLVEK_MEMBER(wxToolBarToolBase, toolAbout)
    TOLVEK_MEMBER(wxSplitterWindow, splitter)
    TOLVEK_MEMBER(wxPanel, sidePanel)
    TOLVEK_MEMBER(wxGrid, calibrationGrid)
    TOLVEK_MEMBER(wxPanel, canvasPanel)
    TOLVEK_MEMBER(wxButton, zoomInButton)
    TOLVEK_MEMBER(wxButton, zoomOutButton)
    TOLVEK_MEMBER(wxToggleButton, pickModeButton)
#undef TOLVEK_MEMBER
    static wxString& projectPath(TolvekDigitizerFrame& f)
    {
        return f.GetContext().projectPath;
    }
};

// Sends a command event of the given type from window (a button, a choice, a list box...) the
// way a user's action would, so that the bound handler runs.
void SendCommand(wxWindow* window, wxEventType type, int selection = -1, bool checked = false);
// Runs the handler of the menu item or tool with the given identifier.
void SendMenu(wxFrame* frame, int id);
