// GUI tests: a real wxApp under an X server, without entering its main loop. Every wx assert,
// and every modal dialog that no test expected, fails the current test instead of hanging.
#include <gtest/gtest.h>

#include <wx/config.h>
#include <wx/image.h>
#include <wx/wx.h>

#include "app/tolvekdigitizerapp.h"
#include "guitest.h"

namespace {

// Answers any dialog that reaches it (no wxTEST_DIALOG caught it) with Cancel and fails the test.
class StrayDialogHook : public wxModalDialogHook
{
protected:
    int Enter(wxDialog* dialog) override
    {
        ADD_FAILURE() << "unexpected modal dialog: " << dialog->GetClassInfo()->GetClassName() << " \""
                      << dialog->GetTitle().ToStdString() << "\"";
        return wxID_CANCEL;
    }
    void Exit(wxDialog*) override { }
};

void FailOnAssert(const wxString& file, int line, const wxString& func, const wxString& cond, const wxString& msg)
{
    ADD_FAILURE_AT(file.ToStdString().c_str(), line)
        << "wx assert in " << func.ToStdString() << ": " << cond.ToStdString() << " " << msg.ToStdString();
}

// The test program's application: as the real one, but it makes no main window of its own.
class TestApp : public TolvekDigitizerApp
{
public:
    bool OnInit() override
    {
        wxInitAllImageHandlers();
        // No configuration is made on demand in the user's home: the recent projects and
        // folders of the tests live in memory, or in a configuration a test sets itself.
        wxConfigBase::DontCreateOnDemand();
        return true;
    }
};

} // namespace

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);

    // No test reads or writes the user's own configuration: without one set, the program keeps
    // no choices (a test that looks at them sets a configuration of its own).
    wxConfigBase::DontCreateOnDemand();
    wxApp::SetInstance(new TestApp);
    if (!wxEntryStart(argc, argv)) {
        fprintf(stderr, "cannot start the GUI (no X display?)\n");
        return 1;
    }
    wxSetAssertHandler(FailOnAssert);
    if (!wxTheApp->CallOnInit())
        return 1;
    // Log messages go to stderr, never into message boxes.
    delete wxLog::SetActiveTarget(new wxLogStderr);

    StrayDialogHook strayDialogs;
    strayDialogs.Register();

    const int result = RUN_ALL_TESTS();

    strayDialogs.Unregister();
    wxTheApp->OnExit();
    wxEntryCleanup();
    return result;
}
