// Points where the program hands a choice to the desktop (a colour dialog, an outside viewer).
// Each has a default that does the real thing; tests replace it to stand in for the user.
#pragma once

#include <functional>

#include <wx/colour.h>
#include <wx/window.h>
