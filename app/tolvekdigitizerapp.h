#pragma once

#include <wx/app.h>

class TolvekDigitizerApp : public wxApp
{
public:
    // Registers the image handlers, then builds and shows the main window.
    bool OnInit() override;
};
