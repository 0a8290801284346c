#pragma once

#include <wx/app.h>

class TolvekDigitizerApp : public wxApp
{
public:
    // Removes what earlier runs that were killed left in the temporary folder, registers the
    // image handlers, then builds and shows the main window.
    bool OnInit() override;
    // Memory that ran out in a command ends the command with a message, never the program: the
    // project is kept as it was.
    bool OnExceptionInMainLoop() override;
};

// Called while an exception is being handled: when memory ran out, tells the user and returns
// true (the command ends, the program goes on); false for any other exception.
bool ReportOutOfMemory();
