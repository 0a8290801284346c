// Whole-file helpers shared by the display-free and the GUI tests.
#pragma once

#include <string>

#include <wx/string.h>

// The bytes of the file at path, or "<missing>" when it cannot be opened.
std::string ReadBytes(const wxString& path);
// Writes bytes as the whole file at path; a failure fails the current test.
void PutBytes(const wxString& path, const std::string& bytes);
