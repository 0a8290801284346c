// The pictures carried inside the program, looked up by their resource names.
#pragma once

#include <wx/bitmap.h>
#include <wx/icon.h>
#include <wx/string.h>

// The bitmap of the given name ("BMP1": the calibration guide; "aaaa": the program icon);
// an invalid bitmap for an unknown name.
wxBitmap LoadResourceBitmap(const wxString& name);
// The icon of the given name ("aaaa").
wxIcon LoadResourceIcon(const wxString& name);
